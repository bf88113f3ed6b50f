#pragma once

// The nine Perl modules that every send job stores in the script folder on
// the web server. Each module is a pair of operations: its file name and its
// whole text. A text is held as the program uploads it: lines ending with
// CR LF, printable ASCII (decoded from Windows-1252, which is the same for
// these bytes).

#include <QString>
#include <array>

QString ZintelBasicPmName();
QString ZintelBasicPmText();
QString ZintelCookiePmName();
QString ZintelCookiePmText();
QString ZintelFilePmName();
QString ZintelFilePmText();
QString ZintelFormPmName();
QString ZintelFormPmText();
QString ZintelHtmlPmName();
QString ZintelHtmlPmText();
QString ZintelLockPmName();
QString ZintelLockPmText();
QString ZintelRecycleBinPmName();
QString ZintelRecycleBinPmText();
QString ZinMailPmName();
QString ZinMailPmText();
QString VexSendPmName();
QString VexSendPmText();

// One module of the package: its name and text operations.
struct PerlScriptPackage {
    QString (*name)();
    QString (*text)();
};

// The nine modules in the order in which they are stored on the server and
// deleted from it again.
const std::array<PerlScriptPackage, 9>& PerlScriptPackageTable();
