#pragma once
// The send window: the user picks a letter and its address sources
// (subscriber register, address lists, quick list), counts the recipients,
// previews the page and sends. Send asks its questions, shows the confirm
// dialog, merges the quick list into the address book, prepares the job in
// web/upl and hands it to the transfer window. The choices survive a close
// in ism.def, the edition, subject and template of each letter in its index.
#include "platform/MdiMainWindow.h"

#include <QWidget>
#include <functional>

class AddressSources;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

// The windows of other parts of the program that the send window opens,
// each shown modally. A command whose window is not given stays disabled.
struct SendWindowHooks {
    std::function<QWidget*()> letterSettings; // on CurrentLetter
    std::function<QWidget*()> addressImport;  // answers in DialogStringSlot
    std::function<QWidget*()> addressBook;    // answers in DialogStringSlot
    std::function<QWidget*()> transferWindow; // runs the prepared job
    std::function<QWidget*()> internetSettings;
    // Send while an unfinished send is recorded: asks whether to resume it
    // or end it and runs that; true when none is left, so that the new send
    // may be prepared. Without it Send only says that one is recorded.
    std::function<bool()> unfinishedSend;
};

class KaInternetSendMail : public QWidget, public platform::MdiMenuProvider {
    Q_OBJECT
public:
    explicit KaInternetSendMail(const SendWindowHooks& hooks = {}, QWidget* parent = nullptr);
    ~KaInternetSendMail() override;

    QList<QMenu*> mdiMenus() const override;

    void LoadLetters();
    void LoadLang();
    void LoadDefaultSettingsSettings();
    void AddMailingListLine(const QString& fileName);
    void SaveCurrentSettings();
    void CheckEMailListMode();
    void CheckTestHTML();
    void CheckSendMail();
    void CheckCountAddresses();
    void CountMailAddreses();
    qint64 SubscriberEMail();
    qint64 MailListCount();
    void SaveToAddressBook();
    // DesignLetter from the window.
    void ReadLetterObjectForHTMLDesigning();

    // Commands.
    void letterChosen();
    void sendClicked();
    void previewClicked();
    void letterSettingsClicked();
    void pickListsClicked();
    void addSimpleClicked();
    void importFromTextClicked();
    void deleteQuickClicked();
    // File > Close and the close button: closes the window with its frame.
    void closeWindow();
    void blinkTick();

    qint16 AlreadySent = 0;
    qint16 SentBlinkCount = 0;

    QGroupBox* frameA[3] = {};
    QComboBox* cmbLetter = nullptr;
    QListWidget* lstArticles = nullptr;
    QLineEdit* txtTemplateName = nullptr;
    QPushButton* cmdLetterSettings = nullptr;
    QCheckBox* chkSubscriberRegister = nullptr;
    QCheckBox* chkEmailLists = nullptr;
    QListWidget* lstMailLists = nullptr;
    QPushButton* cmdPickEMailingLists = nullptr;
    QCheckBox* chkQuicklist = nullptr;
    QListWidget* lstQuickList = nullptr;
    QPushButton* cmdAddSimple = nullptr;
    QPushButton* cmdDelQuick = nullptr;
    QPushButton* cmdImportFromText = nullptr;
    QLabel* lblHelp[2] = {};
    QLabel* lblCaption[6] = {}; // over letter, template, counts, articles, subject, edition
    QLabel* lblLetterName = nullptr;
    QLineEdit* txtEdition = nullptr;
    QLineEdit* txtMailSubjectLine = nullptr;
    QPushButton* cmdCountAddresses = nullptr;
    QLabel* lblNumOfMailsInLists[2] = {};
    QLabel* lblNumOfMailAddrTotal[2] = {};
    QPushButton* cmdTestHTML = nullptr;
    QPushButton* cmdSendLetter = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;
    QLabel* lblSent = nullptr;
    QLabel* imgSent = nullptr;
    QTimer* tmrSent = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuInternetSettings = nullptr;
    QAction* mnuExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 m_countedTotal = 0; // the total of the last count
    QString chosenLetterId() const;
    QString chosenLetterName() const;
    QStringList listFileNames() const;
    QStringList quickEntries() const;
    void showModalHook(const std::function<QWidget*()>& make);
    void addFromDialog(const std::function<QWidget*()>& make);

    SendWindowHooks m_hooks;
    bool m_saved = false;
};
