/*
 * Gathers what a mailing needs, checks it and hands it on: a letter with its articles, template,
 * edition and subject, and up to three sources of addresses. A click on send passes a row of
 * tests, any of which can stop it, then a confirmation; after that DesignLetter and the sources go
 * to MakeUploadFiles and the transfer window opens. The Check methods work out the state of the
 * buttons from the widgets and must be called after code changes those. The letter's own values
 * are kept in its index, and the window's last state is written to a separate file on closing.
 */
#include "sending/KaInternetSendMail.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "platform/Clock.h"
#include "platform/Cp1252Guard.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Modal.h"
#include "platform/NameLabel.h"
#include "platform/Prompter.h"
#include "platform/ShellOpener.h"
#include "platform/Timers.h"
#include "sending/AddressSources.h"
#include "sending/HtmlDesign.h"
#include "sending/KaIntenetMailingLists.h"
#include "sending/KaInternetSendMailConfirmSend.h"
#include "sending/LetterObject.h"
#include "sending/NetSettings.h"
#include "sending/SendArtwork.h"
#include "sending/SendJob.h"
#include "sending/SendWindowState.h"
#include "subscribers/AddressBookFile.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

QPushButton* button(QWidget* parent, const char* name, SendSymbol symbol)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(sendIcon(symbol));
    b->setIconSize(QSize(22, 22));
    return b;
}

