/*
 * Lets one letter be chosen and prints it, with the whole run carried out inside the click handler
 * of the print button. Choosing a letter fills in its articles, edition, remembered template and
 * print count, and the run then reads its job from those widgets. Printing is the shared state:
 * while it is nonzero the print button stays disabled and the window refuses to close, although
 * yieldNow keeps serving events. Each way out of a run sets Printing back to 0 before it calls
 * setRunControlsEnabled(true), because that call ends in CheckPrinterEnable, which reads it.
 */
#include "printing/KaPrinter.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Modal.h"
#include "platform/NameLabel.h"
#include "platform/PrinterSurface.h"
#include "platform/Prompter.h"
#include "printing/LetterPrint.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kKestrum = QStringLiteral("Kestrum");

qint32 numberOf(const QString& text)
{
    return static_cast<qint32>(qBound(-2147483648.0, std::nearbyint(leadingNumber(text)), 2147483647.0));
}

// The timer starts at the first call, which returns about 0, so the values mean something only
// when compared with each other. It does not follow the wall clock, so setting the system time
// cannot upset the 10 ms test in yieldNow.
qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

// The factory is built at first use and returned by reference, so outside code installs a dialog
// by assigning to the result. Until then it is an empty function, which the callers test with bool
// before use.
std::function<QWidget*()>& KaPrinter::letterSettingsWindow()
{
    static std::function<QWidget*()> factory;
    return factory;
}

