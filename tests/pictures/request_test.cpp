// The picture command and the request: removing a picture, importing through
// the picker (want flags, targets, bare names stored), the recommended sides
// from the letter or let.in; and the JPEG quality dialog and the picture
// window.
#include "PictureFixture.h"

#include "common/Seams.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "letters/KaImageView.h"
#include "letters/MIPJpegQuality.h"
#include "letters/MIPMain.h"
#include "letters/PictureCommand.h"
#include "letters/PictureRequest.h"
#include "platform/PictureView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace qptest;
using platform::Answer;

namespace {

// Each test starts with letter L1 and its article A1, both on disk and as an ArticleRecord. The
// Internet picture is there as key, record field and file, while the print picture is an empty
// key. Tests compare the stored key with the record after a command, because the two have to
// change together.
class PictureRequestTest : public PictureFixture {
protected:
    PictureRequestTest()
    {
        // The hex escape has to stay at the end of the literal: a hex digit right behind it would
        // be read as part of the escape.
        writeIndex(QStringLiteral("L1"), {{QStringLiteral("AOrd"), QStringLiteral("A1\x03")}});
        writeArticle(QStringLiteral("L1"), QStringLiteral("A1"),
                     {{QStringLiteral("ID"), QStringLiteral("A1")},
                      {QStringLiteral("NetIma"), QStringLiteral("A1n.jpg")},
                      {QStringLiteral("PrnIma"), QString()}});
        article.ID = QStringLiteral("A1");
        article.NetIma = QStringLiteral("A1n.jpg");
        // The content is plain text, so this file serves only checks on existence and deletion. A
        // test that decodes a picture has to make its own.
        writeAll(letterFile(QStringLiteral("L1"), QStringLiteral("A1n.jpg")), "picture");
    }
    // The command and the picker exchange their data through the global PickerRequest, so each
    // test gets a fresh one instead of targets and flags left behind by another.
    qptest::GlobalScope<PictureRequest> pickerRequest{PickerRequest, PictureRequest()};
    // Reads the stored article and not the record, so that a test can tell a change on disk from
    // one in memory.
    QString key(const char* name)
    {
        return LoadArticleValue(QStringLiteral("L1"), QStringLiteral("A1"), QLatin1String(name));
    }
    ArticleRecord article;
    // One flag for each picture, index 0 for Internet and 1 for print. A command on an index whose
    // flag is true removes the picture, and one whose flag is false imports, so netOnly makes
    // command 0 a removal and command 1 an import.
    const bool netOnly[2] = {true, false};
};

} // namespace

