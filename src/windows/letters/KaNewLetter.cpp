/*
 * Makes a letter first and asks about it afterwards: the constructor creates it and shows its ID,
 * date and a proposed name, and ok() then stores the chosen name and template in its index. The
 * answer travels through the shared LetterChoice, which counts as cancelled from the start until
 * ok() says otherwise. When there are no templates, LoadModels() leaves a mark and a timer closes
 * the dialog once events are served. Whoever creates the dialog has to ask failed() before showing
 * it.
 */
#include "letters/KaNewLetter.h"

#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/TextBasics.h"
#include "letters/TemplateValues.h"
#include "platform/Cp1252Guard.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

KaNewLetter::KaNewLetter(QWidget* parent)
    : LetterDialog(parent)
{
    setObjectName(QStringLiteral("KaNewLetter"));
    setFixedSize(px(4905), px(2820));
    const QString cap = QStringLiteral("Cap");
    setWindowTitle(LangText(cap, QStringLiteral("1750")));
    for (int i = 0; i < 4; ++i) {
        lblCaption[i] = new QLabel(LangText(cap, QString::number(1751 + i)), this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    placeTwips(lblCaption[0], 135, 135, 1320, 240);
    placeTwips(lblCaption[1], 135, 450, 1320, 240);
    placeTwips(lblCaption[2], 135, 765, 1320, 240);
    placeTwips(lblCaption[3], 135, 1125, 1320, 240);
    lblID = new QLabel(this);
    lblID->setObjectName(QStringLiteral("lblID"));
    lblID->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    placeTwips(lblID, 1575, 135, 3075, 285);
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    placeTwips(lblDate, 1575, 450, 3075, 285);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(125);
    platform::guardCp1252(txtName);
    placeTwips(txtName, 1575, 765, 3075, 300);
    cmbModel = new QComboBox(this);
    cmbModel->setObjectName(QStringLiteral("cmbModel"));
    placeTwips(cmbModel, 1575, 1125, 3075, 315);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(lblHelp, 1575, 1530, 3075, 525);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    placeTwips(cmdCancel, 1575, 2070, 1410, 375);
    cmdOK = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("003")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeTwips(cmdOK, 3285, 2070, 1410, 375);
    Timer1 = platform::createTimer(this, 1, true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer lets the constructor finish before the message about missing templates appears and
    // done() is called.
    connect(Timer1, &QTimer::timeout, this, &KaNewLetter::noTemplatesTick);
    connect(cmdOK, &QPushButton::clicked, this, &KaNewLetter::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &KaNewLetter::cancel);

    CenterForm(this);
    SetFormIcon(this);
    LetterChoice.ID = MakeNewLetter();
    // Without an ID there is nothing to name or clean up. The remaining fields stay empty, and
    // m_failed keeps ok() from writing anything.
    if (LetterChoice.ID.isEmpty()) {
        LetterChoice.Cancelled = 1;
        m_failed = true;
        return;
    }
    lblID->setText(LetterChoice.ID);
    lblDate->setText(LetterChoice.Date);
    LetterChoice.Cancelled = 1;
    // The proposed name joins text 100, the date and the ID with " - ", so letters left with their
    // proposed names can still be told apart.
    txtName->setText(LangStr(QStringLiteral("100")) + QStringLiteral(" - ") + LetterChoice.Date
                     + QStringLiteral(" - ") + LetterChoice.ID);
    lblHelp->setText(LangStr(QStringLiteral("901")));
    SetHelpColor(lblHelp);
    // Must come before LoadModels(), which may set it to 1. Cleared afterwards, the tick would
    // return at once and the dialog would stay open with an empty list.
    NoTemplates = 0;
    LoadModels();
    txtName->setFocus();
    txtName->selectAll();
}

void KaNewLetter::LoadModels()
{
    cmbModel->clear();
    const QString remembered = ReadIni(QStringLiteral("LP"), QStringLiteral("Tmpl"), QString(), SettingsFile);
    cmbModel->addItems(templateFolders());
    if (cmbModel->count() == 0) {
        NoTemplates = 1;
        Timer1->start();
        return;
    }
    // Falls back to the first template when the remembered one is gone or none was stored. With
    // folders A, B and C and "B" remembered, the loop stops at position 1.
    int position = 0;
    for (int i = 0; i < cmbModel->count(); ++i) {
        if (cmbModel->itemText(i) == remembered) {
            position = i;
            break;
        }
    }
    cmbModel->setCurrentIndex(position);
}

void KaNewLetter::ok()
{
    if (m_failed || cmbModel->count() == 0)
        return;
    // Blanks are trimmed for this test alone; the name is stored below as typed, outer blanks
    // included.
    if (trimBlanks(txtName->text()).isEmpty()) {
        platform::messageBox(LangStr(QStringLiteral("002")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("002"));
        return;
    }
    LetterChoice.Cancelled = 0;
    LetterChoice.Name = txtName->text();
    const QString templateName = cmbModel->currentText();
    // Remembered for the next new letter, where LoadModels() selects it again.
    WriteIni(QStringLiteral("LP"), QStringLiteral("Tmpl"), templateName, SettingsFile);
    SaveTemplateValuesInLetterIndex(LetterChoice.ID, templateName, LetterChoice.Name);
    done(QDialog::Accepted);
}

void KaNewLetter::cancel()
{
    LetterChoice.Cancelled = 1;
    done(QDialog::Rejected);
}

void KaNewLetter::noTemplatesTick()
{
    if (NoTemplates != 1)
        return;
    // Timer and mark are both cleared before the message box, which waits for the user while
    // events still run; another tick would otherwise open a second box.
    Timer1->stop();
    NoTemplates = 0;
    platform::messageBox(QStringLiteral("There is no templates to use.") + CrLf
                             + QStringLiteral("You need to create a template."),
                         platform::Buttons::Ok, platform::Icon::None);
    LetterChoice.Cancelled = 1;
    // With the mode at 0, KaOpen::newLetter() takes its ordinary cancel branch and resets the
    // whole LetterChoice instead of just emptying its ID.
    NewLetterMode = 0;
    done(QDialog::Rejected);
}