QString today()
{
    return platform::today().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Builds and connects all widgets before it loads anything, because loading the letters already
// runs letterChosen and the Check methods, which read the tick boxes and the article list. The
// letters come before the saved state, since that state picks its letter by ID from the filled
// combo box.
KaInternetSendMail::KaInternetSendMail(const SendWindowHooks& hooks, QWidget* parent)
    : QWidget(parent)
    , m_hooks(hooks)
{
    setObjectName(QStringLiteral("KaInternetSendMail"));
    for (int i = 0; i < 3; ++i) {
        frameA[i] = new QGroupBox(this);
        frameA[i]->setObjectName(QStringLiteral("frameA(%1)").arg(i));
    }
    for (int i = 0; i < 6; ++i) {
        lblCaption[i] = new QLabel(this);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        lblHelp[i] = new QLabel(this);
        lblHelp[i]->setObjectName(QStringLiteral("lblHelp(%1)").arg(i));
        lblHelp[i]->setWordWrap(true);
    }

    // Letter.
    cmbLetter = new QComboBox(frameA[0]);
    cmbLetter->setObjectName(QStringLiteral("cmbLetter"));
    cmbLetter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for a name of some length; longer names show whole in the open list.
    cmbLetter->setMinimumContentsLength(16);
    lstArticles = new QListWidget(frameA[0]);
    lstArticles->setObjectName(QStringLiteral("lstArticles"));
    lstArticles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long template name shows from its start, and whole as the tool tip.
    txtTemplateName = new platform::NameField(frameA[0]);
    txtTemplateName->setObjectName(QStringLiteral("txtTemplateName"));
    cmdLetterSettings = button(frameA[0], "cmdLetterSettings", SendSymbol::Settings);
    auto* letterGrid = new QGridLayout(frameA[0]);
    letterGrid->addWidget(lblCaption[0], 0, 0, 1, 2);
    letterGrid->addWidget(cmbLetter, 1, 0, 1, 2);
    letterGrid->addWidget(lblCaption[3], 2, 0, 1, 2);
    letterGrid->addWidget(lstArticles, 3, 0, 1, 2);
    letterGrid->addWidget(lblCaption[1], 4, 0, 1, 2);
    letterGrid->addWidget(txtTemplateName, 5, 0);
    letterGrid->addWidget(cmdLetterSettings, 5, 1);

    // Addresses.
    chkSubscriberRegister = new QCheckBox(frameA[1]);
    chkSubscriberRegister->setObjectName(QStringLiteral("chkSubscriberRegister"));
    chkEmailLists = new QCheckBox(frameA[1]);
    chkEmailLists->setObjectName(QStringLiteral("chkEmailLists"));
    lstMailLists = new QListWidget(frameA[1]);
    lstMailLists->setObjectName(QStringLiteral("lstMailLists"));
    cmdPickEMailingLists = button(frameA[1], "cmdPickEMailingLists", SendSymbol::Lists);
    chkQuicklist = new QCheckBox(frameA[1]);
    chkQuicklist->setObjectName(QStringLiteral("chkQuicklist"));
    lstQuickList = new QListWidget(frameA[1]);
    lstQuickList->setObjectName(QStringLiteral("lstQuickList"));
    // Several addresses can be marked, so that cmdDelQuick removes them in one go.
    lstQuickList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmdAddSimple = button(frameA[1], "cmdAddSimple", SendSymbol::Add);
    cmdDelQuick = button(frameA[1], "cmdDelQuick", SendSymbol::Delete);
    cmdImportFromText = button(frameA[1], "cmdImportFromText", SendSymbol::AddressBook);
    auto* addrGrid = new QGridLayout(frameA[1]);
    addrGrid->addWidget(chkSubscriberRegister, 0, 0, 1, 2);
    addrGrid->addWidget(chkEmailLists, 1, 0, 1, 2);
    addrGrid->addWidget(lstMailLists, 2, 0);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(cmdPickEMailingLists);
    listButtons->addStretch();
    addrGrid->addLayout(listButtons, 2, 1);
    addrGrid->addWidget(chkQuicklist, 3, 0, 1, 2);
    addrGrid->addWidget(lstQuickList, 4, 0);
    auto* quickButtons = new QVBoxLayout;
    quickButtons->addWidget(cmdAddSimple);
    quickButtons->addWidget(cmdDelQuick);
    quickButtons->addWidget(cmdImportFromText);
    quickButtons->addStretch();
    addrGrid->addLayout(quickButtons, 4, 1);
    addrGrid->addWidget(lblHelp[0], 5, 0, 1, 2);

    // Send.
    // The letter's name is shortened to the column's width, never widening it.
    lblLetterName = new platform::NameLabel(frameA[2]);
    lblLetterName->setObjectName(QStringLiteral("lblLetterName"));
    QFont big = lblLetterName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblLetterName->setFont(big);
    txtEdition = new QLineEdit(frameA[2]);
    txtEdition->setObjectName(QStringLiteral("txtEdition"));
    txtMailSubjectLine = new QLineEdit(frameA[2]);
    txtMailSubjectLine->setObjectName(QStringLiteral("txtMailSubjectLine"));
    cmdCountAddresses = button(frameA[2], "cmdCountAddresses", SendSymbol::Count);
    for (int i = 0; i < 2; ++i) {
        lblNumOfMailsInLists[i] = new QLabel(frameA[2]);
        lblNumOfMailsInLists[i]->setObjectName(QStringLiteral("lblNumOfMailsInLists(%1)").arg(i));
        lblNumOfMailsInLists[i]->setAutoFillBackground(true);
        lblNumOfMailsInLists[i]->setBackgroundRole(QPalette::Button);
        lblNumOfMailsInLists[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignTop
                                                     : Qt::AlignRight | Qt::AlignTop);
        lblNumOfMailsInLists[i]->setMinimumHeight(60);
        lblNumOfMailAddrTotal[i] = new QLabel(frameA[2]);
        lblNumOfMailAddrTotal[i]->setObjectName(QStringLiteral("lblNumOfMailAddrTotal(%1)").arg(i));
        lblNumOfMailAddrTotal[i]->setAlignment(i == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    QFont boldTotal = lblNumOfMailAddrTotal[0]->font();
    boldTotal.setBold(true);
    lblNumOfMailAddrTotal[0]->setFont(boldTotal);
    lblNumOfMailAddrTotal[1]->setFont(boldTotal);
    cmdTestHTML = button(frameA[2], "cmdTestHTML", SendSymbol::Preview);
    cmdSendLetter = button(frameA[2], "cmdSendLetter", SendSymbol::Send);
    cmdSendLetter->setIconSize(QSize(32, 32));
    cmdClose = new QPushButton(QStringLiteral("\u2715"), frameA[2]);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdHelp = new QPushButton(QStringLiteral("?"), frameA[2]);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    // The one-sign buttons are as small as the picture buttons beside them,
    // so the column keeps its buttons inside in every language.
    for (QPushButton* small : {cmdClose, cmdHelp})
        small->setFixedWidth(std::max(cmdTestHTML->sizeHint().width(),
                                      small->fontMetrics().horizontalAdvance(small->text()) + 16));
    lblSent = new QLabel(frameA[2]);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    lblSent->setStyleSheet(QStringLiteral("color: #2e8b3a; font-weight: bold;"));
    imgSent = new QLabel(frameA[2]);
    imgSent->setObjectName(QStringLiteral("imgSent(0)"));
    imgSent->setPixmap(sendSymbol(SendSymbol::Sent, 32));
    // The sign stays hidden until letterChosen finds a letter that is marked as sent.
    lblSent->hide();
    imgSent->hide();
    auto* sentRow = new QHBoxLayout;
    sentRow->addWidget(lblLetterName, 1);
    sentRow->addWidget(imgSent);
    sentRow->addWidget(lblSent);
    auto* sendGrid = new QGridLayout(frameA[2]);
    sendGrid->addLayout(sentRow, 0, 0, 1, 3);
    sendGrid->addWidget(lblCaption[5], 1, 0, 1, 3);
    sendGrid->addWidget(txtEdition, 2, 0, 1, 3);
    sendGrid->addWidget(lblCaption[4], 3, 0, 1, 3);
    sendGrid->addWidget(txtMailSubjectLine, 4, 0, 1, 3);
    sendGrid->addWidget(lblCaption[2], 5, 0, 1, 2);
    sendGrid->addWidget(cmdCountAddresses, 5, 2);
    sendGrid->addWidget(lblNumOfMailsInLists[0], 6, 0, 1, 2);
    sendGrid->addWidget(lblNumOfMailsInLists[1], 6, 2);
    sendGrid->addWidget(lblNumOfMailAddrTotal[0], 7, 0, 1, 2);
    sendGrid->addWidget(lblNumOfMailAddrTotal[1], 7, 2);
    sendGrid->addWidget(lblHelp[1], 8, 0, 1, 3);
    auto* sendButtons = new QHBoxLayout;
    sendButtons->addWidget(cmdTestHTML);
    sendButtons->addStretch();
    sendButtons->addWidget(cmdSendLetter);
    sendButtons->addWidget(cmdClose);
    sendButtons->addWidget(cmdHelp);
    sendGrid->addLayout(sendButtons, 9, 0, 1, 3);
    sendGrid->setRowStretch(10, 1);
    sendGrid->setColumnStretch(0, 1);

    auto* all = new QHBoxLayout(this);
    all->addWidget(frameA[0], 1);
    all->addWidget(frameA[1], 1);
    all->addWidget(frameA[2], 1);

    mnuFile = new QMenu(this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuInternetSettings = mnuFile->addAction(QString());
    mnuInternetSettings->setObjectName(QStringLiteral("mnuInternetSettings"));
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QString());
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    tmrSent = platform::createTimer(this, 300);
    tmrSent->setObjectName(QStringLiteral("tmrSent"));

    // The activated signal comes only from the user, so code that moves the current row has to
    // call letterChosen itself.
    connect(cmbLetter, &QComboBox::activated, this, [this] { letterChosen(); });
    // The clicked signal is not sent by setChecked; after ticks are set from code, the Check
    // methods are called by hand.
    connect(chkSubscriberRegister, &QCheckBox::clicked, this, &KaInternetSendMail::CheckCountAddresses);
    connect(chkQuicklist, &QCheckBox::clicked, this, &KaInternetSendMail::CheckCountAddresses);
    connect(chkEmailLists, &QCheckBox::clicked, this, [this] {
        CheckCountAddresses();
        CheckEMailListMode();
    });
    connect(cmdPickEMailingLists, &QPushButton::clicked, this, &KaInternetSendMail::pickListsClicked);
    connect(cmdAddSimple, &QPushButton::clicked, this, &KaInternetSendMail::addSimpleClicked);
    connect(cmdImportFromText, &QPushButton::clicked, this, &KaInternetSendMail::importFromTextClicked);
    connect(cmdDelQuick, &QPushButton::clicked, this, &KaInternetSendMail::deleteQuickClicked);
    connect(cmdCountAddresses, &QPushButton::clicked, this, &KaInternetSendMail::CountMailAddreses);
    connect(cmdTestHTML, &QPushButton::clicked, this, &KaInternetSendMail::previewClicked);
    connect(cmdSendLetter, &QPushButton::clicked, this, &KaInternetSendMail::sendClicked);
    connect(cmdLetterSettings, &QPushButton::clicked, this, &KaInternetSendMail::letterSettingsClicked);
    connect(cmdClose, &QPushButton::clicked, this, &KaInternetSendMail::closeWindow);
    connect(mnuExit, &QAction::triggered, this, &KaInternetSendMail::closeWindow);
    connect(cmdHelp, &QPushButton::clicked, this,
            [this] { ShowNetHelp(this, QStringLiteral("SendLetter")); });
    connect(mnuInternetSettings, &QAction::triggered, this,
            [this] { showModalHook(m_hooks.internetSettings); });
    connect(tmrSent, &QTimer::timeout, this, &KaInternetSendMail::blinkTick);
    platform::guardCp1252(txtEdition);
    platform::guardCp1252(txtMailSubjectLine);
    // Leaving either field is seen in eventFilter, which then stores its text in the letter index.
    txtEdition->installEventFilter(this);
    txtMailSubjectLine->installEventFilter(this);

    // Commands whose windows are not given stay disabled; without the
    // subscriber code's readers only the quick list is offered.
    mnuInternetSettings->setEnabled(bool(m_hooks.internetSettings));
    cmdAddSimple->setEnabled(bool(m_hooks.addressImport));
    cmdImportFromText->setEnabled(bool(m_hooks.addressBook));
    // A null result means that neither the register nor the list files can be read, so the two
    // boxes that depend on them are disabled.
    const bool haveSources = addressSources() != nullptr;
    chkSubscriberRegister->setEnabled(haveSources);
    chkEmailLists->setEnabled(haveSources);

    // Opening.
    SetFormIcon(this);
    LoadLetters();
    for (QLabel* l : {lblLetterName, lblNumOfMailsInLists[0], lblNumOfMailsInLists[1],
                      lblNumOfMailAddrTotal[0], lblNumOfMailAddrTotal[1]})
        l->clear();
    CheckEMailListMode();
    lblHelp[0]->setText(LangLong(QStringLiteral("035")));
    lblHelp[1]->setText(LangLong(QStringLiteral("050")));
    SetHelpColor(lblHelp[0]);
    SetHelpColor(lblHelp[1]);
    LoadDefaultSettingsSettings();
    // The saved state may have ticked boxes that are disabled here. The ticks are taken off
    // because the Check methods and the sending go by the tick alone, and the user could not
    // remove it from a disabled box.
    if (!haveSources) {
        chkSubscriberRegister->setChecked(false);
        chkEmailLists->setChecked(false);
    }
    // Repeated after the first call because the ticks have been loaded since then and setChecked
    // sent no clicked signal.
    CheckEMailListMode();
    CheckTestHTML();
    CheckSendMail();
    CheckCountAddresses();
    LoadLang();
}

KaInternetSendMail::~KaInternetSendMail() = default;

// The menu remains a child of this window and is destroyed with it, so the caller must not delete
// it or keep it longer.
QList<QMenu*> KaInternetSendMail::mdiMenus() const
{
    return {mnuFile};
}

// The texts are looked up by number: the three frames take 1461 to 1463 and the six labels 1464 to
// 1469, in the order of their arrays.
void KaInternetSendMail::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    auto t = [&](int code) { return LangText(cap, QString::number(code)); };
    setWindowTitle(t(1460));
    for (int i = 0; i < 3; ++i)
        frameA[i]->setTitle(t(1461 + i));
    const int labelCodes[6] = {1464, 1465, 1466, 1467, 1468, 1469};
    for (int i = 0; i < 6; ++i)
        lblCaption[i]->setText(t(labelCodes[i]));
    chkSubscriberRegister->setText(t(1470));
    chkEmailLists->setText(t(1471));
    chkQuicklist->setText(t(1472));
    cmdPickEMailingLists->setToolTip(t(1473));
    cmdAddSimple->setToolTip(t(1474));
    cmdDelQuick->setToolTip(t(1475));
    cmdImportFromText->setToolTip(t(1476));
    cmdCountAddresses->setToolTip(t(1477));
    cmdTestHTML->setToolTip(t(1478));
    cmdClose->setToolTip(t(1481));
    cmdLetterSettings->setToolTip(t(1482));
    cmdSendLetter->setToolTip(t(1483));
    lblSent->setText(t(1484));
    mnuInternetSettings->setText(t(1485));
    mnuExit->setText(t(1486));
    mnuFile->setTitle(t(1487));
}

// Fills the combo box with text 809 in row 0, which stands for no letter, and one row for each
// letter, with the ID as the row's data. It ends in letterChosen, so the other widgets follow the
// row now current.
void KaInternetSendMail::LoadLetters()
{
    cmbLetter->clear();
    lstArticles->clear();
    txtMailSubjectLine->clear();
    cmbLetter->addItem(LangStr(QStringLiteral("809")));
    for (const QString& id : platform::listFolders(LettersDir)) {
        // A folder whose name fails isBareName is passed over, as is the trash folder.
        if (id == TrashNames.TrashFolderName || !platform::isBareName(id))
            continue;
        QString name = LoadLetterIndexValue(id, QStringLiteral("Name"), QStringLiteral("LoLet23")).left(256);
        // Blanks alone count as no name. A real name goes into the list untrimmed, and
        // chosenLetterName trims it when it is read.
        if (trimBlanks(name).isEmpty())
            name = LangLong(QStringLiteral("011"));
        cmbLetter->addItem(name, id);
    }
    cmbLetter->setCurrentIndex(0);
    letterChosen();
}

// An empty result is the sign for no letter, and callers test for it before they touch the letter
// index. Row 0 and index -1 both give it.
QString KaInternetSendMail::chosenLetterId() const
{
    return cmbLetter->currentIndex() > 0 ? cmbLetter->currentData().toString() : QString();
}

QString KaInternetSendMail::chosenLetterName() const
{
    return cmbLetter->currentIndex() > 0 ? trimBlanks(cmbLetter->currentText().left(256)) : QString();
}

// Loads the stored values of the current letter into the fields and sets the sent sign. Without a
// letter it empties and disables the article list but leaves the text fields as they are. The two
// checks at the end come after the article list is filled, because they count its rows.
void KaInternetSendMail::letterChosen()
{
    const QString id = chosenLetterId();
    if (!id.isEmpty()) {
        ListArticlesInBox(lstArticles, id);
        lstArticles->setEnabled(true);
        // The subject is taken from the first place that has one: the letter's own MailSubject,
        // then key 14 of the internet settings, then the name of the letter.
        QString subject = LoadLetterIndexValue(id, QStringLiteral("MailSubject"), QStringLiteral("RdMSubj"));
        if (subject.isEmpty())
            subject = netsettings::readKey(QStringLiteral("14"), NetSettingsFile);
        if (subject.isEmpty())
            subject = chosenLetterName();
        txtMailSubjectLine->setText(subject);
        // Setting the text leaves the cursor at its end; moving it to the front shows a long
        // subject from its beginning.
        txtMailSubjectLine->setCursorPosition(0);
        lblLetterName->setText(chosenLetterName());
        QString edition = LoadLetterIndexValue(id, QStringLiteral("Edition"), QStringLiteral("cmbLet"));
        // This default goes into the field only. It reaches the letter index when the field loses
        // the focus or the window closes.
        if (edition.isEmpty())
            edition = LangStr(QStringLiteral("810")) + QStringLiteral(" - ") + today();
        txtEdition->setText(edition);
        const QString templ
            = LoadLetterIndexValue(id, QStringLiteral("DefTempla"), QStringLiteral("cmbLet2a"));
        // A letter without a default template leaves the template of the letter before it in the
        // field.
        if (!templ.isEmpty())
            txtTemplateName->setText(templ);
        // The value 9 under Send is what this window takes as sent. It shows the sign, starts the
        // blinking from 0 again, and sets AlreadySent, which makes sendClicked ask before sending
        // once more.
        if (LoadLetterIndexValue(id, QStringLiteral("Send"), QStringLiteral("LdLet"))
            == QStringLiteral("9")) {
            lblSent->show();
            imgSent->show();
            SentBlinkCount = 0;
            tmrSent->start();
            AlreadySent = 1;
        } else {
            lblSent->hide();
            imgSent->hide();
            // The timer has to stop here, because blinkTick shows the sign on every second tick
            // without looking at the letter.
            tmrSent->stop();
            AlreadySent = 0;
        }
        cmdLetterSettings->setEnabled(bool(m_hooks.letterSettings));
    } else {
        lstArticles->clear();
        lstArticles->setEnabled(false);
        cmdLetterSettings->setEnabled(false);
    }
    CheckTestHTML();
    CheckSendMail();
}

void KaInternetSendMail::CheckTestHTML()
{
    cmdTestHTML->setEnabled(cmbLetter->currentIndex() > 0 && lstArticles->count() > 0);
}

// Needs a transfer window, a letter, at least one article and at least one ticked source. A ticked
// source may still hold no addresses; that is found out by the count in sendClicked.
void KaInternetSendMail::CheckSendMail()
{
    const bool sourceTicked
        = chkSubscriberRegister->isChecked() || chkEmailLists->isChecked() || chkQuicklist->isChecked();
    cmdSendLetter->setEnabled(bool(m_hooks.transferWindow) && cmbLetter->currentIndex() > 0
                              && lstArticles->count() > 0 && sourceTicked);
}

// Ends in CheckSendMail because the same ticks decide both buttons.
void KaInternetSendMail::CheckCountAddresses()
{
    cmdCountAddresses->setEnabled(chkSubscriberRegister->isChecked() || chkEmailLists->isChecked()
                                  || chkQuicklist->isChecked());
    CheckSendMail();
}

// Switches the list and its button with the tick, and shows the state by the background. The rows
// stay in place while the box is unticked, so they are still there when it is ticked again and are
// saved on closing.
void KaInternetSendMail::CheckEMailListMode()
{
    const bool on = chkEmailLists->isChecked();
    lstMailLists->setEnabled(on);
    cmdPickEMailingLists->setEnabled(on && addressSources() != nullptr);
    lstMailLists->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
}

// Counts the sendable addresses of the register and leaves the number in eml.cnt. It returns 0
// when there is no reader, when reading fails or when the register is empty, and in those cases
// the count file is not written.
qint64 KaInternetSendMail::SubscriberEMail()
{
    AddressSources* sources = addressSources();
    QStringList values;
    if (!sources || sources->registerEmails(values) != AddressSources::Read::Ok || values.isEmpty())
        return 0;
    const qint64 count = countSendableAddresses(values);
    // Creates the folder with its missing parents, and does no harm when it is already there.
    QDir().mkpath(WebTempDir);
    WriteIni(QStringLiteral("EMLCount"), QStringLiteral("SDB"), QString::number(count),
             WebTempDir + QStringLiteral("/eml.cnt"));
    return count;
}

// Adds up the lists one at a time, so an address that stands in two lists counts twice. A list
// that cannot be read adds nothing and brings up a message, and the loop goes on with the next.
qint64 KaInternetSendMail::MailListCount()
{
    AddressSources* sources = addressSources();
    qint64 total = 0;
    for (const QString& file : listFileNames()) {
        QString name;
        qint64 stored = 0;
        QStringList addresses;
        // The tests run from left to right and stop at the first that fails, so a name that fails
        // isBareName is not handed to the readers.
        if (sources && platform::isBareName(file) && sources->listHeader(file, name, stored)
            && sources->listAddresses(file, addresses)) {
            total = saturatingAdd(total, countSendableAddresses(addresses));
        } else {
            // The list is gone: said once, and nothing is created in its place.
            platform::messageBox(QStringLiteral("Requested file, ") + MailListDir + QLatin1Char('/') + file
                                     + QStringLiteral(", doesn't exist. - Req01-MLstCnt"),
                                 platform::Buttons::Ok, platform::Icon::None, QStringLiteral("File message"));
        }
    }
    return total;
}

// Counts the ticked sources and shows the result. The captions and the numbers are joined in the
// same order, so line n of one label belongs to line n of the other: 120 from the register and 30
// from the quick list give two lines and a total of 150. Addresses shared between sources are not
// taken out.
void KaInternetSendMail::CountMailAddreses()
{
    QStringList captions;
    QStringList counts;
    qint64 total = 0;
    auto add = [&](const char* code, qint64 count) {
        captions.append(LangLong(QLatin1String(code)));
        counts.append(QString::number(count));
        total = saturatingAdd(total, count);
    };
    if (chkSubscriberRegister->isChecked())
        add("046", SubscriberEMail());
    if (chkEmailLists->isChecked())
        add("047", MailListCount());
    if (chkQuicklist->isChecked())
        add("048", countSendableAddresses(quickEntries()));
    lblNumOfMailsInLists[0]->setText(captions.join(QLatin1Char('\n')));
    lblNumOfMailsInLists[1]->setText(counts.join(QLatin1Char('\n')));
    lblNumOfMailAddrTotal[0]->setText(LangLong(QStringLiteral("049")));
    lblNumOfMailAddrTotal[1]->setText(QString::number(total));
    // Kept as a number for sendClicked, which refuses a total of 0; the confirmation uses the
    // texts of the labels.
    m_countedTotal = total;
}

// A row shows the name of the list, so the file name is taken from the item stored under
// Qt::UserRole. Rows are read whether or not the box for the lists is ticked.
QStringList KaInternetSendMail::listFileNames() const
{
    QStringList files;
    for (int i = 0; i < lstMailLists->count(); ++i)
        files.append(IdOfListItem(lstMailLists->item(i)->data(Qt::UserRole).toString()));
    return files;
}

QStringList KaInternetSendMail::quickEntries() const
{
    QStringList entries;
    for (int i = 0; i < lstQuickList->count(); ++i)
        entries.append(lstQuickList->item(i)->text());
    return entries;
}

// Adds a row only if the header of the list can be read, and otherwise does nothing and says
// nothing. A list that has gone since the last session thus drops out of the window, and out of
// the saved state at the next save.
void KaInternetSendMail::AddMailingListLine(const QString& fileName)
{
    AddressSources* sources = addressSources();
    QString name;
    qint64 count = 0;
    if (!sources || !platform::isBareName(fileName) || !sources->listHeader(fileName, name, count))
        return;
    const QString item = mailListItem(name, fileName);
    auto* row = new QListWidgetItem(DisplayOfListItem(item));
    row->setData(Qt::UserRole, item);
    row->setToolTip(fileName);
    lstMailLists->addItem(row);
}

// Restores the window from its state file. It sets ticks and rows without any signal that would
// refresh the buttons, so the constructor calls the Check methods afterwards.
void KaInternetSendMail::LoadDefaultSettingsSettings()
{
    const SendWindowState state = readIsm(ismPath());
    // An empty ID is not looked up. The result is -1 for a letter that is no longer listed, and
    // the test for more than 0 also shuts out row 0, so the window then stays without a letter.
    const int index = state.letterId.isEmpty() ? -1 : cmbLetter->findData(state.letterId);
    if (index > 0) {
        cmbLetter->setCurrentIndex(index);
        letterChosen();
    }
    // Runs after letterChosen and has the last word on the template and the edition. What the
    // letter index holds comes first and the saved state fills the gaps: with no edition in the
    // index, letterChosen puts in the dated default and the saved edition then replaces it.
    if (!trimBlanks(state.letterId).isEmpty()) {
        const QString templ
            = LoadLetterIndexValue(state.letterId, QStringLiteral("DefTempla"), QStringLiteral("LoSet11b"));
        txtTemplateName->setText(templ.isEmpty() ? state.templateName : templ);
        const QString edition
            = LoadLetterIndexValue(state.letterId, QStringLiteral("Edition"), QStringLiteral("LoDefSetSet2"));
        txtEdition->setText(edition.isEmpty() ? state.edition : edition);
    }
    chkSubscriberRegister->setChecked(state.subscriberRegister != 0);
    chkEmailLists->setChecked(state.emailLists != 0);
    chkQuicklist->setChecked(state.quickList != 0);
    lstMailLists->clear();
    // The state holds only file names, so the name shown for each list is read from its header
    // again.
    for (const QString& file : state.listFiles)
        AddMailingListLine(file);
    lstQuickList->clear();
    lstQuickList->addItems(state.quickEntries);
}

void KaInternetSendMail::SaveToAddressBook()
{
    // The book's own codec appends what it lacks and writes it back whole;
    // a book that cannot be read is left as it is.
    addressbook::addToBook(quickEntries(), QStringLiteral("SaToAB"));
}

// Stores the window in two layers. The template, edition and subject go into the index of the
// chosen letter, if there is one; the state file gets the whole window, including its own copies
// of the template and edition, which LoadDefaultSettingsSettings falls back on.
void KaInternetSendMail::SaveCurrentSettings()
{
    SendWindowState state;
    state.letterId = chosenLetterId();
    if (!state.letterId.isEmpty()) {
        SaveLetterIndexValue(state.letterId, QStringLiteral("DefTempla"), txtTemplateName->text());
        SaveLetterIndexValue(state.letterId, QStringLiteral("Edition"), txtEdition->text());
        SaveLetterIndexValue(state.letterId, QStringLiteral("MailSubject"), txtMailSubjectLine->text());
    }
    state.templateName = txtTemplateName->text();
    state.edition = txtEdition->text();
    state.subscriberRegister = chkSubscriberRegister->isChecked() ? 1 : 0;
    state.emailLists = chkEmailLists->isChecked() ? 1 : 0;
    state.quickList = chkQuicklist->isChecked() ? 1 : 0;
    state.subject = txtMailSubjectLine->text();
    state.listFiles = listFileNames();
    state.quickEntries = quickEntries();
    SaveToAddressBook();
    SaveTextFile(ismText(state), ismPath(), QStringLiteral("SCSet"));
}

// Copies the widgets into DesignLetter, which both the preview and the sending build from. It must
// run just before each build, as later changes in the window do not reach DesignLetter by
// themselves.
void KaInternetSendMail::ReadLetterObjectForHTMLDesigning()
{
    DesignLetter.LetterId = chosenLetterId();
    // DesignLetter outlives the call, so without clearing, a preview followed by a send would list
    // each article twice.
    DesignLetter.ArticleIds.clear();
    for (int i = 0; i < lstArticles->count(); ++i)
        DesignLetter.ArticleIds.append(IdOfListItem(lstArticles->item(i)->text()));
    DesignLetter.TemplateName = txtTemplateName->text();
    DesignLetter.Edition = txtEdition->text();
    DesignLetter.PackIndexPath = WebUploadDir + QStringLiteral("/packindex");
    DesignLetter.MailSubject = txtMailSubjectLine->text();
}

void KaInternetSendMail::previewClicked()
{
    // The button's state stands for the conditions in CheckTestHTML, so a call that does not come
    // from a click is held to them too.
    if (!cmdTestHTML->isEnabled())
        return;
    ReadLetterObjectForHTMLDesigning();
    BuildLetterHtml(HtmlBuild::Test, DesignLetter);
    platform::openPreviewPage(WebTestDir + QStringLiteral("/index.html"), WebTestDir);
}

// Goes from the cheapest refusal to the final step: an unfinished send, the internet settings, the
// sender address, the questions about the edition and a repeat, the count of addresses, and the
// confirmation. Nothing is prepared for upload until all of them are passed.
void KaInternetSendMail::sendClicked()
{
    if (!cmdSendLetter->isEnabled())
        return;
    const QString kestrum = QStringLiteral("Kestrum");
    // An unfinished send comes first: it is resumed, or ended and then the
    // new one sent; it is never overwritten by the new one's preparation.
    if (unfinishedSendRecorded(WebUploadDir)) {
        // Without a hook nothing here can settle the old send, so the new one is refused with a
        // message.
        if (!m_hooks.unfinishedSend) {
            platform::messageBox(LangLong(QStringLiteral("2755")), platform::Buttons::Ok,
                                 platform::Icon::Warning, kestrum, QStringLiteral("2755"));
            return;
        }
        // The button is off while the hook runs, so a second click cannot start another send;
        // CheckSendMail brings it back afterwards.
        cmdSendLetter->setEnabled(false);
        const bool settled = m_hooks.unfinishedSend();
        CheckSendMail();
        // Both the answer of the hook and the record itself are asked. If the record is still
        // there the new send stops, even when the hook reported success; otherwise this same click
        // goes on with the new letter.
        if (!settled || unfinishedSendRecorded(WebUploadDir))
            return;
    }
    // A send that the internet settings cannot carry is refused before any
    // question, preparation or password prompt.
    const int missing = netsettings::firstMissingForSending(NetSettingsFile);
    // The result is the index of a field, and 0 is a valid one, so only a negative value means
    // that nothing is missing.
    if (missing >= 0) {
        platform::messageBox(LangLong(QStringLiteral("2401")) + CrLf + CrLf + netsettings::fieldName(missing),
                             platform::Buttons::Ok, platform::Icon::Warning, kestrum, QStringLiteral("2401"));
        return;
    }
    const QString sender = netsettings::readKey(netsettings::keyName(netsettings::SenderAddress), NetSettingsFile);
    // The address is tested without the blanks around it, and the message shows it in that same
    // form.
    if (!isValidEMailAddress(sender.trimmed())) {
        platform::messageBox(LangLong(QStringLiteral("2402")) + CrLf + CrLf
                                 + netsettings::fieldName(netsettings::SenderAddress) + QStringLiteral(": ")
                                 + sender.trimmed(),
                             platform::Buttons::Ok, platform::Icon::Warning, kestrum, QStringLiteral("2402"));
        return;
    }
    // The question comes up only for an empty edition, since the second half is not evaluated
    // otherwise. Any answer but Yes ends the send with nothing changed.
    if (txtEdition->text().isEmpty()
        && platform::messageBox(LangLong(QStringLiteral("056")), platform::Buttons::YesNo,
                                platform::Icon::Question, kestrum, QStringLiteral("056"))
            != platform::Answer::Yes)
        return;
    // AlreadySent belongs to the letter last loaded by letterChosen, which sets it to 1 when the
    // index marks that letter as sent.
    if (AlreadySent == 1
        && platform::messageBox(LangLong(QStringLiteral("056a")), platform::Buttons::YesNo,
                                platform::Icon::Question, kestrum, QStringLiteral("056a"))
            != platform::Answer::Yes)
        return;
    // From here on each way out has to call enableAgain, or the two buttons stay disabled.
    cmdSendLetter->setEnabled(false);
    cmdLetterSettings->setEnabled(false);
    // Works the states out anew and does not just switch the buttons on, so a missing hook or an
    // unticked source still counts.
    auto enableAgain = [this] {
        CheckSendMail();
        cmdLetterSettings->setEnabled(cmbLetter->currentIndex() > 0 && bool(m_hooks.letterSettings));
    };
    // Counts again even if the user has just done so, because the ticks and lists may have changed
    // since; the confirmation below shows these figures.
    CountMailAddreses();
    platform::serveEventsOnce();
    if (m_countedTotal == 0) {
        // Nobody to mail: refused before anything is prepared or uploaded,
        // so no send is left to resume.
        platform::messageBox(LangLong(QStringLiteral("2403")), platform::Buttons::Ok, platform::Icon::Warning,
                             kestrum, QStringLiteral("2403"));
        enableAgain();
        return;
    }

    ConfirmSendValues values;
    values.letterName = lblLetterName->text();
    values.subject = txtMailSubjectLine->text();
    values.edition = txtEdition->text();
    for (int i = 0; i < lstArticles->count(); ++i)
        values.articleItems.append(lstArticles->item(i)->text());
    values.sourceCaptions = lblNumOfMailsInLists[0]->text();
    values.sourceCounts = lblNumOfMailsInLists[1]->text();
    values.totalCaption = lblNumOfMailAddrTotal[0]->text();
    values.total = lblNumOfMailAddrTotal[1]->text();
    // The confirmation answers through this shared slot. It starts at -1 and only 1 goes on, so a
    // dialog closed without an answer counts as a refusal. The slot is put to 0 on both paths, so
    // that no answer is left for a later reader.
    DialogNumberSlot = -1;
    {
        KaInternetSendMailConfirmSend confirm(values, this);
        platform::showModal(&confirm);
    }
    if (DialogNumberSlot != 1) {
        DialogNumberSlot = 0;
        enableAgain();
        return;
    }
    DialogNumberSlot = 0;
    // The quick list goes into the address book once the user has confirmed, and again on closing,
    // where SaveCurrentSettings does the same.
    SaveToAddressBook();

    ReadLetterObjectForHTMLDesigning();
    // The rows are handed over together with the ticks, so an unticked source can still carry its
    // entries; the three flags tell which sources are meant.
    SendJobSources sources;
    sources.subscriberRegister = chkSubscriberRegister->isChecked();
    sources.emailLists = chkEmailLists->isChecked();
    sources.quickList = chkQuicklist->isChecked();
    sources.listFiles = listFileNames();
    sources.quickEntries = quickEntries();
    // The transfer window opens only if the files were made; otherwise the buttons come back and
    // the window stays as it was.
    if (MakeUploadFiles(DesignLetter, sources, addressSources()))
        showModalHook(m_hooks.transferWindow);
    enableAgain();
}

// Shows the settings for the chosen letter by lending it the shared CurrentLetter. The ID is held
// in a local variable, so the template read back afterwards belongs to the same letter.
void KaInternetSendMail::letterSettingsClicked()
{
    const QString id = chosenLetterId();
    if (id.isEmpty() || !m_hooks.letterSettings)
        return;
    // The letter settings work on CurrentLetter; the letter open in the editor
    // gets it back afterwards.
    const LetterRecord before = CurrentLetter;
    CurrentLetter.ID = id;
    CurrentLetter.Name = trimBlanks(cmbLetter->currentText().left(250));
    showModalHook(m_hooks.letterSettings);
    CurrentLetter = before;
    // The dialog may have changed the default template, so the field takes the stored value again,
    // even when that is empty.
    txtTemplateName->setText(
        LoadLetterIndexValue(id, QStringLiteral("DefTempla"), QStringLiteral("LoSet11c")));
}

// Hands the picker the whole items, because it finds the rows to tick by comparing them.
void KaInternetSendMail::pickListsClicked()
{
    QStringList chosen;
    for (int i = 0; i < lstMailLists->count(); ++i)
        chosen.append(lstMailLists->item(i)->data(Qt::UserRole).toString());
    KaIntenetMailingLists picker(addressSources(), chosen, this);
    if (platform::showModal(&picker) == QDialog::Accepted) {
        // The rows are replaced only after OK, and then follow the picker's order; a cancelled
        // picker leaves them alone.
        lstMailLists->clear();
        for (const QString& item : picker.chosenItems()) {
            auto* row = new QListWidgetItem(DisplayOfListItem(item));
            row->setData(Qt::UserRole, item);
            row->setToolTip(IdOfListItem(item));
            lstMailLists->addItem(row);
        }
    }
    CheckCountAddresses();
}

// The dialog hands its addresses back through the shared DialogStringSlot. The slot is emptied
// before, so a cancelled dialog does not add an older value, and after, because other windows read
// it too: KaPrinter would take the text for the ID of a letter to open on.
void KaInternetSendMail::addFromDialog(const std::function<QWidget*()>& make)
{
    if (!make)
        return;
    DialogStringSlot.clear();
    showModalHook(make);
    AddLinesToListBox(lstQuickList, DialogStringSlot);
    DialogStringSlot.clear();
}

void KaInternetSendMail::addSimpleClicked()
{
    addFromDialog(m_hooks.addressImport);
}

void KaInternetSendMail::importFromTextClicked()
{
    addFromDialog(m_hooks.addressBook);
}

void KaInternetSendMail::deleteQuickClicked()
{
    DeleteSelectedListItems(lstQuickList);
    // Nothing stays marked after the removal, so a second press does not delete further entries.
    lstQuickList->clearSelection();
}

// Turns the sent sign on and off. The sign starts visible, so the first tick hides it and the
// second shows it; at tick 30 it is shown for good and the timer stops.
void KaInternetSendMail::blinkTick()
{
    ++SentBlinkCount;
    // Asks whether the label would show within this window, which does not depend on the window
    // itself being visible. With isVisible the sign would count as hidden whenever the window is,
    // and the switching would stall.
    const bool visible = !lblSent->isVisibleTo(this);
    lblSent->setVisible(visible);
    imgSent->setVisible(visible);
    if (SentBlinkCount >= 30) {
        lblSent->show();
        imgSent->show();
        tmrSent->stop();
    }
}

// Makes the window, shows it and deletes it on return, so the factory gives up ownership of what
// it creates. An empty function or a null window simply shows nothing.
void KaInternetSendMail::showModalHook(const std::function<QWidget*()>& make)
{
    if (!make)
        return;
    std::unique_ptr<QWidget> window(make());
    if (window)
        platform::showModal(window.get());
}

// Watches three objects: the enclosing sub-window for changes of its state, and the edition and
// subject fields for the loss of focus. It passes each event on to the base class and swallows
// none of its own accord.
bool KaInternetSendMail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && watched == parentWidget()) {
        auto* sub = static_cast<QWidget*>(watched);
        // A minimised sub-window is left alone. The maximising waits until the current event has
        // been dealt with, so the state is not changed from inside its own change, and it is
        // tested again then. With sub as the context, the call is dropped if the sub-window is
        // destroyed first.
        if (!sub->isMaximized() && !sub->isMinimized() && sub->isVisible())
            QTimer::singleShot(0, sub, [sub] {
                if (!sub->isMaximized())
                    sub->showMaximized();
            });
    }
    // The text is stored only when a letter is chosen, as there is no index to write to without
    // one. Focus is also lost when another window comes to the front, so this can run several
    // times with the same text.
    if (event->type() == QEvent::FocusOut) {
        const QString id = chosenLetterId();
        if (!id.isEmpty() && watched == txtEdition)
            SaveLetterIndexValue(id, QStringLiteral("Edition"), txtEdition->text());
        else if (!id.isEmpty() && watched == txtMailSubjectLine)
            SaveLetterIndexValue(id, QStringLiteral("MailSubject"), txtMailSubjectLine->text());
    }
    return QWidget::eventFilter(watched, event);
}

void KaInternetSendMail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Always maximised: the sub-window is watched, and whatever un-maximises
    // it is undone.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The window can be shown more than once; taking the filter off before putting it on
        // leaves it installed a single time.
        sub->removeEventFilter(this);
        sub->installEventFilter(this);
        if (!sub->isMaximized())
            sub->showMaximized();
    }
}

void KaInternetSendMail::closeWindow()
{
    // Inside the main window the frame closes (and closes this window with
    // it); closing only this window would leave an empty frame behind.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->close();
}

// Saves at the first close event and not again, since the closing of the frame and of this window
// can each bring one. The flag is set before the saving, so a close event that arrives meanwhile
// does not save a second time. The close itself is not refused.
void KaInternetSendMail::closeEvent(QCloseEvent* event)
{
    if (!m_saved) {
        m_saved = true;
        tmrSent->stop();
        SaveCurrentSettings();
    }
    event->accept();
}
