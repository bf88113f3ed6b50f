#pragma once
// Asks for the FTP password when none is stored. The answer goes into the
// dialog slots: DialogStringSlot the password as typed (empty after Cancel),
// DialogNumberSlot 1 when the user wants it stored, else 0.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class KaSenderAskPassword : public QDialog {
    Q_OBJECT
public:
    explicit KaSenderAskPassword(QWidget* parent = nullptr);

    QLabel* lblCaption = nullptr;
    QLineEdit* txtPW = nullptr;
    QCheckBox* chkPW = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
