// Reading drafts back: a saved draft gives the design it was saved from, a
// missing or unsafe picture is reported in slot order, the default draft
// names its pictures in its own folders, and no hand-edited file breaks it.
#include "TemplateTestSupport.h"
#include "platform/Codec1252.h"
#include "platform/ProgramFolder.h"
#include "templates/DraftFile.h"
#include "templates/DraftLoading.h"
#include "templates/DraftStore.h"

#include <gtest/gtest.h>

using namespace qptest;

namespace {

// Feeds draft files to the loading code and checks the design values, the picture paths and the
// messages that come out. The fixture supplies a temporary program folder and a scripted prompter
// that records the messages. Tests put their drafts there through writeDraft or as raw bytes, then
// load them by name, as the default draft, or with readDraft, which gives the picture names as
// they stand in the file.
class DraftLoading : public ::testing::Test {
protected:
    QString draft(const QString& relative) { return platform::joinPath(DraftDir, relative); }
    // Compares field by field with non-fatal checks, so one run shows each difference. A field
    // added to TemplateDesign goes unchecked until it gets a line here.
    void expectSameDesign(const TemplateDesign& a, const TemplateDesign& b)
    {
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(a.colors[i], b.colors[i]) << "slot " << i;
        EXPECT_EQ(a.frameTransparent[0], b.frameTransparent[0]);
        EXPECT_EQ(a.frameTransparent[1], b.frameTransparent[1]);
        EXPECT_EQ(a.pictureWidth, b.pictureWidth);
        EXPECT_EQ(a.printerActive, b.printerActive);
        EXPECT_EQ(a.imageLink, b.imageLink);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(a.bold[i], b.bold[i]);
            EXPECT_EQ(a.italic[i], b.italic[i]);
            EXPECT_EQ(a.size[i], b.size[i]);
        }
        EXPECT_EQ(a.fontFamily, b.fontFamily);
    }
    TemplateFolder home;
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(DraftLoading, RoundTrip)
{
    const QString scratch = platform::joinPath(TempTemplateDir, QStringLiteral("printerpic.bmp"));
    writePicture(scratch, 20, 10, "BMP");
    // The slots are in the order PicHd, PicBgr, PicPrntr, here and in picPaths.
    const QString paths[3] = {QString(), QString(), scratch};
    QString saved;
    ASSERT_TRUE(drafts::writeDraft(sampleDesign(), QStringLiteral("Trip"), paths, &saved));
    const drafts::LoadedDraft loaded = drafts::loadSavedDraft(QStringLiteral("Trip.drft"));
    EXPECT_TRUE(loaded.values.fileFound);
    expectSameDesign(loaded.values.design, sampleDesign());
    EXPECT_TRUE(loaded.picPaths[0].isEmpty());
    EXPECT_TRUE(loaded.picPaths[1].isEmpty());
    // The path names the copy in the draft's own folder, not the scratch file that was saved.
    EXPECT_EQ(loaded.picPaths[2], draft(QStringLiteral("Trip/printerpic.bmp")));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(DraftLoading, MissingAndUnsafePicturesAreReportedInSlotOrder)
{
    writePicture(home.file(QStringLiteral("x.jpg")), 4, 4, "JPG");
    // Real PNG data in the draft's own folder: the file is there, so its message comes from the
    // name run.pl and not from a missing picture.
    writePicture(draft(QStringLiteral("Pics/run.pl")), 4, 4, "PNG");
    writeBytes(draft(QStringLiteral("Pics.drft")),
               "[D]\r\nPicHd=../x.jpg\r\nPicBgr=gone.png\r\nPicPrntr=run.pl\r\nMFbrdc=255\r\n");
    // One message for each slot: 1411 for PicHd, 1412 for PicBgr, 1413 for PicPrntr.
    prompter.answer(QStringLiteral("1411"), platform::Answer::Ok)
        .answer(QStringLiteral("1412"), platform::Answer::Ok)
        .answer(QStringLiteral("1413"), platform::Answer::Ok);
    const drafts::LoadedDraft loaded = drafts::loadSavedDraft(QStringLiteral("Pics.drft"));
    EXPECT_EQ(prompter.messageKeys(),
              QStringList({QStringLiteral("1411"), QStringLiteral("1412"), QStringLiteral("1413")}));
    for (const QString& path : loaded.picPaths)
        EXPECT_TRUE(path.isEmpty()) << s(path);
    EXPECT_EQ(loaded.values.design.colors[0], 255); // the other values load
}

TEST_F(DraftLoading, DefaultDraftNamesItsPicturesInItsOwnFolders)
{
    // Several drafts: the first in listing order counts; its pictures need not exist.
    writeBytes(platform::joinPath(DefaultsDir, QStringLiteral("b.drft")), "[D]\r\nMFbrdc=1\r\n");
    // Written after b.drft and still the one that counts, so the order of writing plays no part.
    writeBytes(platform::joinPath(DefaultsDir, QStringLiteral("a.drft")),
               "[D]\r\nMFbrdc=2\r\nPicHd=top.jpg\r\nPicBgr=\r\nPicPrntr=p.bmp\r\nPrinterA=1\r\n");
    const drafts::LoadedDraft loaded = drafts::loadDefaultDraft();
    EXPECT_EQ(loaded.values.design.colors[0], 2);
    // The header picture is looked for under defimg and the printer picture under printer. The
    // empty PicBgr stays an empty path instead of naming a folder.
    EXPECT_EQ(loaded.picPaths[0], platform::joinPath(DefaultsDir, QStringLiteral("defimg/top.jpg")));
    EXPECT_TRUE(loaded.picPaths[1].isEmpty());
    EXPECT_EQ(loaded.picPaths[2], platform::joinPath(DefaultsDir, QStringLiteral("printer/p.bmp")));
    EXPECT_TRUE(prompter.messages().isEmpty());

    // No default draft at all: every default.
    QDir(DefaultsDir).removeRecursively();
    const drafts::LoadedDraft none = drafts::loadDefaultDraft();
    // The values are complete even without a file; fileFound is what shows that none was read.
    EXPECT_FALSE(none.values.fileFound);
    expectSameDesign(none.values.design, TemplateDesign{});
}

TEST_F(DraftLoading, GarbageReadsAsSafeValues)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qint32 border;
        const char* width;
        qint16 transparent;
        qint16 family;
    };
    // About a million sevens are far beyond the colour range, so the border becomes 0. The width
    // on the next line must still arrive as 12, which shows that reading goes on after the long
    // line.
    const QByteArray longLine = "[D]\nMFbrdc=" + QByteArray(1 << 20, '7') + "\nPicWdth=12\n";
    // The zero byte is added as a QByteArray of its own, because a QByteArray made from a plain
    // literal ends at the first zero.
    const QByteArray binary = QByteArray("\x01\x02\r\n[D]\r\nMFbrdc=\xfe") + QByteArray(1, '\0')
        + QByteArray("\xff\r\nF2transp=1\r\n");
    // Colours outside the range fall back to 0: 16777216 is one above 0xFFFFFF. The width is
    // clamped instead, 5000 to 999 and -4 to 0, and letters give 0. A missing width key gives the
    // default 300, while a key with nothing after it keeps the width empty.
    const Case cases[] = {
        {"no keys", "[D]\r\n", 0, "300", 0, 0},
        {"line feeds only", "[D]\nMFbrdc=65280\nF2transp=1\nFName=1\nPicWdth=450\n", 65280, "450", 1, 1},
        {"out of range", "[D]\r\nMFbrdc=16777216\r\nF2transp=2\r\nFName=7\r\nPicWdth=5000\r\n", 0, "999", 0,
         0},
        {"negative", "[D]\r\nMFbrdc=-5\r\nF2transp=-1\r\nPicWdth=-4\r\n", 0, "0", 0, 0},
        {"letters", "[D]\r\nMFbrdc=red\r\nPicWdth=abc\r\n", 0, "0", 0, 0},
        {"empty width", "[D]\r\nPicWdth=\r\n", 0, "", 0, 0},
        {"a 1 MB line", longLine, 0, "12", 0, 0},
        {"binary", binary, 0, "300", 1, 0},
        {"not a draft", QByteArray(4096, '\x9c'), 0, "300", 0, 0},
    };
    for (const Case& c : cases) {
        // Each row overwrites the same file, and writeBytes truncates it, so a short row keeps no
        // tail of the 1 MB one.
        writeBytes(draft(QStringLiteral("g.drft")), c.bytes);
        const drafts::LoadedDraft loaded = drafts::loadSavedDraft(QStringLiteral("g.drft"));
        EXPECT_EQ(loaded.values.design.colors[0], c.border) << c.name;
        EXPECT_EQ(s(loaded.values.design.pictureWidth), c.width) << c.name;
        EXPECT_EQ(loaded.values.design.frameTransparent[0], c.transparent) << c.name;
        EXPECT_EQ(loaded.values.design.fontFamily, c.family) << c.name;
    }
    // Bad values are replaced without a message to the user.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(DraftLoading, FreeTextValuesReadBackAsWritten)
{
    // The reader trims blanks and takes off a pair of quotes; the writer must
    // keep such values whole.
    const QString values[] = {QStringLiteral("\"a.gif\""), QStringLiteral("'b.png'"), QStringLiteral(" c.jpg"),
                              QStringLiteral("d.bmp\t"), QStringLiteral("\""), QStringLiteral("'x\""),
                              QStringLiteral("plain.gif"), QString()};
    for (const QString& v : values) {
        TemplateDesign design = sampleDesign();
        design.size[1] = v;
        const QString pictures[3] = {v, QString(), v};
        // The text is built and written directly, since writeDraft would try to copy these made-up
        // names as pictures and save the slots empty when that fails.
        writeBytes(draft(QStringLiteral("q.drft")),
                   platform::toCp1252(drafts::draftText(design, QStringLiteral("q"), pictures)));
        const drafts::DraftValues back = drafts::readDraft(draft(QStringLiteral("q.drft")));
        EXPECT_EQ(back.pictures[0], v) << s(v);
        EXPECT_EQ(back.pictures[2], v) << s(v);
        EXPECT_EQ(back.design.size[1], v) << s(v);
        // The neighbouring size, 10, shows that an odd value does not spill into another key.
        EXPECT_EQ(back.design.size[0], design.size[0]) << s(v);
    }
}
