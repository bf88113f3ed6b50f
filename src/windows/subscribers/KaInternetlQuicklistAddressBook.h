#pragma once
// The address book for the send window's quick list: the book on the left, a
// pick list on the right. OK hands the pick list back in DialogStringSlot
// (every entry followed by CR LF) and saves the book; Save and close saves
// the book; Cancel and the close box change nothing.
#include "subscribers/PlainDialog.h"

class QLabel;
class QListWidget;
class QPushButton;

class KaInternetlQuicklistAddressBook : public PlainDialog {
    Q_OBJECT
public:
    explicit KaInternetlQuicklistAddressBook(QWidget* parent = nullptr);

    void LoadAddrBook();
    void SaveList();
    void KillAddrBook();

    QListWidget* lstL[2] = {};
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelFromList[2] = {};
    QLabel* lblHelp = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSaveAndExit = nullptr;
    QPushButton* cmdAddAddresses = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdAdd_Click();
    void cmdAddAddresses_Click();
    void cmdDelFromList_Click(int index);
    void lstL_Click(int index);
    void cmdOK_Click();
    void cmdSaveAndExit_Click();
    void cmdCancel_Click();
};
