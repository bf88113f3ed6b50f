// The picture picker: recommended sizes and the aspect, turns, limits, the
// formats it proposes, the questions before saving, a failed save beside a
// good one, Cancel and the locked close box, the last folder, and browsing.
#include "PictureFixture.h"

#include "common/Seams.h"
#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "letters/MIPMain.h"
#include "letters/PictureRequest.h"
#include "platform/PictureView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace qptest;
using platform::Answer;

namespace {

class PicturePicker : public PictureFixture {
protected:
    PicturePicker()
    {
        CurrentLetter.ID = QStringLiteral("L1");
        PickerRequest.NetPictureTarget = letterFile(QStringLiteral("L1"), QStringLiteral("A1n"));
        PickerRequest.PrintPictureTarget = letterFile(QStringLiteral("L1"), QStringLiteral("A1p"));
        PickerRequest.WantNetPicture = 1;
        PickerRequest.WantPrintPicture = 1;
        sides(300, 1200);
    }
    qptest::GlobalScope<PictureRequest> pickerRequest{PickerRequest, PictureRequest()};
    void sides(int net, int print)
    {
        writeIndex(QStringLiteral("L1"),
                   {{QStringLiteral("DefLSInet"), QString::number(net)},
                    {QStringLiteral("DefLSPrnt"), QString::number(print)}});
    }
    // Opens the picker in the folder of `path` and clicks the file.
    void open(MIPMain& picker, const QString& path)
    {
        ASSERT_TRUE(picker.changeFolder(QFileInfo(path).absolutePath()));
        picker.fileClicked(QFileInfo(path).fileName());
    }
    static QString boxes(MIPMain& p, int i)
    {
        return p.txtWidth[i]->text() + QLatin1Char('x') + p.txtHeight[i]->text();
    }
};

} // namespace