// Builds and connects the widgets first, then fills the lists, then selects a letter. The order
// matters because the selection runs cmbLetter_Click, which writes to most of the widgets and
// searches the template list.
KaPrinter::KaPrinter(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaPrinter"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    // The labels start as children of the dialog; adding one to the layout of a group box makes
    // that box its parent.
    for (int i = 0; i < 10; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    frameA[0] = new QGroupBox(this);
    frameA[0]->setObjectName(QStringLiteral("frameA(0)"));
    frameA[1] = new QGroupBox(this);
    frameA[1]->setObjectName(QStringLiteral("frameA(1)"));

    auto* letterBox = new QGridLayout(frameA[0]);
    cmbLetter = new QComboBox(frameA[0]);
    cmbLetter->setObjectName(QStringLiteral("cmbLetter"));
    // With the policy set on the next line, the box takes its width from these 30 characters and
    // not from its longest item.
    cmbLetter->setMinimumContentsLength(30);
    cmbLetter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The letter's name is shortened to the room there is, never widening the window.
    lblLetterName = new platform::NameLabel(frameA[0]);
    lblLetterName->setObjectName(QStringLiteral("lblLetterName"));
    QFont bold = lblLetterName->font();
    bold.setBold(true);
    lblLetterName->setFont(bold);
    lblLetterName->setStyleSheet(QStringLiteral("color: #0000ff"));
    lstArticles = new QListWidget(frameA[0]);
    lstArticles->setObjectName(QStringLiteral("lstArticles"));
    // Items carry their ID after a wide blank field; the list draws the captions alone.
    lstArticles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShowIdListCaptions(lstArticles);
    txtEdition = new QLineEdit(frameA[0]);
    txtEdition->setObjectName(QStringLiteral("txtEdition"));
    lblPreviousPrints = new QLabel(frameA[0]);
    lblPreviousPrints->setObjectName(QStringLiteral("lblPreviousPrints"));
    cmdLetterSettings = new QPushButton(frameA[0]);
    cmdLetterSettings->setObjectName(QStringLiteral("cmdLetterSettings"));
    letterBox->addWidget(lblCaption[0], 0, 0);
    letterBox->addWidget(cmbLetter, 0, 1);
    letterBox->addWidget(lblCaption[5], 1, 0);
    letterBox->addWidget(lblLetterName, 1, 1);
    letterBox->addWidget(lblCaption[1], 2, 0, 1, 2);
    letterBox->addWidget(lstArticles, 3, 0, 1, 2);
    letterBox->addWidget(lblCaption[2], 4, 0, 1, 2);
    letterBox->addWidget(txtEdition, 5, 0, 1, 2);
    letterBox->addWidget(lblCaption[6], 6, 0);
    letterBox->addWidget(lblPreviousPrints, 6, 1);
    letterBox->addWidget(cmdLetterSettings, 7, 1, Qt::AlignRight);

    auto* printBox = new QGridLayout(frameA[1]);
    cmbModel = new QComboBox(frameA[1]);
    cmbModel->setObjectName(QStringLiteral("cmbModel"));
    // Template names can be long: the box keeps its width and its list shows them whole.
    cmbModel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbModel->setMinimumContentsLength(20);
    txtNumOfCopys = new QLineEdit(frameA[1]);
    txtNumOfCopys->setObjectName(QStringLiteral("txtNumOfCopys"));
    // Four characters fit, so 9999 is the largest count that can be typed.
    txtNumOfCopys->setMaxLength(4);
    UseDigitKeyFilter(txtNumOfCopys);
    cmdPrintLetter = new QPushButton(frameA[1]);
    cmdPrintLetter->setObjectName(QStringLiteral("cmdPrintLetter"));
    Picture1 = new QFrame(frameA[1]);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    auto* progressBox = new QVBoxLayout(Picture1);
    lblProgress = new QLabel(Picture1);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    // The progress lines wrap in the room the window has; they never widen it.
    lblProgress->setWordWrap(true);
    lblProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Two lines of height are kept even while the label is empty, so the first progress text does
    // not move the button below it.
    lblProgress->setMinimumHeight(2 * lblProgress->fontMetrics().lineSpacing());
    lblProgress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progressBox->addWidget(lblProgress);
    printBox->addWidget(lblCaption[4], 0, 0);
    printBox->addWidget(cmbModel, 0, 1);
    printBox->addWidget(lblCaption[3], 1, 0);
    printBox->addWidget(txtNumOfCopys, 1, 1);
    printBox->addWidget(Picture1, 2, 0, 1, 2);
    printBox->addWidget(cmdPrintLetter, 3, 1, Qt::AlignRight);

    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    grid->addWidget(frameA[0], 0, 0);
    grid->addWidget(frameA[1], 0, 1, Qt::AlignTop);
    grid->addWidget(cmdClose, 1, 1, Qt::AlignRight);
    // The captions 7 to 9 name the three buttons.
    for (int i = 7; i < 10; ++i)
        lblCaption[i]->hide();

    // The activated signal comes only from a choice by the user. Code that calls setCurrentIndex
    // must run the handler itself, as selectLetter and selectModel do.
    connect(cmbLetter, qOverload<int>(&QComboBox::activated), this, [this] { cmbLetter_Click(); });
    connect(cmbModel, qOverload<int>(&QComboBox::activated), this, [this] { cmbModel_Click(); });
    // Unlike activated, textChanged also fires when code sets the text, so this check runs from
    // within cmbLetter_Click and in the middle of a print run too.
    connect(txtNumOfCopys, &QLineEdit::textChanged, this, [this] { CheckPrinterEnable(); });
    connect(cmdLetterSettings, &QPushButton::clicked, this, [this] { cmdLetterSettings_Click(); });
    connect(cmdPrintLetter, &QPushButton::clicked, this, [this] { cmdPrintLetter_Click(); });
    // Goes through close() so that closeEvent can refuse while a run is on.
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // Load.
    lblLetterName->clear();
    LoadLetters();
    // Must come before selectLetter below, which looks up the letter's remembered template among
    // these rows.
    LoadModels();
    lblPreviousPrints->clear();
    lblProgress->clear();
    const QString wanted = DialogStringSlot.isEmpty()
        ? ReadIni(QStringLiteral("LastPrint"), QStringLiteral("LID"), QString(), SettingsFile)
        : DialogStringSlot;
    // Row 0 is the entry for no letter, so the search starts at 1 and an ID that is not listed
    // leaves 0. With letters A, B and C in rows 1 to 3, a wanted B gives 2 and a wanted X gives 0.
    int index = 0;
    for (int i = 1; i < cmbLetter->count(); ++i) {
        if (IdOfListItem(IdListItemAt(cmbLetter, i)) == wanted) {
            index = i;
            break;
        }
    }
    // This runs for row 0 as well, since it is the handler that then disables the article list and
    // the buttons.
    if (cmbLetter->count() > 0)
        selectLetter(index);
    LoadLang();
    CenterForm(this);
    SetFormIcon(this);
}

// The caption codes are 1901 followed by the index in two digits, so captions 0 to 9 take codes
// 190100 to 190109. The three buttons copy their text from the hidden captions 7 to 9 and so must
// be set after the loop.
void KaPrinter::LoadLang()
{
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1900")));
    for (int i = 0; i < 10; ++i)
        lblCaption[i]->setText(
            LangText(QStringLiteral("Cap"), QStringLiteral("1901%1").arg(i, 2, 10, QLatin1Char('0'))));
    frameA[0]->setTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1902")));
    frameA[1]->setTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1903")));
    cmdLetterSettings->setToolTip(LangText(QStringLiteral("Cap"), QStringLiteral("1905")));
    cmdClose->setToolTip(LangText(QStringLiteral("Cap"), QStringLiteral("1906")));
    cmdPrintLetter->setToolTip(LangText(QStringLiteral("Cap"), QStringLiteral("1907")));
    cmdLetterSettings->setText(lblCaption[7]->text());
    cmdPrintLetter->setText(lblCaption[8]->text());
    cmdClose->setText(lblCaption[9]->text());
}

// Puts text 809 in row 0, which the rest of the class treats as no letter chosen, and then one row
// for each letter folder. It does not run cmbLetter_Click, so a caller has to select a letter
// afterwards to bring the other widgets into line.
void KaPrinter::LoadLetters()
{
    cmbLetter->clear();
    lstArticles->clear();
    cmbLetter->addItem(LangStr(QStringLiteral("809")));
    for (const QString& id : platform::listFolders(LettersDir)) {
        // The trash folder lies among the letter folders but is not a letter.
        if (id == TrashNames.TrashFolderName)
            continue;
        QString name
            = trimBlanks(LoadLetterIndexValue(id, QStringLiteral("Name"), QStringLiteral("LoLet23")));
        // The name is trimmed before this test, so a name made of blanks also gets the no-name
        // text.
        if (name.isEmpty())
            name = LangLong(QStringLiteral("011"));
        AddIdListItem(cmbLetter, MakeIdListItem(name, id));
    }
    cmbLetter->setCurrentIndex(0);
}

qint16 KaPrinter::CheckDirNotCorrupt(const QString& folder)
{
    // Exactly "set.inf", letter case included, among the folder's .inf files.
    for (const QString& name : platform::listFiles(folder, QStringLiteral("*.inf")))
        if (name == QLatin1String("set.inf"))
            return 1;
    return 0;
}

// Offers a template folder only if it holds set.inf and its printer/print.inf gives the folder's
// own name under [Model] Name. A folder "B" whose print.inf says "A" is left out. The row text is
// the folder name, and that same text is stored as PrintModel and passed to the print job.
void KaPrinter::LoadModels()
{
    cmbModel->clear();
    cmbModel->addItem(LangStr(QStringLiteral("809")));
    for (const QString& name : platform::listFolders(ModelsDir)) {
        const QString folder = ModelsDir + QStringLiteral("/") + name;
        if (CheckDirNotCorrupt(folder) != 1)
            continue;
        if (ReadIni(QStringLiteral("Model"), QStringLiteral("Name"), QString(),
                    folder + QStringLiteral("/printer/print.inf"))
            != name)
            continue;
        cmbModel->addItem(name);
    }
    cmbModel->setCurrentIndex(0);
}

void KaPrinter::selectLetter(int index)
{
    cmbLetter->setCurrentIndex(index);
    cmbLetter_Click();
}

void KaPrinter::selectModel(int index)
{
    cmbModel->setCurrentIndex(index);
    cmbModel_Click();
}

// Returns an empty string for row 0 and also for index -1, when nothing is current.
QString KaPrinter::chosenLetterId() const
{
    return cmbLetter->currentIndex() > 0 ? IdOfListItem(IdListItemAt(cmbLetter, cmbLetter->currentIndex())) : QString();
}

// Reads the count from the letter index again, so it shows what is stored there. A count of 1
// takes text 5007 and other counts, 0 included, take text 272: a stored 3 shows as text 271, then
// 3, then text 272.
void KaPrinter::showPreviousPrints(const QString& letterId)
{
    const QString printed
        = LoadLetterIndexValue(letterId, QStringLiteral("Printed"), QStringLiteral("PrnSheets"));
    const int times = numberOf(printed);
    lblPreviousPrints->setText(LangLong(QStringLiteral("271")) + QStringLiteral(" ") + QString::number(times)
                               + QStringLiteral(" ")
                               + LangLong(times == 1 ? QStringLiteral("5007") : QStringLiteral("272")));
}

// Brings the window in line with the current row. Row 0 empties the article list and disables what
// needs a letter; the edition and the template keep what they show. For a real letter the stored
// values are loaded, and CheckPrinterEnable comes last because it depends on the template and the
// copies set before it.
void KaPrinter::cmbLetter_Click()
{
    if (cmbLetter->currentIndex() <= 0) {
        lstArticles->clear();
        lstArticles->setEnabled(false);
        cmdPrintLetter->setEnabled(false);
        cmdLetterSettings->setEnabled(false);
        return;
    }
    const QString id = chosenLetterId();
    ListArticlesInBox(lstArticles, id);
    // The item holds the name in its first kArticleCaptionField characters and the ID behind them,
    // so the cut and the trim leave the name alone.
    lblLetterName->setText(trimBlanks(IdListItemAt(cmbLetter, cmbLetter->currentIndex()).left(kArticleCaptionField)));
    lstArticles->setEnabled(true);

    // A letter without a stored edition gets text 810, a dash and the current day as year, month
    // and day. This default is put in the field but not written to the letter index.
    const QString edition = LoadLetterIndexValue(id, QStringLiteral("Edition"), QStringLiteral("cmbLet"));
    txtEdition->setText(!edition.isEmpty() ? edition
                                           : LangStr(QStringLiteral("810")) + QStringLiteral(" - ")
                                + platform::today().toString(QStringLiteral("yyyy-MM-dd")));
    const QString model
        = LoadLetterIndexValue(id, QStringLiteral("PrintModel"), QStringLiteral("PrncmbLet2"));
    // A letter with no remembered template leaves the current template as it is. One whose
    // template is no longer offered selects row 0, which keeps the print button disabled until the
    // user picks another.
    if (!model.isEmpty()) {
        int index = 0;
        for (int i = 1; i < cmbModel->count(); ++i) {
            if (cmbModel->itemText(i) == model) {
                index = i;
                break;
            }
        }
        selectModel(index);
    }
    showPreviousPrints(id);
    // Only a count of zero is replaced, so a count typed for one letter carries over to the next.
    if (numberOf(txtNumOfCopys->text()) == 0)
        txtNumOfCopys->setText(QStringLiteral("1"));
    cmdLetterSettings->setEnabled(bool(letterSettingsWindow()));
    CheckPrinterEnable();
}

void KaPrinter::cmbModel_Click()
{
    CheckPrinterEnable();
}

// The test of Printing is needed even though the controls are locked during a run:
// cmdPrintLetter_Click sets the copies field in mid-run, textChanged leads here, and without the
// test the print button would come back on.
void KaPrinter::CheckPrinterEnable()
{
    cmdPrintLetter->setEnabled(Printing == 0 && cmbLetter->currentIndex() > 0 && cmbModel->currentIndex() > 0
                               && numberOf(txtNumOfCopys->text()) != 0);
}

void KaPrinter::cmdLetterSettings_Click()
{
    const auto& factory = letterSettingsWindow();
    if (!factory || cmbLetter->currentIndex() <= 0)
        return;
    // The settings dialog works on CurrentLetter; it is put back afterwards,
    // so an open letter editor keeps its own letter.
    const LetterRecord saved = CurrentLetter;
    CurrentLetter.ID = chosenLetterId();
    CurrentLetter.Name = trimBlanks(IdListItemAt(cmbLetter, cmbLetter->currentIndex()).left(250));
    // A factory may return null; then nothing is shown and CurrentLetter is still put back. The
    // window is destroyed when the function ends, after the record has been restored.
    std::unique_ptr<QWidget> window(factory());
    if (window)
        platform::showModal(window.get());
    CurrentLetter = saved;
}

// Switching on first enables everything and then narrows it down: the letter settings need a
// letter and a factory, the article list needs a letter, and the print button is left to
// CheckPrinterEnable.
void KaPrinter::setRunControlsEnabled(bool on)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdPrintLetter, cmdClose, cmdLetterSettings, txtNumOfCopys,
                                         txtEdition, cmbModel, lstArticles, cmbLetter})
        w->setEnabled(on);
    if (on) {
        cmdLetterSettings->setEnabled(cmbLetter->currentIndex() > 0 && bool(letterSettingsWindow()));
        lstArticles->setEnabled(cmbLetter->currentIndex() > 0);
        CheckPrinterEnable();
    }
}

