#include "letters/KaDate.h"

#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "letters/FormatTime.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// A language text, or the fixed text when the language file has none.
QString text(const char* code, const char* fallback)
{
    const QString t = LangStr(QLatin1String(code));
    return t.isEmpty() ? QLatin1String(fallback) : t;
}

// The grid's cells are small: a small font keeps two digits inside them.
const QString kBlue = QStringLiteral("color: #0000ff; font-size: 10px;");
const QString kRed = QStringLiteral("color: #ff0000; font-size: 10px;");

} // namespace

KaDate::KaDate(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaDate"));
    setWindowTitle(QStringLiteral("Date"));
    setFixedSize(px(3795), px(2460));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    picBgr = new QFrame(this);
    picBgr->setObjectName(QStringLiteral("picBgr"));
    placeTwips(picBgr, 90, 90, 2295, 2250);
    cmbMonth = new QComboBox(picBgr);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbMonth->setStyleSheet(QStringLiteral("color: #0000ff;"));
    // Room for the longest month name ("September"); the year needs less.
    placeTwips(cmbMonth, 0, 0, 1425, 315);
    lblYear = new QLabel(picBgr);
    lblYear->setObjectName(QStringLiteral("lblYear"));
    lblYear->setAlignment(Qt::AlignCenter);
    lblYear->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblYear->setStyleSheet(QStringLiteral("background: white; color: #0000ff; font-size: 9.75pt;"));
    placeTwips(lblYear, 1470, 0, 585, 315);
    scrYear = new QScrollBar(Qt::Vertical, picBgr);
    scrYear->setObjectName(QStringLiteral("scrYear"));
    scrYear->setRange(0, 100);
    placeTwips(scrYear, 2070, 0, 225, 315);

    Picture1 = new QFrame(picBgr);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setStyleSheet(QStringLiteral("QFrame#Picture1 { background: white; }"));
    Picture1->setAutoFillBackground(true);
    placeTwips(Picture1, 0, 360, 2295, 1665);
    static const char* const kDayCodes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    static const char* const kDayFallbacks[] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int c = 1; c <= 7; ++c) {
        lblD[c] = new QLabel(text(kDayCodes[c - 1], kDayFallbacks[c - 1]), Picture1);
        lblD[c]->setObjectName(QStringLiteral("lblD(%1)").arg(c));
        lblD[c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblD[c]->setStyleSheet(c == 1 ? kRed : kBlue);
        // Right-aligned over their day column, a little wider to the left for "We".
        placeTwips(lblD[c], 15 + 270 * (c - 1), 45, 270, 225);
    }
    for (int i = 1; i < 7; ++i) {
        auto* line = new QFrame(Picture1);
        line->setObjectName(QStringLiteral("Line1(%1)").arg(i - 1));
        line->setStyleSheet(QStringLiteral("background: #ffff00;"));
        placeTwips(line, 75 + 270 * i, 315, 15, 1335);
    }
    lblMark = new QFrame(Picture1);
    lblMark->setObjectName(QStringLiteral("lblMark"));
    lblMark->setStyleSheet(QStringLiteral("border: 1px solid #ff0000;"));
    lblMark->resize(px(225), px(195));
    for (int i = 0; i < kDayGridCells; ++i) {
        lblDate[i] = new QLabel(Picture1);
        lblDate[i]->setObjectName(QStringLiteral("lblDate(%1)").arg(i));
        lblDate[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblDate[i]->setAutoFillBackground(true);
        lblDate[i]->installEventFilter(this);
        placeTwips(lblDate[i], 90 + 270 * (i % 7), 315 + 225 * (i / 7), 195, 195);
    }
    lblMark->raise();
    lblMark->setAttribute(Qt::WA_TransparentForMouseEvents);

    picClock = new QFrame(this);
    picClock->setObjectName(QStringLiteral("picClock"));
    placeTwips(picClock, 2475, 900, 1200, 405);
    for (int i = 0; i < 2; ++i) {
        txtT[i] = new QLineEdit(picClock);
        txtT[i]->setObjectName(QStringLiteral("txtT(%1)").arg(i));
        txtT[i]->setMaxLength(2);
        txtT[i]->setAlignment(Qt::AlignRight);
        txtT[i]->setFrame(false);
        UseDigitKeyFilter(txtT[i]);
        placeTwips(txtT[i], i == 0 ? 0 : 555, 45, 330, 300);
    }
    auto* colon = new QLabel(QStringLiteral(":"), picClock);
    placeTwips(colon, 375, 45, 120, 300);
    scrH = new QScrollBar(Qt::Vertical, picClock);
    scrH->setObjectName(QStringLiteral("scrH"));
    scrH->setRange(0, 24);
    placeTwips(scrH, 330, 0, 195, 405);
    scrM = new QScrollBar(Qt::Vertical, picClock);
    scrM->setObjectName(QStringLiteral("scrM"));
    scrM->setRange(0, 59);
    placeTwips(scrM, 900, 0, 195, 405);

    cmdOK = new QPushButton(text("D001", "OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeTwips(cmdOK, 2475, 1440, 960, 375);
    cmdCancel = new QPushButton(text("D002", "Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 2475, 1935, 960, 375);

    CenterForm(this);
    SetFormIcon(this);
    if (trimBlanks(DateInput).isEmpty())
        DateInput = platform::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // ExtractInputDate
    m_input[0] = DateInput.mid(0, 4);
    m_input[1] = DateInput.mid(5, 2);
    m_input[2] = DateInput.mid(8, 2);
    m_input[3] = DateInput.mid(11, 2);
    m_input[4] = DateInput.mid(14, 2);

    if (DateMode == 0 || DateMode == 1) {
        setWindowTitle(text("D000", DateMode == 0 ? "Date" : "Pic date"));
        setFixedSize(DateMode == 0 ? px(3540) : px(3810), px(2925));
        PlaceComponents();
        CenterDialog(this);
    }
    if (DateMode == 2)
        cmdOK->setText(text("D003", "Close"));

    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_building)
            monthOrYearChanged();
    });
    connect(scrYear, &QScrollBar::valueChanged, this, [this](int value) {
        lblYear->setText(QString::number(2099 - value));
        if (!m_building)
            monthOrYearChanged();
    });
    connect(scrH, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_building)
            txtT[0]->setText(QString::number(24 - v));
    });
    connect(scrM, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_building)
            txtT[1]->setText(QString::number(59 - v));
    });
    for (int i = 0; i < 2; ++i) {
        const int max = i == 0 ? 24 : 59;
        QScrollBar* bar = i == 0 ? scrH : scrM;
        connect(txtT[i], &QLineEdit::textEdited, this, [this, i, max, bar](const QString& t) {
            const qint64 value = leadingInt64(t);
            if (value > max)
                txtT[i]->setText(QString::number(max));
            else if (value < 0)
                txtT[i]->setText(QStringLiteral("00"));
            const QSignalBlocker block(bar);
            bar->setValue(max - clampTimePart(t, max));
        });
        connect(txtT[i], &QLineEdit::editingFinished, this, [this, i, max] {
            txtT[i]->setText(
                QStringLiteral("%1").arg(clampTimePart(txtT[i]->text(), max), 2, 10, QLatin1Char('0')));
        });
    }
    connect(cmdOK, &QPushButton::clicked, this, &KaDate::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &KaDate::cancel);

    MakeCmbMonth();
    MakeTime();
    setFocus();
}

