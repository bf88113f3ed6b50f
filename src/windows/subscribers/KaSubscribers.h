#pragma once
// The subscriber register: a child window of the main window that lists the
// subscribers by e-mail address or by name, shows one in six record boxes,
// and offers New, Edit, Save, Cancel and Delete. Its right-hand pane keeps the
// named address lists (.mlst files). While a record is open the window
// refuses to close, and so the program does too.
#include "platform/MdiMainWindow.h"
#include "subscribers/SubscriberDatabase.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace subscribers {
class SubscriberListModel;
}

// The windows of other parts that the register opens. A command whose window
// is not given stays disabled.
struct KaSubscribersWindows {
    std::function<QWidget*()> labelWriter; // KaLabelWriter, shown modally
};

class KaSubscribers : public QWidget, public platform::MdiMenuProvider {
    Q_OBJECT
public:
    explicit KaSubscribers(QWidget* parent = nullptr);
    ~KaSubscribers() override;

    // The register window that is open, or nullptr.
    static KaSubscribers* openWindow();
    // The main window's register command: brings an open register forward
    // and answers nullptr, else makes and loads a new one.
    static QWidget* showRegister(const KaSubscribersWindows& windows = {});

    void setWindows(const KaSubscribersWindows& windows);

    // The window's load and its first activation.
    void load();
    void activate();

    QList<QMenu*> mdiMenus() const override;

    // --- register
    void LoadLang();
    void LoadSubscribersList();
    void ShowNumOfAddressesInDatabase();
    void lstS_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDel_Click();
    void cmdWriteLabels_Click();
    void cmdList_Click();
    void cmdHelp_Click();
    void cmdClose_Click();
    void optL_Click(int index);

    // --- address-list pane
    void LoadMailLists();
    void LoadSimpleList(const QString& path);
    void ShowNumOfAddressesInList();
    void SaveSimpleList();
    void MakeEMailListMenuModes();
    void cmbEMailLists_Click();
    void cmdNewEMailList_Click();
    void cmdDelEMailList_Click();
    void cmdAddSimple_Click();
    void cmdEditLine_Click();
    void cmdDelSimple_Click();
    void lstSimple_Click();

    // Ready, or what the register file turned out to be (NotRegister,
    // AccessFile) when the window opened or listed it.
    subscribers::RegisterState registerState() const { return m_brokenState; }
    // The row key of the record shown, or -1.
    qint64 shownKey() const { return m_shownKey; }
    subscribers::SubscriberListModel* listModel() const { return m_model; }

    // Window variables.
    qint16 EditingRecord = 0;
    qint16 RecordMode = 0;
    qint16 ListingBusy = 0;
    QString SavedBoxTexts[6];
    qint16 FirstActivation = 0;
    qint16 RegisterListMode = 0;
    qint16 ListChanged = 0;
    QString CurrentListName;
    QString CurrentListPath;

    // Controls of the register.
    QGroupBox* frameA[3] = {};
    QListView* lstS = nullptr;
    QFrame* frameS = nullptr;
    QLineEdit* txtSubscriber[6] = {};
    QLabel* lblCaption[3] = {};
    QLabel* imgList = nullptr;
    QLabel* lblSID = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSave = nullptr;
    QRadioButton* optL[2] = {};
    QCheckBox* chkNameless = nullptr;
    QPushButton* cmdList = nullptr;
    QLabel* lblSubscrEMail = nullptr;
    QPushButton* cmdWriteLabels = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdClose = nullptr;

    // Controls of the pane.
    QComboBox* cmbEMailLists = nullptr;
    QPushButton* cmdNewEMailList = nullptr;
    QPushButton* cmdDelEMailList = nullptr;
    QFrame* frameEMailList = nullptr;
    QListWidget* lstSimple = nullptr;
    QLabel* lblNumOfInList = nullptr;
    QPushButton* cmdAddSimple = nullptr;
    QPushButton* cmdEditLine = nullptr;
    QPushButton* cmdDelSimple = nullptr;
    QLabel* lblHelp[1] = {};

    // Menus.
    QMenu* mnuFile = nullptr;
    QAction* mnuClose = nullptr;
    QMenu* mnuDatabase = nullptr;
    QAction* mnuNewPost = nullptr;
    QAction* mnuEditPost = nullptr;
    QAction* mnuSavePost = nullptr;
    QAction* mnuCancelEditPost = nullptr;
    QAction* mnuDeletePost = nullptr;
    QAction* mnuPrintLabels = nullptr;
    QMenu* mnuMailLists = nullptr;
    QAction* mnuNewList = nullptr;
    QAction* mnuRemoveList = nullptr;
    QAction* mnuAddMailAddress = nullptr;
    QAction* mnuEditSelected = nullptr;
    QAction* mnuDelSelected = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void placeControls();
    void connectControls();
    void setNew(bool on);
    void setEdit(bool on);
    void setDelete(bool on);
    void setSave(bool on);
    void setCancel(bool on);
    void setCloseCommand(bool on);
    void setLabels(bool on);
    void enterEditing();
    void returnToBrowsing();
    void selectRow(int row);
    void showRecord(const subscribers::SubscriberRecord& record);
    void clearBoxes();
    void registerUnusable(subscribers::RegisterState state, const QString& reason);
    void showStoreFailure(const QString& reason);
    void applyListModePicture();
    bool registerWritable() const;

    KaSubscribersWindows m_windows;
    subscribers::SubscriberDatabase m_data; // the window's connection (dataS)
    subscribers::SubscriberListModel* m_model = nullptr;
    qint64 m_shownKey = -1;
    bool m_registerMessageShown = false;
    subscribers::RegisterState m_brokenState = subscribers::RegisterState::Ready;
    QString m_brokenReason;
    bool m_shownOnce = false;
};
