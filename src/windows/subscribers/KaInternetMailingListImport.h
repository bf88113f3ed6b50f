#pragma once
// Takes e-mail addresses typed or pasted into a box, or read from a text
// file, checks every line and hands the text back in DialogStringSlot (lines
// separated by CR LF; "" for nothing). Cancel answers "".
#include "subscribers/PlainDialog.h"

#include <QtGlobal>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class KaInternetMailingListImport : public PlainDialog {
    Q_OBJECT
public:
    explicit KaInternetMailingListImport(QWidget* parent = nullptr);

    // 0 when every line is an address (or the box is blank, which empties
    // it); -1 after the message "037" with the first failing line selected.
    qint16 CheckManualAddressingErrors();

    QPlainTextEdit* txtImpText = nullptr;
    QPushButton* cmdOpenTextFile = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblHelp[2] = {};

    void cmdOpenTextFile_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
};
