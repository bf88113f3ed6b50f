/*
 * Runs the program's main window: it builds the menus, reads the start settings, hosts the other
 * windows and ends the program through the logo window. The other windows come in as maker
 * functions through setWindows; a command whose maker is empty is disabled, and the show helpers
 * do nothing for it. Start and farewell are shared with the logo window through its timers, the
 * common sound host and the globals SoundOff, NoFlyIn and SoundFinished. load must run before the
 * first activation, because that is when the logo starts and the start sound opened by load is
 * due.
 */
#include "frame/KaMDI.h"

#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/FileIds.h"
#include "frame/FormTools.h"
#include "frame/FrameArtwork.h"
#include "frame/HomePage.h"
#include "frame/IniFiles.h"
#include "frame/KaAbout.h"
#include "frame/KaDefaultSettings2.h"
#include "frame/KaLogo.h"
#include "frame/Lang.h"
#include "frame/LetIn.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"
#include "frame/StartUp.h"
#include "platform/FileSystem.h"
#include "platform/Modal.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramStyle.h"
#include "platform/Prompter.h"
#include "platform/ShellOpener.h"
#include "platform/SoundHost.h"
#include "platform/Timers.h"
#include "platform/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <memory>

namespace {

KaMDI* g_main = nullptr;

// Designed size 11880 x 8310 twips.
constexpr int kWidth = platform::px(11880);
constexpr int kHeight = platform::px(8310);

// The path of a sound in the program's "aud" folder, or the empty text when
// there is no such file. The name comes from the settings file, so it must be
// a bare file name.
QString soundFileInAud(const QString& name)
{
    if (!platform::isBareName(name))
        return QString();
    const QString path = platform::joinPath(platform::joinPath(ProgramDir, QStringLiteral("aud")), name);
    return QFileInfo(path).isFile() ? path : QString();
}

// Closes the sound device and opens `name` from aud for the start or the
// farewell. True when a sound is open now.
bool openSound(const QString& name)
{
    const QString path = soundFileInAud(name);
    // Leaving before the host is touched keeps whatever sound it had open; false then tells
    // closeRequest that no close sound is ready.
    if (path.isEmpty())
        return false;
    platform::SoundHost* host = platform::soundHost();
    host->close();
    host->setFileName(path);
    return host->open();
}

// Falls back to the delivered name only when the key is missing or empty. A name that is set but
// has no file in "aud" is still returned, and openSound then opens nothing.
QString soundName(const QString& key, const QString& delivered)
{
    const QString name = ReadIni(QStringLiteral("Audio"), key, QString(), SettingsFile);
    return name.isEmpty() ? delivered : name;
}

} // namespace

KaMDI* MainWindow()
{
    return g_main;
}

// The artwork must be registered before the first picture is read, and the menus must exist before
// updateCommands, which uses their actions unchecked. The menus have no texts until LoadLang runs.
KaMDI::KaMDI(QWidget* parent)
    : platform::MdiMainWindow(parent)
{
    g_main = this;
    InitFrameArtwork();
    setObjectName(QStringLiteral("KaMDI"));
    // The window shows with the small icon; the large one, which costs as
    // much to decode and hand to the window system as the rest of the
    // window, joins it once the window is on the screen.
    QIcon icon(platform::pngPixmap(QStringLiteral(":/frame/res/icon-32.png")));
    QApplication::setWindowIcon(icon);
    mdiArea()->setBackground(Qt::white);
    resize(kWidth, kHeight);

    timerOpenLetterControl = platform::createTimer(this, 100);
    timerOpenLetterControl->setObjectName(QStringLiteral("timerOpenLetterControl"));
    // Stopping first makes the repeating timer fire once per start. The letter choice is modal and
    // runs its own event loop, so a running timer would keep ticking behind it.
    connect(timerOpenLetterControl, &QTimer::timeout, this, [this] {
        timerOpenLetterControl->stop();
        openLetterControl();
    });

    buildMenus();
    updateCommands();
}

KaMDI::~KaMDI()
{
    // Cleared only by the window that is registered, so that destroying an older one does not
    // unregister its successor.
    if (g_main == this)
        g_main = nullptr;
}

