/*
 * Builds the last question before a send: a dialog that shows the letter, subject, edition,
 * articles and recipient counts it is handed, and offers Cancel and Send. The constructor fills
 * the widgets from the values once, lays them out, wires the buttons and finally calls LoadLang
 * for the texts. The answer stays in DialogNumberSlot, 1 for Send and -1 otherwise, alongside the
 * usual accepted or rejected dialog result. Nothing is counted or sent here.
 */
#include "sending/KaInternetSendMailConfirmSend.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/NameLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KaInternetSendMailConfirmSend::KaInternetSendMailConfirmSend(const ConfirmSendValues& values, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KaInternetSendMailConfirmSend"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Preset to the refusal, so closing by Escape or the title bar, which runs neither button
    // handler, also reads as Cancel.
    DialogNumberSlot = -1;

    // A long letter name is shortened to the window's width, never widening it.
    lblLetterName = new platform::NameLabel(this);
    lblLetterName->setText(values.letterName);
    lblLetterName->setObjectName(QStringLiteral("lblLetterName"));
    QFont bold = lblLetterName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblLetterName->setFont(bold);
    for (int i = 0; i < 4; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    txtSubject = new platform::NameField(this);
    txtSubject->setText(values.subject);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtEdition = new QLineEdit(values.edition, this);
    txtEdition->setObjectName(QStringLiteral("txtEdition"));
    txtEdition->setReadOnly(true);
    lstArticles = new QListWidget(this);
    lstArticles->setObjectName(QStringLiteral("lstArticles"));
    // The row shows the readable form, while the unchanged item string stays under Qt::UserRole,
    // so the original can still be read back from the row.
    for (const QString& item : values.articleItems) {
        auto* row = new QListWidgetItem(DisplayOfListItem(item));
        row->setData(Qt::UserRole, item);
        lstArticles->addItem(row);
    }
    // Captions and figures alternate, and the loop takes i and 2 + i: i = 0 gives both captions, i
    // = 1 both figures. Changing the order here would put texts in the wrong labels.
    const QString counts[4] = {values.sourceCaptions, values.sourceCounts, values.totalCaption, values.total};
    for (int i = 0; i < 2; ++i) {
        lblNumOfMailsInLists[i] = new QLabel(counts[i], this);
        lblNumOfMailsInLists[i]->setObjectName(QStringLiteral("lblNumOfMailsInLists(%1)").arg(i));
        lblNumOfMailAddrTotal[i] = new QLabel(counts[2 + i], this);
        lblNumOfMailAddrTotal[i]->setObjectName(QStringLiteral("lblNumOfMailAddrTotal(%1)").arg(i));
    }
    lblNumOfMailsInLists[1]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblNumOfMailAddrTotal[1]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdSend = new QPushButton(this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));

    auto* grid = new QGridLayout;
    // Caption indexes follow the text numbers, not the screen order: 0 is over the subject, 2 over
    // the edition, 1 over the articles and 3 over the counts.
    grid->addWidget(lblCaption[0], 0, 0, 1, 2);
    grid->addWidget(txtSubject, 1, 0, 1, 2);
    grid->addWidget(lblCaption[2], 2, 0, 1, 2);
    grid->addWidget(txtEdition, 3, 0, 1, 2);
    grid->addWidget(lblCaption[1], 4, 0, 1, 2);
    grid->addWidget(lstArticles, 5, 0, 1, 2);
    grid->addWidget(lblCaption[3], 6, 0, 1, 2);
    grid->addWidget(lblNumOfMailsInLists[0], 7, 0);
    grid->addWidget(lblNumOfMailsInLists[1], 7, 1);
    grid->addWidget(lblNumOfMailAddrTotal[0], 8, 0);
    grid->addWidget(lblNumOfMailAddrTotal[1], 8, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSend);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblLetterName);
    all->addLayout(grid);
    all->addLayout(buttons);

    // The slot is set before accept() so that it already holds the answer when the dialog
    // finishes.
    connect(cmdSend, &QPushButton::clicked, this, [this] {
        DialogNumberSlot = 1;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        DialogNumberSlot = -1;
        reject();
    });

    resize(460, 520);
    CenterForm(this);
    SetFormIcon(this);
    // Must come after all labels and buttons exist, since LoadLang writes to them without
    // checking.
    LoadLang();
}

void KaInternetSendMailConfirmSend::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1500")));
    // Captions 0 to 3 take texts 1501 to 1504, so the edition caption, index 2, gets 1503.
    for (int i = 0; i < 4; ++i)
        lblCaption[i]->setText(LangText(cap, QString::number(1501 + i)));
    cmdCancel->setText(LangText(cap, QStringLiteral("1505")));
    cmdSend->setText(LangText(cap, QStringLiteral("1506")));
}
