/*
 * Shows a question with a visible countdown and returns whether the user agreed, refused or let
 * the time run out. MessageBox() creates the box, shows it and waits until it is no longer
 * visible. The buttons, the timer and the close paths each stop the timer and set m_answer before
 * the box goes, because its disappearance is what ends the wait.
 */
#include "transport/KaSenderMessageBox.h"

#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Timers.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using platform::px;

KaSenderMessageBox::KaSenderMessageBox(const QString& message, qint16 seconds, QWidget* parent)
    : QDialog(parent)
    , m_seconds(seconds)
{
    setObjectName(QStringLiteral("KaSenderMessageBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(5400), px(3570));
    setWindowTitle(LangLong(QStringLiteral("2300")));

    QString shown = message;
    // The label gets plain line feeds, and adjustSize() below then fits it to the resulting lines.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblMessage = new QLabel(shown, this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->move(px(630), px(405));
    lblMessage->adjustSize();

    lblContinue = new QLabel(LangLong(QStringLiteral("2302")), this);
    lblContinue->setObjectName(QStringLiteral("lblContinue"));
    lblContinue->setGeometry(px(285), px(1845), px(2565), px(240));
    lblContinue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblContinue->setStyleSheet(QStringLiteral("color: blue"));

    lblSeconds = new QLabel(QString::number(seconds), this);
    lblSeconds->setObjectName(QStringLiteral("lblSeconds"));
    lblSeconds->setGeometry(px(2925), px(1845), px(330), px(240));
    lblSeconds->setAlignment(Qt::AlignCenter);
    lblSeconds->setStyleSheet(QStringLiteral("color: red"));

    lblTimeUnit = new QLabel(LangLong(QStringLiteral("2303")), this);
    lblTimeUnit->setObjectName(QStringLiteral("lblTimeUnit"));
    lblTimeUnit->setGeometry(px(3330), px(1845), px(1230), px(240));
    lblTimeUnit->setStyleSheet(QStringLiteral("color: blue"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(1260), px(2250), px(1545), px(330));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(LangLong(QStringLiteral("2305")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(2970), px(2250), px(1545), px(330));

    tmrContinue = platform::createTimer(this, 1000, false);
    tmrContinue->setObjectName(QStringLiteral("tmrContinue"));
    connect(tmrContinue, &QTimer::timeout, this, &KaSenderMessageBox::tick);
    connect(cmdOK, &QPushButton::clicked, this, [this]() {
        tmrContinue->stop();
        m_answer = SenderView::Countdown::GoOn;
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this]() {
        tmrContinue->stop();
        m_answer = SenderView::Countdown::Stop;
        hide();
    });
    CenterDialog(this);
    // Started last, when the labels that tick() updates and the connections are in place.
    tmrContinue->start();
}

// The box stays up for one tick after the display reaches zero. With 3 seconds and m_ticks at 0,
// the ticks show 2, 1 and 0, and the fourth gives GoOnByItself. A count of zero or less ends at
// the first tick.
void KaSenderMessageBox::tick()
{
    if (m_ticks < m_seconds) {
        ++m_ticks;
        lblSeconds->setText(QString::number(m_seconds - m_ticks));
        return;
    }
    m_ticks = 0;
    m_answer = SenderView::Countdown::GoOnByItself;
    tmrContinue->stop();
    hide();
}

// Closing the window counts as a refusal, just like Escape, which arrives through reject().
void KaSenderMessageBox::closeEvent(QCloseEvent* event)
{
    tmrContinue->stop();
    m_answer = SenderView::Countdown::Stop;
    QDialog::closeEvent(event);
}

void KaSenderMessageBox::reject()
{
    tmrContinue->stop();
    m_answer = SenderView::Countdown::Stop;
    hide();
}

SenderView::Countdown KaSenderMessageBox::MessageBox(const QString& message, qint16 seconds, QWidget* parent)
{
    // The parent owns the box and may be destroyed while the wait runs; the QPointer then turns
    // null instead of dangling.
    QPointer<KaSenderMessageBox> box = new KaSenderMessageBox(message, seconds, parent);
    // The box has to survive being closed, since its answer is read afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();
    // The box's own count ends the wait; the bound only keeps a stalled
    // timer from holding the send for ever.
    platform::waitUntil([&]() { return !box || !box->isVisible(); }, (seconds * 2 + 10) * 1000);
    // With the box gone there is no answer to read, so the result is Stop.
    if (!box)
        return SenderView::Countdown::Stop;
    SenderView::Countdown answer = box->answer();
    // Still visible means the bound ran out first: for 3 seconds that is (3 * 2 + 10) * 1000 =
    // 16000. This counts as an elapsed countdown, so the job goes on.
    if (box->isVisible()) {
        box->tmrContinue->stop();
        box->hide();
        answer = SenderView::Countdown::GoOnByItself;
    }
    // Deletion is left to the event loop, so handlers of the box that are still running can finish
    // first.
    box->deleteLater();
    return answer;
}