// Lets the window repaint and react during a run. With the last turn at 100 ms, a call at 105 is
// skipped and one at 110 is served; always passes over this limit.
void KaPrinter::yieldNow(bool always)
{
    // Serving events costs time: within 10 ms of the last time it is skipped.
    const qint64 now = monotonicMs();
    if (!always && now - m_lastYield < 10)
        return;
    m_lastYield = now;
    // Other handlers of this window can run inside this call. The locked controls and the tests in
    // closeEvent and reject keep them from starting a second run or closing the window under the
    // first.
    QCoreApplication::processEvents();
}

// Runs one print from the dialog to the updated record. A cancelled dialog leaves the record
// untouched, while failures from begin, printLetter or end meet in one branch that drops the job
// and leaves the count as it was.
void KaPrinter::cmdPrintLetter_Click()
{
    const qint32 copies = numberOf(txtNumOfCopys->text());
    if (copies == 0) {
        platform::messageBox(LangLong(QStringLiteral("270")), platform::Buttons::Ok, platform::Icon::None,
                             kKestrum, QStringLiteral("270"));
        return;
    }
    Printing = 1;
    LastRunCompleted = false;
    setRunControlsEnabled(false);

    QPrinter printer(QPrinter::HighResolution);
    platform::PrintRequest request;
    request.title = windowTitle();
    request.code = QStringLiteral("1900");
    request.printer = &printer;
    // The dialog is offered a count within 1 to 32767: -5 becomes 1 and 40000 becomes 32767.
    request.copies = qBound(1, copies, 32767);
    if (!platform::prompter().print(request)) {
        Printing = 0;
        setRunControlsEnabled(true);
        return;
    }
    // Read from the request again, because the dialog may have changed the number; the run and the
    // record use this value and not the one typed in the window.
    const qint32 chosenCopies = qMax(1, request.copies);
    txtNumOfCopys->setText(QString::number(chosenCopies));
    const QString letterId = chosenLetterId();
    const QString model = cmbModel->currentText();
    // The template and the letter are remembered as soon as the dialog is accepted, so they stay
    // remembered even if the printing then fails.
    SaveLetterIndexValue(letterId, QStringLiteral("PrintModel"), model);
    WriteIni(QStringLiteral("LastPrint"), QStringLiteral("LID"), letterId, SettingsFile);

    ProgressPrefix = LangLong(QStringLiteral("080")) + QStringLiteral(": ");
    lblProgress->setText(ProgressPrefix + LangLong(QStringLiteral("079")));
    yieldNow(true);

    // A printer that cannot make copies itself gets each copy painted.
    const bool paintCopies = !printer.supportsMultipleCopies();
    // Keeps the copies from being multiplied twice. For three copies, a printer that repeats pages
    // itself gets paintedCopies 1, while any other gets copy count 1 and the job paints the letter
    // three times.
    if (paintCopies)
        printer.setCopyCount(1);
    platform::PrinterSurface surface(&printer);
    printing::RunProblem problem;
    bool ok = surface.begin();
    if (!ok) {
        problem.what = surface.lastError();
    } else {
        printing::LetterPrintJob job;
        job.modelName = model;
        job.letterId = letterId;
        for (int i = 0; i < lstArticles->count(); ++i)
            job.articleIds.append(IdOfListItem(lstArticles->item(i)->text()));
        job.editionText = txtEdition->text();
        job.paintedCopies = paintCopies ? chosenCopies : 1;
        job.ProgressPrefix = ProgressPrefix;
        // Both callbacks capture this window. The job is local to the run, so they are not kept by
        // it beyond this block.
        job.progress = [this](const QString& caption) { lblProgress->setText(caption); };
        job.yield = [this] { yieldNow(false); };
        ok = printing::printLetter(surface, job, problem);
        if (ok) {
            lblProgress->setText(LangLong(QStringLiteral("081")));
            // Ending the surface can fail too, so its result decides whether the run counts as
            // printed.
            ok = surface.end();
            if (!ok)
                problem.what = surface.lastError();
        }
    }
    if (!ok) {
        // The job is dropped: nothing half printed is left behind.
        surface.abort();
        // When printLetter has already told the user what went wrong, a second message is left
        // out.
        if (!problem.shown) {
            QString text = LangLong(QStringLiteral("275"));
            if (!problem.what.isEmpty())
                text += QStringLiteral("\r\n") + problem.what;
            platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None, QString(),
                                 QStringLiteral("275"));
        }
        Printing = 0;
        setRunControlsEnabled(true);
        return;
    }
    const qint32 before
        = numberOf(LoadLetterIndexValue(letterId, QStringLiteral("Printed"), QStringLiteral("PrnSheets")));
    // The sum is made in 64 bits so that it cannot overflow, and then held within 0 to 32767:
    // 32760 plus 10 gives 32767, not 32770.
    const qint32 total = static_cast<qint32>(qBound(qint64(0), qint64(before) + chosenCopies, qint64(32767)));
    SaveLetterIndexValue(letterId, QStringLiteral("Printed"), QString::number(total));
    showPreviousPrints(letterId);
    // Set only here, after the record is written; the start of each run clears it.
    LastRunCompleted = true;
    Printing = 0;
    setRunControlsEnabled(true);
}

void KaPrinter::closeEvent(QCloseEvent* event)
{
    if (Printing != 0) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key calls reject without a close event, so the refusal in closeEvent would not catch
// it.
void KaPrinter::reject()
{
    if (Printing != 0)
        return;
    QDialog::reject();
}