// Both helpers take the member by reference, so one call makes the object and stores it in its
// field. The object names are fixed here, while the visible texts stay empty until LoadLang and
// can change with the language.
void KaMDI::buildMenus()
{
    auto action = [this](QMenu* menu, QAction*& member, const char* name, const QKeySequence& keys,
                         void (KaMDI::*command)()) {
        member = menu->addAction(QString());
        member->setObjectName(QLatin1String(name));
        if (!keys.isEmpty())
            member->setShortcut(keys);
        connect(member, &QAction::triggered, this, command);
    };
    auto menu = [this](QMenu*& member, const char* name) {
        member = new QMenu(this);
        member->setObjectName(QLatin1String(name));
        member->menuAction()->setObjectName(QLatin1String(name));
    };

    menu(mnuFile, "mnuFile");
    action(mnuFile, mnuNewLetter, "mnuNewLetter", QKeySequence(Qt::CTRL | Qt::Key_N), &KaMDI::newLetter);
    action(mnuFile, mnuOpenKaLetter, "mnuOpenKaLetter", QKeySequence(Qt::CTRL | Qt::Key_L),
           &KaMDI::openLetterControl);
    action(mnuFile, mnuSubscribersReg, "mnuSubscribersReg", QKeySequence(Qt::CTRL | Qt::Key_R),
           &KaMDI::showSubscribers);
    mnuFile->addSeparator();
    action(mnuFile, mnuNewTemplate, "mnuNewTemplate", QKeySequence(), &KaMDI::showTemplateEditor);
    mnuFile->addSeparator();
    action(mnuFile, mnuSettings, "mnuSettings", QKeySequence(), &KaMDI::showSettings);
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QString());
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // Exit goes through close(), so the menu command and the window's own close button both end up
    // in closeEvent and the farewell.
    connect(mnuExit, &QAction::triggered, this, [this] { close(); });

    menu(mnuPublishing, "mnuPublishing");
    action(mnuPublishing, mnuEMailer, "mnuEMailer", QKeySequence(Qt::CTRL | Qt::Key_E),
           &KaMDI::showSendWindow);
    action(mnuPublishing, mnuPrint, "mnuPrint", QKeySequence(Qt::CTRL | Qt::Key_P), &KaMDI::showPrinter);
    mnuPublishing->addSeparator();
    action(mnuPublishing, mnuNetSet, "mnuNetSet", QKeySequence(), &KaMDI::showInternetSettings);

    menu(mnuAbout, "mnuAbout");
    action(mnuAbout, mnuMyHomepage, "mnuMyHomepage", QKeySequence(Qt::CTRL | Qt::Key_H),
           &KaMDI::openMyHomepage);
    mnuAbout->addSeparator();
    action(mnuAbout, mnuNetManual, "mnuNetManual", QKeySequence(Qt::CTRL | Qt::Key_M), &KaMDI::openNetManual);
    action(mnuAbout, mnuRizeDuzaruHome, "mnuRizeDuzaruHome", QKeySequence(), &KaMDI::openProductPage);
    mnuAbout->addSeparator();
    action(mnuAbout, mnuAboutThisSoftware, "mnuAboutThisSoftware", QKeySequence(), &KaMDI::showAbout);

    setMainMenus({mnuFile, mnuPublishing, mnuAbout});
}

// Replaces the whole set, so a maker left empty in the new set disables its command even if it was
// there before.
void KaMDI::setWindows(const KaMDIWindows& windows)
{
    m_windows = windows;
    updateCommands();
}

void KaMDI::updateCommands()
{
    // Commands whose windows this build does not have stay disabled.
    mnuNewLetter->setEnabled(bool(m_windows.letterControl) && bool(m_windows.letterEditor));
    // Both letter commands need both windows, since openLetter runs the letter choice first and
    // then the editor.
    mnuOpenKaLetter->setEnabled(bool(m_windows.letterControl) && bool(m_windows.letterEditor));
    mnuSubscribersReg->setEnabled(bool(m_windows.subscribers));
    mnuNewTemplate->setEnabled(bool(m_windows.templateEditor));
    mnuEMailer->setEnabled(bool(m_windows.sendWindow));
    mnuPrint->setEnabled(bool(m_windows.printer));
    mnuNetSet->setEnabled(bool(m_windows.internetSettings));
}

void KaMDI::load()
{
    CenterForm(this);
    MakeGlobalValues();
    MakeIDCompareFile();
    SaveRegSetting(QStringLiteral("Tarnvik"), QStringLiteral("Rizeduzaru1.6"), QStringLiteral("Path"),
                   ProgramDir);
    UserName = ReadIni(QStringLiteral("C"), QStringLiteral("Name"), QString(), SettingsFile);
    SoundOff = ReadIniNumber(QStringLiteral("Audio"), QStringLiteral("NoPlay"), QString(), SettingsFile);
    NoFlyIn = ReadIniNumber(QStringLiteral("Audio"), QStringLiteral("NoFly"), QString(), SettingsFile);
    // The sound is only opened here; the logo's first fly-in tick plays it. SoundOff therefore has
    // to be read before this point.
    if (SoundOff == 0)
        openSound(soundName(QStringLiteral("User1"), QStringLiteral("tvoaud")));
    setWindowTitle(ProductTitle);
    LoadLang();
}

