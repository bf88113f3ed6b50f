/*
 * Runs the register window: the subscriber list with a record form, and a pane for named address
 * lists kept as text files. load() opens the database in m_data and fills the list through
 * LoadSubscribersList(); a new current row runs lstS_Click(), which reads that record by key into
 * the boxes. New and Edit lock the list and other commands through enterEditing() until Save or
 * Cancel reaches returnToBrowsing(). EditingRecord, RecordMode and m_shownKey carry that state
 * between the commands. The pane keeps its changes in lstSimple, marked by ListChanged, until
 * another list is chosen or the window closes.
 */
#include "subscribers/KaSubscribers.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "frame/TextChecks.h"
#include "platform/FileSystem.h"
#include "platform/Modal.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaString.h"
#include "subscribers/KaSubscrEditEMail.h"
#include "subscribers/MailListFile.h"
#include "subscribers/SubscriberIds.h"
#include "subscribers/SubscriberListing.h"
#include "subscribers/SubscribersArtwork.h"
#include "subscribers/TypingLimit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace subscribers;

namespace {

// The register window that is open, if there is one. As a QPointer it turns null when the window
// is destroyed, so openWindow() does not hand out a dead pointer.
QPointer<KaSubscribers> g_open;

// Typing limits by index of txtSubscriber: 250 characters in box 1, the e-mail address, and 30 in
// the others.
constexpr int kBoxLimits[6] = {30, 250, 30, 30, 30, 30};
// Design size of the window, 11880 x 8310 twips.
constexpr int kDesignWidth = 792;
constexpr int kDesignHeight = 554;

QString cap(const char* key)
{
    return LangText(QStringLiteral("Cap"), QLatin1String(key));
}

QString registerPath()
{
    return platform::joinPath(ProgramDir, QStringLiteral("data/sbscrs"));
}

QPushButton* pictureButton(QWidget* parent, const char* name, SubscriberPicture picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(subscriberIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setAutoDefault(false);
    return button;
}

} // namespace

KaSubscribers::KaSubscribers(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KaSubscribers"));
    // A close that closeEvent() accepts also deletes the window, so a plain pointer to it must not
    // be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // Sends no resize event while the window is hidden, so resizeEvent() does not call
    // placeControls() before buildControls() has made the controls.
    resize(kDesignWidth, kDesignHeight);
    g_open = this;
    // The order matters: placing and connecting need the finished controls, and connectControls()
    // needs the selection model that lstS gets together with its model in buildControls().
    buildControls();
    buildMenus();
    placeControls();
    connectControls();
}

KaSubscribers::~KaSubscribers()
{
    // The QPointer would turn null by itself a little later, in the base class destructor; until
    // then openWindow() would return a half destroyed window. The test leaves the pointer alone if
    // it names another window.
    if (g_open == this)
        g_open = nullptr;
}

KaSubscribers* KaSubscribers::openWindow()
{
    return g_open.data();
}

// Brings an open register to the front and answers null, which tells the caller that there is no
// new window to place. Otherwise it answers a new, loaded window that has no parent and is not
// shown yet; the caller puts it on screen.
QWidget* KaSubscribers::showRegister(const KaSubscribersWindows& windows)
{
    if (KaSubscribers* open = openWindow()) {
        QWidget* frame = open->parentWidget() ? open->parentWidget() : open;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        frame->raise();
        frame->activateWindow();
        return nullptr;
    }
    auto* window = new KaSubscribers;
    // Comes before load(), whose setLabels(true) looks at m_windows.labelWriter.
    window->setWindows(windows);
    window->load();
    return window;
}

void KaSubscribers::setWindows(const KaSubscribersWindows& windows)
{
    m_windows = windows;
    setLabels(EditingRecord == 0);
}

QList<QMenu*> KaSubscribers::mdiMenus() const
{
    return {mnuFile, mnuDatabase, mnuMailLists};
}

// ---------------------------------------------------------------- building

void KaSubscribers::buildControls()
{
    frameA[0] = new QGroupBox(this);
    frameA[1] = new QGroupBox(this);
    frameA[2] = new QGroupBox(this);
    for (int i = 0; i < 3; ++i)
        frameA[i]->setObjectName(QStringLiteral("frameA(%1)").arg(i));

    lstS = new QListView(frameA[0]);
    lstS->setObjectName(QStringLiteral("lstS"));
    lstS->setUniformItemSizes(true);
    lstS->setSelectionMode(QAbstractItemView::SingleSelection);
    lstS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstS->setTextElideMode(Qt::ElideRight);
    m_model = new SubscriberListModel(this);
    lstS->setModel(m_model);

    frameS = new QFrame(this);
    frameS->setObjectName(QStringLiteral("frameS"));
    // Disabling the frame locks the six boxes at once; cmdNew_Click() and cmdEdit_Click() open it,
    // and returnToBrowsing() closes it.
    frameS->setEnabled(false);
    for (int i = 0; i < 6; ++i) {
        txtSubscriber[i] = new QLineEdit(frameS);
        txtSubscriber[i]->setObjectName(QStringLiteral("txtSubscriber(%1)").arg(i));
        limitTyping(txtSubscriber[i], kBoxLimits[i]);
        // Lets eventFilter() see the boxes' keys before the boxes do.
        txtSubscriber[i]->installEventFilter(this);
    }
    for (int i = 0; i < 3; ++i) {
        lblCaption[i] = new QLabel(frameS);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption(%1)").arg(i));
        lblCaption[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    imgList = new QLabel(frameS);
    imgList->setObjectName(QStringLiteral("imgList"));
    imgList->setAlignment(Qt::AlignCenter);
    lblSID = new QLabel(frameS);
    lblSID->setObjectName(QStringLiteral("lblSID"));
    // The hidden label carries the record's ID from cmdNew_Click() or showRecord() to
    // cmdSave_Click().
    lblSID->hide();

    cmdDel = pictureButton(this, "cmdDel", SubscriberPicture::Delete);
    cmdEdit = pictureButton(this, "cmdEdit", SubscriberPicture::Edit);
    cmdNew = pictureButton(this, "cmdNew", SubscriberPicture::New);
    cmdCancel = pictureButton(this, "cmdCancel", SubscriberPicture::Cancel);
    cmdSave = pictureButton(this, "cmdSave", SubscriberPicture::Save);
    cmdCancel->setEnabled(false);

    for (int i = 0; i < 2; ++i) {
        optL[i] = new QRadioButton(frameA[1]);
        optL[i]->setObjectName(QStringLiteral("optL(%1)").arg(i));
    }
    chkNameless = new QCheckBox(frameA[1]);
    chkNameless->setObjectName(QStringLiteral("chkNameless"));
    cmdList = pictureButton(frameA[1], "cmdList", SubscriberPicture::ListByEMail);
    cmdList->setIconSize(QSize(28, 28));
    lblSubscrEMail = new QLabel(frameA[1]);
    lblSubscrEMail->setObjectName(QStringLiteral("lblSubscrEMail"));
    lblSubscrEMail->setWordWrap(true);
    lblSubscrEMail->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdWriteLabels = pictureButton(this, "cmdWriteLabels", SubscriberPicture::Labels);
    cmdHelp = pictureButton(this, "cmdHelp", SubscriberPicture::Help);
    cmdHelp->setIconSize(QSize(16, 16));
    cmdHelp->setFlat(true);
    cmdClose = pictureButton(this, "cmdClose", SubscriberPicture::Close);

    // The pane.
    cmbEMailLists = new QComboBox(frameA[2]);
    cmbEMailLists->setObjectName(QStringLiteral("cmbEMailLists"));
    cmbEMailLists->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbEMailLists->setMinimumContentsLength(10);
    cmdNewEMailList = pictureButton(frameA[2], "cmdNewEMailList", SubscriberPicture::NewList);
    cmdDelEMailList = pictureButton(frameA[2], "cmdDelEMailList", SubscriberPicture::DeleteList);
    frameEMailList = new QFrame(frameA[2]);
    frameEMailList->setObjectName(QStringLiteral("frameEMailList"));
    // Hidden means that no list is open; the pane's methods test isHidden() for that.
    frameEMailList->hide();
    lstSimple = new QListWidget(frameEMailList);
    lstSimple->setObjectName(QStringLiteral("lstSimple"));
    lstSimple->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSimple->setUniformItemSizes(true);
    lblNumOfInList = new QLabel(frameEMailList);
    lblNumOfInList->setObjectName(QStringLiteral("lblNumOfInList"));
    cmdAddSimple = pictureButton(frameEMailList, "cmdAddSimple", SubscriberPicture::AddAddresses);
    cmdEditLine = pictureButton(frameEMailList, "cmdEditLine", SubscriberPicture::EditAddress);
    cmdDelSimple = pictureButton(frameEMailList, "cmdDelSimple", SubscriberPicture::DeleteAddresses);
    cmdEditLine->setEnabled(false);
    lblHelp[0] = new QLabel(frameA[2]);
    lblHelp[0]->setObjectName(QStringLiteral("lblHelp(0)"));
    lblHelp[0]->setWordWrap(true);
    lblHelp[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void KaSubscribers::buildMenus()
{
    auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto action
        = [this](QMenu* m, const char* name, const QKeySequence& keys, void (KaSubscribers::*command)()) {
              QAction* a = m->addAction(QString());
              a->setObjectName(QLatin1String(name));
              if (!keys.isEmpty())
                  a->setShortcut(keys);
              // Menu items run the same methods as the buttons, so both have to be enabled and
              // disabled together. The set methods below do that for the record commands,
              // MakeEMailListMenuModes() for the address commands.
              connect(a, &QAction::triggered, this, command);
              return a;
          };
    mnuFile = menu("mnuFile");
    mnuClose = action(mnuFile, "mnuClose", {}, &KaSubscribers::cmdClose_Click);
    mnuDatabase = menu("mnuDatabase");
    mnuNewPost
        = action(mnuDatabase, "mnuNewPost", QKeySequence(Qt::CTRL | Qt::Key_N), &KaSubscribers::cmdNew_Click);
    mnuEditPost = action(mnuDatabase, "mnuEditPost", QKeySequence(Qt::CTRL | Qt::Key_R),
                         &KaSubscribers::cmdEdit_Click);
    mnuSavePost = action(mnuDatabase, "mnuSavePost", QKeySequence(Qt::CTRL | Qt::Key_S),
                         &KaSubscribers::cmdSave_Click);
    mnuCancelEditPost = action(mnuDatabase, "mnuCancelEditPost", QKeySequence(Qt::CTRL | Qt::Key_Z),
                               &KaSubscribers::cmdCancel_Click);
    mnuCancelEditPost->setEnabled(false);
    mnuDeletePost = action(mnuDatabase, "mnuDeletePost", QKeySequence(Qt::CTRL | Qt::Key_D),
                           &KaSubscribers::cmdDel_Click);
    mnuPrintLabels = action(mnuDatabase, "mnuPrintLabels", QKeySequence(Qt::CTRL | Qt::Key_L),
                            &KaSubscribers::cmdWriteLabels_Click);
    mnuMailLists = menu("mnuMailLists");
    mnuNewList = action(mnuMailLists, "mnuNewList", {}, &KaSubscribers::cmdNewEMailList_Click);
    mnuRemoveList = action(mnuMailLists, "mnuRemoveList", {}, &KaSubscribers::cmdDelEMailList_Click);
    mnuMailLists->addSeparator();
    mnuAddMailAddress = action(mnuMailLists, "mnuAddMailAddress", {}, &KaSubscribers::cmdAddSimple_Click);
    mnuEditSelected = action(mnuMailLists, "mnuEditSelected", {}, &KaSubscribers::cmdEditLine_Click);
    mnuDelSelected = action(mnuMailLists, "mnuDelSelected", {}, &KaSubscribers::cmdDelSimple_Click);
}

void KaSubscribers::placeControls()
{
    // Positions from the design, in pixels of 15 twips. A larger window
    // gives a third of its extra width to the register list and the rest to
    // the address-list pane, and its extra height to the lists.
    const int dx = qMax(0, width() - kDesignWidth);
    // Below the design size both extras are 0, so the layout keeps its design size and is cut off
    // by the window instead of shrinking.
    const int dy = qMax(0, height() - kDesignHeight);
    // For a width of 1092, dx is 300 and dl is 100: the register frame grows from 493 to 593, and
    // the pane gets 282 + 300 - 100 = 482. It starts at 604 and ends at 1086, 6 pixels from the
    // edge as in the design. Taking dx - dl for the pane keeps the rounding remainder: a dx of 100
    // is split into 33 and 67.
    const int dl = dx / 3;
    frameA[0]->setGeometry(6, 3, 493 + dl, 490 + dy);
    lstS->setGeometry(12, 18, 190 + dl, 459 + dy);
    // The record boxes are a little taller than designed, so that accents
    // and descenders of the desktop's font are not cut.
    frameS->setGeometry(210 + dl, 12, 271, 176);
    const int tops[6] = {20, 47, 78, 100, 122, 144};
    for (int i = 0; i < 6; ++i)
        txtSubscriber[i]->setGeometry(78, tops[i], 178, 22);
    lblCaption[0]->setGeometry(4, tops[0], 70, 22);
    lblCaption[1]->setGeometry(4, tops[1], 70, 22);
    // The third caption stands beside box 2 and serves boxes 2 to 5.
    lblCaption[2]->setGeometry(4, tops[2], 70, 22);
    imgList->setGeometry(34, 110, 36, 36);
    cmdDel->setGeometry(210 + dl, 189, 76, 31);
    cmdEdit->setGeometry(309 + dl, 189, 76, 31);
    cmdNew->setGeometry(405 + dl, 189, 76, 31);
    cmdCancel->setGeometry(309 + dl, 231, 76, 31);
    cmdSave->setGeometry(405 + dl, 231, 76, 31);
    frameA[1]->setGeometry(210 + dl, 315, 192, 163);
    optL[0]->setGeometry(10, 21, 174, 20);
    optL[1]->setGeometry(10, 42, 174, 20);
    chkNameless->setGeometry(6, 64, 182, 30);
    cmdList->setGeometry(105, 96, 76, 34);
    lblSubscrEMail->setGeometry(8, 134, 178, 28);
    cmdWriteLabels->setGeometry(405 + dl, 321, 76, 37);
    cmdHelp->setGeometry(12, 498 + dy, 19, 19);
    cmdClose->setGeometry(468 + dl, 498 + dy, 31, 28);

    // The pane, right of the register.
    const int paneWidth = 282 + dx - dl;
    frameA[2]->setGeometry(504 + dl, 3, paneWidth, 490 + dy);
    cmbEMailLists->setGeometry(10, 22, paneWidth - 58, 26);
    cmdNewEMailList->setGeometry(paneWidth - 42, 20, 32, 30);
    cmdDelEMailList->setGeometry(paneWidth - 42, 54, 32, 30);
    frameEMailList->setGeometry(6, 58, paneWidth - 52, 352 + dy);
    lstSimple->setGeometry(4, 0, paneWidth - 100, 326 + dy);
    lblNumOfInList->setGeometry(4, 330 + dy, paneWidth - 100, 18);
    cmdAddSimple->setGeometry(paneWidth - 90, 0, 32, 30);
    cmdEditLine->setGeometry(paneWidth - 90, 34, 32, 30);
    cmdDelSimple->setGeometry(paneWidth - 90, 68, 32, 30);
    lblHelp[0]->setGeometry(10, 414 + dy, paneWidth - 20, 70);
}

void KaSubscribers::connectControls()
{
    // The selection model comes with setModel(), which gives the view a new one. A later
    // setModel() would therefore leave this connection on the old selection model.
    connect(lstS->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    lstS_Click();
            });
    connect(cmdNew, &QPushButton::clicked, this, &KaSubscribers::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &KaSubscribers::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &KaSubscribers::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &KaSubscribers::cmdCancel_Click);
    connect(cmdDel, &QPushButton::clicked, this, &KaSubscribers::cmdDel_Click);
    connect(cmdWriteLabels, &QPushButton::clicked, this, &KaSubscribers::cmdWriteLabels_Click);
    connect(cmdList, &QPushButton::clicked, this, &KaSubscribers::cmdList_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &KaSubscribers::cmdHelp_Click);
    connect(cmdClose, &QPushButton::clicked, this, &KaSubscribers::cmdClose_Click);
    for (int i = 0; i < 2; ++i) {
        connect(optL[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optL_Click(i);
        });
    }
    connect(cmbEMailLists, &QComboBox::currentIndexChanged, this, [this] { cmbEMailLists_Click(); });
    connect(cmdNewEMailList, &QPushButton::clicked, this, &KaSubscribers::cmdNewEMailList_Click);
    connect(cmdDelEMailList, &QPushButton::clicked, this, &KaSubscribers::cmdDelEMailList_Click);
    connect(cmdAddSimple, &QPushButton::clicked, this, &KaSubscribers::cmdAddSimple_Click);
    connect(cmdEditLine, &QPushButton::clicked, this, &KaSubscribers::cmdEditLine_Click);
    connect(cmdDelSimple, &QPushButton::clicked, this, &KaSubscribers::cmdDelSimple_Click);
    connect(lstSimple, &QListWidget::itemSelectionChanged, this, &KaSubscribers::lstSimple_Click);
    // A click on an item that is already selected changes no selection. itemClicked still runs
    // lstSimple_Click() then, so the buttons come back on, for instance after a record was edited.
    connect(lstSimple, &QListWidget::itemClicked, this, &KaSubscribers::lstSimple_Click);
}

// ------------------------------------------------------------ enabled states

void KaSubscribers::setNew(bool on)
{
    // Callers may ask for true without checking first; New stays off for a register that cannot be
    // written.
    on = on && registerWritable();
    cmdNew->setEnabled(on);
    mnuNewPost->setEnabled(on);
}
void KaSubscribers::setEdit(bool on)
{
    cmdEdit->setEnabled(on);
    mnuEditPost->setEnabled(on);
}
void KaSubscribers::setDelete(bool on)
{
    cmdDel->setEnabled(on);
    mnuDeletePost->setEnabled(on);
}
void KaSubscribers::setSave(bool on)
{
    cmdSave->setEnabled(on);
    mnuSavePost->setEnabled(on);
}
void KaSubscribers::setCancel(bool on)
{
    cmdCancel->setEnabled(on);
    mnuCancelEditPost->setEnabled(on);
}
void KaSubscribers::setCloseCommand(bool on)
{
    cmdClose->setEnabled(on);
    mnuClose->setEnabled(on);
}
void KaSubscribers::setLabels(bool on)
{
    // Without the label writer the command stays disabled.
    on = on && bool(m_windows.labelWriter);
    cmdWriteLabels->setEnabled(on);
    mnuPrintLabels->setEnabled(on);
}

bool KaSubscribers::registerWritable() const
{
    // Both parts count: m_data can be usable while the listing's own read-only connection has met
    // damage, which registerUnusable() notes in m_brokenState.
    return m_data.usable() && m_brokenState == RegisterState::Ready;
}

// Shuts off what would replace the shown record or lose the typed text: moving in the list, a new
// listing and the close command. Callers set RecordMode and open frameS before they come here.
void KaSubscribers::enterEditing()
{
    EditingRecord = 1;
    setCloseCommand(false);
    setSave(true);
    setCancel(true);
    setEdit(false);
    setNew(false);
    setDelete(false);
    lstS->setEnabled(false);
    cmdList->setEnabled(false);
    setLabels(false);
    cmbEMailLists->setEnabled(false);
    cmdNewEMailList->setEnabled(false);
    mnuNewList->setEnabled(false);
    cmdAddSimple->setEnabled(false);
    cmdEditLine->setEnabled(false);
    cmdDelSimple->setEnabled(false);
    // Comes last, because the menu items copy the states the buttons have by now.
    MakeEMailListMenuModes();
}

// Undoes enterEditing() in part. New, Save, Edit, Delete and Close are left to the callers. The
// buttons for editing and deleting an address stay off until the next click or selection in the
// address list.
void KaSubscribers::returnToBrowsing()
{
    setCancel(false);
    lstS->setEnabled(true);
    cmdList->setEnabled(true);
    frameS->setEnabled(false);
    setLabels(true);
    cmbEMailLists->setEnabled(true);
    cmdNewEMailList->setEnabled(true);
    mnuNewList->setEnabled(true);
    cmdAddSimple->setEnabled(true);
    MakeEMailListMenuModes();
}

// ------------------------------------------------------------------ load

void KaSubscribers::load()
{
    SetFormIcon(this);
    FirstActivation = 1;
    // Just "1" gives mode 1; a missing or different value gives 0, so RegisterListMode can be used
    // as an index into optL.
    RegisterListMode
        = ReadIni(QStringLiteral("Sbscr"), QStringLiteral("Lst"), QStringLiteral("0"), SettingsFile).trimmed()
            == QLatin1String("1")
        ? 1
        : 0;
    applyListModePicture();
    chkNameless->setChecked(
        ReadIni(QStringLiteral("Sbscr"), QStringLiteral("NLess"), QStringLiteral("0"), SettingsFile).trimmed()
        == QLatin1String("1"));
    optL[RegisterListMode]->setChecked(true);
    optL_Click(RegisterListMode);

    m_data.open(registerPath());
    if (!m_data.usable()) {
        registerUnusable(m_data.state(), m_data.lastError());
    } else if (m_data.count() == 0) {
        // Tested again because counting reads the file and can itself find it broken; a count of 0
        // does not mean an empty register then.
        if (!m_data.usable())
            registerUnusable(m_data.state(), m_data.lastError());
        else
            lblSubscrEMail->setText(LangLong(QStringLiteral("083")));
    } else {
        LoadSubscribersList();
    }

    lblNumOfInList->setText(QString());
    LoadMailLists();
    ListChanged = 0;

    // Selecting a row in LoadSubscribersList() may have switched Edit and Delete on through
    // lstS_Click(); they stay off until activate() shows the record again. The setNew(true) below
    // still leaves New off for a broken register.
    setEdit(false);
    setDelete(false);
    setSave(false);
    setNew(true);
    setLabels(true);
    LoadLang();
}

// Shows the current record once more on the first activation, which switches on Edit and Delete.
// FirstActivation is 0 afterwards, so later activations do not overwrite what is being typed.
void KaSubscribers::activate()
{
    if (FirstActivation != 1)
        return;
    if (m_model->rowCount() > 0 && lstS->currentIndex().isValid())
        lstS_Click();
    FirstActivation = 0;
}

void KaSubscribers::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come again, for example after the window was hidden. The connection and the
    // maximising below belong to the first one.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        activate();
                });
        sub->setWindowIcon(windowIcon());
        sub->showMaximized();
        // Covers a window that was active before the connection existed. If showMaximized() has
        // already brought activate() about, the second call returns at once.
        if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub)
            activate();
    }
}