TEST_F(PictureRequestTest, RemoveAsksDeletesInsideTheLetterAndClearsTheKey)
{
    // The answer is queued before the call because the command asks while it runs. 028 is the
    // question for the Internet picture, 029 further down the one for the print picture.
    prompter.answer(QStringLiteral("028"), Answer::No);
    EXPECT_FALSE(PictureCommand(0, QStringLiteral("L1"), article, netOnly).removed);
    EXPECT_TRUE(QFile::exists(letterFile(QStringLiteral("L1"), QStringLiteral("A1n.jpg"))));
    EXPECT_EQ(s(key("NetIma")), "A1n.jpg");

    prompter.answer(QStringLiteral("028"), Answer::Yes);
    // After Yes three things have to go together: the file, the stored key and the name in the
    // caller's record.
    EXPECT_TRUE(PictureCommand(0, QStringLiteral("L1"), article, netOnly).removed);
    EXPECT_EQ(s(prompter.messages().last().title), "Kestrum");
    EXPECT_FALSE(QFile::exists(letterFile(QStringLiteral("L1"), QStringLiteral("A1n.jpg"))));
    EXPECT_EQ(s(key("NetIma")), "");
    EXPECT_TRUE(article.NetIma.isEmpty());

    struct Row {
        const char* what;
        QString name;
        bool folderInTheWay;
        bool removed;
    };
    // This file lies outside the letter folder, and the second row stores a name that climbs out
    // of that folder. It must still be there after the loop.
    writeAll(folder.file(QStringLiteral("outside.jpg")), "keep me");
    const Row rows[] = {
        {"a file already gone: only the key is cleared", QStringLiteral("gone.jpg"), false, true},
        {"a key that is no bare name: cleared, nothing deleted", QStringLiteral("../../outside.jpg"), false,
         true},
        {"a file that cannot be deleted: disk error, nothing changed", QStringLiteral("A1p.bmp"), true,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Key and record get the same name, so the checks below show whether one was changed
        // without the other.
        SaveArticleValue(QStringLiteral("L1"), QStringLiteral("A1"), QStringLiteral("PrnIma"), row.name);
        article.PrnIma = row.name;
        // A folder with the picture's name makes the deletion fail, because removing a file does
        // not remove a folder.
        if (row.folderInTheWay)
            QDir().mkpath(letterFile(QStringLiteral("L1"), row.name));
        prompter.answer(QStringLiteral("029"), Answer::Yes);
        // Only the failing row queues the disk error. After Cancel the key and the record must
        // keep the name, so that the article still matches what is on disk.
        if (!row.removed)
            prompter.answerPrefix(QStringLiteral("Permission denied. #70"), Answer::Cancel);
        // Only index 1 is true, which is what makes command 1 a removal here.
        const bool both[2] = {false, true};
        EXPECT_EQ(PictureCommand(1, QStringLiteral("L1"), article, both).removed, row.removed);
        EXPECT_EQ(s(key("PrnIma")), row.removed ? "" : s(row.name));
        EXPECT_EQ(article.PrnIma.isEmpty(), row.removed);
    }
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("outside.jpg"))));
    EXPECT_TRUE(QFileInfo(letterFile(QStringLiteral("L1"), QStringLiteral("A1p.bmp"))).isDir());
}

TEST_F(PictureRequestTest, ImportSetsTargetsAndWantFlagsAndStoresBareNames)
{
    // The print button of an article with an Internet picture but no print picture.
    CurrentLetter.ID = QStringLiteral("OTHER"); // another window pointed it elsewhere
    PictureRequest seen;
    // Takes the place of the picker dialog. It copies the request as the command prepared it,
    // before changing anything, and then answers in the form the command reads: an emptied target
    // means no picture was made, a target with an extension names the new file.
    const auto picker = [&seen] {
        seen = PickerRequest;
        PickerRequest.NetPictureTarget.clear();
        PickerRequest.PrintPictureTarget += QStringLiteral(".bmp");
    };
    const PictureCommandResult r = PictureCommand(1, QStringLiteral("L1"), article, netOnly, nullptr, picker);
    // The Internet picture exists already, so only the print picture is wanted, yet both targets
    // are filled in.
    EXPECT_EQ(seen.WantNetPicture, 0);
    EXPECT_EQ(seen.WantPrintPicture, 1);
    // Targets are full paths without an extension, made of the article id plus n or p. The
    // extension comes from the picker.
    EXPECT_EQ(seen.NetPictureTarget, letterFile(QStringLiteral("L1"), QStringLiteral("A1n")));
    EXPECT_EQ(seen.PrintPictureTarget, letterFile(QStringLiteral("L1"), QStringLiteral("A1p")));
    // The letter is the one passed to the command, not CurrentLetter, which names OTHER here.
    EXPECT_EQ(s(seen.LetterId), "L1");
    EXPECT_FALSE(r.stored[0]);
    EXPECT_TRUE(r.stored[1]);
    // The folder is stripped before storing, so the full target path ending in A1p.bmp becomes the
    // plain key A1p.bmp.
    EXPECT_EQ(s(key("PrnIma")), "A1p.bmp");
    EXPECT_EQ(s(key("NetIma")), "A1n.jpg") << "saving only the print picture leaves NetIma";
    EXPECT_EQ(s(article.PrnIma), "A1p.bmp");

    // A cancelled picker changes nothing.
    const PictureCommandResult none = PictureCommand(1, QStringLiteral("L1"), article, netOnly, nullptr, [] {
        PickerRequest.NetPictureTarget.clear();
        PickerRequest.PrintPictureTarget.clear();
    });
    // With both targets empty nothing is stored, and the key keeps the name from the first import.
    // The caller still passes netOnly, so this second call imports again instead of asking to
    // remove.
    EXPECT_FALSE(none.stored[0] || none.stored[1]);
    EXPECT_EQ(s(key("PrnIma")), "A1p.bmp");
}

