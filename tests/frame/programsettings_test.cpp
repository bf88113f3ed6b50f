// The program settings as the settings dialog loads and saves them, without a
// window: a round trip through let.in, a let.in with LF line ends, and the
// values as delivered.
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/ProgramSettings.h"

#include <gtest/gtest.h>

namespace {

class ProgramSettingsTest : public ::testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::ScriptedPrompter prompter;
};

// Counts headers that stand on a line of their own with CR LF on both sides; a header on the first
// line has no line end before it and so is looked at apart. Headers in a file with LF alone are
// not counted: "[F]\nLng=english.lng\n" gives 0 for F.
int sectionCount(const QByteArray& file, const QByteArray& section)
{
    return int(file.count("\r\n[" + section + "]\r\n") + (file.startsWith("[" + section + "]\r\n") ? 1 : 0));
}

} // namespace

TEST_F(ProgramSettingsTest, SavedValuesComeBackAsSaved)
{
    // Only [F] stands in the file, so the save has to add the DocSet section itself; the count at
    // the end expects it exactly once.
    folder.write(QStringLiteral("data/let.in"), "[F]\r\nLng=english.lng\r\n");
    ProgramSettingsValues v;
    v.helpColor = 0x123456;
    // An ini value ends with its line, so this text comes back whole only if its break is stored
    // as something else. The let.in of the next test holds byte 0x82 in that place.
    v.unsubscribeText = QStringLiteral("Line one\r\nLine two");
    v.wrap = 2;
    v.noCancelText = 1;
    v.fontCorrection = 4;
    v.noFly = 1;
    v.noPlay = 1;
    v.userSound[0] = QStringLiteral("userdefiniedaudio0.wav");
    v.languageFile = QStringLiteral("english.lng");
    v.writeLanguage = true;
    SaveProgramSettings(v, SettingsFile);

    const ProgramSettingsValues back = LoadProgramSettings(SettingsFile);
    EXPECT_EQ(back.helpColor, 0x123456);
    EXPECT_EQ(back.unsubscribeText, v.unsubscribeText);
    EXPECT_EQ(back.wrap, 2);
    EXPECT_EQ(back.noCancelText, 1);
    EXPECT_EQ(back.fontCorrection, 4);
    EXPECT_EQ(back.noFly, 1);
    EXPECT_EQ(back.noPlay, 1);
    EXPECT_EQ(back.userSound[0], v.userSound[0]);
    EXPECT_TRUE(back.userSound[1].isEmpty());
    EXPECT_EQ(back.languageFile, QStringLiteral("english.lng"));
    EXPECT_EQ(sectionCount(folder.read(QStringLiteral("data/let.in")), "DocSet"), 1);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ProgramSettingsTest, ALetInWithLfLineEndsKeepsTheUsersTextAndOneDocSetSection)
{
    // Edited on Linux, or uploaded in text mode: every line ends with LF alone.
    folder.write(QStringLiteral("data/let.in"),
                 "[F]\nLng=english.lng\n\n[DocSet]\nWrap=0\nCSubscr=Write to us\x82to leave.\nFontAC=3\n");
    folder.setPathGlobals();
    ProgramSettingsValues v = LoadProgramSettings(SettingsFile);
    EXPECT_EQ(v.unsubscribeText, QStringLiteral("Write to us\r\nto leave."));
    EXPECT_EQ(v.wrap, 0);
    EXPECT_EQ(v.fontCorrection, 3);

    v.unsubscribeText = QStringLiteral("Changed");
    SaveProgramSettings(v, SettingsFile);
    const QByteArray saved = folder.read(QStringLiteral("data/let.in"));
    EXPECT_EQ(sectionCount(saved, "DocSet"), 1) << saved.toStdString();
    // The count above sees only headers between CR LF, so an old LF section left beside a new one
    // would still give 1. This check finds such a leftover.
    EXPECT_FALSE(saved.contains("\n\n[DocSet]")) << "the file is written back with CR LF";
    EXPECT_EQ(LoadProgramSettings(SettingsFile).unsubscribeText, QStringLiteral("Changed"));
    EXPECT_EQ(ReadIni(QStringLiteral("F"), QStringLiteral("Lng"), QString(), SettingsFile),
              QStringLiteral("english.lng"));
}

TEST_F(ProgramSettingsTest, TheDeliveredValuesReplaceOnlyTheLetterDefaults)
{
    // Col, Wrap and FontAC differ from the delivered values (255 and NoCol, 0 and 1, 5 and 1), so
    // the checks on them tell which file a value came from.
    folder.write(QStringLiteral("data/let.in"),
                 "[F]\r\nLng=english.lng\r\n[Help]\r\nCol=255\r\n[DocSet]\r\nWrap=0\r\nFontAC=5\r\n"
                 "CSubscr=Mine\r\n[Audio]\r\nNoPlay=1\r\n");
    folder.write(QStringLiteral("data/let.ino"), "[Help]\r\nCol=NoCol\r\n[DocSet]\r\nWrap=1\r\nFontAC=1\r\n");
    ProgramSettingsValues v = LoadProgramSettings(SettingsFile);
    LoadDeliveredSettings(v, DeliveredSettingsFile());
    // "NoCol" is no number; the colour expected for it is 0x00FFFF, not the user's 255.
    EXPECT_EQ(v.helpColor, 0x00FFFF);
    EXPECT_EQ(v.wrap, 1);
    EXPECT_EQ(v.fontCorrection, 1);
    // No delivered text: the language file's default stands in for it.
    EXPECT_EQ(v.unsubscribeText, LangLong(QStringLiteral("301")));
    EXPECT_EQ(v.noPlay, 1) << "the sound switches are no letter defaults";
}
