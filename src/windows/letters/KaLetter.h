#pragma once
// The letter editor: one letter and one of its articles at a time (caption,
// preamble, body text, picture caption and one of its two pictures), the
// article list, the commands of its menus and tool bar, and the read-only
// trash. A child window of the main window with menus of its own.
//
// The editor keeps the ID, date and name of the letter it loaded for all its
// file work, whatever other windows do with CurrentLetter, and points
// CurrentLetter at its letter before every dialog it opens.
#include "platform/MdiMainWindow.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;

class KaLetter : public QWidget, public platform::MdiMenuProvider {
    Q_OBJECT
public:
    explicit KaLetter(QWidget* parent = nullptr);
    ~KaLetter() override;

    QList<QMenu*> mdiMenus() const override;

    // The letter the editor works on.
    QString letterId() const { return m_letterId; }
    QString letterName() const { return m_letterName; }
    QString letterDate() const { return m_letterDate; }
    bool isTrash() const { return m_trash; }
    // The items of cmbArticles in list order (caption, then the article ID
    // in the last 50 characters).
    QStringList articleItems() const;
    // Whether the shown article has picture n (0 Internet, 1 print): its
    // picture button then removes it.
    bool hasPicture(int n) const { return !m_missing[n == 0 ? 0 : 1]; }

    // The text of a box (0 caption, 1 preamble, 2 body, 3 picture caption)
    // with its line breaks as CR LF.
    QString boxText(int n) const;

    // --- window methods
    void LoadLang();
    void LoadLetter();
    void LoadLetterIndexSettings();
    void ListArticles(const QString& articleId);
    void MakeControlModes(qint16 mode);
    void SetLetterComponents();
    void MakeTextBoxes(int n);
    void PlaceBoxes();
    void MakePreambleTextBox();
    void MakeTextLabelFrames();
    void MakeArticleImage();
    void MakeArticleImageShow();
    void LoadArticleImage(qint16 n);
    void LoadArticleFile(const QString& articleId);
    bool SaveArticleFile();
    void CheckIfChanged();
    void CountTextLen();
    void ResetTextBoxProperties(int n);

    // --- commands
    void newArticle();
    bool saveArticle(); // the save button; false when nothing was written
    void sendToTrash();
    void importArticle();
    void organizeArticles();
    void articleSettings();
    void letterSettings();
    void renameLetter();
    void changeDate();
    void exportArticle();
    void copyToClipboard();
    void printLetter();
    void preview();
    void goToLetterControl();
    void closeLetter();
    void showPicture(int n);
    void showPictureInViewer();
    void pictureCommand(int n);

    // --- controls (named as their objectName)
    QLabel* lblCaption[4] = {};
    QLineEdit* txtName = nullptr;
    QPushButton* cmdChangeLetterName = nullptr;
    QLabel* lblDate = nullptr;
    QPushButton* cmdDate = nullptr;
    QComboBox* cmbArticles = nullptr;
    QLabel* imgPaperBin[3] = {};
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdLetterControl = nullptr;
    QPushButton* cmdNewArticle = nullptr;
    QPushButton* cmdSaveArticle = nullptr;
    QPushButton* cmdOrganizeArticles = nullptr;
    QPushButton* cmdMoveArticles = nullptr;
    QPushButton* cmdArticleSettings = nullptr;
    QPushButton* cmdDelArticle = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdHelp = nullptr;
    QFrame* picBgr = nullptr;
    QFrame* picContainer = nullptr;
    QPlainTextEdit* txtTextB[2] = {};
    QTextEdit* txtText = nullptr;
    QPlainTextEdit* txtPictureText = nullptr;
    QLabel* lblTextFrame[4] = {};
    QLabel* picArticle = nullptr;
    QLabel* imgNoPicture[2] = {};
    QLabel* lblFrame = nullptr;
    QFrame* picImageControls = nullptr;
    QLabel* lblImagesMissing = nullptr;
    QLabel* lblHelp = nullptr;
    QPushButton* cmdPicture[2] = {};
    QLabel* lblSent = nullptr;
    QLabel* imgSent = nullptr;
    QLabel* lblCharacters = nullptr;
    QLabel* ImgTypeShow = nullptr;
    QLabel* lblPictureType = nullptr;
    QLabel* lblPictureMeasures = nullptr;
    QPushButton* cmdShowImage[2] = {};
    QPushButton* cmdShowImageInNewWindow = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* tmrSent = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuNewArticle = nullptr;
    QAction* mnuLine1 = nullptr;
    QAction* mnuSaveArticle = nullptr;
    QAction* mnuSaveArticleAs = nullptr;
    QAction* mnuLine4 = nullptr;
    QAction* mnuMoveArticles = nullptr;
    QAction* mnuSendToBin = nullptr;
    QAction* mnuLine12 = nullptr;
    QAction* mnuPrintLetter = nullptr;
    QAction* mnuLine3 = nullptr;
    QAction* mnuLetterControl = nullptr;
    QAction* mnuLine7 = nullptr;
    QAction* mnuExitLetter = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuCopyToClipboard = nullptr;
    QAction* mnuEditLine1 = nullptr;
    QAction* mnuArticleSettings = nullptr;
    QAction* mnuLetterSettings = nullptr;

    // --- window variables
    QString ArticleToOpen;
    qint16 LetterLoaded = 0;
    qint16 ShownPicture = 0;
    qint16 SentBlinks = 0;
    qint16 ArticleChanged = 0;
    qint16 LoadingArticle = 0;

    // True while one of the editor's dialogs or questions is open.
    bool inDialog() const { return m_dialogDepth > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Go { On, Stop };
    struct TextStyle {
        QString name;
        bool bold = false;
        bool italic = false;
        int size = 0;
    };

    void buildControls();
    void buildMenus();
    void loadStep();
    void sentTick();
    void articleChosen(int index);
    void boxChanged(int n);
    void boxLeft(int n);
    Go askToSave(bool withCancel);
    void dropChanges();
    void setSaveEnabled(bool on);
    void showSavedCaption();
    void pointCurrentLetter();
    int runModal(QWidget* window);
    void closeEditor();
    void updateWindowCommands();
    QWidget* box(int n) const;
    int boxTop(int n) const;
    int boxHeight(int n) const;
    void setBoxGeometry(int n, int top, int height);
    QString storedText(int n) const;
    QString exportText() const;
    QString articleIdAt(int index) const;

    QString m_letterId;
    QString m_letterDate;
    QString m_letterName;
    QString m_shownArticleId;
    bool m_trash = false;
    bool m_missing[2] = {true, true};
    int m_dialogDepth = 0;
    TextStyle m_styles[4];
};