TEST_F(PictureRequestTest, TheRealPickerMakesTheArticlesPicturesOfTheChosenSizes)
{
    writeIndex(QStringLiteral("L1"),
               {{QStringLiteral("DefLSInet"), QStringLiteral("300")},
                {QStringLiteral("DefLSPrnt"), QStringLiteral("1200")}});
    // The picture is 3:2 and larger than both sides: a long side of 300 gives 300 x 200, and 1200
    // gives 1200 x 800, as the size checks at the end expect.
    const QString photo = picture(QStringLiteral("photo.jpg"), 6000, 4000);
    ArticleRecord fresh;
    fresh.ID = QStringLiteral("B7");
    writeArticle(QStringLiteral("L1"), QStringLiteral("B7"), {{QStringLiteral("ID"), QStringLiteral("B7")}});
    // No picker is passed this time, so the command opens the real dialog modally and the hook has
    // to work it from inside that call.
    ModalHookScope hook([&](QWidget* window) {
        auto* picker = qobject_cast<MIPMain*>(window);
        // The ASSERT macros of GoogleTest return without a value and do not compile in a lambda
        // that returns int, hence EXPECT with a separate null check.
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return 0;
        // The folder has to be set first, because fileClicked gets only the bare file name.
        EXPECT_TRUE(picker->changeFolder(QFileInfo(photo).absolutePath()));
        picker->fileClicked(QFileInfo(photo).fileName());
        picker->cmdOK->click();
        return picker->result();
    });
    const bool noPictures[2] = {false, false};
    // The command is given for the Internet picture, but with neither picture present one pass
    // through the picker stores both.
    const PictureCommandResult r = PictureCommand(0, QStringLiteral("L1"), fresh, noPictures);
    EXPECT_TRUE(r.stored[0] && r.stored[1]);
    EXPECT_EQ(s(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("B7"), QStringLiteral("NetIma"))),
              "B7n.jpg");
    EXPECT_EQ(s(LoadArticleValue(QStringLiteral("L1"), QStringLiteral("B7"), QStringLiteral("PrnIma"))),
              "B7p.jpg");
    EXPECT_EQ(platform::pictureHeaderSize(letterFile(QStringLiteral("L1"), QStringLiteral("B7n.jpg"))),
              QSize(300, 200));
    EXPECT_EQ(platform::pictureHeaderSize(letterFile(QStringLiteral("L1"), QStringLiteral("B7p.jpg"))),
              QSize(1200, 800));
}

