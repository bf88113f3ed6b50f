#include "frame/LetIn.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"

QString DeliveredSettingsFile()
{
    return SettingsFile + QLatin1Char('o');
}

qint16 ReadIniNumber(const QString& section, const QString& key, const QString& defaultValue,
                     const QString& file)
{
    return leadingInt16(ReadIni(section, key, defaultValue, file));
}

QString ReadUnsubscribeText(const QString& file)
{
    const QString text
        = ReadMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"), QString(), 1, file);
    return text.isEmpty() ? LangLong(QStringLiteral("301")) : text;
}