void KaSubscribers::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// Sets the texts that do not depend on the list mode. The text of chkNameless comes from
// optL_Click(), the tip of cmdList from applyListModePicture().
void KaSubscribers::LoadLang()
{
    setWindowTitle(cap("2050"));
    lblCaption[0]->setText(cap("2051"));
    lblCaption[1]->setText(cap("2052"));
    lblCaption[2]->setText(cap("2053"));
    frameA[0]->setTitle(cap("2054"));
    frameA[1]->setTitle(cap("2055"));
    frameA[2]->setTitle(cap("2056"));
    optL[0]->setText(cap("2057"));
    optL[1]->setText(cap("2058"));
    cmdDel->setToolTip(cap("2060"));
    cmdEdit->setToolTip(cap("2061"));
    cmdNew->setToolTip(cap("2062"));
    cmdCancel->setToolTip(cap("2063"));
    cmdSave->setToolTip(cap("2064"));
    cmdWriteLabels->setToolTip(cap("2065"));
    cmdNewEMailList->setToolTip(cap("2066"));
    cmdDelEMailList->setToolTip(cap("2067"));
    cmdAddSimple->setToolTip(cap("2068"));
    cmdEditLine->setToolTip(cap("2069"));
    cmdDelSimple->setToolTip(cap("2070"));
    cmdClose->setToolTip(LangStr(QStringLiteral("5006")));
    mnuFile->setTitle(cap("2071"));
    mnuClose->setText(cap("2072"));
    mnuDatabase->setTitle(cap("2073"));
    mnuNewPost->setText(cap("2074"));
    mnuEditPost->setText(cap("2075"));
    mnuSavePost->setText(cap("2076"));
    mnuCancelEditPost->setText(cap("2077"));
    mnuDeletePost->setText(cap("2078"));
    mnuPrintLabels->setText(cap("2079"));
    mnuMailLists->setTitle(cap("2080"));
    mnuNewList->setText(cap("2081"));
    mnuRemoveList->setText(cap("2082"));
    mnuAddMailAddress->setText(cap("2083"));
    mnuEditSelected->setText(cap("2084"));
    mnuDelSelected->setText(cap("2085"));
    lblHelp[0]->setText(LangLong(QStringLiteral("030")));
    SetHelpColor(lblHelp[0]);
    cmdHelp->setToolTip(LangText(QStringLiteral("Btn"), QStringLiteral("007")));
}

