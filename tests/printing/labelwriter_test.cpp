// Address labels: the sheet run on the recording surface, and the label
// writer window offscreen with a real SQLite database and real PDF output.
#include "LabelFixture.h"
#include "PrintFixture.h"
#include "common/PdfPrintAnswer.h"
#include "common/RecordingPrintSurface.h"
#include "common/Seams.h"
#include "frame/IniFiles.h"
#include "printing/KaLabelWriter.h"
#include "printing/LabelSheet.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace printtest;
using Kind = qptest::RecordingPrintSurface::Kind;

namespace {

// Labels are tested in two ways. runOnFake() drives printLabelRun() directly on the recording
// surface, where positions and texts can be read back. The window tests click through
// KaLabelWriter with queued answers and count the pages of the PDF that the print answer names.
class LabelWriterTest : public testing::Test {
protected:
    qptest::TempProgramFolder folder{true};
    qptest::PdfPrompter prompter;
    QString pdf;
    void SetUp() override
    {
        folder.setPathGlobals();
        pdf = folder.file(QStringLiteral("labels.pdf"));
        prompter.setPdfAnswer({pdf});
    }
    QString db() const { return folder.file(QStringLiteral("data/sbscrs")); }
    // X1 and Y1 place the first label, X2 and Y2 are the steps to the next column and row, H and V
    // the labels across and down. The text is added behind what let.in already holds, so a second
    // call on the same file would give a second [LblW] section; extra continues the section
    // written here.
    void settings(const QString& extra = QString())
    {
        folder.write(
            QStringLiteral("data/let.in"),
            folder.read(QStringLiteral("data/let.in"))
                + iniBytes(QStringLiteral("\n[LblW]\nF0=Arial\nF1=10\nF2=Regular\nX1=5\nX2=63\nY1=10\n"
                                          "Y2=34\nH=3\nV=8\n")
                           + extra));
    }
    // Runs the pdfinfo program and reads the number after "Pages:". The result is -1 when there is
    // no such line, which is also the case when pdfinfo cannot be started, so the page counts need
    // it on the search path.
    static int pdfPages(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished();
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
    // The rows are added to those the database already holds. The function returns a value, so it
    // uses EXPECT, as ASSERT works only in void functions.
    printing::LabelRunResult runOnFake(qptest::RecordingPrintSurface& surface, const QList<Subscriber>& rows,
                                       bool leaveOut, bool test = false)
    {
        writeSubscribers(db(), rows);
        auto source = printing::openSubscriberRows(db());
        // In order: labels across and down, X1, X2, Y1, Y2, font size, font name, and bold as a
        // text.
        printing::LabelSheetSpec spec{
            3, 8, 5, 63, 10, 34, 10, QStringLiteral("Arial"), QStringLiteral("False")};
        printing::LabelRunResult result;
        EXPECT_TRUE(
            printing::printLabelRun(surface, *source, source->count(), spec, leaveOut, test, {}, result))
            << result.problem.toStdString();
        return result;
    }
};

TEST_F(LabelWriterTest, ThirtySubscribersAtThreeByEightGiveTwoSheets)
{
    qptest::RecordingPrintSurface surface;
    const auto result = runOnFake(surface, numberedSubscribers(30), true);
    EXPECT_EQ(result.sheets, 2);
    EXPECT_EQ(result.labels, 30);
    const auto texts = surface.ops(Kind::Text);
    ASSERT_EQ(texts.size(), 30);
    EXPECT_EQ(texts[0].rect.topLeft(), QPointF(5, 10));
    // The subscriber's empty fields leave no blank lines on the label.
    EXPECT_EQ(texts[0].text, QStringLiteral("Name 1\r\nStreet 1\r\nTown"));
    // Labels fill a row before the next one begins, so index 4 stands at 5 + 63 and 10 + 34. Index
    // 23 is the last place on the sheet, 5 + 2 x 63 = 131 and 10 + 7 x 34 = 248.
    EXPECT_EQ(texts[4].rect.topLeft(), QPointF(68, 44)); // row 2, column 2
    EXPECT_EQ(texts[23].rect.topLeft(), QPointF(131, 248));
    EXPECT_EQ(texts[24].page, 2);
    EXPECT_EQ(texts[24].rect.topLeft(), QPointF(5, 10));
    EXPECT_EQ(texts[29].rect.topLeft(), QPointF(131, 44));
    // a test sheet: the first sheet only
    qptest::RecordingPrintSurface test;
    // No new rows are given, but the 30 from above are still in the database, so it is the test
    // flag that stops the run at 24 labels.
    const auto sheet = runOnFake(test, {}, true, true);
    EXPECT_EQ(sheet.sheets, 1);
    EXPECT_EQ(sheet.labels, 24);
}

TEST_F(LabelWriterTest, LabelsFollowTheRegistersOrderWhateverIndexTheDatabaseHas)
{
    // With an index that covers the label's fields SQLite would, unasked,
    // give the rows in name order; the labels keep the register's order.
    writeSubscribers(db(),
                     {{QStringLiteral("Cecilia"), {}, QStringLiteral("Road 1"), {}, {}, {}},
                      {QStringLiteral("Anna"), {}, QStringLiteral("Road 2"), {}, {}, {}},
                      {QStringLiteral("Bo"), {}, QStringLiteral("Road 3"), {}, {}, {}}});
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("index"));
        sql.setDatabaseName(db());
        ASSERT_TRUE(sql.open());
        QSqlQuery q(sql);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX ByName ON Subscribers (Name, EMail, A1, A2, A3, A4)")));
        // The plain query has to show first that the index really changes SQLite's own order.
        // Otherwise the label check below would pass even if the label query asked for no order.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Name, EMail, A1, A2, A3, A4 FROM Subscribers")));
        ASSERT_TRUE(q.next());
        ASSERT_EQ(q.value(0).toString(), QStringLiteral("Anna")) << "the index gives another natural order";
    }
    // The query and the connection object went out of scope with the block above, as Qt requires
    // before a connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("index"));
    auto source = printing::openSubscriberRows(db());
    qptest::RecordingPrintSurface surface;
    printing::LabelSheetSpec spec{3, 8, 5, 63, 10, 34, 10, QStringLiteral("Arial"), QStringLiteral("False")};
    printing::LabelRunResult result;
    ASSERT_TRUE(printing::printLabelRun(surface, *source, source->count(), spec, true, false, {}, result))
        << result.problem.toStdString();
    QStringList names;
    // The name is the first line of each label, and the texts are recorded in print order.
    for (const auto& op : surface.ops(Kind::Text))
        names.append(op.text.section(QStringLiteral("\r\n"), 0, 0));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cecilia"), QStringLiteral("Anna"), QStringLiteral("Bo")}));
}

