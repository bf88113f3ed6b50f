/*
 * Fetches the home page address from the internet settings file on each call.
 */
#include "frame/HomePage.h"

#include "frame/DivuDudezo.h"
#include "frame/MultiLineIni.h"

QString homePageAddress()
{
    return ReadMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), QString(), 1, NetSettingsFile);
}
