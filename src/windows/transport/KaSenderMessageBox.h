#pragma once
// The countdown question of a failing FTP step: the message with OK and
// Cancel and the seconds left; nobody answering is taken as OK when the count
// has run out, so an unattended send is not stopped by a question. Shown
// without being modal, so the transfer window's Cancel and the socket events
// go on while it waits.
#include "transport/SenderView.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class KaSenderMessageBox : public QDialog {
    Q_OBJECT
public:
    // Shows the box and waits (serving events) until it is answered or the
    // count has run out. Over a modal window, pass that window as parent so
    // the box can be answered.
    static SenderView::Countdown MessageBox(const QString& message, qint16 seconds,
                                            QWidget* parent = nullptr);

    explicit KaSenderMessageBox(const QString& message, qint16 seconds, QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QLabel* lblContinue = nullptr;
    QLabel* lblSeconds = nullptr;
    QLabel* lblTimeUnit = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTimer* tmrContinue = nullptr;

    SenderView::Countdown answer() const { return m_answer; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void tick();
    qint16 m_seconds;
    qint16 m_ticks = 0;
    SenderView::Countdown m_answer = SenderView::Countdown::Stop;
};
