#pragma once
// A fixed dialog window without minimise and maximise buttons in which Enter
// and Escape press no button: its buttons are never default buttons, and
// Escape does not close it. The close box still closes it (rejected).
#include <QDialog>

class QPushButton;

class PlainDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlainDialog(QWidget* parent = nullptr);

protected:
    // A button of the dialog that Enter must never press.
    QPushButton* plainButton(const char* name);
    void keyPressEvent(QKeyEvent* event) override;
};