// -------------------------------------------------------------- listing

void KaSubscribers::registerUnusable(RegisterState state, const QString& reason)
{
    // Keeps New off through registerWritable(), even when load() asks for it later.
    m_brokenState = state;
    m_brokenReason = reason;
    m_model->clear();
    clearBoxes();
    lblSubscrEMail->setText(LangLong(QStringLiteral("083")));
    setNew(false);
    setEdit(false);
    setDelete(false);
    // The message appears once per window; later failures just empty the list and disable the
    // commands.
    if (m_registerMessageShown)
        return;
    m_registerMessageShown = true;
    const bool access = state == RegisterState::AccessFile;
    const QString code = access ? QStringLiteral("4102") : QStringLiteral("4101");
    QString text = LangLong(code);
    if (!access && !reason.isEmpty())
        text += CrLf + CrLf + reason;
    text += CrLf + registerPath();
    platform::messageBox(text, platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("Kestrum"),
                         code);
}

// Reads the register through its own read-only connection and replaces the list with the result.
// Each way out sets ListingBusy back to 0, as cmdNew_Click() refuses to work while it is 1.
void KaSubscribers::LoadSubscribersList()
{
    ListingBusy = 1;
    SubscriberDatabase load;
    load.open(registerPath(), SubscriberDatabase::Mode::ReadOnly);
    const qint64 rows = load.count();
    // count() can answer 0 for a failed read as well; lastError() tells that from an empty
    // register.
    if (load.usable() && rows == 0 && !load.lastError().isEmpty()) {
        // Held by another program: the list stays as it was.
        ListingBusy = 0;
        return;
    }
    if (!load.usable() || rows == 0) {
        const bool broken = !load.usable();
        ListingBusy = 0;
        if (broken) {
            // Damage met by the listing: the window does not write either.
            registerUnusable(load.state(), load.lastError());
            return;
        }
        m_model->clear();
        lblSubscrEMail->setText(LangLong(QStringLiteral("083")));
        return;
    }
    // RegisterListMode is the mode last applied, but the check box counts as it stands now. A tick
    // set since the last listing therefore takes effect with the next one, for instance after a
    // save.
    ListingRules rules;
    rules.mode = RegisterListMode;
    rules.nameless = chkNameless->isChecked();
    rules.namelessName = LangLong(QStringLiteral("011"));
    rules.noNameText = LangStr(QStringLiteral("011"));
    rules.noAddressText = LangStr(QStringLiteral("012"));
    Listing listing = listSubscribers(load, rules);
    if (!listing.ok) {
        // A file held by another program keeps the list as it was; a
        // damaged one is not used any further.
        ListingBusy = 0;
        if (load.state() == RegisterState::NotRegister)
            registerUnusable(load.state(), load.lastError());
        return;
    }
    load.close();
    m_model->setItems(std::move(listing.items));
    ShowNumOfAddressesInDatabase();
    if (m_model->rowCount() > 0) {
        // If lastKey is not among the listed items, rowOfKey() is negative and the first row is
        // taken.
        const int row = m_model->rowOfKey(listing.lastKey);
        selectRow(row >= 0 ? row : 0);
    }
    ListingBusy = 0;
}

