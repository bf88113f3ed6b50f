/*
 * Applies a letter's automatic image link by exchanging comment markers and anchor tags in its
 * HTML. Unless AHREFAuto is 1, the HTML comes back unchanged.
 */
#include "frame/ImageLinks.h"

#include "frame/HomePage.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextConversions.h"

namespace {

const QString kLinkOpen = QStringLiteral("<!---IMGAHREF/--->");
const QString kLinkClose = QStringLiteral("<!---/IMGAHREF--->");

} // namespace

QString MakeImageLinks(const QString& html, const QString& letterId)
{
    if (leadingInt32(LoadLetterIndexValue(letterId, QStringLiteral("AHREFAuto"), QStringLiteral("AHREF1")))
        != 1)
        return html;
    QString address = LoadLetterIndexValue(letterId, QStringLiteral("AHREF"), QStringLiteral("AHREF2"));
    // The letter's own address wins; the home page is only the fallback.
    if (address.isEmpty())
        address = homePageAddress();
    // Escaping keeps a double quote in the address from ending the HREF attribute early.
    const QString anchor = QStringLiteral("<A HREF=\"") + address.toHtmlEscaped() + QStringLiteral("\">");
    return ReplaceAll(ReplaceAll(html, anchor, kLinkOpen), QStringLiteral("</A>"), kLinkClose);
}
