#pragma once
// A fixed dialog window without minimise and maximise buttons whose buttons
// are never default buttons: a button keeps the look it has whatever has the
// focus. Enter presses the dialog's accepting button (when it is enabled) and
// Escape its cancel button, or closes the dialog (rejected) when it has none;
// a dialog without an accepting button ignores Enter. The close box closes
// it (rejected).
#include <QDialog>

class QPushButton;

class PlainDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlainDialog(QWidget* parent = nullptr);

protected:
    // A button of the dialog that Enter never presses unless it is named the
    // accepting button below.
    QPushButton* plainButton(const char* name);
    // The buttons that Enter and Escape press; either may be null.
    void setKeyButtons(QPushButton* acceptButton, QPushButton* cancelButton);
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