void KaDate::PlaceComponents()
{
    cmdOK->move(px(2475), px(1440));
    cmdCancel->move(px(2475), px(1935));
    picClock->setVisible(DateMode == 1);
    picClock->setEnabled(DateMode == 1);
    picBgr->move(px(90), px(90));
}

int KaDate::shownYear() const
{
    return lblYear->text().toInt();
}

int KaDate::shownMonth() const
{
    return cmbMonth->currentIndex() + 1;
}

void KaDate::MakeYear(const QString& yearText)
{
    bool ok = false;
    int year = trimBlanks(yearText).toInt(&ok);
    if (!ok || year < kFirstYear || year > kLastYear)
        year = clampYear(platform::today().year());
    m_building = true;
    scrYear->setValue(2099 - year);
    lblYear->setText(QString::number(year));
    m_building = false;
}

void KaDate::MakeCmbMonth()
{
    m_building = true;
    cmbMonth->clear();
    for (int m = 1; m <= 12; ++m)
        cmbMonth->addItem(LangStr(QStringLiteral("M%1").arg(m)));
    m_building = false;
    const QDate today = platform::today();
    MakeYear(m_input[0].isEmpty() ? QString::number(today.year()) : m_input[0]);
    int month = trimBlanks(m_input[1]).isEmpty() ? today.month() : leadingInt32(m_input[1]);
    if (month < 1 || month > 12)
        month = today.month();
    m_building = true;
    cmbMonth->setCurrentIndex(month - 1);
    m_building = false;
    MakeDayTable();
    const int day = trimBlanks(m_input[2]).isEmpty() ? today.day() : leadingInt32(m_input[2]);
    m_day = dayAfterMonthChange(day, shownYear(), shownMonth());
    m_cell = cellOfDay(shownYear(), shownMonth(), m_day);
    if (m_cell < 0) {
        // No such day in that month: the first of the month.
        m_day = 1;
        m_cell = cellOfDay(shownYear(), shownMonth(), 1);
    }
    MoveMarker();
}

