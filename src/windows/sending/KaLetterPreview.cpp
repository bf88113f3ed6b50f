/*
 * Asks for an edition and builds a test page of the current letter. The constructor fills the
 * fields from the letter's index values and the settings file. showClicked gathers letter,
 * articles, template and edition into a LetterObject, copies them to the shared DesignLetter,
 * builds the page and opens it. Every way out ends in done, which stores the tick. CurrentLetter
 * is read both when the dialog opens and on Show, so it must stay the same letter in between.
 */
#include "sending/KaLetterPreview.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "platform/Clock.h"
#include "platform/Cp1252Guard.h"
#include "platform/NameLabel.h"
#include "platform/ShellOpener.h"
#include "platform/Twips.h"
#include "sending/HtmlDesign.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KaLetterPreview::KaLetterPreview(const QStringList& articleItems, QWidget* parent)
    : QDialog(parent)
    , m_articleItems(articleItems)
{
    setObjectName(QStringLiteral("KaLetterPreview"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (int i = 0; i < 2; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    txtTemplateName = new platform::NameField(this);
    txtTemplateName->setObjectName(QStringLiteral("txtTemplateName"));
    txtEdition = new QLineEdit(this);
    txtEdition->setObjectName(QStringLiteral("txtEdition"));
    platform::guardCp1252(txtEdition);
    chkSave = new QCheckBox(this);
    chkSave->setObjectName(QStringLiteral("chkSave"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdShow = new QPushButton(this);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    cmdShow->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdShow);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblCaption[1]);
    all->addWidget(txtTemplateName);
    all->addWidget(lblCaption[0]);
    all->addWidget(txtEdition);
    all->addWidget(chkSave);
    all->addStretch();
    all->addLayout(buttons);
    connect(cmdShow, &QPushButton::clicked, this, &KaLetterPreview::showClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(platform::px(5085), platform::px(2730));
    CenterForm(this);
    SetFormIcon(this);
    QString edition
        = LoadLetterIndexValue(CurrentLetter.ID, QStringLiteral("Edition"), QStringLiteral("LetPrevLd"));
    // A letter without a stored edition gets a proposal made of text 810, a dash and today's date,
    // such as 2024-03-05 at the end. It is only put in the box; it reaches the letter if Show is
    // pressed with the tick set.
    if (edition.isEmpty())
        edition = LangStr(QStringLiteral("810")) + QStringLiteral(" - ")
            + platform::today().toString(QStringLiteral("yyyy-MM-dd"));
    txtEdition->setText(edition);
    txtTemplateName->setText(
        LoadLetterIndexValue(CurrentLetter.ID, QStringLiteral("DefTempla"), QStringLiteral("LoSet11x")));
    chkSave->setChecked(
        leadingInt16(ReadIni(QStringLiteral("Prev"), QStringLiteral("Check"), QString(), SettingsFile)) == 1);
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1660")));
    lblCaption[0]->setText(LangText(cap, QStringLiteral("1661")));
    lblCaption[1]->setText(LangText(cap, QStringLiteral("1662")));
    chkSave->setText(LangText(cap, QStringLiteral("1663")));
    cmdShow->setText(LangText(cap, QStringLiteral("1664")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
}

void KaLetterPreview::showClicked()
{
    LetterObject letter;
    letter.LetterId = CurrentLetter.ID;
    // The order of the list is the order of the articles in the letter. as_const keeps the loop
    // from detaching the shared string list.
    for (const QString& item : std::as_const(m_articleItems))
        letter.ArticleIds.append(IdOfListItem(item));
    letter.TemplateName = txtTemplateName->text();
    letter.Edition = txtEdition->text();
    // DesignLetter is shared state outside this dialog, so it is set to the same four values
    // before the build starts and keeps them after the dialog has closed.
    DesignLetter.LetterId = letter.LetterId;
    DesignLetter.ArticleIds = letter.ArticleIds;
    DesignLetter.TemplateName = letter.TemplateName;
    DesignLetter.Edition = letter.Edition;
    BuildLetterHtml(HtmlBuild::Test, letter);
    // The build has to come first, since this opens the index.html in WebTestDir, the folder for
    // test pages.
    platform::openPreviewPage(WebTestDir + QStringLiteral("/index.html"), WebTestDir);
    if (chkSave->isChecked())
        SaveLetterIndexValue(CurrentLetter.ID, QStringLiteral("Edition"), txtEdition->text());
    accept();
}

// QDialog sends accept, reject and the close box through here, so the tick is remembered even
// after Cancel, while the edition is stored by showClicked alone.
void KaLetterPreview::done(int result)
{
    WriteIni(QStringLiteral("Prev"), QStringLiteral("Check"),
             chkSave->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), SettingsFile);
    QDialog::done(result);
}
