#pragma once
// Shows the send.log of the letter whose ID is in DialogStringSlot, read
// only. Nothing is written; the slot is left as it is.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class KaInternetSendMailLog : public QDialog {
    Q_OBJECT
public:
    explicit KaInternetSendMailLog(QWidget* parent = nullptr);

    QLabel* lblCaption = nullptr;
    QPlainTextEdit* txtL = nullptr;
};
