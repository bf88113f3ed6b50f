/*
 * Runs the label dialog, from its stored settings through the input checks to the finished print
 * job. The constructor builds the widgets, counts the subscribers and loads settings and texts.
 * cmdPrint_Click checks the input and passes on to PrintLabels, which asks for the printer, tests
 * that the grid fits the page, prints and reports in the two gauge boxes. Index 0 is the run that
 * may save the settings and is logged; index 1 does neither. Events are processed during a run, so
 * m_running keeps the dialog from closing until the run has ended.
 */
#include "printing/KaLabelWriter.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "platform/FileIo.h"
#include "platform/Modal.h"
#include "platform/PrinterSurface.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"
#include "platform/Twips.h"
#include "printing/KaLabelWriterPrintLog.h"
#include "printing/LabelLog.h"
#include "printing/LabelSheet.h"
#include "printing/SubscriberRows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("LblW");

// Rounds to the nearest whole number, a half to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The bounds come before the cast because casting a double outside the qint32 range is undefined.
qint32 numberOf(const QString& text)
{
    return static_cast<qint32>(qBound(-2147483648.0, std::nearbyint(leadingNumber(text)), 2147483647.0));
}

// The drawing of a label sheet with its four measures.
QPixmap sheetDrawing()
{
    // Room under the sheet for the caption of the printer's margins.
    QPixmap pixmap(230, 184);
    // A new pixmap has undefined contents until it is filled.
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // With antialiasing, a one pixel line centred on a half coordinate covers whole pixels and
    // stays sharp.
    p.drawRect(QRectF(20.5, 10.5, 190, 150));
    // the printer's margins
    p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DashLine));
    p.drawRect(QRectF(28.5, 18.5, 174, 134));
    // three by three labels
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(235, 240, 250));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRoundedRect(QRectF(50.5 + c * 52, 42.5 + r * 36, 46, 30), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 0, 0), 1));
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    const auto arrow = [&](QPointF a, QPointF b, const QString& text, QPointF at) {
        p.drawLine(a, b);
        p.drawText(at, text);
    };
    // X1 and Y1 run from the margin to the first label. X2 and Y2 run from one label's edge to the
    // same edge of the next, so they include the label itself: here 50.5 to 102.5, the 52 between
    // columns, and 42.5 to 78.5, the 36 between rows.
    arrow(QPointF(28.5, 36), QPointF(50.5, 36), QStringLiteral("X1"), QPointF(32, 33));
    arrow(QPointF(50.5, 150), QPointF(102.5, 150), QStringLiteral("X2"), QPointF(70, 147));
    arrow(QPointF(42, 18.5), QPointF(42, 42.5), QStringLiteral("Y1"), QPointF(30, 62));
    arrow(QPointF(203, 42.5), QPointF(203, 78.5), QStringLiteral("Y2"), QPointF(188, 64));
    return pixmap;
}

} // namespace

