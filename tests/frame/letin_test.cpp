// The shipped settings files and language file, and the readers of let.in
// that several windows share.
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/TextStyles.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// Reads from the data folder of the source tree, not from the temporary copy. A file that can't be
// opened gives an empty array, which expectCrLfLines() reports as a failure.
QByteArray shipped(const char* name)
{
    QFile file(QStringLiteral(QP_SOURCE_DIR "/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Every line ends with CR LF and the file ends with one.
void expectCrLfLines(const QByteArray& bytes, const char* name)
{
    // A failed ASSERT leaves only this helper. The test that called it goes on with its own
    // checks.
    ASSERT_FALSE(bytes.isEmpty()) << name;
    EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
    // Looks in both directions: each LF needs a CR before it and each CR an LF after it. In
    // "a\n\r\n" the LF at byte 1 fails, while the pair after it passes. The index checks keep the
    // first and last byte from reaching outside the array.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << ": lone LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << name << ": lone CR at byte " << i;
        }
    }
}

TEST(ShippedFiles, AreWindowsTextFilesWithoutDuplicateKeys)
{
    for (const char* name : {"let.in", "let.ino", "english.lng"}) {
        const QByteArray bytes = shipped(name);
        expectCrLfLines(bytes, name);
        // A key that stands twice in one section is never read the second time.
        QString section;
        // Made anew for each file, so the same key may stand in let.in and in let.ino.
        QMap<QString, int> seen;
        for (const QByteArray& raw : bytes.split('\n')) {
            // Splitting at LF leaves the CR at the end of each line, and trimming takes it off.
            // The empty piece after the last line break is skipped below.
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith('[')) {
                EXPECT_TRUE(line.endsWith(']')) << name << ": " << line.constData();
                // The name keeps its brackets and is lower-cased, as the key is below, so entries
                // that differ only in case count as the same. Wrap in [DocSet] becomes
                // "[docset]/wrap". A section that is opened again later in the file goes on under
                // the same name, so repeats across both parts are found too.
                section = QString::fromLatin1(line).toLower();
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            // A line without '=' gives -1 and one that starts with '=' gives 0. Both fail, so each
            // line that is neither blank nor a section heading must have a key.
            ASSERT_GT(eq, 0) << name << ": " << line.constData();
            EXPECT_FALSE(section.isEmpty()) << name << ": key before any section";
            const QString key = section + QLatin1Char('/') + QString::fromLatin1(line.left(eq)).toLower();
            // A key that isn't in the map yet starts at 0, so its first appearance gives 1 and a
            // second one gives 2.
            EXPECT_EQ(++seen[key], 1) << name << ": " << key.toStdString() << " stands twice";
        }
    }
}

class LetInTest : public ::testing::Test {
protected:
    // Makes SettingsFile and LanguageFile point into this test's own folder. gtest builds a new
    // fixture for each test, so a test may overwrite let.in without disturbing the others.
    void SetUp() override { m_folder.setPathGlobals(); }
    qptest::TempProgramFolder m_folder{true};
};

TEST_F(LetInTest, TheDeliveredSettingsNameTheLanguageAndHoldTheLetterDefaults)
{
    const QString language = ReadIni(QStringLiteral("F"), QStringLiteral("Lng"), QString(), SettingsFile);
    EXPECT_EQ(language, QStringLiteral("english.lng"));
    EXPECT_TRUE(QFileInfo(m_folder.file(QStringLiteral("data/") + language)).isFile());
    // Read through LanguageFile, which shows that the global leads to the language file that the
    // settings name.
    EXPECT_EQ(ReadIni(QStringLiteral("Me"), QStringLiteral("LID"), QString(), LanguageFile),
              QStringLiteral("EN"));

    // Each row holds the section, the key and the value expected in the delivered file.
    const char* const defaults[][3] = {
        {"DocSet", "Prea", "1"},   {"DocSet", "CFS", "2"},       {"DocSet", "PFS", "2"},
        {"DocSet", "TFS", "3"},    {"DocSet", "ImaTFS", "2"},    {"DocSet", "FN", "0"},
        {"DocSet", "B0", "1"},     {"DocSet", "B1", "1"},        {"DocSet", "B2", "0"},
        {"DocSet", "B3", "0"},     {"DocSet", "I0", "0"},        {"DocSet", "I1", "0"},
        {"DocSet", "I2", "0"},     {"DocSet", "I3", "1"},        {"DocSet", "Wrap", "1"},
        {"DocSet", "FontAC", "1"}, {"DocSet", "CSubscrNo", "0"}, {"Audio", "NoPlay", "0"},
        {"Audio", "NoFly", "0"},   {"Help", "Col", "NoCol"},
    };
    for (const auto& d : defaults) {
        // A sentinel default shows whether the key is really in the file.
        EXPECT_EQ(ReadIni(QLatin1String(d[0]), QLatin1String(d[1]), QStringLiteral("absent"), SettingsFile),
                  QLatin1String(d[2]))
            << d[0] << "/" << d[1];
    }
    // The size lists show the sizes that the letters get.
    const char* const sizeLists[] = {"CaptFS", "PreaFS", "TextFS", "ImaTextFS"};
    // The position of a name in sizeLists is the part number given to FontSizeFromIndex(), so the
    // order of the names matters. Each list has the keys "0" to "5", and the default -1 makes a
    // missing key stand out.
    for (qint16 part = 0; part < 4; ++part) {
        for (int index = 0; index < 6; ++index) {
            EXPECT_EQ(ReadIniNumber(QLatin1String(sizeLists[part]), QString::number(index),
                                    QStringLiteral("-1"), SettingsFile),
                      FontSizeFromIndex(part, index))
                << sizeLists[part] << index;
        }
    }
    // Values restored by the settings dialog.
    EXPECT_EQ(DeliveredSettingsFile(), SettingsFile + QLatin1Char('o'));
    EXPECT_EQ(ReadIni(QStringLiteral("Help"), QStringLiteral("Col"), QString(), DeliveredSettingsFile()),
              QStringLiteral("NoCol"));
    EXPECT_EQ(ReadIniNumber(QStringLiteral("DocSet"), QStringLiteral("Wrap"), QStringLiteral("-1"),
                            DeliveredSettingsFile()),
              1);
    EXPECT_EQ(ReadIniNumber(QStringLiteral("DocSet"), QStringLiteral("FontAC"), QStringLiteral("-1"),
                            DeliveredSettingsFile()),
              1);
}

TEST_F(LetInTest, TheLanguageFileHoldsTheTextsOfTheSharedProcedures)
{
    // Texts read with LangStr must fit its 127 characters.
    for (const char* code : {"007", "008", "013", "060"}) {
        const QString text = LangStr(QLatin1String(code));
        EXPECT_FALSE(text.isEmpty()) << code;
        // LangLong() serves as the uncut text, so a text that is too long for LangStr() makes the
        // two differ.
        EXPECT_EQ(text, LangLong(QLatin1String(code))) << code << " is cut by LangStr";
    }
    // These texts are only checked through LangLong(), so the length limit of LangStr() isn't
    // applied to them.
    for (const char* code : {"033", "040", "301"})
        EXPECT_FALSE(LangLong(QLatin1String(code)).isEmpty()) << code;
}

TEST_F(LetInTest, NumbersAreTakenFromTheStartOfTheValue)
{
    // Replaces the delivered settings in the temporary folder with one small section.
    m_folder.write(QStringLiteral("data/let.in"),
                   "[N]\r\nlead=2abc\r\nword=abc\r\nempty=\r\nbig=70000\r\nneg=-3\r\nhalf=2.5\r\n");
    const struct {
        const char* key;
        qint16 expected;
    } cases[]
        = {{"lead", 2}, {"word", 0}, {"empty", 0}, {"big", 32767}, {"neg", -3}, {"half", 2}, {"absent", 9}};
    // A key that is present never gives the default 9 here, even when its value holds no number:
    // "abc" and the empty value give 0. Reading stops at the first character that doesn't fit, so
    // "2abc" and "2.5" give 2, and 70000 is held at 32767, the largest qint16. Only the key
    // "absent" gives 9.
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniNumber(QStringLiteral("N"), QLatin1String(c.key), QStringLiteral("9"), SettingsFile),
                  c.expected)
            << c.key;
}

TEST_F(LetInTest, AnEmptyOrMissingUnsubscribeTextGivesTheLanguageText)
{
    const QString fallback = LangLong(QStringLiteral("301"));
    // An empty fallback would let the comparisons below pass without showing that the language
    // text was used.
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_EQ(ReadUnsubscribeText(SettingsFile), fallback); // not in the delivered file

    // Only let.in is replaced. The language file stays as it was, so the fallback text can still
    // be read.
    m_folder.write(QStringLiteral("data/let.in"), "[DocSet]\r\nCSubscr=\r\n");
    EXPECT_EQ(ReadUnsubscribeText(SettingsFile), fallback);

    // The byte 0x82 stands for a line break within a stored value and must come back as CR LF.
    m_folder.write(QStringLiteral("data/let.in"), "[DocSet]\r\nCSubscr=Reply with STOP.\x82Thank you.\r\n");
    EXPECT_EQ(ReadUnsubscribeText(SettingsFile), QStringLiteral("Reply with STOP.\r\nThank you."));

    // A settings file that doesn't exist is treated like a missing entry.
    EXPECT_EQ(ReadUnsubscribeText(m_folder.file(QStringLiteral("data/none.in"))), fallback);
}

} // namespace
