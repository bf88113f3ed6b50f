// The draft store: the exact bytes of a draft file, where its pictures go,
// which stale picture a save removes, the scratch folder, and a save that
// cannot be written.
#include "TemplateTestSupport.h"
#include "frame/IniFiles.h"
#include "platform/ProgramFolder.h"
#include "templates/DraftStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qptest;

namespace {

class DraftStore : public ::testing::Test {
protected:
    QString draft(const QString& relative) { return platform::joinPath(DraftDir, relative); }
    QString scratch(const QString& name) { return platform::joinPath(TempTemplateDir, name); }
    static ino_t inode(const QString& path)
    {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    TemplateFolder home;
    ScriptedPrompter prompter;
};

const char kGolden[] = "This is automatically generated file - DO NOT EDIT\r\n\r\n[D]\r\nDir=Mine\r\n"
                       "MFbrdc=66051\r\nMFbrdc#=030201\r\nF1bgc=132102\r\nF1bgc#=060402\r\n"
                       "F2bgc=198153\r\nF2bgc#=090603\r\nF3bgc=264204\r\nF3bgc#=0C0804\r\nPicWdth=250\r\n"
                       "Bcapfc=330255\r\nBcapfc#=0F0A05\r\nBpreafc=396306\r\nBpreafc#=120C06\r\n"
                       "Bbtfc=528408\r\nBbtfc#=181008\r\nPtfc=462357\r\nPtfc#=150E07\r\n"
                       "F2transp=1\r\nF3transp=0\r\nPrinterA=1\r\n"
                       "PicHd=imgheader.GIF\r\nPicBgr=tiles.png\r\nPicPrntr=\r\n"
                       "LinkC=594459\r\nVLinkC=660510\r\nImaLnk=1\r\n"
                       "FBld0=0\r\nFIta0=1\r\nFSiz0=10\r\nFBld1=1\r\nFIta1=0\r\nFSiz1=11\r\n"
                       "FBld2=0\r\nFIta2=1\r\nFSiz2=12\r\nFBld3=1\r\nFIta3=0\r\nFSiz3=13\r\nFName=1\r\n\r\n";

} // namespace

TEST_F(DraftStore, GoldenBytesAndPictureCopies)
{
    writePicture(scratch(QStringLiteral("imgheader.GIF")), 8, 4, "GIF");
    writePicture(draft(QStringLiteral("Other/tiles.png")), 12, 12, "PNG");
    const QString paths[3]
        = {scratch(QStringLiteral("imgheader.GIF")), draft(QStringLiteral("Other/tiles.png")), QString()};
    QString saved;
    ASSERT_TRUE(drafts::writeDraft(sampleDesign(), QStringLiteral("Mine"), paths, &saved));
    EXPECT_EQ(saved, draft(QStringLiteral("Mine.drft")));
    EXPECT_EQ(readBytes(saved), QByteArray(kGolden));
    EXPECT_EQ(readBytes(draft(QStringLiteral("Mine/imgheader.GIF"))), readBytes(paths[0]));
    EXPECT_EQ(readBytes(draft(QStringLiteral("Mine/tiles.png"))), readBytes(paths[1]));
    EXPECT_TRUE(QFileInfo::exists(paths[1])); // the other draft keeps its picture
    EXPECT_EQ(s(ReadIni(QStringLiteral("LastSaved"), QStringLiteral("DraftFile"), QString(), SettingsFile)),
              "Mine.drft");

    // Saving again after a new import replaces the copy; a picture that lies
    // in the draft's own folder is not copied onto itself.
    writePicture(scratch(QStringLiteral("imgheader.GIF")), 3, 3, "GIF");
    const ino_t own = inode(draft(QStringLiteral("Mine/tiles.png")));
    const QString again[3] = {paths[0], draft(QStringLiteral("Mine/tiles.png")), QString()};
    ASSERT_TRUE(drafts::writeDraft(sampleDesign(), QStringLiteral("Mine"), again, &saved));
    EXPECT_EQ(readBytes(draft(QStringLiteral("Mine/imgheader.GIF"))), readBytes(paths[0]));
    EXPECT_EQ(inode(draft(QStringLiteral("Mine/tiles.png"))), own);
}

TEST_F(DraftStore, ADesignWithoutPicturesStillGetsItsFolderAndEmptyKeys)
{
    const QString none[3];
    TemplateDesign d = sampleDesign();
    d.pictureWidth.clear();
    d.size[2].clear();
    QString saved;
    ASSERT_TRUE(drafts::writeDraft(d, QStringLiteral("Plain"), none, &saved));
    EXPECT_TRUE(QFileInfo(draft(QStringLiteral("Plain"))).isDir());
    const QByteArray bytes = readBytes(saved);
    for (const char* line :
         {"\r\nPicHd=\r\n", "\r\nPicBgr=\r\n", "\r\nPicPrntr=\r\n", "\r\nPicWdth=\r\n", "\r\nFSiz2=\r\n"})
        EXPECT_TRUE(bytes.contains(line)) << line;
}

TEST_F(DraftStore, AnEmptySlotRemovesOnlyTheFirstScratchNamedPictureOfIt)
{
    for (const char* name : {"Old/imgheader.jpg", "Old/imgheader.png", "Old/logo.jpg", "Old/imgbgr.gif"})
        writePicture(draft(QLatin1String(name)), 4, 4, "PNG");
    const QString paths[3] = {QString(), draft(QStringLiteral("Old/imgbgr.gif")), QString()};
    QString saved;
    ASSERT_TRUE(drafts::writeDraft(sampleDesign(), QStringLiteral("Old"), paths, &saved));
    EXPECT_FALSE(QFileInfo::exists(draft(QStringLiteral("Old/imgheader.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(draft(QStringLiteral("Old/imgheader.png"))));
    EXPECT_TRUE(QFileInfo::exists(draft(QStringLiteral("Old/logo.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(draft(QStringLiteral("Old/imgbgr.gif"))));
}

TEST_F(DraftStore, PicturesThatCannotBeCopiedAreReportedAndSavedEmpty)
{
    writePicture(home.file(QStringLiteral("run.pl")), 4, 4, "PNG");
    const QString paths[3]
        = {draft(QStringLiteral("Gone/imgheader.jpg")), QString(), home.file(QStringLiteral("run.pl"))};
    prompter.answer(QStringLiteral("1411"), platform::Answer::Ok)
        .answer(QStringLiteral("1413"), platform::Answer::Ok);
    QString saved;
    ASSERT_TRUE(drafts::writeDraft(sampleDesign(), QStringLiteral("Mine"), paths, &saved));
    EXPECT_EQ(prompter.messageKeys(), QStringList({QStringLiteral("1411"), QStringLiteral("1413")}));
    const QByteArray bytes = readBytes(saved);
    EXPECT_TRUE(bytes.contains("\r\nPicHd=\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nPicPrntr=\r\n"));
    EXPECT_FALSE(QFileInfo::exists(draft(QStringLiteral("Mine/run.pl"))));
}

TEST_F(DraftStore, AFailedSaveIsNoSuccess)
{
    // The draft folder is a file: nothing can be written under it.
    QDir(DraftDir).removeRecursively();
    writeBytes(DraftDir, "not a folder");
    WriteIni(QStringLiteral("LastSaved"), QStringLiteral("DraftFile"), QStringLiteral("Before.drft"),
             SettingsFile);
    prompter.answerPrefix(QStringLiteral("Path does not exist"), platform::Answer::Cancel);
    const QString none[3];
    QString saved = QStringLiteral("unchanged");
    EXPECT_FALSE(drafts::writeDraft(sampleDesign(), QStringLiteral("Mine"), none, &saved));
    EXPECT_EQ(s(saved), "unchanged");
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(s(prompter.messages().first().title), "Disk Error");
    EXPECT_EQ(s(ReadIni(QStringLiteral("LastSaved"), QStringLiteral("DraftFile"), QString(), SettingsFile)),
              "Before.drft");
}

TEST_F(DraftStore, EmptyTempDirDeletesFilesAndOnlyTheLinkOfAnOutwardLink)
{
    writePicture(scratch(QStringLiteral("imgheader.jpg")), 4, 4, "JPG");
    writePicture(scratch(QStringLiteral("printerpic.bmp")), 4, 4, "BMP");
    const QString outside = home.file(QStringLiteral("keep.png"));
    writePicture(outside, 4, 4, "PNG");
    ASSERT_TRUE(QFile::link(outside, scratch(QStringLiteral("imgbgr.png"))));
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("nowhere.png")), scratch(QStringLiteral("dangling.png"))));
    drafts::EmptyTempDir();
    EXPECT_TRUE(
        QDir(TempTemplateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// The editor's side of saving: a cancelled name dialog and a failed save.
#include "EditorTestSupport.h"
#include "templates/KaTemplateNameDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TEST_F(DraftStore, CancelInTheNameDialogChangesNothing)
{
    KaLetterEditBasicTemplate editor;
    editor.chkBgr[0]->click();
    DialogScript dialogs;
    dialogs.on<KaLetterEditBasicTemplDraftSave>(
        [](KaLetterEditBasicTemplDraftSave* d) { d->cmdCancel->click(); });
    ModalHookScope hook(dialogs.hook());
    qint16 index = 1; // the default draft is always saved under a new name
    editor.SaveDraft(index);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(s(editor.DraftName), "Default");
    EXPECT_EQ(s(editor.windowTitle()), "Template editor - Default draft");
    EXPECT_EQ(editor.DesignChanged, 1);
    EXPECT_TRUE(DialogStringSlot.isEmpty());
    EXPECT_TRUE(QDir(DraftDir).isEmpty());
}

TEST_F(DraftStore, AFailedSaveKeepsTheEditorAsItWas)
{
    KaLetterEditBasicTemplate editor;
    editor.chkBgr[0]->click();
    QDir(DraftDir).removeRecursively();
    writeBytes(DraftDir, "not a folder");
    DialogScript dialogs;
    dialogs.on<KaLetterEditBasicTemplDraftSave>([](KaLetterEditBasicTemplDraftSave* d) {
        d->txtSaveFileName->setText(QStringLiteral("Mine"));
        d->cmdSave->click();
    });
    ModalHookScope hook(dialogs.hook());
    prompter.answerPrefix(QStringLiteral("Path does not exist"), platform::Answer::Cancel);
    prompter.setFailOnUnexpected(false); // the pictures cannot be copied either
    qint16 index = 0;
    editor.SaveDraft(index);
    EXPECT_EQ(s(editor.DraftName), "Default");
    EXPECT_EQ(s(editor.windowTitle()), "Template editor - Default draft");
    EXPECT_EQ(editor.DesignChanged, 1);
    EXPECT_TRUE(editor.SavedDraftPath.isEmpty());
    EXPECT_FALSE(editor.cmdSaveTemplate->isEnabled());
}