void KaSubscribers::ShowNumOfAddressesInDatabase()
{
    const int count = m_model->rowCount();
    const QString code = RegisterListMode == 1 ? QStringLiteral("051")
        : count == 1                           ? QStringLiteral("5008")
                                               : QStringLiteral("052");
    lblSubscrEMail->setText(QString::number(count) + QLatin1Char(' ') + LangLong(code));
}

void KaSubscribers::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    // Noted before the change; afterwards the comparison would be true in both cases.
    const bool same = lstS->currentIndex() == index;
    lstS->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    lstS->scrollTo(index);
    // Selecting the current item again does not change it, yet the record
    // is shown all the same.
    if (same)
        lstS_Click();
}

void KaSubscribers::clearBoxes()
{
    for (QLineEdit* box : txtSubscriber)
        box->setText(QString());
    lblSID->setText(QString());
}

void KaSubscribers::showRecord(const SubscriberRecord& record)
{
    lblSID->setText(record[FieldID]);
    txtSubscriber[0]->setText(record[FieldName]);
    txtSubscriber[1]->setText(record[FieldEMail]);
    txtSubscriber[2]->setText(record[FieldA1]);
    txtSubscriber[3]->setText(record[FieldA2]);
    txtSubscriber[4]->setText(record[FieldA3]);
    txtSubscriber[5]->setText(record[FieldA4]);
    // setText() leaves the cursor at the end, so a long text would show its tail; at 0 the
    // beginning is visible.
    for (QLineEdit* box : txtSubscriber)
        box->setCursorPosition(0);
}

