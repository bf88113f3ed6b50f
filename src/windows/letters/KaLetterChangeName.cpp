/*
 * Shows the old name in a locked field above an editable one that starts with the same text. The
 * constructor reads DialogStringSlot once into both fields, so the caller must fill the slot
 * first; ok and cancel then overwrite it before they end the dialog.
 */
#include "letters/KaLetterChangeName.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "platform/Cp1252Guard.h"
#include "platform/Prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

KaLetterChangeName::KaLetterChangeName(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaLetterChangeName"));
    setFixedSize(px(5400), px(1950));
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1650")));
    for (int i = 0; i < 2; ++i) {
        lblCaption[i] = new QLabel(LangText(cap, QString::number(1651 + i)), this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
        placeTwips(lblCaption[i], 135, 135 + i * 555, 5100, 240);
        txtName[i] = new QLineEdit(DialogStringSlot, this);
        txtName[i]->setObjectName(QStringLiteral("txtName(%1)").arg(i));
        placeTwips(txtName[i], 135, 375 + i * 555, 5100, 300);
    }
    // Shown for comparison only: it takes no focus, so Tab skips it.
    txtName[0]->setReadOnly(true);
    txtName[0]->setFocusPolicy(Qt::NoFocus);
    // QLineEdit cuts text that is already too long: an old name of 130 characters starts here with
    // its first 125, while the upper field shows all of it.
    txtName[1]->setMaxLength(125);
    platform::guardCp1252(txtName[1]);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 2340, 1380, 1410, 375);
    cmdOK = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("001")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeTwips(cmdOK, 3825, 1380, 1410, 375);
    connect(cmdOK, &QPushButton::clicked, this, &KaLetterChangeName::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &KaLetterChangeName::cancel);
    txtName[1]->setFocus();
    txtName[1]->selectAll();
    CenterForm(this);
    SetFormIcon(this);
}

void KaLetterChangeName::ok()
{
    // A name of blanks alone is refused and the dialog stays open. The trimmed text serves only
    // for this test; blanks around a real name are kept.
    if (trimBlanks(txtName[1]->text()).isEmpty()) {
        platform::messageBox(LangStr(QStringLiteral("003")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("003"));
        return;
    }
    DialogStringSlot = txtName[1]->text();
    done(QDialog::Accepted);
}

void KaLetterChangeName::cancel()
{
    // ok never stores an empty text, so an empty slot means cancelled.
    DialogStringSlot.clear();
    done(QDialog::Rejected);
}