void KaMDI::LoadLang()
{
    const QString cap = QStringLiteral("Cap");
    mnuFile->setTitle(LangText(cap, QStringLiteral("1700")));
    mnuNewLetter->setText(LangText(cap, QStringLiteral("1701")));
    mnuOpenKaLetter->setText(LangText(cap, QStringLiteral("1702")));
    mnuSubscribersReg->setText(LangText(cap, QStringLiteral("1703")));
    mnuNewTemplate->setText(LangText(cap, QStringLiteral("17031")));
    mnuSettings->setText(LangText(cap, QStringLiteral("1704")));
    mnuExit->setText(LangText(cap, QStringLiteral("1705")));
    mnuPublishing->setTitle(LangText(cap, QStringLiteral("1706")));
    mnuEMailer->setText(LangText(cap, QStringLiteral("1707")));
    mnuPrint->setText(LangText(cap, QStringLiteral("1708")));
    mnuNetSet->setText(LangText(cap, QStringLiteral("1709")));
    mnuAbout->setTitle(LangText(cap, QStringLiteral("1710")));
    mnuMyHomepage->setText(LangText(cap, QStringLiteral("1711")));
    mnuNetManual->setText(LangText(cap, QStringLiteral("1712")));
    mnuRizeDuzaruHome->setText(LangText(cap, QStringLiteral("1713")));
    mnuAboutThisSoftware->setText(LangText(cap, QStringLiteral("1715")));
}

// Null until ShowLogo(1) has run for the first time, which may be from a resize, the first
// activation or a close request.
KaLogo* KaMDI::logo() const
{
    return LogoWindow();
}

// The handler is kept as well as passed on, because the logo may not exist yet. Each place here
// that can create the logo hands it over again; a logo without one would end the application's
// event loop instead.
void KaMDI::setEndHandler(std::function<void()> handler)
{
    m_endHandler = std::move(handler);
    if (KaLogo* l = logo())
        l->setEndHandler(m_endHandler);
}

bool KaMDI::event(QEvent* e)
{
    // The flag lets only the first show event add the large icon; later ones, as after hiding the
    // window, would add it again.
    if (e->type() == QEvent::Show && !m_largeIcon) {
        m_largeIcon = true;
        QTimer::singleShot(0, this, [] {
            QIcon icon = QApplication::windowIcon();
            icon.addPixmap(platform::pngPixmap(QStringLiteral(":/frame/res/icon-256.png")));
            QApplication::setWindowIcon(icon);
        });
    }
    if (e->type() == QEvent::WindowActivate && LogoShown == 0)
        firstActivation();
    return platform::MdiMainWindow::event(e);
}

void KaMDI::firstActivation()
{
    // The sound system starts once the window shows, never before it (its
    // start waits for the machine's sound server), and before the start
    // sound's first fly-in step plays.
    if (SoundOff == 0)
        QTimer::singleShot(0, this, [] { platform::soundHost()->prepare(); });
    ShowLogo(1);
    if (KaLogo* l = logo()) {
        if (m_endHandler)
            l->setEndHandler(m_endHandler);
        // A resize may have made the logo earlier, but the fly-in starts only here, with the first
        // activation.
        l->tmrFlyIn->start();
    }
    LogoShown = 1;
}

void KaMDI::resizeEvent(QResizeEvent* e)
{
    platform::MdiMainWindow::resizeEvent(e);
    // Makes the logo if needed and centres it again: in a client area 1000 pixels wide the 768
    // pixel frame lands at x = 116. In an area smaller than the frame it stays at 0.
    ShowLogo(1);
    if (KaLogo* l = logo(); l && m_endHandler)
        l->setEndHandler(m_endHandler);
}

void KaMDI::closeEvent(QCloseEvent* e)
{
    // The program ends from the logo window when the farewell is over.
    e->ignore();
    closeRequest();
}

