#pragma once
// The main window: the program's start object. Its load() runs the whole
// start-up; its menu leads into every part of the program; every request to
// close it (Exit, the close box, the end of the session, SIGTERM/SIGHUP)
// closes the child windows and starts the logo window's farewell, after
// which the program ends.
#include "platform/MdiMainWindow.h"

#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QTimer;
class KaLogo;

// The windows of the other parts of the program that the menu opens. A
// command whose window is not given stays disabled.
struct KaMDIWindows {
    std::function<QWidget*()> letterControl;    // KaOpen, shown modally; answers in LetterChoice
    std::function<QWidget*()> letterEditor;     // KaLetter, a child window on CurrentLetter
    std::function<QWidget*()> subscribers;      // KaSubscribers, a child window
    std::function<QWidget*()> templateEditor;   // KaLetterEditBasicTemplate, modal
    std::function<QWidget*()> sendWindow;       // KaInternetSendMail, a child window
    std::function<QWidget*()> printer;          // KaPrinter, modal
    std::function<QWidget*()> internetSettings; // KaInternetSettings, modal
};

class KaMDI : public platform::MdiMainWindow {
    Q_OBJECT
public:
    explicit KaMDI(QWidget* parent = nullptr);
    ~KaMDI() override;

    // The start-up: paths, folders and files, the used-ID list, the program
    // folder in the per-user store, the user's name, the sound switches, the
    // start sound, the caption and the menu captions. Run once, before show().
    void load();

    // Menu captions from the current language file.
    void LoadLang();

    void setWindows(const KaMDIWindows& windows);

    // Asks the program to end: closes the child windows (each may refuse,
    // which ends the request), opens the close sound and starts the farewell.
    // True when the farewell runs.
    bool closeRequest();

    // What ends the program when the farewell is over (tests count the calls).
    void setEndHandler(std::function<void()> handler);

    KaLogo* logo() const;

    // The menu commands.
    void newLetter();
    void openLetterControl();
    void showSubscribers();
    void showTemplateEditor();
    void showSettings();
    void showSendWindow();
    void showPrinter();
    void showInternetSettings();
    void openMyHomepage();
    void openNetManual();
    void openProductPage();
    void showAbout();

    QMenu* mnuFile = nullptr;
    QAction* mnuNewLetter = nullptr;
    QAction* mnuOpenKaLetter = nullptr;
    QAction* mnuSubscribersReg = nullptr;
    QAction* mnuNewTemplate = nullptr;
    QAction* mnuSettings = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuPublishing = nullptr;
    QAction* mnuEMailer = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuNetSet = nullptr;
    QMenu* mnuAbout = nullptr;
    QAction* mnuMyHomepage = nullptr;
    QAction* mnuNetManual = nullptr;
    QAction* mnuRizeDuzaruHome = nullptr;
    QAction* mnuAboutThisSoftware = nullptr;

    // 100 ms; the letter editor starts it to open the letter control once.
    QTimer* timerOpenLetterControl = nullptr;

    // 0 until the first activation has shown the logo.
    qint16 LogoShown = 0;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void firstActivation();
    void openLetter(bool newLetter);
    QWidget* showChild(const std::function<QWidget*()>& make);
    void showModalWindow(const std::function<QWidget*()>& make);
    void updateCommands();

    KaMDIWindows m_windows;
    QPointer<QWidget> m_editor;
    std::function<void()> m_endHandler;
    bool m_openingLetter = false;
    bool m_largeIcon = false; // the large icon is added after the first showing
};

// The main window while it exists, else nullptr.
KaMDI* MainWindow();