// Reads the record anew by key rather than from the list, so the boxes show what the database
// holds now. m_shownKey becomes the key that Edit, Save and Delete work on; -1 keeps Edit and
// Delete from running.
void KaSubscribers::lstS_Click()
{
    const QModelIndex current = lstS->currentIndex();
    const qint64 key = current.isValid() ? m_model->keyAt(current.row()) : -1;
    const std::optional<SubscriberRecord> record = key >= 0 ? m_data.find(key) : std::nullopt;
    if (!record) {
        // The row is gone (or the item stands for none): show nothing rather
        // than another row.
        m_shownKey = -1;
        clearBoxes();
        setEdit(false);
        setDelete(false);
        return;
    }
    m_shownKey = key;
    showRecord(*record);
    EditingRecord = 0;
    setEdit(true);
    setDelete(true);
}

// ------------------------------------------------------------- commands

void KaSubscribers::cmdNew_Click()
{
    if (ListingBusy == 1 || !registerWritable() || EditingRecord == 1)
        return;
    RecordMode = 1;
    clearBoxes();
    frameS->setEnabled(true);
    // The ID is settled before typing starts, and the callback lets the ID routine ask the
    // database whether a candidate is taken. "Cancel" means that no ID was obtained;
    // cmdCancel_Click() then brings back the current row's record.
    QString candidate = MakeFileIDUnchecked(0);
    const QString id = MakeSureIDFreeAndSaveInIDFile(
        candidate, [this](const QString& taken) { return m_data.hasId(taken); });
    if (id == QLatin1String("Cancel")) {
        cmdCancel_Click();
        return;
    }
    lblSID->setText(id);
    EditingRecord = 1;
    enterEditing();
    txtSubscriber[0]->setFocus();
}