TEST_F(LabelWriterTest, LeftOutRules)
{
    struct Case {
        const char* name;
        QList<Subscriber> rows;
        bool leaveOut;
        int sheets, labels;
        QStringList texts;
    };
    const Subscriber plain{QStringLiteral("Ann"), QString(), QStringLiteral("Road 1"), {}, {}, {}};
    const Subscriber mailed{
        QStringLiteral("Bo"), QStringLiteral("bo@x.se"), QStringLiteral("Way 2"), {}, {}, {}};
    const Subscriber onlyMail{QString(), QStringLiteral("c@x.se"), {}, {}, {}, {}};
    // The name is followed by two empty fields and then A3, which must close up to two lines
    // without a gap.
    const Subscriber a3{QStringLiteral("Dag"),    QString(), QString(), QString(),
                        QStringLiteral("Hill 3"), QString()};
    // A left-out subscriber takes no position on the sheet. One with only an e-mail address, when
    // not left out, takes a position that stays blank and is not counted: two rows, but labels is
    // 1. When everybody is left out no sheet is begun, so sheets is 0.
    const Case cases[] = {
        {"the last one left out, the begun sheet still prints",
         {plain, mailed},
         true,
         1,
         1,
         {"Ann\r\nRoad 1"}},
        {"all left out", {mailed, mailed}, true, 0, 0, {}},
        {"not left out: the e-mail address is never printed", {mailed}, false, 1, 1, {"Bo\r\nWay 2"}},
        {"only an e-mail address: an empty position", {onlyMail, plain}, false, 1, 1, {"Ann\r\nRoad 1"}},
        {"name and A3: two lines", {a3}, true, 1, 1, {"Dag\r\nHill 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // writeSubscribers adds to an existing table, so the previous case's database has to go
        // first.
        QFile::remove(db());
        qptest::RecordingPrintSurface surface;
        const auto result = runOnFake(surface, c.rows, c.leaveOut);
        EXPECT_EQ(result.sheets, c.sheets);
        EXPECT_EQ(result.labels, c.labels);
        QStringList texts;
        for (const auto& op : surface.ops(Kind::Text))
            texts.append(op.text);
        EXPECT_EQ(texts, c.texts);
    }
    // The empty position keeps its place: Ann stands in column 2.
    qptest::RecordingPrintSurface surface;
    QFile::remove(db());
    runOnFake(surface, {onlyMail, plain}, false);
    EXPECT_EQ(surface.ops(Kind::Text).first().rect.left(), 68);
}

TEST_F(LabelWriterTest, SheetFontAndGridFit)
{
    qptest::RecordingPrintSurface surface;
    printing::LabelGrid grid;
    // Rows and columns of the grid are counted from 1.
    grid.reset(1, 1);
    grid.at(1, 1) = QStringLiteral("A\r\n");
    printing::PrintLabelSheet(
        surface, grid, 1, printing::LabelSheetSpec{1, 1, 0, 1, 0, 1, 0, QString(), QStringLiteral("True")});
    // Without a font name and with size 0 the sheet falls back to Arial at 8 points, and the text
    // "True" makes it bold.
    EXPECT_EQ(surface.font(), (platform::PrintFont{QStringLiteral("Arial"), 8, true, false}));
    printing::LabelSheetSpec spec{3, 8, 5, 63, 10, 34, 10, {}, {}};
    // What counts is where the last column and row start, not where they end: column 3 runs from
    // 131 to 194 and row 8 from 248 to 282, past 190 and 277, and the grid still fits.
    EXPECT_TRUE(printing::gridFits(spec, 190, 277));
    spec.H = 4; // the fourth column starts at 194
    EXPECT_FALSE(printing::gridFits(spec, 190, 277));
    spec = {3, 9, 5, 63, 10, 34, 10, {}, {}}; // the ninth row starts at 282
    EXPECT_FALSE(printing::gridFits(spec, 190, 277));
}

// The checks go font, measures, label counts, database, and a click stops at the first one that
// fails. Each step below mends one fault so that the next check is reached, with either print
// button.
TEST_F(LabelWriterTest, ChecksComeInOrder)
{
    KaLabelWriter w;
    // No stored settings: empty boxes, both check boxes ticked.
    EXPECT_TRUE(w.chkSaveSettings->isChecked());
    EXPECT_TRUE(w.chkPrintNoIfEMail->isChecked());
    EXPECT_FALSE(w.cmdPrintLog->isEnabled());
    EXPECT_EQ(w.subscriberCount(), 0);

    prompter.answer(QStringLiteral("993"), platform::Answer::Ok);
    // Printing without a font shows 993 and then opens the font dialog. Cancelling it leaves the
    // font labels empty; the choice queued next serves cmdFont_Click.
    prompter.chooseFont(QStringLiteral("1563"), QFont(QStringLiteral("Arial"), 12), false);
    w.cmdPrint_Click(0);
    EXPECT_TRUE(w.lblFont[0]->text().isEmpty());
    prompter.chooseFont(QStringLiteral("1563"), [] {
        QFont f(QStringLiteral("Arial"), 12);
        f.setBold(true);
        return f;
    }());
    w.cmdFont_Click();
    EXPECT_EQ(w.lblFont[0]->text(), QStringLiteral("Arial"));
    EXPECT_EQ(w.lblFont[1]->text(), QStringLiteral("12"));
    EXPECT_EQ(w.lblFont[2]->text(), QStringLiteral("Bold"));

    prompter.answer(QStringLiteral("994"), platform::Answer::Ok);
    w.cmdPrint_Click(0); // X2 empty
    w.txtX[1]->setText(QStringLiteral("63"));
    w.txtY[1]->setText(QStringLiteral("34"));
    // 51 is too much for X1, while the 0 set below passes. Y1 stays empty to the end and raises
    // nothing.
    w.txtX[0]->setText(QStringLiteral("51"));
    prompter.answer(QStringLiteral("994"), platform::Answer::Ok);
    w.cmdPrint_Click(0);
    w.txtX[0]->setText(QStringLiteral("0"));
    prompter.answer(QStringLiteral("995"), platform::Answer::Ok);
    w.cmdPrint_Click(1); // H empty
    // A count of 0 is refused just like an empty box.
    w.txtH->setText(QStringLiteral("0"));
    w.txtV->setText(QStringLiteral("8"));
    prompter.answer(QStringLiteral("995"), platform::Answer::Ok);
    w.cmdPrint_Click(1); // H 0
    w.txtH->setText(QStringLiteral("3"));
    prompter.answer(QStringLiteral("996"), platform::Answer::Ok);
    w.cmdPrint_Click(0); // no database
    EXPECT_EQ(prompter.messageKeys(),
              (QStringList{QStringLiteral("993"), QStringLiteral("994"), QStringLiteral("994"),
                           QStringLiteral("995"), QStringLiteral("995"), QStringLiteral("996")}));
    EXPECT_TRUE(prompter.dialogKeys().filter(QStringLiteral("1560")).isEmpty());
    // SQLite by default creates a missing file when it opens a database, so the window has to look
    // for the file before opening it.
    EXPECT_FALSE(QFile::exists(db())); // never created by the label writer
}

TEST_F(LabelWriterTest, AFullPrintGivesPagesResultLogAndStoredSettings)
{
    // A stored 1 stands for an unticked box. NoEm=1 therefore lets subscribers with an e-mail
    // address print, while SSet=2 leaves the save box ticked, so the changed X1 is stored after
    // the run.
    settings(QStringLiteral("SSet=2\nNoEm=1\n"));
    writeSubscribers(db(), numberedSubscribers(30));
    KaLabelWriter w;
    EXPECT_EQ(w.subscriberCount(), 30);
    EXPECT_FALSE(w.chkPrintNoIfEMail->isChecked());
    w.txtX[0]->setText(QStringLiteral("6"));
    prompter.answerPrint(QStringLiteral("1560"), true);
    w.cmdPrint_Click(0);
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(w.picGauge[1]->texts(),
              (QStringList{QStringLiteral("Printed 2 sheets."), QStringLiteral("Printed 30 labels.")}));
    EXPECT_EQ(w.picGauge[0]->rectangles().size(), 389); // 100 %
    EXPECT_TRUE(w.picGauge[0]->isVisibleTo(&w));
    EXPECT_TRUE(folder.read(QStringLiteral("data/print.log")).contains("Printed 30 labels."));
    // The log button is off while there is no log, and this run has just written the first entry.
    EXPECT_TRUE(w.cmdPrintLog->isEnabled());
    EXPECT_EQ(ReadIni(QStringLiteral("LblW"), QStringLiteral("X1"), QString(), SettingsFile),
              QStringLiteral("6"));
    EXPECT_EQ(ReadIni(QStringLiteral("LblW"), QStringLiteral("NoEm"), QString(), SettingsFile),
              QStringLiteral("1"));
    // The print buttons come back 2 s after the run.
    EXPECT_FALSE(w.cmdPrint[0]->isEnabled());
    EXPECT_TRUE(w.cmdCancel->isEnabled());
    // The test does not wait for the timer; it looks at the window just after the run, when
    // printing is still blocked but cancelling is possible again.
    EXPECT_TRUE(w.tmrActivatePrinterButton->isActive());
}

TEST_F(LabelWriterTest, ATestSheetOrAnUntickedSaveBoxStoresNothingAndLogsNothing)
{
    settings(QStringLiteral("SSet=1\n"));
    writeSubscribers(db(), numberedSubscribers(5));
    KaLabelWriter w;
    EXPECT_FALSE(w.chkSaveSettings->isChecked());
    w.txtX[0]->setText(QStringLiteral("7"));
    // The answer is queued twice, once for each of the two print clicks below.
    prompter.answerPrint(QStringLiteral("1560"), true, 2);
    w.cmdPrint_Click(1);
    EXPECT_EQ(pdfPages(pdf), 1);
    // Index 1 prints a test sheet, which leaves no entry in the log. Index 0 is the full run,
    // which does, whatever the save box says.
    EXPECT_FALSE(folder.exists(QStringLiteral("data/print.log")));
    w.cmdPrint_Click(0);
    EXPECT_TRUE(folder.exists(QStringLiteral("data/print.log")));
    // The file still holds the 5 it started with, since neither run stored the 7 in the box.
    EXPECT_EQ(ReadIni(QStringLiteral("LblW"), QStringLiteral("X1"), QString(), SettingsFile),
              QStringLiteral("5"));
    // The save button stores the settings even with the box unticked, and the box's own state goes
    // with them as 1.
    w.cmdSaveSettings_Click();
    EXPECT_EQ(ReadIni(QStringLiteral("LblW"), QStringLiteral("X1"), QString(), SettingsFile),
              QStringLiteral("7"));
    EXPECT_EQ(ReadIni(QStringLiteral("LblW"), QStringLiteral("SSet"), QString(), SettingsFile),
              QStringLiteral("1"));
}

// Subscribers who would all be left out, or have nothing to print, give no
// print at all: the user is told, no print dialog opens and no page is made.
TEST_F(LabelWriterTest, NobodyToPrintPrintsNoPage)
{
    const Subscriber mailed{
        QStringLiteral("Bo"), QStringLiteral("bo@x.se"), QStringLiteral("Way 2"), {}, {}, {}};
    const Subscriber blank{QString(), QString(), {}, {}, {}, {}};
    settings();
    writeSubscribers(db(), {mailed, blank, mailed});
    KaLabelWriter w;
    ASSERT_TRUE(w.chkPrintNoIfEMail->isChecked());
    // The test sheet and the full run have to refuse alike, and before the print dialog.
    for (int index : {1, 0}) {
        SCOPED_TRACE(index);
        prompter.answer(QStringLiteral("5104"), platform::Answer::Ok);
        w.cmdPrint_Click(index);
        EXPECT_TRUE(prompter.dialogKeys().filter(QStringLiteral("1560")).isEmpty());
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(folder.exists(QStringLiteral("data/print.log")));
    }
    auto rows = printing::openSubscriberRows(db());
    // The second argument is the number of rows to look at. With addresses allowed, rows 1 and 3
    // count and the blank row 2 does not, giving 2; the first two rows alone give 1. The same
    // source is used three times, so each count has to begin at the first row again.
    EXPECT_EQ(printing::printableLabels(*rows, 3, true), 0);
    EXPECT_EQ(printing::printableLabels(*rows, 3, false), 2);
    EXPECT_EQ(printing::printableLabels(*rows, 2, false), 1);

    // With the box unticked the subscribers with an address print.
    w.chkPrintNoIfEMail->setChecked(false);
    prompter.answerPrint(QStringLiteral("1560"), true);
    w.cmdPrint_Click(1);
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST_F(LabelWriterTest, TheFailurePath)
{
    struct Case {
        const char* name;
        QString extra;
        bool accept;
        QStringList boxes;
    };
    // A cancelled dialog ends in the same failure text as an error but shows no message box, so
    // its list is empty. In the second case H=4 puts the fourth column at 5 + 3 x 63 = 194, and
    // message 994 tells the user.
    const Case cases[] = {
        {"cancelled print dialog", QString(), false, {}},
        {"grid past the page", QStringLiteral("[LblW]\nH=4\n"), true, {QStringLiteral("994")}},
    };
    writeSubscribers(db(), numberedSubscribers(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // settings() adds to the file, so each round first writes it anew; otherwise the sections
        // of two cases would mix.
        folder.write(QStringLiteral("data/let.in"), iniBytes(QStringLiteral("[F]\nLng=english.lng\n")));
        if (!c.extra.isEmpty())
            folder.write(
                QStringLiteral("data/let.in"),
                iniBytes(c.extra
                         + QStringLiteral("F0=Arial\nF1=10\nF2=Regular\nX1=5\nX2=63\nY1=10\nY2=34\nV=8\n")));
        else
            settings();
        // A prompter for each case keeps answers left over from one case out of the next.
        qptest::PdfPrompter local;
        local.setPdfAnswer({pdf});
        local.answerPrint(QStringLiteral("1560"), c.accept);
        for (const QString& box : c.boxes)
            local.answer(box, platform::Answer::Ok);
        KaLabelWriter w;
        w.cmdPrint_Click(1);
        EXPECT_EQ(w.picGauge[1]->texts(),
                  QStringList{QStringLiteral("Printing failed. No labels were printed.")});
        EXPECT_EQ(w.picGauge[0]->rectangles().size(), 1); // 0 %: one block
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(folder.exists(QStringLiteral("data/print.log")));
        // The window recovers from a failure as it does from a finished run: the timer that brings
        // the print buttons back is started, and the window no longer counts as running.
        EXPECT_TRUE(w.tmrActivatePrinterButton->isActive());
        EXPECT_FALSE(w.running());
    }
}

TEST_F(LabelWriterTest, HandEditedSettingsAreShownWholeAndChecked)
{
    folder.write(QStringLiteral("data/let.in"),
                 iniBytes(QStringLiteral("[F]\nLng=english.lng\n[LblW]\nF0=Arial\nF1=big\nF2=Regular\nX1=5\n"
                                         "X2=1000\nY1=10\nY2=34\nH=3\nV=8\nSSet=x\n")));
    writeSubscribers(db(), numberedSubscribers(5));
    KaLabelWriter w;
    // The value must appear with all its digits, because the check reads the box: cut to 100 it
    // would print with a step the file never held.
    EXPECT_EQ(w.txtX[1]->text(), QStringLiteral("1000"));
    // SSet=x is no known state and leaves the box ticked, as if nothing had been stored.
    EXPECT_TRUE(w.chkSaveSettings->isChecked());
    prompter.answerPrint(QStringLiteral("1560"), true);
    // A step of 1000 puts the second column at 1005 mm, far past the page.
    prompter.answer(QStringLiteral("994"), platform::Answer::Ok);
    w.cmdPrint_Click(1);
    EXPECT_FALSE(w.lastRunCompleted());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LabelWriterTest, ALockedDatabaseTakesTheFailurePath)
{
    settings();
    writeSubscribers(db(), numberedSubscribers(5));
    KaLabelWriter w;
    // The window counts the subscribers while the database is still free, so the lock strikes only
    // the reading done for the run.
    ASSERT_EQ(w.subscriberCount(), 5);
    {
        // Another program holds the database exclusively while the run starts.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(db());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // In SQLite's default journal mode an exclusive transaction keeps other connections from
        // reading as well as from writing.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        prompter.answerPrint(QStringLiteral("1560"), true);
        w.cmdPrint_Click(1);
        // The lock must be given up and the connection closed while its objects still exist; the
        // connection is removed after the block.
        lock.exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    EXPECT_FALSE(w.lastRunCompleted());
    EXPECT_EQ(w.picGauge[1]->texts(),
              QStringList{QStringLiteral("Printing failed. No labels were printed.")});
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LabelWriterTest, CloseIsRefusedDuringARun)
{
    settings();
    writeSubscribers(db(), numberedSubscribers(3));
    KaLabelWriter w;
    w.show();
    prompter.answerPrint(QStringLiteral("1560"), true);
    // Both start with the value that fails the test, so it also fails if the timer never fires
    // during the run.
    bool closed = true;
    bool cancelEnabled = true;
    // A zero timer fires the next time events are handled. The test has no event loop of its own,
    // so this happens inside cmdPrint_Click, in the middle of the run.
    QTimer::singleShot(0, &w, [&] {
        cancelEnabled = w.cmdCancel->isEnabled() || w.cmdSaveSettings->isEnabled();
        closed = w.close();
    });
    w.cmdPrint_Click(1);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_FALSE(closed);
    // The refusal ends with the run: the same call is now accepted, even though the print buttons
    // may still be waiting for their timer.
    EXPECT_TRUE(w.close());
}

} // namespace
