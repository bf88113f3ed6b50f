/*
 * Shows the stored address book on the left and a pick list on the right, and hands the picks to
 * the caller as text. The constructor fills the left list; cmdAdd_Click copies selected entries to
 * the right, and cmdAddAddresses_Click runs the import dialog, which answers through the shared
 * DialogStringSlot. Changes stay in the list boxes until cmdOK_Click or cmdSaveAndExit_Click runs
 * SaveList, so leaving with Cancel drops them.
 */
#include "subscribers/KaInternetlQuicklistAddressBook.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Modal.h"
#include "platform/Prompter.h"
#include "subscribers/AddressBookFile.h"
#include "subscribers/KaInternetMailingListImport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

KaInternetlQuicklistAddressBook::KaInternetlQuicklistAddressBook(QWidget* parent)
    : PlainDialog(parent)
{
    setObjectName(QStringLiteral("KaInternetlQuicklistAddressBook"));
    setFixedSize(620, 420);
    for (int i = 0; i < 2; ++i) {
        lstL[i] = new QListWidget(this);
        lstL[i]->setObjectName(QStringLiteral("lstL(%1)").arg(i));
        lstL[i]->setUniformItemSizes(true);
        cmdDelFromList[i] = plainButton(i == 0 ? "cmdDelFromList(0)" : "cmdDelFromList(1)");
        cmdDelFromList[i]->setText(QStringLiteral("X"));
        cmdDelFromList[i]->setEnabled(false);
    }
    // The book takes several selected rows, which cmdAdd_Click and DeleteSelectedListItems work
    // on; the pick list takes one, so cmdDelFromList_Click can remove just its current row.
    lstL[0]->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstL[1]->setSelectionMode(QAbstractItemView::SingleSelection);
    lstL[0]->setGeometry(12, 12, 250, 330);
    cmdDelFromList[0]->setGeometry(268, 12, 32, 28);
    cmdAdd = plainButton("cmdAdd");
    cmdAdd->setText(QStringLiteral(">>"));
    cmdAdd->setGeometry(268, 160, 40, 30);
    lstL[1]->setGeometry(314, 12, 256, 220);
    cmdDelFromList[1]->setGeometry(576, 12, 32, 28);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setGeometry(314, 238, 294, 100);
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdAddAddresses = plainButton("cmdAddAddresses");
    cmdAddAddresses->setGeometry(12, 350, 250, 30);
    cmdCancel = plainButton("cmdCancel");
    cmdCancel->setGeometry(314, 380, 90, 30);
    cmdSaveAndExit = plainButton("cmdSaveAndExit");
    cmdSaveAndExit->setGeometry(410, 380, 110, 30);
    // Stays off until the book has changed: new lines from the import or a deletion on the left
    // switch it on. Picking does not, since the pick list is not part of the book.
    cmdSaveAndExit->setEnabled(false);
    cmdOK = plainButton("cmdOK");
    cmdOK->setGeometry(526, 380, 82, 30);

    // Load.
    CenterForm(this);
    SetFormIcon(this);
    SetHelpColor(lblHelp);
    // Runs before the connects below, so filling the list does not reach lstL_Click and the delete
    // buttons stay disabled.
    LoadAddrBook();
    lblHelp->setText(LangLong(QStringLiteral("310")));
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1410")));
    cmdOK->setText(LangText(cap, QStringLiteral("1411")));
    cmdSaveAndExit->setText(LangText(cap, QStringLiteral("1412")));
    cmdAddAddresses->setText(LangText(cap, QStringLiteral("1413")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
    cmdAdd->setToolTip(LangText(cap, QStringLiteral("1414")));
    cmdDelFromList[0]->setToolTip(LangText(cap, QStringLiteral("1415")));
    cmdDelFromList[1]->setToolTip(LangText(cap, QStringLiteral("1416")));

    connect(cmdAdd, &QPushButton::clicked, this, &KaInternetlQuicklistAddressBook::cmdAdd_Click);
    connect(cmdAddAddresses, &QPushButton::clicked, this,
            &KaInternetlQuicklistAddressBook::cmdAddAddresses_Click);
    for (int i = 0; i < 2; ++i) {
        connect(cmdDelFromList[i], &QPushButton::clicked, this, [this, i] { cmdDelFromList_Click(i); });
        // The current row can change without the selection and the other way round, so both
        // signals are used; lstL_Click gives the same result however often it runs.
        connect(lstL[i], &QListWidget::itemSelectionChanged, this, [this, i] { lstL_Click(i); });
        connect(lstL[i], &QListWidget::currentRowChanged, this, [this, i] { lstL_Click(i); });
    }
    connect(cmdOK, &QPushButton::clicked, this, &KaInternetlQuicklistAddressBook::cmdOK_Click);
    connect(cmdSaveAndExit, &QPushButton::clicked, this,
            &KaInternetlQuicklistAddressBook::cmdSaveAndExit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &KaInternetlQuicklistAddressBook::cmdCancel_Click);
    setKeyButtons(cmdOK, cmdCancel);
}

void KaInternetlQuicklistAddressBook::LoadAddrBook()
{
    const QStringList entries = addressbook::readBook(QStringLiteral("SaToABOp"));
    lstL[0]->clear();
    lstL[0]->addItems(entries);
}

void KaInternetlQuicklistAddressBook::SaveList()
{
    QStringList entries;
    entries.reserve(lstL[0]->count());
    for (int i = 0; i < lstL[0]->count(); ++i)
        entries.append(lstL[0]->item(i)->text());
    addressbook::writeBook(entries, QStringLiteral("SavLLstAB"));
}

void KaInternetlQuicklistAddressBook::KillAddrBook()
{
    addressbook::KillAddrBook();
}

void KaInternetlQuicklistAddressBook::cmdAdd_Click()
{
    // Starts with the texts on the right and grows with those taken, so an address goes over once
    // even if the book holds it twice. With A on the right and A, B, B selected on the left, one B
    // is added. The comparison is exact, so a difference in case makes another address.
    QSet<QString> picked;
    for (int i = 0; i < lstL[1]->count(); ++i)
        picked.insert(lstL[1]->item(i)->text());
    QStringList add;
    for (int i = 0; i < lstL[0]->count(); ++i) {
        QListWidgetItem* item = lstL[0]->item(i);
        if (!item->isSelected() || picked.contains(item->text()))
            continue;
        picked.insert(item->text());
        add.append(item->text());
    }
    lstL[1]->addItems(add);
    cmdOK->setEnabled(lstL[1]->count() > 0);
}

void KaInternetlQuicklistAddressBook::cmdAddAddresses_Click()
{
    const int before = lstL[0]->count();
    // Cleared so that older text is not taken for the import's answer, and cleared again after
    // use: cmdSaveAndExit_Click leaves the slot alone, and the caller would take imported lines
    // for picks.
    DialogStringSlot.clear();
    {
        KaInternetMailingListImport import(this);
        platform::showModal(&import);
    }
    AddLinesToListBox(lstL[0], DialogStringSlot);
    DialogStringSlot.clear();
    if (lstL[0]->count() > before)
        cmdSaveAndExit->setEnabled(true);
}

void KaInternetlQuicklistAddressBook::cmdDelFromList_Click(int index)
{
    QListWidget* list = lstL[index];
    if (list->count() == 0 || list->currentRow() < 0) {
        cmdDelFromList[index]->setEnabled(false);
        return;
    }
    if (index == 0) {
        DeleteSelectedListItems(list);
        cmdSaveAndExit->setEnabled(true);
    } else {
        // takeItem() hands the item over to the caller, so it has to be deleted here.
        delete list->takeItem(list->currentRow());
    }
    cmdOK->setEnabled(lstL[1]->count() > 0);
    for (int i = 0; i < 2; ++i)
        cmdDelFromList[i]->setEnabled(lstL[i]->count() > 0);
}

void KaInternetlQuicklistAddressBook::lstL_Click(int index)
{
    cmdDelFromList[index]->setEnabled(lstL[index]->count() > 0);
}

void KaInternetlQuicklistAddressBook::cmdOK_Click()
{
    // OK is enabled when the window opens, before anything is picked, so the empty case is caught
    // here and the window stays open.
    if (lstL[1]->count() == 0) {
        platform::prompter().beep();
        return;
    }
    QString picked;
    for (int i = 0; i < lstL[1]->count(); ++i)
        picked += lstL[1]->item(i)->text() + CrLf;
    DialogStringSlot = picked;
    SaveList();
    accept();
}

void KaInternetlQuicklistAddressBook::cmdSaveAndExit_Click()
{
    // The slot is not written here: nothing on the right reaches the caller this way, even if the
    // pick list is filled.
    SaveList();
    accept();
}

void KaInternetlQuicklistAddressBook::cmdCancel_Click()
{
    DialogStringSlot.clear();
    reject();
}
