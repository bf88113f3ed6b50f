/*
 * Asks for one line of text and answers through the shared dialog slots. The constructor reads
 * DialogStringSlot to choose between a plain name and an e-mail address, so the caller has to fill
 * the slots before creating the dialog. Save is enabled while the box holds more than blanks, and
 * cmdSave_Click tests that again before it writes the answer.
 */
#include "subscribers/KaString.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/TextChecks.h"
#include "platform/Cp1252Guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

KaString::KaString(QWidget* parent)
    : PlainDialog(parent)
{
    setObjectName(QStringLiteral("KaString"));
    setFixedSize(360, 150);
    lblStr = new QLabel(this);
    lblStr->setObjectName(QStringLiteral("lblStr"));
    lblStr->setGeometry(12, 10, 336, 20);
    txtStr = new QLineEdit(this);
    txtStr->setObjectName(QStringLiteral("txtStr"));
    txtStr->setGeometry(12, 32, 336, 24);
    txtStr->setMaxLength(60);
    platform::guardCp1252(txtStr);
    cmdCancel = plainButton("cmdCancel");
    cmdCancel->setGeometry(164, 66, 88, 28);
    cmdSave = plainButton("cmdSave");
    cmdSave->setGeometry(260, 66, 88, 28);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setGeometry(12, 100, 336, 44);
    lblHelp->setWordWrap(true);
    QPalette palette = lblHelp->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x00));
    lblHelp->setPalette(palette);

    // Load.
    CenterForm(this);
    SetFormIcon(this);
    cmdSave->setEnabled(false);
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("2020")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
    cmdSave->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    // Anything but the exact text "AddMail" means name mode, an empty slot too. In e-mail mode the
    // keyword is taken out of the slot at once, so that Cancel does not hand it back as an answer.
    if (DialogStringSlot != QLatin1String("AddMail")) {
        lblStr->setText(LangLong(QStringLiteral("055")));
        InputMode = 0;
    } else {
        lblStr->setText(LangLong(QStringLiteral("054")));
        InputMode = 1;
        lblHelp->setText(LangLong(QStringLiteral("034")));
        DialogStringSlot.clear();
    }

    connect(txtStr, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdSave->setEnabled(!text.trimmed().isEmpty()); });
    connect(cmdSave, &QPushButton::clicked, this, &KaString::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &KaString::cmdCancel_Click);
    setKeyButtons(cmdSave, cmdCancel);
}

void KaString::cmdSave_Click()
{
    const QString text = txtStr->text();
    if (text.trimmed().isEmpty())
        return;
    // A failed address check leaves the dialog open and the slots unwritten.
    if (InputMode == 1 && CheckEMailAddress(text, 1) != EMailValid)
        return;
    DialogStringSlot = text;
    // A caller can preset the result slot, for example to "Cancel"; emptying it tells Save from
    // the other ways out.
    DialogResultSlot.clear();
    accept();
}

void KaString::cmdCancel_Click()
{
    reject();
}
