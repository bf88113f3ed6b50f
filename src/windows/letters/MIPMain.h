#pragma once
// The picture picker: browse drives, folders and picture files, look at a
// picture (zoom, turn, mirror), choose which article pictures to make, their
// sizes and formats, and save them. It reads and answers PickerRequest: when
// it closes, each target holds the full path of the file saved for it or the
// empty text.
#include "letters/MIPSizes.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
namespace platform {
class PictureView;
}

class MIPMain : public QDialog {
    Q_OBJECT
public:
    explicit MIPMain(QWidget* parent = nullptr);

    QListWidget* File1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QComboBox* Drive1 = nullptr;
    platform::PictureView* imaView = nullptr;
    QPushButton* cmdZoom[9] = {};
    QLabel* lblCaption[8] = {};
    QLineEdit* txtFilename = nullptr;
    QGroupBox* frameSave[2] = {};
    QLineEdit* txtWidth[2] = {};
    QLineEdit* txtHeight[2] = {};
    QScrollBar* scrW[2] = {};
    QScrollBar* scrH[2] = {};
    QLabel* imgIconSaveSize[2] = {};
    QLabel* lblHelp[2] = {};
    QCheckBox* chkAspect[2] = {};
    QGroupBox* frameSize = nullptr;
    QLineEdit* txtImageSize[2] = {};
    QLabel* lblSizeCaption[2] = {}; // width and height labels of frameSize
    QFrame* Frame1 = nullptr;
    QLabel* imgIconSave[2] = {};
    QCheckBox* chkSaveType[2] = {};
    QComboBox* cmbSaveFormat[2] = {};
    QGroupBox* frameJPG = nullptr;
    QLabel* lblJpgQ = nullptr;
    QPushButton* cmdJpegQ = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    qint16 ZoomStep = 5;
    qint16 CloseLocked = 0;
    qint16 Recomputing = 0;
    MIPSizes sizes;

    // The folder the lists show, and going to another one (the Change of
    // Dir1; false when it cannot be read: the lists stay where they were).
    QString folder() const { return m_folder; }
    bool changeFolder(const QString& path);
    // The Change of Drive1 to the mount point `root`.
    bool changeDrive(const QString& root);
    // The Click of File1 on one of its names.
    void fileClicked(const QString& name);
    // Enter in the File box: a picture file's name (in the folder shown) or
    // path is loaded, the lists going to its folder; a folder's path changes
    // the folder; anything else is named in a message and changes nothing.
    void fileTyped(const QString& typed);
    void zoomCommand(int n);
    void saveClicked();
    void cancelClicked();
    void jpegQualityClicked();
    void saveTypeClicked(int i);
    void aspectClicked(int i);
    void spinnerChanged(int i, bool height);
    void sizeBoxLeft(int i, bool height);

    // The mount point that holds `path` (the longest one above it).
    static QString driveOf(const QString& path);
    // Picture files of a folder as the file list shows them.
    static QStringList pictureFiles(const QString& folder);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadLang();
    void GoToImageDirLastPath();
    void SetSaveInfo();
    void MakeRelativeSaveSizeValues(bool setUp);
    void MakeVisibleMeasures();
    void MakeImageSaveMode();
    void showHelp(int i, qint32 side);
    void fillDrives();
    void fillFolders();
    void fillFiles();
    void selectDrive(const QString& root);
    bool saveTarget(int i);
    void loadFile(const QString& path);
    void showLoadedName();

    QString m_folder;
    QString m_loadedPath;
    QString m_drive;
};

// Shows the picker modally for PickerRequest (the caller has set the targets
// and the want flags).
void showPicturePicker(QWidget* parent = nullptr);
