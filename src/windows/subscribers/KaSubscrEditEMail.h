#pragma once
// Changes one address of an address list. DialogStringSlot holds the address
// on entry; OK leaves the new address there (after the address check), Cancel
// leaves "", the close box the old address.
#include "subscribers/PlainDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class KaSubscrEditEMail : public PlainDialog {
    Q_OBJECT
public:
    explicit KaSubscrEditEMail(QWidget* parent = nullptr);

    QLabel* lblCaption[2] = {};
    QLineEdit* txtName[2] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
};
