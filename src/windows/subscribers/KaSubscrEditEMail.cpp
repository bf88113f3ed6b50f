/*
 * Shows an address read-only above an editable copy and returns the edited one. The address comes
 * in and goes out through DialogStringSlot, so it has to be there before the constructor runs,
 * which copies it into both boxes. cmdOK_Click replaces it after a passed check, while
 * cmdCancel_Click empties the slot to tell the caller that there is nothing to apply.
 */
#include "subscribers/KaSubscrEditEMail.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/TextChecks.h"
#include "subscribers/TypingLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

KaSubscrEditEMail::KaSubscrEditEMail(QWidget* parent)
    : PlainDialog(parent)
{
    setObjectName(QStringLiteral("KaSubscrEditEMail"));
    setFixedSize(380, 150);
    for (int i = 0; i < 2; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
        // Caption and box i form a pair, 48 pixels below the one before: captions at 8 and 56,
        // boxes at 26 and 74.
        lblCaption[i]->setGeometry(12, 8 + 48 * i, 356, 18);
        txtName[i] = new QLineEdit(this);
        txtName[i]->setObjectName(QStringLiteral("txtName(%1)").arg(i));
        txtName[i]->setGeometry(12, 26 + 48 * i, 356, 24);
    }
    txtName[0]->setReadOnly(true);
    // The old address is there to be read (and copied with the mouse): Tab
    // passes it by, and the dialog opens in the new address, selected.
    txtName[0]->setFocusPolicy(Qt::ClickFocus);
    // An address longer than the box's limit is shown whole; only typing is
    // limited.
    limitTyping(txtName[1], 125);
    cmdOK = plainButton("cmdOK");
    cmdOK->setGeometry(280, 112, 88, 28);
    cmdCancel = plainButton("cmdCancel");
    cmdCancel->setGeometry(184, 112, 88, 28);

    CenterForm(this);
    SetFormIcon(this);
    txtName[0]->setText(DialogStringSlot);
    txtName[1]->setText(DialogStringSlot);
    // With the whole address selected, the first key typed replaces it.
    txtName[1]->selectAll();
    txtName[1]->setFocus();
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("2030")));
    lblCaption[0]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("2031")));
    lblCaption[1]->setText(LangText(QStringLiteral("Cap"), QStringLiteral("2032")));
    cmdOK->setText(LangText(QStringLiteral("Btn"), QStringLiteral("003")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));

    connect(cmdOK, &QPushButton::clicked, this, &KaSubscrEditEMail::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &KaSubscrEditEMail::cmdCancel_Click);
    setKeyButtons(cmdOK, cmdCancel);
}

void KaSubscrEditEMail::cmdOK_Click()
{
    // Returns before the slot is written, so after a failed check the dialog stays open for a
    // correction.
    if (CheckEMailAddress(txtName[1]->text(), 1) != EMailValid)
        return;
    DialogStringSlot = txtName[1]->text();
    accept();
}

void KaSubscrEditEMail::cmdCancel_Click()
{
    DialogStringSlot.clear();
    reject();
}
