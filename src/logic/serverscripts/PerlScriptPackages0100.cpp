/*
 * Hands out the names and texts of Perl modules that are built into the program as Qt resources.
 * Each text function passes the result of its name function to moduleText, so one string is both
 * the resource's file name and the name callers get. PerlScriptPackageTable pairs these functions
 * in a fixed order. No text is cached: each call reads and decodes its resource again.
 */
#include "serverscripts/PerlScriptPackages0100.h"

#include "platform/Codec1252.h"

#include <QFile>

// The modules are embedded from src/logic/serverscripts/perl as they are stored in
// the source tree (CR LF, see .gitattributes there), so the text uploaded is
// byte for byte the text the server-side tests run.
// A resource in a static library must be registered by hand.
static void initServerScriptResources()
{
    static bool done = false;
    if (!done) {
        // The macro declares an external function, so it has to be used outside any namespace.
        Q_INIT_RESOURCE(serverscripts);
        done = true;
    }
}

static QString moduleText(const QString& fileName)
{
    // Until the resource is registered, paths under ":/serverscripts" do not exist and the open
    // below would fail.
    initServerScriptResources();
    QFile file(QStringLiteral(":/serverscripts/perl/") + fileName);
    // qFatal ends the program, so no caller gets an empty text in place of a module.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("server script %s is missing from the resources", qPrintable(fileName));
    return platform::fromCp1252(file.readAll());
}

QString ZintelBasicPmName()
{
    return QStringLiteral("ZintelBasic.pm");
}
QString ZintelBasicPmText()
{
    return moduleText(ZintelBasicPmName());
}
QString ZintelCookiePmName()
{
    return QStringLiteral("ZintelCookie.pm");
}
QString ZintelCookiePmText()
{
    return moduleText(ZintelCookiePmName());
}
QString ZintelFilePmName()
{
    return QStringLiteral("ZintelFile.pm");
}
QString ZintelFilePmText()
{
    return moduleText(ZintelFilePmName());
}
QString ZintelFormPmName()
{
    return QStringLiteral("ZintelForm.pm");
}
QString ZintelFormPmText()
{
    return moduleText(ZintelFormPmName());
}
QString ZintelHtmlPmName()
{
    return QStringLiteral("ZintelHtml.pm");
}
QString ZintelHtmlPmText()
{
    return moduleText(ZintelHtmlPmName());
}
QString ZintelLockPmName()
{
    return QStringLiteral("ZintelLock.pm");
}
QString ZintelLockPmText()
{
    return moduleText(ZintelLockPmName());
}
QString ZintelRecycleBinPmName()
{
    return QStringLiteral("ZintelRecycleBin.pm");
}
QString ZintelRecycleBinPmText()
{
    return moduleText(ZintelRecycleBinPmName());
}
QString ZinMailPmName()
{
    return QStringLiteral("ZinMail.pm");
}
QString ZinMailPmText()
{
    return moduleText(ZinMailPmName());
}
QString VexSendPmName()
{
    return QStringLiteral("VexSend.pm");
}
QString VexSendPmText()
{
    return moduleText(VexSendPmName());
}

const std::array<PerlScriptPackage, 9>& PerlScriptPackageTable()
{
    // The entries are function pointers, so building the table reads no resource. An entry left
    // out would still compile and leave null pointers at the end of the array.
    static const std::array<PerlScriptPackage, 9> table = {{
        {ZintelBasicPmName, ZintelBasicPmText},
        {ZintelCookiePmName, ZintelCookiePmText},
        {ZintelFilePmName, ZintelFilePmText},
        {ZintelFormPmName, ZintelFormPmText},
        {ZintelHtmlPmName, ZintelHtmlPmText},
        {ZintelLockPmName, ZintelLockPmText},
        {ZintelRecycleBinPmName, ZintelRecycleBinPmText},
        {ZinMailPmName, ZinMailPmText},
        {VexSendPmName, VexSendPmText},
    }};
    return table;
}
