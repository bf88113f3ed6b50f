/*
 * Checks the embedded Perl module table against the module files in the source tree, and the form
 * of its texts. The tests walk PerlScriptPackageTable() and use each entry's name() and text():
 * they fix order and pairing, compare bytes with the disk, and check line ends and characters. The
 * disk comparison reads below QP_SOURCE_DIR, a path fixed at build time, so the source tree must
 * still be there when the test runs.
 */
#include "serverscripts/PerlScriptPackages0100.h"

#include "platform/Codec1252.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kModuleDir = QStringLiteral(QP_SOURCE_DIR "/src/logic/serverscripts/perl");

// A file that can't be opened and an empty file both give an empty array, so the caller asserts on
// isEmpty() before it compares.
QByteArray sourceFile(const QString& name)
{
    QFile file(kModuleDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

TEST(PerlScriptPackages, TableHoldsTheNineModulesInUploadOrder)
{
    const QStringList expected
        = {"ZintelBasic.pm", "ZintelCookie.pm",     "ZintelFile.pm", "ZintelForm.pm", "ZintelHtml.pm",
           "ZintelLock.pm",  "ZintelRecycleBin.pm", "ZinMail.pm",    "VexSend.pm"};
    QStringList names;
    for (const PerlScriptPackage& p : PerlScriptPackageTable())
        names << p.name();
    // List equality covers order and count too, so a module that is added, dropped or moved fails
    // here.
    EXPECT_EQ(names, expected);

    // Each name operation goes with its own text operation.
    const QList<QString (*)()> nameOps
        = {ZintelBasicPmName, ZintelCookiePmName,     ZintelFilePmName, ZintelFormPmName, ZintelHtmlPmName,
           ZintelLockPmName,  ZintelRecycleBinPmName, ZinMailPmName,    VexSendPmName};
    const QList<QString (*)()> textOps
        = {ZintelBasicPmText, ZintelCookiePmText,     ZintelFilePmText, ZintelFormPmText, ZintelHtmlPmText,
           ZintelLockPmText,  ZintelRecycleBinPmText, ZinMailPmText,    VexSendPmText};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(nameOps[i](), expected[i]);
        const QString firstLine = textOps[i]().section(QStringLiteral("\r\n"), 0, 0);
        // Dropping the three characters of ".pm" turns "ZinMail.pm" into "ZinMail", so that text
        // must open with "package ZinMail;".
        QString package = expected[i];
        package.chop(3);
        EXPECT_EQ(firstLine, QStringLiteral("package %1;").arg(package)) << qPrintable(expected[i]);
    }
}

TEST(PerlScriptPackages, TextsAreTheSourceFilesByteForByte)
{
    QStringList onDisk = QDir(kModuleDir).entryList({"*.pm"}, QDir::Files, QDir::Name);
    QStringList inTable;
    for (const PerlScriptPackage& p : PerlScriptPackageTable()) {
        inTable << p.name();
        const QByteArray file = sourceFile(p.name());
        ASSERT_FALSE(file.isEmpty()) << qPrintable(p.name());
        // The text is a QString, so it is encoded back to code page 1252 before it can be compared
        // with raw file bytes.
        EXPECT_EQ(platform::toCp1252(p.text()), file) << qPrintable(p.name());
    }
    // The table is in upload order and the listing in name order; sorting both compares content
    // only, and a duplicate table entry still shows.
    inTable.sort();
    onDisk.sort();
    EXPECT_EQ(inTable, onDisk) << "every module file is embedded, and nothing else";
}

TEST(PerlScriptPackages, EveryLineEndsWithCrLf)
{
    for (const PerlScriptPackage& p : PerlScriptPackageTable()) {
        const QString text = p.text();
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << qPrintable(p.name());
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\n')) {
                ASSERT_TRUE(i > 0 && text[i - 1] == QLatin1Char('\r')) << qPrintable(p.name()) << " at " << i;
            }
            if (text[i] == QLatin1Char('\r')) {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    << qPrintable(p.name()) << " at " << i;
            }
        }
    }
}

// Printable ASCII only; the Latin-1 letters o-umlaut and a-ring may stand in
// comment lines of ZintelBasic.pm and the field separator 3 in ZintelForm.pm.
TEST(PerlScriptPackages, TextsArePrintableAsciiApartFromTheAllowedLetters)
{
    for (const PerlScriptPackage& p : PerlScriptPackageTable()) {
        // The split removes proper line ends, so a stray CR or LF stays in its line and fails
        // below, as does a tab.
        const QStringList lines = p.text().split(QStringLiteral("\r\n"));
        for (int n = 0; n < lines.size(); ++n) {
            const QString& line = lines[n];
            for (QChar c : line) {
                const ushort u = c.unicode();
                if (u >= 0x20 && u <= 0x7E)
                    continue;
                // Trimming lets indented comment lines count, but a letter in a comment that
                // follows code on its line still fails.
                const bool latinInComment = p.name() == QLatin1String("ZintelBasic.pm")
                    && (u == 0xF6 || u == 0xE5) && line.trimmed().startsWith(QLatin1Char('#'));
                const bool separator = p.name() == QLatin1String("ZintelForm.pm") && u == 0x03;
                EXPECT_TRUE(latinInComment || separator)
                    << qPrintable(p.name()) << " line " << n + 1 << " holds character " << u;
            }
        }
    }
}

} // namespace