void KaDate::MakeDayTable()
{
    if (cmbMonth->currentIndex() < 0)
        cmbMonth->setCurrentIndex(0);
    const auto grid = dayGrid(shownYear(), shownMonth());
    for (int i = 0; i < kDayGridCells; ++i) {
        lblDate[i]->setText(grid[i] ? QString::number(grid[i]) : QString());
        lblDate[i]->setStyleSheet(QStringLiteral("background: white; ") + (i % 7 == 0 ? kRed : kBlue));
    }
}

void KaDate::MoveMarker()
{
    if (m_day == 0)
        return;
    for (int i = 0; i < kDayGridCells; ++i) {
        const bool chosen = lblDate[i]->text() == QString::number(m_day);
        lblDate[i]->setStyleSheet(QStringLiteral("background: ")
                                  + (chosen ? QStringLiteral("#ffff00; ") : QStringLiteral("white; "))
                                  + (i % 7 == 0 ? kRed : kBlue));
        if (chosen) {
            m_cell = i;
            lblMark->move(lblDate[i]->x() - 1, lblDate[i]->y());
        }
    }
}

void KaDate::monthOrYearChanged()
{
    MakeDayTable();
    // A day the month lacks becomes the month's last day.
    m_day = dayAfterMonthChange(m_day, shownYear(), shownMonth());
    MoveMarker();
}

void KaDate::clickCell(int cell)
{
    if (cell < 0 || cell >= kDayGridCells || lblDate[cell]->text().isEmpty())
        return;
    m_day = lblDate[cell]->text().toInt();
    MoveMarker();
    setFocus();
}

void KaDate::MakeTime()
{
    const QTime now = platform::now().time();
    const QString hour = trimBlanks(m_input[3]).isEmpty() ? QString::number(now.hour()) : m_input[3];
    const QString minute = trimBlanks(m_input[4]).isEmpty() ? QString::number(now.minute()) : m_input[4];
    const int h = clampTimePart(hour, 24);
    const int m = clampTimePart(minute, 59);
    m_building = true;
    txtT[0]->setText(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    txtT[1]->setText(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    scrH->setValue(24 - h);
    scrM->setValue(59 - m);
    m_building = false;
}

void KaDate::ok()
{
    if (m_cell < 0)
        return;
    DateResult = formatDate(shownYear(), shownMonth(), lblDate[m_cell]->text().toInt());
    if (DateMode == 1)
        TimeResult = formatTime(clampTimePart(txtT[0]->text(), 24), clampTimePart(txtT[1]->text(), 59));
    done(QDialog::Accepted);
}

void KaDate::cancel()
{
    DateResult = QStringLiteral("Cancel");
    done(QDialog::Rejected);
}

void KaDate::closeByBox()
{
    cancel();
}

bool KaDate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kDayGridCells; ++i) {
            if (watched == lblDate[i]) {
                clickCell(i);
                return true;
            }
        }
    }
    return LetterDialog::eventFilter(watched, event);
}

void KaDate::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -7;
        break;
    case Qt::Key_Down:
        step = 7;
        break;
    default:
        LetterDialog::keyPressEvent(event);
        return;
    }
    const int target = movedCell(dayGrid(shownYear(), shownMonth()), m_cell, step);
    if (target != m_cell)
        clickCell(target);
    event->accept();
}
