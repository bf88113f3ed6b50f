/*
 * Prompts for a password and hands the result back through two shared slots instead of return
 * values. The constructor empties the slots, OK fills them, and reject() empties them again and
 * records the cancellation. The caller reads the slots after the dialog ends and before anything
 * else reuses them.
 */
#include "transport/KaSenderAskPassword.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Cp1252Guard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KaSenderAskPassword::KaSenderAskPassword(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaSenderAskPassword"));
    setModal(true);
    DialogStringSlot.clear();
    DialogNumberSlot = 0;
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1950")));

    lblCaption = new QLabel(LangText(QStringLiteral("Cap"), QStringLiteral("1951")), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    txtPW = new QLineEdit(this);
    txtPW->setObjectName(QStringLiteral("txtPW"));
    txtPW->setEchoMode(QLineEdit::Password);
    platform::guardCp1252(txtPW);
    chkPW = new QCheckBox(LangText(QStringLiteral("Cap"), QStringLiteral("1952")), this);
    chkPW->setObjectName(QStringLiteral("chkPW"));
    cmdOK = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("003")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(txtPW);
    layout->addWidget(chkPW);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    // The slots are written before accept() ends the dialog, so they are ready when the caller
    // resumes.
    connect(cmdOK, &QPushButton::clicked, this, [this]() {
        DialogStringSlot = txtPW->text();
        DialogNumberSlot = chkPW->isChecked() ? 1 : 0;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this]() { reject(); });
    SetFormIcon(this);
    CenterForm(this);
}

// Meant to be called before the dialog is shown. Unchecking the hidden box matters, because OK
// still reads it and must report 0.
void KaSenderAskPassword::askFor(const QString& host, const QString& account)
{
    lblCaption->setText(LangLong(QStringLiteral("2756")).arg(host, account));
    lblCaption->setWordWrap(true);
    chkPW->setChecked(false);
    chkPW->setVisible(false);
}

// QDialog also routes Escape and the close box through here. The flag tells a cancelled prompt
// from an empty password confirmed with OK.
void KaSenderAskPassword::reject()
{
    DialogStringSlot.clear();
    DialogNumberSlot = 0;
    m_cancelled = true;
    QDialog::reject();
}