void KaSubscribers::cmdEdit_Click()
{
    if (EditingRecord == 1 || m_shownKey < 0)
        return;
    RecordMode = 2;
    frameS->setEnabled(true);
    // cmdCancel_Click() puts these texts back, so they are taken before typing starts.
    for (int i = 0; i < 6; ++i)
        SavedBoxTexts[i] = txtSubscriber[i]->text();
    txtSubscriber[0]->setFocus();
    EditingRecord = 1;
    enterEditing();
}

void KaSubscribers::cmdCancel_Click()
{
    const int index = lstS->currentIndex().row();
    // SavedBoxTexts belongs to an edit. After New it may still hold the texts of an earlier one,
    // so it is left out there.
    if (RecordMode != 1) {
        for (int i = 0; i < 6; ++i)
            txtSubscriber[i]->setText(SavedBoxTexts[i]);
    }
    setSave(false);
    setNew(true);
    setEdit(false);
    setDelete(false);
    setCloseCommand(true);
    // Comes after Edit and Delete are switched off: selectRow() on the current row runs
    // lstS_Click(), which switches them on again if the record is still there. The other way round
    // they would stay off.
    if (index >= 0) {
        selectRow(index);
    } else {
        // No stored record to show.
        clearBoxes();
        m_shownKey = -1;
    }
    returnToBrowsing();
    EditingRecord = 0;
}

void KaSubscribers::showStoreFailure(const QString& reason)
{
    QString text = LangLong(QStringLiteral("4103"));
    if (!reason.isEmpty())
        text += CrLf + CrLf + reason;
    platform::messageBox(text, platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("Kestrum"),
                         QStringLiteral("4103"));
}

void KaSubscribers::cmdSave_Click()
{
    if (EditingRecord != 1)
        return;
    const QString email = txtSubscriber[1]->text();
    // An empty address is allowed; a wrong one stops the save with the text selected, and editing
    // goes on.
    if (!email.isEmpty() && CheckEMailAddress(email, 1) != EMailValid) {
        txtSubscriber[1]->selectAll();
        txtSubscriber[1]->setFocus();
        return;
    }
    const QString id = lblSID->text();
    // A new record with nothing but blanks is given up through cmdCancel_Click(). With something
    // typed but no name, it gets the text that LoadSubscribersList() also passes as namelessName.
    if (RecordMode == 1) {
        bool allBlank = true;
        for (QLineEdit* box : txtSubscriber)
            allBlank = allBlank && box->text().trimmed().isEmpty();
        if (allBlank) {
            platform::messageBox(LangLong(QStringLiteral("082")), platform::Buttons::Ok, platform::Icon::None,
                                 QStringLiteral("Kestrum"), QStringLiteral("082"));
            cmdCancel_Click();
            return;
        }
        if (txtSubscriber[0]->text().trimmed().isEmpty())
            txtSubscriber[0]->setText(LangLong(QStringLiteral("011")));
    }

    // The values go by position: the ID first, then boxes 0 to 5 in the sequence showRecord()
    // fills them. A new field has to be added in both places.
    const SubscriberRecord record = {id,
                                     txtSubscriber[0]->text(),
                                     txtSubscriber[1]->text(),
                                     txtSubscriber[2]->text(),
                                     txtSubscriber[3]->text(),
                                     txtSubscriber[4]->text(),
                                     txtSubscriber[5]->text()};
    // insert() answers a key, update() just success, so both are brought to one key here; below 0
    // means failure.
    qint64 savedKey = -1;
    if (RecordMode == 1) {
        savedKey = m_data.insert(record);
    } else if (m_data.update(m_shownKey, record)) {
        savedKey = m_shownKey;
    }
    if (savedKey < 0) {
        // Nothing was stored: the record stays open as typed.
        showStoreFailure(m_data.lastError());
        return;
    }

    LoadSubscribersList();
    // Looked up by key, since a changed name or address can move the record to another row. It may
    // also be missing from the list; the negative row then becomes row 0 below.
    const int row = m_model->rowOfKey(savedKey);
    setSave(false);
    setNew(true);
    setEdit(false);
    setDelete(false);
    setCloseCommand(true);
    // Comes after the switches above, because showing the record is what enables Edit and Delete
    // again.
    if (m_model->rowCount() > 0)
        selectRow(row >= 0 ? row : 0);
    returnToBrowsing();
    EditingRecord = 0;
    ShowNumOfAddressesInDatabase();
}

