/*
 * Decides by the extension whether a file can be shown as a picture, and lists the accepted
 * extensions for messages. The test and the message text draw on one list, so they cannot drift
 * apart.
 */
#include "frame/WebPictureNames.h"

#include "platform/FileSystem.h"

#include <QStringList>

namespace {

const QStringList& extensions()
{
    static const QStringList list = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                     QStringLiteral("png"), QStringLiteral("bmp"),  QStringLiteral("ico"),
                                     QStringLiteral("mng")};
    return list;
}

} // namespace

bool IsWebPictureName(const QString& name)
{
    if (!platform::isBareName(name) || name.startsWith(QLatin1Char('.')))
        return false;
    // The last dot counts: "x.png.pl" is tested as "pl" and refused, while a trailing dot leaves
    // an empty extension that matches nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && extensions().contains(name.mid(dot + 1).toLower());
}

QString WebPictureExtensionList()
{
    QStringList dotted;
    for (const QString& e : extensions())
        dotted << QLatin1Char('.') + e;
    return dotted.join(QStringLiteral(", "));
}