// The print side decides the source. If the letter has none, or has 0, both sides come from
// let.in, even when the letter has an Internet side of its own. Otherwise both come from the
// letter, rounded and held between 0 and 2990.
TEST_F(PictureRequestTest, SidesComeFromTheLetterOrFromLetIn)
{
    struct Row {
        const char* what;
        QMap<QString, QString> index;
        int net, print;
    };
    // The second row drops the letter's 400 for 300 because the print side is missing, while the
    // fourth keeps 900 and takes the missing Internet side as 0. Halves go to the even neighbour:
    // 300.5 gives 300 and 901.5 gives 902.
    const Row rows[] = {
        {"both in the letter",
         {{QStringLiteral("DefLSInet"), QStringLiteral("400")},
          {QStringLiteral("DefLSPrnt"), QStringLiteral("900")}},
         400,
         900},
        {"no print side: both from let.in",
         {{QStringLiteral("DefLSInet"), QStringLiteral("400")}},
         300,
         1200},
        {"print side 0: both from let.in",
         {{QStringLiteral("DefLSInet"), QStringLiteral("500")},
          {QStringLiteral("DefLSPrnt"), QStringLiteral("0")}},
         300,
         1200},
        {"no Internet side asks for 0", {{QStringLiteral("DefLSPrnt"), QStringLiteral("900")}}, 0, 900},
        {"beyond 2990 and below 0",
         {{QStringLiteral("DefLSInet"), QStringLiteral("-7")},
          {QStringLiteral("DefLSPrnt"), QStringLiteral("70000")}},
         0,
         2990},
        {"a rounded half",
         {{QStringLiteral("DefLSInet"), QStringLiteral("300.5")},
          {QStringLiteral("DefLSPrnt"), QStringLiteral("901.5")}},
         300,
         902},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeIndex(QStringLiteral("L2"), row.index);
        PickerRequest.LetterId = QStringLiteral("L2");
        // A marker: loading the sides must leave the rest of the request alone, here the target.
        PickerRequest.NetPictureTarget = QStringLiteral("kept");
        LoadPickerLetterDefaults(SettingsFile);
        EXPECT_EQ(PickerRequest.NetPictureSide, row.net);
        EXPECT_EQ(PickerRequest.PrintPictureSide, row.print);
        EXPECT_EQ(s(PickerRequest.NetPictureTarget), "kept");
    }
    // A let.in without [ImgB] offers 0 x 0.
    WriteIni(QStringLiteral("ImgB"), QStringLiteral("FDW"), QStringLiteral("abc"), SettingsFile);
    WriteIni(QStringLiteral("ImgB"), QStringLiteral("SDW"), QStringLiteral("5000"), SettingsFile);
    // FDW gives the Internet side and SDW the print side. Text that is no number counts as 0, and
    // 5000 is held to 2990.
    LoadPickerDefaults(SettingsFile);
    EXPECT_EQ(PickerRequest.NetPictureSide, 0);
    EXPECT_EQ(PickerRequest.PrintPictureSide, 2990);
}

// ---------------------------------------------------------------------------

namespace {
class JpegQuality : public PictureFixture {
protected:
    // The quality dialog and the picker find their ini file through PickerIniPath, so it has to
    // point to the fixture's settings file before either is built.
    qptest::GlobalScope<QString> iniPath{PickerIniPath, SettingsFile};
};
} // namespace

TEST_F(JpegQuality, StoredLevelsAreShownWithinTheBarAndOnlyOkWrites)
{
    struct Row {
        const char* stored; // nullptr: no key
        int bar;
    };
    // The row without a key has to come first, since OK writes Q in every round and nothing
    // removes it. Levels outside 0 to 100 go to the nearer end, and text counts as 0.
    for (const Row& row : {Row{nullptr, 10}, Row{"12.5", 12}, Row{"150", 100}, Row{"-5", 0}, Row{"abc", 0}}) {
        SCOPED_TRACE(row.stored ? row.stored : "(none)");
        if (row.stored)
            WriteIni(QStringLiteral("Jpeg"), QStringLiteral("Q"), QLatin1String(row.stored), SettingsFile);
        MIPJpegQuality dialog;
        EXPECT_EQ(dialog.scrQ->value(), row.bar);
        EXPECT_EQ(dialog.txtQ->text().toStdString(), std::to_string(row.bar));
        dialog.cmdOK->click();
        // OK stores what the bar shows and not the old text, so after "150" the file holds 100.
        EXPECT_EQ(s(ReadIni(QStringLiteral("Jpeg"), QStringLiteral("Q"), QString(), SettingsFile)),
                  std::to_string(row.bar));
    }
    MIPJpegQuality moved;
    EXPECT_EQ(s(moved.windowTitle()), s(LangText(QStringLiteral("Cap"), QStringLiteral("1110"))));
    moved.scrQ->setValue(100);
    EXPECT_EQ(s(moved.txtQ->text()), "100");
    moved.cmdCancel->click();
    // The last row of the loop left 0, so 0 here shows that Cancel dropped the 100.
    EXPECT_EQ(s(ReadIni(QStringLiteral("Jpeg"), QStringLiteral("Q"), QString(), SettingsFile)), "0");
}