// The order matters: widgets first, then connections, then the loading, which writes into the
// widgets, and the fixed size last.
KaLabelWriter::KaLabelWriter(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaLabelWriter"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* root = new QGridLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    // Created under the dialog for now; adding a caption to a layout below moves it to that
    // layout's frame.
    for (int i = 0; i < 10; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    const auto numberBox = [this](const QString& name) {
        auto* box = new QLineEdit(Frame1);
        box->setObjectName(name);
        // Three characters allow up to 999. LoadSettings raises the limit for a longer stored
        // value.
        box->setMaxLength(3);
        box->setFixedWidth(48);
        UseDigitKeyFilter(box);
        return box;
    };
    txtX[0] = numberBox(QStringLiteral("txtX(0)"));
    txtX[1] = numberBox(QStringLiteral("txtX(1)"));
    txtY[0] = numberBox(QStringLiteral("txtY(0)"));
    txtY[1] = numberBox(QStringLiteral("txtY(1)"));
    txtH = numberBox(QStringLiteral("txtH"));
    txtV = numberBox(QStringLiteral("txtV"));
    // These four name the measures in the drawing, so they stay the same in all languages;
    // LoadLang sets captions 4 to 9.
    const char* fixed[4] = {"X1", "X2", "Y1", "Y2"};
    for (int i = 0; i < 4; ++i)
        lblCaption[i]->setText(QString::fromLatin1(fixed[i]));

    auto* sheet = new QGridLayout(Frame1);
    sheet->addWidget(lblCaption[4], 0, 0, 1, 4);
    sheet->addWidget(lblCaption[0], 1, 0);
    sheet->addWidget(txtX[0], 1, 1);
    sheet->addWidget(lblCaption[1], 1, 2);
    sheet->addWidget(txtX[1], 1, 3);
    sheet->addWidget(lblCaption[2], 2, 0);
    sheet->addWidget(txtY[0], 2, 1);
    sheet->addWidget(lblCaption[3], 2, 2);
    sheet->addWidget(txtY[1], 2, 3);
    sheet->addWidget(lblCaption[8], 3, 0, 1, 2);
    sheet->addWidget(txtH, 3, 3);
    sheet->addWidget(lblCaption[9], 4, 0, 1, 2);
    sheet->addWidget(txtV, 4, 3);

    auto* fontBox = new QGridLayout(Frame2);
    // The three rows show family, size and weight, with captions 5, 6 and 7 beside them. The
    // labels also hold the chosen font: the settings and the print run read it back from their
    // text.
    for (int i = 0; i < 3; ++i) {
        lblFont[i] = new QLabel(Frame2);
        lblFont[i]->setObjectName(QStringLiteral("lblFont(%1)").arg(i));
        lblFont[i]->setFrameShape(QFrame::Panel);
        lblFont[i]->setFrameShadow(QFrame::Sunken);
        lblFont[i]->setMinimumWidth(110);
        fontBox->addWidget(lblCaption[5 + i], i, 0);
        fontBox->addWidget(lblFont[i], i, 1);
    }
    cmdFont = new QPushButton(Frame2);
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    fontBox->addWidget(cmdFont, 3, 1, Qt::AlignRight);
    sheet->addWidget(Frame2, 5, 0, 1, 4);

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(sheetDrawing());
    // A child of the picture and in no layout, so it lies on top of the drawing and needs its own
    // position and size.
    lblWritersMargins = new QLabel(Image1);
    lblWritersMargins->setObjectName(QStringLiteral("lblWritersMargins"));
    lblWritersMargins->setStyleSheet(QStringLiteral("color: #0000ff; background: transparent"));
    // Under the sheet's outline, in the colour of the margins' dashes.
    lblWritersMargins->move(20, 164);
    sheet->addWidget(Image1, 0, 4, 5, 1);
    cmdSaveSettings = new QPushButton(Frame1);
    cmdSaveSettings->setObjectName(QStringLiteral("cmdSaveSettings"));
    sheet->addWidget(cmdSaveSettings, 5, 4, Qt::AlignBottom | Qt::AlignRight);
    lblHelp[0] = new QLabel(Frame1);
    lblHelp[0]->setObjectName(QStringLiteral("lblHelp(0)"));
    lblHelp[0]->setWordWrap(true);
    sheet->addWidget(lblHelp[0], 6, 0, 1, 5);
    lblHelp[1] = new QLabel(Frame2);
    lblHelp[1]->setObjectName(QStringLiteral("lblHelp(1)"));
    lblHelp[1]->setWordWrap(true);
    fontBox->addWidget(lblHelp[1], 4, 0, 1, 2);

    auto* print = new QGridLayout(Frame3);
    chkSaveSettings = new QCheckBox(Frame3);
    chkSaveSettings->setObjectName(QStringLiteral("chkSaveSettings"));
    chkPrintNoIfEMail = new QCheckBox(Frame3);
    chkPrintNoIfEMail->setObjectName(QStringLiteral("chkPrintNoIfEMail"));
    cmdPrintLog = new QPushButton(Frame3);
    cmdPrintLog->setObjectName(QStringLiteral("cmdPrintLog"));
    lblHelp[2] = new QLabel(Frame3);
    lblHelp[2]->setObjectName(QStringLiteral("lblHelp(2)"));
    lblHelp[2]->setWordWrap(true);
    picGauge[0] = new GaugeBox(Frame3);
    picGauge[0]->setObjectName(QStringLiteral("picGauge(0)"));
    picGauge[0]->setSizeTwips(2715, 195);
    picGauge[0]->setBorder(true);
    picGauge[0]->setPersistentDrawing(true);
    // Stays hidden until PrintLabels has a printer.
    picGauge[0]->hide();
    picGauge[1] = new GaugeBox(Frame3);
    picGauge[1]->setObjectName(QStringLiteral("picGauge(1)"));
    picGauge[1]->setSizeTwips(2715, 420);
    picGauge[1]->setPersistentDrawing(true);
    for (int i = 0; i < 2; ++i) {
        cmdPrint[i] = new QPushButton(Frame3);
        cmdPrint[i]->setObjectName(QStringLiteral("cmdPrint(%1)").arg(i));
    }
    print->addWidget(chkSaveSettings, 0, 0, 1, 2);
    print->addWidget(chkPrintNoIfEMail, 1, 0, 1, 2);
    print->addWidget(cmdPrintLog, 2, 0);
    print->addWidget(lblHelp[2], 3, 0, 1, 2);
    print->addWidget(picGauge[0], 4, 0, 1, 2);
    print->addWidget(picGauge[1], 5, 0, 1, 2);
    print->addWidget(cmdPrint[0], 6, 0);
    print->addWidget(cmdPrint[1], 6, 1);

    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    root->addWidget(Frame1, 0, 0, 2, 1);
    root->addWidget(Frame3, 0, 1, Qt::AlignTop);
    root->addWidget(cmdCancel, 1, 1, Qt::AlignBottom | Qt::AlignRight);
    for (int i = 0; i < 4; ++i)
        lblCaption[i]->setParent(Frame1);
    for (int i = 4; i < 10; ++i)
        lblCaption[i]->show();

    // PrintLabels disables both print buttons, and this timeout is what enables them again. The
    // handler stops the timer, so it rests until a run ends and starts it.
    tmrActivatePrinterButton = platform::createTimer(this, 2000, true);
    tmrActivatePrinterButton->setObjectName(QStringLiteral("tmrActivatePrinterButton"));
    connect(tmrActivatePrinterButton, &QTimer::timeout, this, [this] {
        cmdPrint[0]->setEnabled(true);
        cmdPrint[1]->setEnabled(true);
        tmrActivatePrinterButton->stop();
    });
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    connect(cmdPrint[0], &QPushButton::clicked, this, [this] { cmdPrint_Click(0); });
    connect(cmdPrint[1], &QPushButton::clicked, this, [this] { cmdPrint_Click(1); });
    connect(cmdPrintLog, &QPushButton::clicked, this, [this] { cmdPrintLog_Click(); });
    connect(cmdSaveSettings, &QPushButton::clicked, this, [this] { cmdSaveSettings_Click(); });
    // close() passes through closeEvent, so this button obeys the same rule during a run as the
    // window's own close button.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });

    // Load.
    picGauge[1]->setBackColour(palette().color(QPalette::Button));
    for (QLabel* l : lblFont)
        l->clear();
    for (QLineEdit* box : {txtX[0], txtX[1], txtY[0], txtY[1], txtH, txtV})
        box->clear();
    // Counted once, here; the checks and the print run go on using this number while the dialog is
    // open.
    m_count = printing::openSubscriberRows(printing::subscriberDatabasePath())->count();
    CheckPrinterLog();
    LoadSettings();
    LoadLang();
    // Texts and gauge widths decide the size, so this has to follow LoadLang; after the next line
    // the user can no longer resize the window.
    adjustSize();
    setFixedSize(size());
    CenterForm(this);
    SetFormIcon(this);
}

void KaLabelWriter::LoadLang()
{
    const auto cap
        = [](const char* key) { return LangText(QStringLiteral("Cap"), QString::fromLatin1(key)); };
    setWindowTitle(cap("1560"));
    Frame1->setTitle(cap("1561"));
    Frame2->setTitle(cap("1562"));
    cmdFont->setText(cap("1563"));
    lblWritersMargins->setText(cap("1564"));
    // No layout sizes this label, so it must be fitted to its new text here.
    lblWritersMargins->adjustSize();
    cmdSaveSettings->setText(cap("1565"));
    chkSaveSettings->setText(cap("1566"));
    chkPrintNoIfEMail->setText(cap("1567"));
    cmdPrintLog->setText(cap("1568"));
    cmdPrint[0]->setText(cap("15690"));
    cmdPrint[1]->setText(cap("15691"));
    cmdCancel->setText(cap("1571"));
    // The number is padded to two digits: 4 gives the key 157004, 9 gives 157009.
    for (int i = 4; i < 10; ++i)
        lblCaption[i]->setText(
            LangText(QStringLiteral("Cap"), QStringLiteral("1570%1").arg(i, 2, 10, QLatin1Char('0'))));
    lblHelp[0]->setText(LangLong(QStringLiteral("906")));
    lblHelp[1]->setText(LangLong(QStringLiteral("907")));
    lblHelp[2]->setText(LangLong(QStringLiteral("909")));
    for (QLabel* l : lblHelp)
        SetHelpColor(l);
    // Measures the status lines of the current language, so it has to run again whenever the texts
    // are loaded.
    fitGauges();
}

void KaLabelWriter::fitGauges()
{
    // The status box is as wide as the language's longest status line needs:
    // the failure text, the two summary lines and the running count. The bar
    // above it keeps its own width.
    const QFontMetrics fm(picGauge[1]->font());
    const QString blank = QStringLiteral(" ");
    // The nines stand in for large counts: five digits for sheets, six for labels and for both
    // halves of the running count.
    const QStringList lines{
        LangStr(QStringLiteral("980")),
        LangStr(QStringLiteral("981")) + QStringLiteral(" 99999 ") + LangStr(QStringLiteral("982")),
        LangStr(QStringLiteral("983")) + QStringLiteral(" 999999 ") + LangStr(QStringLiteral("984")),
        LangStr(QStringLiteral("9801")) + QStringLiteral(" 999999/999999")};
    // Starting from 2715 twips keeps the status box at least as wide as the bar is set to be.
    int width = platform::px(2715);
    for (const QString& line : lines)
        width = qMax(width, fm.horizontalAdvance(line) + 4);
    // Two lines high, because the closing summary puts sheets and labels on separate lines.
    picGauge[1]->setFixedSize(width, qMax(platform::px(420), 2 * fm.height() + 2));
}

// Fills the widgets from the settings file without checking the values; cmdPrint_Click judges them
// when a print is asked for.
void KaLabelWriter::LoadSettings()
{
    const auto read = [](const QString& key) { return ReadIni(kSection, key, QString(), SettingsFile); };
    lblFont[0]->setText(read(QStringLiteral("F0")));
    lblFont[1]->setText(read(QStringLiteral("F1")));
    lblFont[2]->setText(read(QStringLiteral("F2")));
    // A hand-edited value longer than the boxes take is shown whole, not cut.
    const auto fill = [&](QLineEdit* box, const char* key) {
        const QString value = read(QString::fromLatin1(key));
        // The limit must be raised before setText, which would cut the text to the old one. A
        // stored 12345 raises it to 5, while shorter values keep 3.
        box->setMaxLength(qMax(3, int(value.size())));
        box->setText(value);
    };
    fill(txtX[0], "X1");
    fill(txtX[1], "X2");
    fill(txtY[0], "Y1");
    fill(txtY[1], "Y2");
    fill(txtH, "H");
    fill(txtV, "V");
    // A stored 1 clears the tick and any other number sets it. SaveSettings writes 2 for ticked
    // and 1 for clear.
    chkSaveSettings->setChecked(leadingInt16(read(QStringLiteral("SSet"))) != 1);
    chkPrintNoIfEMail->setChecked(leadingInt16(read(QStringLiteral("NoEm"))) != 1);
}

// Stores the texts as they stand in the fields. F2 is the weight word in the program's language,
// which the font dialog and PrintLabels compare with the language texts again.
void KaLabelWriter::SaveSettings()
{
    const auto write
        = [](const QString& key, const QString& value) { WriteIni(kSection, key, value, SettingsFile); };
    write(QStringLiteral("F0"), lblFont[0]->text());
    write(QStringLiteral("F1"), lblFont[1]->text());
    write(QStringLiteral("F2"), lblFont[2]->text());
    write(QStringLiteral("X1"), txtX[0]->text());
    write(QStringLiteral("X2"), txtX[1]->text());
    write(QStringLiteral("Y1"), txtY[0]->text());
    write(QStringLiteral("Y2"), txtY[1]->text());
    write(QStringLiteral("H"), txtH->text());
    write(QStringLiteral("V"), txtV->text());
    write(QStringLiteral("SSet"), chkSaveSettings->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
    write(QStringLiteral("NoEm"), chkPrintNoIfEMail->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
}

// Called at start and again after a completed run, which may have created the log.
void KaLabelWriter::CheckPrinterLog()
{
    cmdPrintLog->setEnabled(platform::isExistingFile(printing::printLogPath()));
}

void KaLabelWriter::cmdFont_Click()
{
    platform::FontRequest request;
    request.title = WindowTitleOfCommand(cmdFont->text());
    request.code = QStringLiteral("1563");
    const QString name = lblFont[0]->text();
    request.initial = QFont(name.isEmpty() ? QStringLiteral("arial") : name);
    const double size = leadingNumber(lblFont[1]->text());
    // With no size, or one that is not positive, the font dialog opens at 10 points.
    request.initial.setPointSizeF(lblFont[1]->text().isEmpty() || size <= 0 ? 10 : size);
    // 991 is the word for a weight that is not bold. Once a size has been chosen, any other word
    // opens the dialog with bold set; before that it opens without bold.
    request.initial.setBold(!lblFont[1]->text().isEmpty()
                            && lblFont[2]->text() != LangStr(QStringLiteral("991")));
    QFont chosen;
    // Cancelling leaves the three labels as they were.
    if (!platform::prompter().font(request, chosen))
        return;
    lblFont[0]->setText(chosen.family());
    lblFont[1]->setText(QString::number(chosen.pointSizeF()));
    lblFont[2]->setText(chosen.bold() ? LangStr(QStringLiteral("992")) : LangStr(QStringLiteral("991")));
}

// Makes the checks in turn and stops at the first that fails, with its message. The cheap checks
// on the fields come before the one that opens the database.
void KaLabelWriter::cmdPrint_Click(int index)
{
    const auto say = [](const char* code) {
        platform::messageBox(LangLong(QString::fromLatin1(code)), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QString::fromLatin1(code));
    };
    for (QLabel* l : lblFont) {
        if (l->text().isEmpty()) {
            say("993");
            // After the font dialog the click ends here even if a font was chosen; the user has to
            // press the print button again.
            cmdFont_Click();
            return;
        }
    }
    // X2 and Y2 are the steps from label to label, and a step of 0 would put labels on top of each
    // other. X1 and Y1 may be 0 and go up to 50: 50 passes, 51 is refused.
    if (numberOf(txtX[1]->text()) == 0 || numberOf(txtY[1]->text()) == 0 || numberOf(txtX[0]->text()) > 50
        || numberOf(txtY[0]->text()) > 50) {
        say("994");
        return;
    }
    // An across or down count of 0 makes no grid either.
    if (txtH->text().isEmpty() || txtV->text().isEmpty() || numberOf(txtH->text()) < 1
        || numberOf(txtV->text()) < 1) {
        say("995");
        return;
    }
    if (m_count <= 0) {
        say("996");
        return;
    }
    // Subscribers who all are left out, or have nothing to print, would give
    // empty sheets: say so and print nothing. (A database that cannot be read
    // is the run's own failure.)
    if (printing::printableLabels(*printing::openSubscriberRows(printing::subscriberDatabasePath()), m_count,
                                  chkPrintNoIfEMail->isChecked())
        == 0) {
        say("5104");
        return;
    }
    // Saved before the printer is asked for, so the settings are kept even when the print is then
    // cancelled or fails.
    if (index == 0 && chkSaveSettings->isChecked())
        SaveSettings();
    PrintLabels(index);
}

// The print buttons are left out on purpose: they come back later, through the timer.
void KaLabelWriter::setRunning(bool on)
{
    m_running = on;
    cmdCancel->setEnabled(!on);
    cmdSaveSettings->setEnabled(!on);
}

// The shared ending of a run that was cancelled or failed. It starts the timer that brings the
// print buttons back and unlocks the dialog; m_completed stays false, as PrintLabels set it.
void KaLabelWriter::failurePath()
{
    tmrActivatePrinterButton->start();
    GaugeDraw(0, picGauge[0], 1);
    GaugeText(LangStr(QStringLiteral("980")), 0, 0, picGauge[1]);
    setRunning(false);
}

void KaLabelWriter::PrintLabels(int index)
{
    // Disabled before the printer dialog opens and before events are processed, so a second click
    // cannot start a run inside this one.
    cmdPrint[0]->setEnabled(false);
    cmdPrint[1]->setEnabled(false);
    m_completed = false;
    setRunning(true);

    // Declared before the surface, which is given its address, so it is destroyed after it.
    QPrinter printer(QPrinter::HighResolution);
    platform::PrintRequest request;
    request.title = windowTitle();
    request.code = QStringLiteral("1560");
    request.printer = &printer;
    // Cancelling the printer dialog ends like a failure, with the same status text.
    if (!platform::prompter().print(request)) {
        failurePath();
        return;
    }
    picGauge[0]->show();
    GaugeInit(picGauge[0], 65535);

    printing::LabelSheetSpec spec;
    spec.X1 = numberOf(txtX[0]->text());
    spec.X2 = numberOf(txtX[1]->text());
    spec.Y1 = numberOf(txtY[0]->text());
    spec.Y2 = numberOf(txtY[1]->text());
    spec.V = numberOf(txtV->text());
    spec.H = numberOf(txtH->text());
    spec.fontName = lblFont[0]->text();
    // The label font has a whole point size here: 10.5 becomes 10 and 11.5 becomes 12.
    spec.fontSize = numberOf(lblFont[1]->text());
    // Bold needs an exact match with the current language's word 992; any other text prints
    // without bold.
    spec.boldText = lblFont[2]->text() == LangStr(QStringLiteral("992")) ? QStringLiteral("True")
                                                                         : QStringLiteral("False");

    platform::PrinterSurface surface(&printer);
    if (!surface.begin()) {
        failurePath();
        return;
    }
    // The page size is asked of the surface, so this check has to wait until begin() has
    // succeeded.
    if (!printing::gridFits(spec, surface.pageWidth(), surface.pageHeight())) {
        // Aborted before the message appears, so that no print job stays open while the user reads
        // it.
        surface.abort();
        platform::messageBox(LangLong(QStringLiteral("994")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("994"));
        failurePath();
        return;
    }
    // Opened anew for the run; the rows that cmdPrint_Click used for its check are not carried
    // over.
    auto rows = printing::openSubscriberRows(printing::subscriberDatabasePath());
    printing::LabelRunResult result;
    const auto progress = [this](qint32 k, qint32 n) {
        // Rounded to a whole percent, a half to the even one: 1 of 8 is 12.5 and shows as 12, 3 of
        // 8 is 37.5 and shows as 38.
        GaugeDraw(static_cast<qint16>(std::nearbyint(100.0 * k / n)), picGauge[0], 1);
        GaugeText(LangStr(QStringLiteral("9801")) + QStringLiteral(" ") + QString::number(k)
                      + QStringLiteral("/") + QString::number(n),
                  0, 0, picGauge[1]);
        // Lets the boxes repaint while this function is still running. It also delivers clicks and
        // close requests, which is why the buttons are disabled and m_running is set.
        QCoreApplication::processEvents();
    };
    // end() is called only when the run itself succeeded; a failure of either one aborts the job
    // and takes the failure path.
    if (!printing::printLabelRun(surface, *rows, m_count, spec, chkPrintNoIfEMail->isChecked(), index == 1,
                                 progress, result)
        || !surface.end()) {
        surface.abort();
        failurePath();
        return;
    }
    GaugeDraw(100, picGauge[0], 1);
    // A count of exactly 1 takes the singular words 5009 and 5010. The CR LF makes printText start
    // the second line.
    GaugeText(LangStr(QStringLiteral("981")) + QStringLiteral(" ") + QString::number(result.sheets)
                  + QStringLiteral(" ")
                  + LangStr(result.sheets == 1 ? QStringLiteral("5009") : QStringLiteral("982"))
                  + QStringLiteral("\r\n") + LangStr(QStringLiteral("983")) + QStringLiteral(" ")
                  + QString::number(result.labels) + QStringLiteral(" ")
                  + LangStr(result.labels == 1 ? QStringLiteral("5010") : QStringLiteral("984")),
              0, 0, picGauge[1]);
    QCoreApplication::processEvents();
    // A run with index 1 leaves no trace in the log.
    if (index == 0)
        printing::SavePrintLog(result.sheets, result.labels);
    tmrActivatePrinterButton->start();
    // Has to follow SavePrintLog, so that the first entry enables the log button at once.
    CheckPrinterLog();
    m_completed = true;
    // Last, so that the dialog can be closed only after the log and the status are finished.
    setRunning(false);
}

void KaLabelWriter::cmdPrintLog_Click()
{
    // The file may have gone since the button was enabled.
    if (!platform::isExistingFile(printing::printLogPath()))
        return;
    KaLabelWriterPrintLog window(this);
    platform::showModal(&window);
}

void KaLabelWriter::cmdSaveSettings_Click()
{
    // The button is disabled during a run, but the method is public and can be called directly.
    if (m_running)
        return;
    SaveSettings();
    close();
}

// Stops the window's close button and cmdCancel during a run; closing then would take the widgets
// away from under PrintLabels.
void KaLabelWriter::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key comes here without a close event, so the check on m_running is needed here too.
void KaLabelWriter::reject()
{
    if (m_running)
        return;
    QDialog::reject();
}
