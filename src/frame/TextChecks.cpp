/*
 * Checks an address against a small set of allowed characters and returns the first rule it breaks
 * as a code, with a message box on request.
 */
#include "frame/TextChecks.h"

#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "platform/Prompter.h"

namespace {

bool isAllowedInAddress(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '@' || u == '-'
        || u == '.' || u == '_';
}

// The order of the tests decides the code: "a b@@c" breaks two rules and gives EMailNotOneAt, as
// the count comes first.
qint16 checkAddress(const QString& address)
{
    // Trimming serves this test only; a blank before or after an address is still refused below as
    // EMailBadCharacter.
    if (trimBlanks(address).isEmpty())
        return EMailEmpty;
    if (address.count(u'@') != 1)
        return EMailNotOneAt;
    for (const QChar c : address) {
        if (!isAllowedInAddress(c))
            return EMailBadCharacter;
    }
    return EMailValid;
}

} // namespace

qint16 CheckEMailAddress(const QString& address, qint16 showMessage)
{
    const qint16 result = checkAddress(address);
    if (result != EMailValid && showMessage == 1) {
        platform::messageBox(LangLong(QStringLiteral("033")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("033"));
    }
    return result;
}
