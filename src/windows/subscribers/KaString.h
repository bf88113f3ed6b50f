#pragma once
// One line of text: the name of a new address list, or (when the caller puts
// "AddMail" into DialogStringSlot) one e-mail address. Answers through
// DialogStringSlot and DialogResultSlot: Save leaves the text as typed in the
// string slot and "" in the result slot; Cancel and the close box leave the
// slots as they were (in e-mail mode the string slot emptied).
#include "subscribers/PlainDialog.h"

#include <QtGlobal>

class QLabel;
class QLineEdit;
class QPushButton;

class KaString : public PlainDialog {
    Q_OBJECT
public:
    explicit KaString(QWidget* parent = nullptr);

    qint16 InputMode = 0; // 0 name, 1 e-mail address

    QLabel* lblStr = nullptr;
    QLineEdit* txtStr = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSave = nullptr;
    QLabel* lblHelp = nullptr;

    void cmdSave_Click();
    void cmdCancel_Click();
};