void KaSubscribers::cmdDel_Click()
{
    if (EditingRecord == 1 || m_shownKey < 0)
        return;
    const platform::Answer answer = platform::messageBox(
        LangStr(QStringLiteral("009")) + CrLf + txtSubscriber[0]->text() + QLatin1Char('?'),
        platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Kestrum"), QStringLiteral("009"));
    if (answer != platform::Answer::Yes)
        return;
    const int current = lstS->currentIndex().row();
    // The row to show after the deletion. Of 5 rows, deleting row 4 gives 3; deleting row 2 keeps
    // 2, which then holds the next record. A single row 0 gives -1, and nothing is selected below.
    const int target = current == m_model->rowCount() - 1 ? current - 1 : current;
    // A failed deletion is reported, yet the list is read again, so it follows what is really
    // stored.
    if (!m_data.remove(m_shownKey))
        showStoreFailure(m_data.lastError());
    LoadSubscribersList();
    if (m_model->rowCount() > 0 && target >= 0)
        selectRow(qMin(target, m_model->rowCount() - 1));
    ShowNumOfAddressesInDatabase();
    setDelete(false);
    setEdit(false);
}

void KaSubscribers::cmdWriteLabels_Click()
{
    if (!m_windows.labelWriter || EditingRecord == 1)
        return;
    // labelWriter makes the widget; the unique_ptr owns it and deletes it once the modal dialog
    // has ended.
    std::unique_ptr<QWidget> writer(m_windows.labelWriter());
    if (writer)
        platform::showModal(writer.get());
}

void KaSubscribers::applyListModePicture()
{
    imgList->setPixmap(subscriberPixmap(
        RegisterListMode == 1 ? SubscriberPicture::ListByName : SubscriberPicture::ListByEMail, 32));
    cmdList->setToolTip(LangLong(RegisterListMode == 1 ? QStringLiteral("084") : QStringLiteral("085")));
}

// Follows the radio buttons alone: RegisterListMode and the list change when cmdList_Click()
// applies the choice.
void KaSubscribers::optL_Click(int index)
{
    cmdList->setIcon(
        subscriberIcon(index == 1 ? SubscriberPicture::ListByName : SubscriberPicture::ListByEMail));
    chkNameless->setText(LangLong(index == 1 ? QStringLiteral("087") : QStringLiteral("086")));
}

void KaSubscribers::cmdList_Click()
{
    if (EditingRecord == 1)
        return;
    RegisterListMode = optL[0]->isChecked() ? 0 : 1;
    applyListModePicture();
    // With a register that cannot be used, the mode still changes and is stored on closing; the
    // new listing is left out.
    if (registerWritable()) {
        LoadSubscribersList();
        ShowNumOfAddressesInDatabase();
    }
}

void KaSubscribers::cmdHelp_Click()
{
    ShowNetHelp(this, QStringLiteral("SubScribers"));
}

void KaSubscribers::cmdClose_Click()
{
    // In an MDI area the frame around this widget has to be closed; it passes the close on to
    // closeEvent() here, which can refuse it.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->close();
}

void KaSubscribers::closeEvent(QCloseEvent* event)
{
    // Settings and address list are saved before the test for an open record, so they are kept
    // even when the close is refused. The mode saved is the applied one, not a radio button chosen
    // since.
    WriteIni(QStringLiteral("Sbscr"), QStringLiteral("Lst"), QString::number(RegisterListMode), SettingsFile);
    WriteIni(QStringLiteral("Sbscr"), QStringLiteral("NLess"),
             chkNameless->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), SettingsFile);
    if (ListChanged == 1)
        SaveSimpleList();
    // The close commands are off during editing, but the frame's own close button still leads
    // here; refusing keeps the typed record.
    if (EditingRecord == 1) {
        event->ignore();
        return;
    }
    event->accept();
}

bool KaSubscribers::eventFilter(QObject* watched, QEvent* event)
{
    // The menu's shortcuts win over the record boxes' own keys (a line edit
    // takes Ctrl+Z as undo; here it is Cancel).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action :
             {mnuNewPost, mnuEditPost, mnuSavePost, mnuCancelEditPost, mnuDeletePost, mnuPrintLabels}) {
            // Returning true without accepting the event keeps it from the line edit, and Qt goes
            // on to look for the shortcut. A disabled action is passed over, so its keys keep
            // their meaning in the box.
            if (action->isEnabled() && action->shortcut() == pressed)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --------------------------------------------------------------- the pane

void KaSubscribers::LoadMailLists()
{
    {
        // Filling the box moves its current index and would run cmbEMailLists_Click() on a half
        // filled box; the call at the end runs it once.
        const QSignalBlocker block(cmbEMailLists);
        cmbEMailLists->clear();
        // Entry 0 stands for no list, so the real lists start at index 1.
        cmbEMailLists->addItem(LangStr(QStringLiteral("809")));
        // The shown name is cut to kSubscriberDisplayField characters; the file is found through
        // the item data, not through the name.
        for (const maillists::MailListEntry& list :
             maillists::readMailLists(MailListDir, QStringLiteral("LML")))
            cmbEMailLists->addItem(list.name.left(kSubscriberDisplayField), list.fileName);
        cmbEMailLists->setCurrentIndex(0);
    }
    cmbEMailLists_Click();
}

void KaSubscribers::cmbEMailLists_Click()
{
    // Comes first, while lstSimple, CurrentListName and CurrentListPath still belong to the list
    // being left; later the changes would go into the wrong file.
    if (ListChanged == 1) {
        SaveSimpleList();
        ListChanged = 0;
    }
    const int index = cmbEMailLists->currentIndex();
    if (index > 0) {
        CurrentListName = cmbEMailLists->itemText(index).trimmed();
        CurrentListPath
            = platform::joinPath(MailListDir, cmbEMailLists->itemData(index).toString().trimmed());
        LoadSimpleList(CurrentListPath);
        cmdDelSimple->setEnabled(false);
        cmdDelEMailList->setEnabled(true);
        mnuRemoveList->setEnabled(true);
        frameEMailList->show();
    } else {
        cmdDelEMailList->setEnabled(false);
        mnuRemoveList->setEnabled(false);
        frameEMailList->hide();
        CurrentListName.clear();
        CurrentListPath.clear();
    }
    cmdEditLine->setEnabled(false);
    MakeEMailListMenuModes();
}

void KaSubscribers::LoadSimpleList(const QString& path)
{
    lstSimple->clear();
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) {
        lstSimple->addItems(maillists::addressesOf(ReadTextFile(path, QStringLiteral("RSL"))));
    }
    // A list file that is gone shows as empty; nothing of the list shown
    // before stays in the box.
    ShowNumOfAddressesInList();
}

void KaSubscribers::ShowNumOfAddressesInList()
{
    lblNumOfInList->setText(QString::number(lstSimple->count()) + QLatin1Char(' ')
                            + LangLong(QStringLiteral("051")));
}