TEST_F(JpegQuality, ThePickersLabelShowsTheLevelAfterTheDialog)
{
    CurrentLetter.ID = QStringLiteral("L1");
    writeIndex(QStringLiteral("L1"), {});
    MIPMain picker;
    // Without a stored level the picker's label shows the same 10 as the dialog.
    EXPECT_EQ(s(picker.lblJpgQ->text()), "10");
    ModalHookScope hook([](QWidget* window) {
        auto* dialog = qobject_cast<MIPJpegQuality*>(window);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 0;
        dialog->scrQ->setValue(35);
        dialog->cmdOK->click();
        return 1;
    });
    // click() returns only after the hook has closed the modal dialog, so the label can be checked
    // right away.
    picker.cmdJpegQ->click();
    EXPECT_EQ(s(picker.lblJpgQ->text()), "35");
    picker.cmdCancel->click();
}

// ---------------------------------------------------------------------------

namespace {
class ImageViewWindow : public PictureFixture { };
} // namespace

TEST_F(ImageViewWindow, ShowsThePictureAtOneToOneWithItsLine)
{
    const QString bmp = letterFile(QStringLiteral("L1"), QStringLiteral("A1p.bmp"));
    QDir().mkpath(QFileInfo(bmp).absolutePath());
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // ASSERT stops the test here, so that a failed write is not mistaken for a fault of the
    // window.
    ASSERT_TRUE(platform::savePicture(picture, bmp, QStringLiteral("bmp"), 0));
    // The window takes its path from this slot, which therefore has to be filled before the
    // constructor runs.
    DialogStringSlot = bmp;
    KaImageView window;
    window.show();
    EXPECT_EQ(s(window.Label1->text()), "BMP - 1:1 - 1200 x 900");
    EXPECT_EQ(s(window.windowTitle()), s(LangText(QStringLiteral("Cap"), QStringLiteral("1390"))));
    // zoom() is a step and scale() the resulting factor; step 5 goes with 1:1.
    EXPECT_EQ(window.imaView->zoom(), 5);
    EXPECT_DOUBLE_EQ(window.imaView->scale(), 1.0);
    // Smaller than the picture: still 1:1, the control shrinks and scrolls.
    window.resize(400, 300);
    EXPECT_DOUBLE_EQ(window.imaView->scale(), 1.0);
    EXPECT_LE(window.imaView->geometry().bottom(), window.height());
    EXPECT_LE(window.imaView->geometry().right(), window.width());
    // A scroll range above 0 shows that part of the 1200 pixels is out of sight instead of scaled
    // down.
    EXPECT_GT(window.imaView->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(s(DialogStringSlot), s(bmp)) << "the slot is not cleared";
}

TEST_F(ImageViewWindow, AnUnreadableFileGivesAnEmptyViewAndTheReason)
{
    const QString bad = folder.file(QStringLiteral("bad.jpg"));
    writeAll(bad, "not a picture");
    // Two different failures have to end alike: a file that exists but holds no picture, and a
    // file that does not exist.
    for (const QString& path : {bad, folder.file(QStringLiteral("gone.gif"))}) {
        SCOPED_TRACE(s(path));
        DialogStringSlot = path;
        KaImageView window;
        EXPECT_FALSE(window.imaView->hasPicture());
        // The line still begins with the extension in capitals, "JPG - " or "GIF - ", and the file
        // name has to appear in it too.
        EXPECT_TRUE(
            window.Label1->text().startsWith(QFileInfo(path).suffix().toUpper() + QStringLiteral(" - ")))
            << s(window.Label1->text());
        EXPECT_TRUE(window.Label1->text().contains(QFileInfo(path).fileName())) << s(window.Label1->text());
    }
}
