// The thin quillpost executable: everything lives in the libraries. Here the
// windows of the program's parts are handed to the windows that open them; a
// command whose window is not given stays disabled.
#include "frame/DivuDudezo.h"
#include "frame/KaAbout.h"
#include "frame/KaMDI.h"
#include "letters/KaLetter.h"
#include "letters/KaOpen.h"
#include "letters/LetterWindows.h"
#include "printing/KaLabelWriter.h"
#include "printing/KaPrinter.h"
#include "sending/AddressSources.h"
#include "sending/KaInternetSendMail.h"
#include "sending/KaInternetSettings.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaInternetlQuicklistAddressBook.h"
#include "subscribers/KaSubscribers.h"
#include "templates/KaLetterEditBasicTemplate.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillpost"));
    QApplication::setApplicationVersion(VersionNumber());
    // The main window ends the program itself, after its farewell.
    QApplication::setQuitOnLastWindowClosed(false);

    // Windows that the letter editor opens; the editor hands its letter to the
    // printing window in DialogStringSlot.
    LetterWindows letterWindows;
    letterWindows.printer = [] { return new KaPrinter; };
    setLetterWindows(letterWindows);

    KaMDIWindows windows;
    windows.letterControl = [] { return new KaOpen; };
    windows.letterEditor = [] { return new KaLetter; };
    // A second register command only brings the open register forward.
    windows.subscribers = [] {
        KaSubscribersWindows registerWindows;
        registerWindows.labelWriter = [] { return new KaLabelWriter; };
        return KaSubscribers::showRegister(registerWindows);
    };
    // The main window's print command hands no letter in.
    windows.printer = [] {
        DialogStringSlot.clear();
        return new KaPrinter;
    };

    // The send window reads the subscriber register and the address lists
    // through the subscriber code.
    SubscriberAddressSources registerAndLists;
    setAddressSources(&registerAndLists);

    KaMDI window;
    windows.templateEditor = [&window]() -> QWidget* { return new KaLetterEditBasicTemplate(&window); };
    windows.internetSettings = [] { return new KaInternetSettings; };
    // One send window: a second use of the command brings it forward. Its
    // letter settings and transfer window come with the parts that build
    // them; until then those commands stay disabled.
    QPointer<KaInternetSendMail> sendWindow;
    windows.sendWindow = [&sendWindow]() -> QWidget* {
        if (sendWindow) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(sendWindow->parentWidget()))
                sub->mdiArea()->setActiveSubWindow(sub);
            return nullptr;
        }
        SendWindowHooks hooks;
        hooks.internetSettings = [] { return new KaInternetSettings; };
        hooks.addressImport = [] { return new KaInternetMailingListImport; };
        hooks.addressBook = [] { return new KaInternetlQuicklistAddressBook; };
        sendWindow = new KaInternetSendMail(hooks);
        return sendWindow.data();
    };
    window.setWindows(windows);
    // From here on SIGTERM, SIGHUP and the session's end ask the window to
    // close (served once the event loop runs), so the farewell always runs.
    window.watchEndRequests();
    window.load();
    window.show();
    window.activateWindow();
    return app.exec();
}