void KaSubscribers::SaveSimpleList()
{
    // isHidden() tells whether the frame itself was hidden. isVisible() would also be false while
    // the whole window is not shown, and the save would be skipped then.
    if (frameEMailList->isHidden() || CurrentListName.isEmpty() || CurrentListPath.isEmpty())
        return;
    QStringList addresses;
    addresses.reserve(lstSimple->count());
    for (int i = 0; i < lstSimple->count(); ++i)
        addresses.append(lstSimple->item(i)->text());
    SaveTextFile(maillists::listText(addresses, CurrentListName), CurrentListPath,
                 QStringLiteral("SaveEMLst"));
}

void KaSubscribers::MakeEMailListMenuModes()
{
    // With no list open the three address items are off whatever their buttons say, since
    // cmdAddSimple stays enabled inside the hidden frame.
    if (!frameEMailList->isHidden()) {
        mnuAddMailAddress->setEnabled(cmdAddSimple->isEnabled());
        mnuEditSelected->setEnabled(cmdEditLine->isEnabled());
        mnuDelSelected->setEnabled(cmdDelSimple->isEnabled());
    } else {
        mnuAddMailAddress->setEnabled(false);
        mnuEditSelected->setEnabled(false);
        mnuDelSelected->setEnabled(false);
    }
}

void KaSubscribers::cmdNewEMailList_Click()
{
    if (EditingRecord == 1)
        return;
    // An empty string slot selects the name mode of KaString. Save empties the result slot, so
    // "Cancel" still standing there afterwards means Cancel or the close box.
    DialogStringSlot.clear();
    DialogResultSlot = QStringLiteral("Cancel");
    {
        KaString dialog(this);
        platform::showModal(&dialog);
    }
    if (DialogResultSlot == QLatin1String("Cancel")) {
        DialogStringSlot.clear();
        DialogResultSlot.clear();
        return;
    }
    const QString name = maillists::storableName(DialogStringSlot);
    DialogStringSlot.clear();
    DialogResultSlot.clear();
    // Tested against the lists there are, so a new list never replaces one.
    const QString id = MakeFileID(0, MailListDir, maillists::listExtension());
    if (id.isEmpty())
        return;
    SaveTextFile(maillists::newListText(name),
                 platform::joinPath(MailListDir, id + maillists::listExtension()), QStringLiteral("NewMLst"));
    // Also saves pending changes of the list that was open: cmbEMailLists_Click() runs at its end,
    // while CurrentListPath still names that list.
    LoadMailLists();
    int chosen = 0;
    for (int i = 1; i < cmbEMailLists->count(); ++i) {
        if (cmbEMailLists->itemText(i).trimmed() == name.trimmed()) {
            chosen = i;
            break;
        }
    }
    // LoadMailLists() has left the box on entry 0; the change of index opens the chosen list
    // through cmbEMailLists_Click(). Without a match chosen is 0 and no list is open.
    if (chosen != cmbEMailLists->currentIndex())
        cmbEMailLists->setCurrentIndex(chosen);
    cmdEditLine->setEnabled(false);
    mnuEditSelected->setEnabled(false);
}

void KaSubscribers::cmdDelEMailList_Click()
{
    const int index = cmbEMailLists->currentIndex();
    if (index <= 0)
        return;
    const platform::Answer answer = platform::messageBox(
        LangLong(QStringLiteral("031")) + CrLf + cmbEMailLists->itemText(index).trimmed() + QLatin1Char('?'),
        platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Kestrum"), QStringLiteral("031"));
    if (answer != platform::Answer::Yes)
        return;
    // Comes before LoadMailLists(), whose cmbEMailLists_Click() would otherwise save the pending
    // changes and write the deleted file anew.
    ListChanged = 0;
    const QString file = cmbEMailLists->itemData(index).toString().trimmed();
    // Only a list file directly in the list folder is deleted, a link as a
    // link.
    if (platform::isBareName(file))
        platform::removeFileInside(platform::joinPath(MailListDir, file), MailListDir);
    LoadMailLists();
    cmdEditLine->setEnabled(false);
    mnuEditSelected->setEnabled(false);
}

void KaSubscribers::cmdAddSimple_Click()
{
    if (frameEMailList->isHidden() || !cmdAddSimple->isEnabled())
        return;
    DialogStringSlot.clear();
    {
        KaInternetMailingListImport dialog(this);
        platform::showModal(&dialog);
    }
    // The import leaves "" on Cancel; text there means lines to add. They reach the file when
    // another list is chosen or the window closes.
    if (!DialogStringSlot.isEmpty())
        ListChanged = 1;
    AddLinesToListBox(lstSimple, DialogStringSlot);
    DialogStringSlot.clear();
    ShowNumOfAddressesInList();
}

void KaSubscribers::cmdEditLine_Click()
{
    QListWidgetItem* item = lstSimple->currentItem();
    if (frameEMailList->isHidden() || !item || !cmdEditLine->isEnabled())
        return;
    DialogStringSlot = item->text();
    {
        KaSubscrEditEMail dialog(this);
        platform::showModal(&dialog);
    }
    // Cancel empties the slot, while the close box leaves the old address, which is then put back
    // unchanged.
    if (!DialogStringSlot.isEmpty()) {
        item->setText(DialogStringSlot);
        ListChanged = 1;
    }
    DialogStringSlot.clear();
}

void KaSubscribers::cmdDelSimple_Click()
{
    if (frameEMailList->isHidden() || lstSimple->count() == 0 || lstSimple->currentRow() < 0)
        return;
    const int before = lstSimple->count();
    DeleteSelectedListItems(lstSimple);
    // An unchanged count means that nothing was deleted, so the list is not marked as changed.
    if (lstSimple->count() == before)
        return;
    lstSimple->clearSelection();
    // Comes after clearSelection(), whose signal can run lstSimple_Click() and switch these on
    // again.
    cmdEditLine->setEnabled(false);
    mnuEditSelected->setEnabled(false);
    cmdDelSimple->setEnabled(false);
    mnuDelSelected->setEnabled(false);
    ShowNumOfAddressesInList();
    ListChanged = 1;
}

void KaSubscribers::lstSimple_Click()
{
    // The address list stays clickable while a record is edited; without this test a click would
    // enable what enterEditing() has switched off.
    if (EditingRecord == 1)
        return;
    cmdEditLine->setEnabled(true);
    mnuEditSelected->setEnabled(true);
    const bool any = lstSimple->count() > 0;
    cmdDelSimple->setEnabled(any);
    mnuDelSelected->setEnabled(any);
}