TEST_F(PicturePicker, SizesFormatsAndHelpForTypicalPictures)
{
    struct Row {
        const char* name;
        int w, h, net, print;
        const char *netBoxes, *printBoxes, *netFormat, *printFormat;
        bool jpegFrame;
        const char *netEnd, *printEnd;
    };
    const Row rows[] = {
        {"land.jpg", 4000, 3000, 300, 1200, "300x225", "1200x900", "jpg", "jpg", true, "064", "064"},
        {"small.gif", 200, 150, 300, 1200, "200x150", "200x150", "gif", "gif", false, "070", "070"},
        {"up.png", 1000, 2000, 300, 1200, "150x300", "600x1200", "jpg", "bmp", true, "064", "065"},
        // Ratio 0.625: a long side of 100 gives 62, 300 gives 188 (halves to even).
        {"ratio.tif", 400, 250, 100, 300, "100x62", "300x188", "jpg", "bmp", true, "064", "064"},
        {"UPPER.PSD", 400, 250, 100, 300, "100x62", "300x188", "jpg", "bmp", true, "064", "064"},
        {"long.jpeg", 3000, 2, 300, 1200, "300x1", "1200x1", "jpg", "jpg", true, "064", "064"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sides(row.net, row.print);
        const QString path = picture(QLatin1String(row.name), row.w, row.h);
        MIPMain picker;
        open(picker, path);
        ASSERT_TRUE(picker.imaView->hasPicture()) << s(picker.imaView->loadResult().message);
        EXPECT_EQ(s(boxes(picker, 0)), row.netBoxes);
        EXPECT_EQ(s(boxes(picker, 1)), row.printBoxes);
        EXPECT_EQ(s(picker.cmbSaveFormat[0]->currentText()), row.netFormat);
        EXPECT_EQ(s(picker.cmbSaveFormat[1]->currentText()), row.printFormat);
        EXPECT_EQ(picker.frameJPG->isVisibleTo(&picker), row.jpegFrame);
        EXPECT_TRUE(picker.lblHelp[0]->text().endsWith(LangLong(QLatin1String(row.netEnd))));
        EXPECT_TRUE(picker.lblHelp[1]->text().endsWith(LangLong(QLatin1String(row.printEnd))));
        EXPECT_EQ(s(picker.txtImageSize[0]->text()), std::to_string(row.w));
        EXPECT_EQ(s(picker.txtImageSize[1]->text()), std::to_string(row.h));
        EXPECT_EQ(picker.imaView->zoom(), platform::PictureView::kFitZoom);
        EXPECT_TRUE(picker.chkAspect[0]->isChecked() && picker.chkAspect[1]->isChecked());
        // Each spinner stands at 3000 minus its box.
        EXPECT_EQ(picker.scrW[1]->value(), 3000 - picker.txtWidth[1]->text().toInt());
        EXPECT_EQ(picker.scrH[1]->value(), 3000 - picker.txtHeight[1]->text().toInt());
    }
}

TEST_F(PicturePicker, TurnsSwapTheBoxesAndTheSpinnersFollowTheAspect)
{
    MIPMain picker;
    open(picker, picture(QStringLiteral("land.jpg"), 4000, 3000));
    picker.cmdZoom[6]->click(); // turn right
    EXPECT_EQ(s(boxes(picker, 0)), "225x300");
    EXPECT_EQ(s(boxes(picker, 1)), "900x1200");
    EXPECT_EQ(s(picker.txtImageSize[0]->text()), "4000") << "the file's own size stays";
    // Upright now: the height spinner sets the long side directly.
    picker.scrH[0]->setValue(3000 - 200);
    EXPECT_EQ(s(boxes(picker, 0)), "150x200");
    // The width spinner sets the short side; the long side follows.
    picker.scrW[0]->setValue(3000 - 75);
    EXPECT_EQ(s(boxes(picker, 0)), "75x100");
    picker.cmdZoom[7]->click(); // turn left: back to landscape
    EXPECT_EQ(s(boxes(picker, 0)), "100x75");

    // The print aspect box cleared: the print height spinner changes only
    // that box and makes its value the long side.
    picker.chkAspect[1]->click();
    ASSERT_FALSE(picker.chkAspect[1]->isChecked());
    picker.scrH[1]->setValue(3000 - 500);
    EXPECT_EQ(s(boxes(picker, 1)), "1200x500");
    EXPECT_EQ(s(boxes(picker, 0)), "100x75");
    // A later recomputation rewrites the print boxes from that long side.
    picker.scrW[0]->setValue(3000 - 200);
    EXPECT_EQ(s(boxes(picker, 0)), "200x150");
    EXPECT_EQ(s(boxes(picker, 1)), "500x375");
    // Ticking the aspect box again takes the long side from its box.
    picker.txtWidth[1]->setText(QStringLiteral("800"));
    picker.chkAspect[1]->click();
    EXPECT_EQ(s(boxes(picker, 1)), "800x600");
    // Reset loads the picture afresh: turns gone, sizes set up anew.
    picker.cmdZoom[6]->click();
    picker.cmdZoom[8]->click();
    EXPECT_EQ(picker.imaView->pictureWidth(), 4000);
    EXPECT_EQ(s(boxes(picker, 1)), "1200x900");
}

TEST_F(PicturePicker, SidesAreHeldTo2990)
{
    sides(300, 99999);
    MIPMain picker;
    EXPECT_EQ(PickerRequest.PrintPictureSide, 2990);
    open(picker, picture(QStringLiteral("big.jpg"), 4000, 3000));
    EXPECT_EQ(s(boxes(picker, 1)), "2990x2242");
    // A typed size above 2990 becomes 2990 when the box is left.
    picker.chkAspect[0]->click();
    picker.txtWidth[0]->setText(QStringLiteral("5000"));
    Q_EMIT picker.txtWidth[0]->editingFinished();
    EXPECT_EQ(s(picker.txtWidth[0]->text()), "2990");
    EXPECT_EQ(picker.scrW[0]->value(), 10);
    // Keys typed into a size box: digits only.
    picker.txtHeight[0]->clear();
    picker.txtHeight[0]->setFocus();
    QTest::keyClicks(picker.txtHeight[0], QStringLiteral("1a2-3"));
    EXPECT_EQ(s(picker.txtHeight[0]->text()), "123");
}

TEST_F(PicturePicker, SavingAsksWhenTheChoiceDiffersAndAFailedTargetLeavesTheOtherSaved)
{
    const QString path = picture(QStringLiteral("land.jpg"), 400, 300);
    {
        MIPMain picker;
        open(picker, path);
        picker.chkSaveType[0]->click(); // cleared though the article has no Internet picture
        prompter.answer(QStringLiteral("061"), Answer::No);
        picker.cmdOK->click();
        EXPECT_EQ(picker.result(), 0) << "the window stays open";
        EXPECT_FALSE(QFile::exists(letterFile(QStringLiteral("L1"), QStringLiteral("A1p.jpg"))));
        EXPECT_EQ(s(prompter.messages().last().title), "Kestrum");
        prompter.answer(QStringLiteral("061"), Answer::Yes);
        picker.cmdOK->click();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(PickerRequest.NetPictureTarget, QString());
        EXPECT_EQ(PickerRequest.PrintPictureTarget,
                  letterFile(QStringLiteral("L1"), QStringLiteral("A1p.jpg")));
        EXPECT_EQ(platform::pictureHeaderSize(PickerRequest.PrintPictureTarget), QSize(400, 300));
    }
    // The Internet target cannot be written (a folder stands where the file
    // should go); the print picture is saved all the same.
    PickerRequest.NetPictureTarget = letterFile(QStringLiteral("L1"), QStringLiteral("A2n"));
    PickerRequest.PrintPictureTarget = letterFile(QStringLiteral("L1"), QStringLiteral("A2p"));
    QDir().mkpath(letterFile(QStringLiteral("L1"), QStringLiteral("A2n.jpg")));
    // A compression level of 100 saves with quality 1.
    WriteIni(QStringLiteral("Jpeg"), QStringLiteral("Q"), QStringLiteral("100"), SettingsFile);
    MIPMain picker;
    open(picker, path);
    picker.cmbSaveFormat[1]->setCurrentText(QStringLiteral("bmp"));
    prompter.answer(QStringLiteral("066"), Answer::Ok);
    picker.cmdOK->click();
    EXPECT_EQ(picker.imaView->jpegQuality(), 1);
    EXPECT_EQ(PickerRequest.NetPictureTarget, QString());
    EXPECT_EQ(PickerRequest.PrintPictureTarget, letterFile(QStringLiteral("L1"), QStringLiteral("A2p.bmp")));
    EXPECT_TRUE(QFile::exists(PickerRequest.PrintPictureTarget));
    // A size below 1 fails that target the same way, writing nothing.
    PickerRequest.NetPictureTarget = letterFile(QStringLiteral("L1"), QStringLiteral("A3n"));
    PickerRequest.PrintPictureTarget = letterFile(QStringLiteral("L1"), QStringLiteral("A3p"));
    MIPMain zero;
    open(zero, path);
    zero.chkAspect[1]->click();
    zero.txtHeight[1]->setText(QStringLiteral("0"));
    prompter.answer(QStringLiteral("067"), Answer::Ok);
    zero.cmdOK->click();
    EXPECT_EQ(PickerRequest.PrintPictureTarget, QString());
    EXPECT_FALSE(QFile::exists(letterFile(QStringLiteral("L1"), QStringLiteral("A3p.jpg"))));
    EXPECT_TRUE(QFile::exists(letterFile(QStringLiteral("L1"), QStringLiteral("A3n.jpg"))));
}

TEST_F(PicturePicker, CancelEmptiesTheTargetsAndTheCloseBoxAndEscDoNothing)
{
    MIPMain picker;
    picker.show();
    EXPECT_EQ(picker.CloseLocked, 1);
    EXPECT_FALSE(picker.cmdOK->isEnabled()) << "no picture yet";
    EXPECT_FALSE(picker.txtWidth[0]->isEnabled());
    picker.close();
    EXPECT_TRUE(picker.isVisible());
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_TRUE(picker.isVisible());
    picker.cmdCancel->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_TRUE(PickerRequest.NetPictureTarget.isEmpty());
    EXPECT_TRUE(PickerRequest.PrintPictureTarget.isEmpty());
}

TEST_F(PicturePicker, TheFileListTheLastFolderAndAVanishedFolder)
{
    QDir().mkpath(folder.file(QStringLiteral("pics")));
    for (const char* name : {"a.JPG", "b.jpeg", "c.TIFF", "d.psd", "e.txt", ".hidden.png", "f.Gif"})
        writeAll(folder.file(QStringLiteral("pics/")) + QLatin1String(name), "x");
    QDir().mkpath(folder.file(QStringLiteral("pics/sub")));
    const QString real = picture(QStringLiteral("g.png"), 40, 30);
    {
        MIPMain picker;
        EXPECT_EQ(picker.folder(), QDir(folder.path()).absolutePath()) << "no LP yet: the program folder";
        ASSERT_TRUE(picker.changeFolder(folder.file(QStringLiteral("pics"))));
        QStringList shown;
        for (int r = 0; r < picker.File1->count(); ++r)
            shown << picker.File1->item(r)->text();
        EXPECT_EQ(s(shown.join(QLatin1Char(','))), "a.JPG,b.jpeg,c.TIFF,d.psd,f.Gif,g.png");
        // The folder list holds the ancestors and the sub-folder.
        EXPECT_FALSE(picker.Dir1->findItems(QStringLiteral("sub"), Qt::MatchEndsWith).isEmpty());
        EXPECT_EQ(picker.Drive1->currentText(), MIPMain::driveOf(picker.folder()));
        // A file that is not a picture: a message, and no picture.
        prompter.answer(QStringLiteral("5098"), Answer::Ok);
        picker.fileClicked(QStringLiteral("a.JPG"));
        EXPECT_FALSE(picker.imaView->hasPicture());
        EXPECT_FALSE(picker.cmdOK->isEnabled());
        picker.fileClicked(QFileInfo(real).fileName());
        EXPECT_TRUE(picker.cmdOK->isEnabled());
        EXPECT_TRUE(picker.txtWidth[0]->isEnabled());
        // A file deleted between listing and click.
        QFile::remove(folder.file(QStringLiteral("pics/b.jpeg")));
        prompter.answer(QStringLiteral("5097"), Answer::Ok);
        picker.fileClicked(QStringLiteral("b.jpeg"));
        EXPECT_FALSE(picker.imaView->hasPicture());
        EXPECT_FALSE(picker.txtHeight[1]->isEnabled());
        EXPECT_TRUE(picker.txtFilename->text().isEmpty());
        // A folder that cannot be read leaves the lists where they were.
        EXPECT_FALSE(picker.changeFolder(folder.file(QStringLiteral("nowhere"))));
        EXPECT_EQ(picker.folder(), folder.file(QStringLiteral("pics")));
        // So does a drive that cannot be read, and the drive list goes back.
        EXPECT_FALSE(picker.changeDrive(folder.file(QStringLiteral("nowhere"))));
        EXPECT_EQ(picker.folder(), folder.file(QStringLiteral("pics")));
        EXPECT_EQ(picker.Drive1->currentText(), MIPMain::driveOf(picker.folder()));
        picker.cmdCancel->click();
    }
    EXPECT_EQ(s(ReadIni(QStringLiteral("LP"), QStringLiteral("LP"), QString(), SettingsFile)),
              s(folder.file(QStringLiteral("pics"))));
    {
        MIPMain picker;
        EXPECT_EQ(picker.folder(), folder.file(QStringLiteral("pics")));
        picker.cmdCancel->click();
    }
    QDir(folder.file(QStringLiteral("pics"))).removeRecursively();
    MIPMain picker;
    EXPECT_EQ(picker.folder(), QDir(folder.path()).absolutePath());
    picker.cmdCancel->click();
}

TEST_F(PicturePicker, APathTypedInTheFileBoxLoadsOnEnter)
{
    const QString real = picture(QStringLiteral("typed.png"), 40, 30, QStringLiteral("far/away"));
    const QString near = picture(QStringLiteral("near.png"), 20, 10, QStringLiteral("near"));
    QDir().mkpath(folder.file(QStringLiteral("empty")));
    MIPMain picker;
    const auto enter = [&](const QString& text) {
        picker.txtFilename->selectAll();
        QTest::keyClicks(picker.txtFilename, text);
        QTest::keyClick(picker.txtFilename, Qt::Key_Return);
    };
    // A full path: loaded, the lists in its folder with the file chosen.
    enter(real);
    EXPECT_TRUE(picker.imaView->hasPicture());
    EXPECT_EQ(s(picker.txtFilename->text()), "typed.png");
    EXPECT_EQ(s(picker.folder()), s(QFileInfo(real).absolutePath()));
    ASSERT_NE(picker.File1->currentItem(), nullptr);
    EXPECT_EQ(s(picker.File1->currentItem()->text()), "typed.png");
    EXPECT_EQ(s(picker.txtImageSize[0]->text()), "40");
    // A folder's path: the lists go there, the picture stays.
    enter(folder.file(QStringLiteral("near")));
    EXPECT_EQ(s(picker.folder()), s(folder.file(QStringLiteral("near"))));
    EXPECT_EQ(s(picker.txtFilename->text()), "typed.png");
    // A bare name is one of the folder shown.
    enter(QStringLiteral("near.png"));
    EXPECT_EQ(s(picker.txtFilename->text()), "near.png");
    EXPECT_EQ(s(picker.txtImageSize[0]->text()), "20");
    // Nothing of that name: a message; the picture, the box and the lists stay.
    prompter.answer(QStringLiteral("2480"), Answer::Ok);
    enter(folder.file(QStringLiteral("empty/none.jpg")));
    EXPECT_EQ(prompter.messageKeys(), QStringList{QStringLiteral("2480")});
    EXPECT_TRUE(picker.imaView->hasPicture());
    EXPECT_EQ(s(picker.txtFilename->text()), "near.png");
    EXPECT_EQ(s(picker.folder()), s(QFileInfo(near).absolutePath()));
    picker.cmdCancel->click();
}

TEST_F(PicturePicker, ZoomStepsAndPictureClicks)
{
    MIPMain picker;
    open(picker, picture(QStringLiteral("z.png"), 400, 300));
    const struct {
        int command;
        int zoom;
    } steps[] = {{0, 6}, {0, 7}, {0, 7}, {2, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 1}, {3, 10}, {0, 6}};
    for (const auto& step : steps) {
        picker.zoomCommand(step.command);
        EXPECT_EQ(picker.imaView->zoom(), step.zoom) << "command " << step.command;
    }
    // A right click enlarges (code 0), a left click reduces (code 1).
    picker.show();
    QTest::mouseClick(picker.imaView->viewport(), Qt::RightButton);
    EXPECT_EQ(picker.imaView->zoom(), 7);
    QTest::mouseClick(picker.imaView->viewport(), Qt::LeftButton);
    EXPECT_EQ(picker.imaView->zoom(), 6);
    picker.cmdCancel->click();
}
