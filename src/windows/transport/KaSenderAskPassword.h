#pragma once
// Asks for the FTP password when none is stored. The answer goes into the
// dialog slots: DialogStringSlot the password as typed (empty after Cancel),
// DialogNumberSlot 1 when the user wants it stored, else 0. Cancel, Escape
// and the close box answer "cancelled" (the user stops the send).
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class KaSenderAskPassword : public QDialog {
    Q_OBJECT
public:
    explicit KaSenderAskPassword(QWidget* parent = nullptr);
    // For a job on another host than today's settings name: the caption
    // names the host and the account, and nothing is offered for storing
    // (the stored password is today's host's).
    void askFor(const QString& host, const QString& account);
    bool cancelled() const { return m_cancelled; }
    void reject() override;

    QLabel* lblCaption = nullptr;
    QLineEdit* txtPW = nullptr;
    QCheckBox* chkPW = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    bool m_cancelled = false;
};
