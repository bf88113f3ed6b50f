#include "frame/ProgramWindows.h"

#include "frame/DivuDudezo.h"
#include "frame/KaMDI.h"
#include "frame/RecordFiles.h"
#include "letters/KaArticlesImport.h"
#include "letters/KaImageView.h"
#include "letters/KaLetter.h"
#include "letters/KaLetterSettings.h"
#include "letters/KaOpen.h"
#include "letters/LetterWindows.h"
#include "letters/PictureCommand.h"
#include "printing/KaLabelWriter.h"
#include "printing/KaPrinter.h"
#include "sending/AddressSources.h"
#include "sending/KaInternetSendMail.h"
#include "sending/KaInternetSendMailLog.h"
#include "sending/KaInternetSettings.h"
#include "sending/KaLetterPreview.h"
#include "subscribers/KaInternetMailingListImport.h"
#include "subscribers/KaInternetlQuicklistAddressBook.h"
#include "subscribers/KaSubscribers.h"
#include "templates/KaLetterEditBasicTemplate.h"
#include "templates/KaTemplatePicker.h"
#include "transport/TransferWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

void joinProgramWindows(KaMDI& mainWindow)
{
    // Windows that the letter editor and the letter control open. The editor
    // points CurrentLetter at its own letter before each of them, and hands
    // its letter to the printing window in DialogStringSlot.
    LetterWindows letterWindows;
    letterWindows.printer = [] { return new KaPrinter; };
    letterWindows.preview = [](KaLetter* editor) { return new KaLetterPreview(editor->articleItems()); };
    letterWindows.articlesImport = [](KaLetter* editor) { return new KaArticlesImport(editor->letterId()); };
    letterWindows.letterSettings = [] { return new KaLetterSettings; };
    letterWindows.pictureCommand = [](KaLetter* editor, int picture) {
        const bool removeState[2] = {editor->hasPicture(0), editor->hasPicture(1)};
        PictureCommand(picture, editor->letterId(), CurrentArticle, removeState, editor);
    };
    letterWindows.imageView = [] { return new KaImageView; };
    letterWindows.sendLogViewer = [] { return new KaInternetSendMailLog; };
    setLetterWindows(letterWindows);
    // The letter settings of the printing window; the window sets CurrentLetter
    // to its chosen letter and puts it back afterwards.
    KaPrinter::letterSettingsWindow() = [] { return new KaLetterSettings; };
    // The letter settings take their template values through the picker.
    setLetterSettingsTemplatePicker(pickTemplateName);

    // The send window reads the subscriber register and the address lists
    // through the subscriber code.
    static SubscriberAddressSources registerAndLists;
    setAddressSources(&registerAndLists);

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
    KaMDI* main = &mainWindow;
    windows.templateEditor = [main]() -> QWidget* { return new KaLetterEditBasicTemplate(main); };
    windows.internetSettings = [] { return new KaInternetSettings; };
    // One send window: a second use of the command brings it forward.
    auto sendWindow = std::make_shared<QPointer<KaInternetSendMail>>();
    windows.sendWindow = [sendWindow]() -> QWidget* {
        if (*sendWindow) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>((*sendWindow)->parentWidget()))
                sub->mdiArea()->setActiveSubWindow(sub);
            return nullptr;
        }
        // A send that an interruption left is offered first.
        OfferToResumeSend();
        SendWindowHooks hooks;
        hooks.internetSettings = [] { return new KaInternetSettings; };
        hooks.transferWindow = [] { return MakeTransferWindow(); };
        hooks.unfinishedSend = [] { return SettleUnfinishedSend(); };
        // On the letter chosen in the send window; CurrentLetter is put back.
        hooks.letterSettings = [] { return new KaLetterSettings; };
        hooks.addressImport = [] { return new KaInternetMailingListImport; };
        hooks.addressBook = [] { return new KaInternetlQuicklistAddressBook; };
        *sendWindow = new KaInternetSendMail(hooks);
        return sendWindow->data();
    };
    mainWindow.setWindows(windows);
}