// Starts the farewell and returns true, or returns false with nothing started when a child window
// stays open, for example over unsaved work. The program is still running on return; the logo's
// timers end it later.
bool KaMDI::closeRequest()
{
    QList<QWidget*> keep;
    // The logo is spared because the farewell plays in it, and it refuses to close until that is
    // over.
    if (KaLogo* l = logo())
        keep.append(l);
    if (!closeChildWindows(keep))
        return false;

    if (!logo())
        ShowLogo(1);
    KaLogo* l = logo();
    if (m_endHandler)
        l->setEndHandler(m_endHandler);
    bool opened = false;
    if (SoundOff == 0)
        opened = openSound(soundName(QStringLiteral("User2"), QStringLiteral("tvcaud")));
    // Without a close sound the pictures fly at once, even when NoFlyIn is 1: four ticks of 50 ms
    // and the 300 ms end timer, about half a second in all.
    l->setCloseSoundOpened(opened);
    // A start sound that played to its end has left 99 here. Without the reset the close sound
    // would count as already finished and never be played.
    SoundFinished = 0;
    l->tmrFlyAway->start();
    return true;
}

QWidget* KaMDI::showChild(const std::function<QWidget*()>& make)
{
    if (!make)
        return nullptr;
    QWidget* child = make();
    if (!child)
        return nullptr;
    addChild(child);
    child->show();
    return child;
}

// The window is destroyed as soon as it closes, so its result has to be left elsewhere, as the
// letter choice does in LetterChoice.
void KaMDI::showModalWindow(const std::function<QWidget*()>& make)
{
    if (!make)
        return;
    std::unique_ptr<QWidget> window(make());
    if (window)
        platform::showModal(window.get());
}

void KaMDI::newLetter()
{
    openLetter(true);
}
void KaMDI::openLetterControl()
{
    openLetter(false);
}

// Runs the letter choice, copies its result to CurrentLetter and opens the editor on it.
// m_openingLetter turns away a second call, such as one from the timer, while the modal choice is
// still open.
void KaMDI::openLetter(bool isNew)
{
    if (!m_windows.letterControl || !m_windows.letterEditor || m_openingLetter)
        return;
    // The editor always shows the letter named by CurrentLetter: an open one
    // is closed first, with its own save question. When it stays open there
    // is nothing more to do.
    if (m_editor) {
        // The frame around the editor is closed, not just the editor inside it; a refused close
        // leaves the open letter and CurrentLetter as they were.
        QWidget* frame = m_editor->parentWidget() ? m_editor->parentWidget() : m_editor.data();
        if (!frame->close())
            return;
    }
    m_openingLetter = true;
    ResetLetterChoice();
    // Cancelled is the preset answer, so a choice window that closes without clearing it changes
    // nothing.
    LetterChoice.Cancelled = 1;
    NewLetterMode = isNew ? 1 : 0;
    showModalWindow(m_windows.letterControl);
    NewLetterMode = 0;
    m_openingLetter = false;
    if (LetterChoice.Cancelled == 1)
        return;
    // Must be filled before the editor is made, and before LetterChoice is reset below.
    CurrentLetter.ID = LetterChoice.ID;
    CurrentLetter.Date = LetterChoice.Date;
    CurrentLetter.Name = LetterChoice.Name;
    CurrentLetter.Cancelled = 0;
    m_editor = showChild(m_windows.letterEditor);
    ResetLetterChoice();
}

void KaMDI::showSubscribers()
{
    showChild(m_windows.subscribers);
}
void KaMDI::showTemplateEditor()
{
    showModalWindow(m_windows.templateEditor);
}
void KaMDI::showSendWindow()
{
    showChild(m_windows.sendWindow);
}
void KaMDI::showPrinter()
{
    showModalWindow(m_windows.printer);
}
void KaMDI::showInternetSettings()
{
    showModalWindow(m_windows.internetSettings);
}

// The language is applied again however the dialog was left. SoundOff and NoFlyIn are not read
// again here, whereas the name of the close sound is read afresh at each close request.
void KaMDI::showSettings()
{
    {
        KaDefaultSettings2 dialog(this);
        platform::showModal(&dialog);
    }
    LanguageFile = LanguageFileFromSettings();
    ApplyQtLanguage();
    SetTrashName();
    // The menu texts come last, once the chosen language file is set.
    LoadLang();
}

void KaMDI::openMyHomepage()
{
    // Trimming makes an address of blanks count as none, which brings up the message instead of
    // the browser.
    QString address = homePageAddress().trimmed();
    if (address.isEmpty()) {
        platform::messageBox(LangLong(QStringLiteral("089")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("089"));
        return;
    }
    // Typed in the internet settings as the user knows it: "www.example.org"
    // is the web page at that address.
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    platform::openWebAddress(address);
}

void KaMDI::openNetManual()
{
    ShowNetHelp(this, QString());
}

void KaMDI::openProductPage()
{
    platform::openWebAddress(WebAddresses.ProductPageUrl);
}

void KaMDI::showAbout()
{
    KaAbout about(this);
    platform::showModal(&about);
}
