/*
 * Lets the user browse folders, load a picture, turn or flip it, and save resized copies for up to
 * two targets, index 0 and 1 throughout. changeFolder() refills the lists; loadFile() loads the
 * picture and hands over to SetSaveInfo(), which proposes sizes and formats. Spinners, text boxes
 * and aspect boxes then edit the sizes, and while Recomputing is 1 the spinners' signals are
 * ignored. saveClicked() writes the copies and leaves their paths in PickerRequest, while
 * cancelClicked() empties them. CloseLocked holds the window open until one of these two runs.
 */
#include "letters/MIPMain.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/TextBasics.h"
#include "letters/KaImageView.h"
#include "letters/MIPArtwork.h"
#include "letters/MIPJpegQuality.h"
#include "letters/PictureRequest.h"
#include "platform/Modal.h"
#include "platform/PictureView.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>

namespace {

using platform::px;

// The help text of each size frame wraps over up to seven lines of the 8-point
// font: kHelpRoom is the height those lines add to each frame, and what
// stands under the frames moves down by as much.
constexpr int kHelpRoom = 690;

// Spinner value and size are tied: value = 3000 - size.
constexpr int kSpinTop = 3000;

// The index is the command number that zoomCommand() switches on, and LoadLang() takes the
// tooltips in the same order, so an entry cannot move alone.
const char* const kZoomIcons[9] = {"zoom-in", "zoom-out",   "zoom-1to1", "zoom-fit", "flip-vertical",
                                   "mirror",  "turn-right", "turn-left", "reset"};

QPixmap art(const QString& name)
{
    return pictureArt(name);
}

QString cleanFolder(const QString& path)
{
    // Backslashes are replaced by hand because fromNativeSeparators() leaves them alone except on
    // Windows. "/srv\pics/" becomes "/srv/pics", and an empty path stays empty.
    return QDir::cleanPath(
        QDir::fromNativeSeparators(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))));
}

} // namespace

// Finds the mounted volume a path lies on by taking the longest root above it. With "/" and
// "/media/usb" mounted, "/media/usb/pics" gives "/media/usb"; if nothing longer fits, the answer
// is "/".
QString MIPMain::driveOf(const QString& path)
{
    const QString p = cleanFolder(path);
    QString best = QStringLiteral("/");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        // The slash added to the root keeps "/media/usb2" from counting as a folder of
        // "/media/usb".
        const bool above = root == QLatin1String("/") || p == root || p.startsWith(root + QLatin1Char('/'));
        if (above && root.size() > best.size())
            best = root;
    }
    return best;
}

QStringList MIPMain::pictureFiles(const QString& folder)
{
    static const QStringList kExtensions{QStringLiteral("jpg"),  QStringLiteral("gif"), QStringLiteral("png"),
                                         QStringLiteral("psd"),  QStringLiteral("tif"), QStringLiteral("bmp"),
                                         QStringLiteral("jpeg"), QStringLiteral("tiff")};
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        if (info.isHidden() || info.fileName().startsWith(QLatin1Char('.')))
            continue;
        // The extension is compared in lower case, so "Photo.JPG" is listed too.
        if (kExtensions.contains(info.suffix().toLower()))
            names.append(info.fileName());
    }
    // Names that differ only in case are put in order by plain comparison, so the list has one
    // fixed order: "A.jpg" stands before "a.jpg", and both before "B.jpg".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

MIPMain::MIPMain(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MIPMain"));
    // Both size frames grow by kHelpRoom, so the window grows by twice that: 7455 + 2 * 690 = 8835
    // twips.
    setFixedSize(px(9780), px(7455 + 2 * kHelpRoom));
    // The layout is measured for an 8-point dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    setModal(true);

    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(px(135, 135, 2490, 4770 + 2 * kHelpRoom));
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(px(135, 4995 + 2 * kHelpRoom, 2490, 1890));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(px(135, 6975 + 2 * kHelpRoom, 2490, 315));
    imaView = new platform::PictureView(this);
    imaView->setGeometry(px(2745, 135, 4545, 4530 + 2 * kHelpRoom));
    imaView->setFrameShape(QFrame::StyledPanel);
    // Places go by command number, not from left to right: command 3 (fit) stands at 3465, before
    // command 2 (1 to 1) at 3825.
    const int zoomLeft[9] = {2745, 3105, 3825, 3465, 4185, 4545, 4905, 5265, 5625};
    for (int n = 0; n < 9; ++n) {
        cmdZoom[n] = new QPushButton(this);
        cmdZoom[n]->setObjectName(QStringLiteral("cmdZoom(%1)").arg(n));
        cmdZoom[n]->setGeometry(px(zoomLeft[n], 4680 + 2 * kHelpRoom, 330, 330));
        cmdZoom[n]->setIcon(art(QLatin1String(kZoomIcons[n])));
        // Enter in a QDialog would press an auto-default button. It is switched off for the push
        // buttons here, so Enter in txtFilename only loads the typed name.
        cmdZoom[n]->setAutoDefault(false);
        connect(cmdZoom[n], &QPushButton::clicked, this, [this, n] { zoomCommand(n); });
    }
    auto label = [](QWidget* parent, int index, const QRect& place) {
        auto* l = new QLabel(parent);
        l->setObjectName(QStringLiteral("lblCaption(%1)").arg(index));
        l->setGeometry(place);
        return l;
    };
    lblCaption[2] = label(this, 2, px(2745, 5115 + 2 * kHelpRoom, 1050, 285));
    txtFilename = new QLineEdit(this);
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    // Shows the loaded file's name; a file name or path typed here and
    // confirmed with Enter is loaded as if clicked in the file list.
    txtFilename->setGeometry(px(3780, 5085 + 2 * kHelpRoom, 3480, 285));

    for (int i = 0; i < 2; ++i) {
        frameSave[i] = new QGroupBox(this);
        frameSave[i]->setObjectName(QStringLiteral("frameSave(%1)").arg(i));
        // The second frame starts lower by the help room of the first: the first ends at 45 + 2730
        // = 2775 twips, the second begins at 2160 + 690 = 2850.
        frameSave[i]->setGeometry(px(7380, i == 0 ? 45 : 2160 + kHelpRoom, 2265, 2040 + kHelpRoom));
        // The caption numbers are not in frame order: the first frame holds 0 and 1, the second 5
        // (width) and 4 (height). LoadLang() relies on this when it shares out the texts.
        lblCaption[i == 0 ? 0 : 5] = label(frameSave[i], i == 0 ? 0 : 5, px(135, 300, 700, 240));
        lblCaption[i == 0 ? 1 : 4] = label(frameSave[i], i == 0 ? 1 : 4, px(135, 660, 700, 240));
        txtWidth[i] = new QLineEdit(frameSave[i]);
        txtWidth[i]->setObjectName(QStringLiteral("txtWidth(%1)").arg(i));
        txtWidth[i]->setGeometry(px(855, 270, 690, 285));
        txtHeight[i] = new QLineEdit(frameSave[i]);
        txtHeight[i]->setObjectName(QStringLiteral("txtHeight(%1)").arg(i));
        txtHeight[i]->setGeometry(px(855, 630, 690, 285));
        for (QLineEdit* box : {txtWidth[i], txtHeight[i]}) {
            UseDigitKeyFilter(box);
            box->setMaxLength(9);
        }
        scrW[i] = new QScrollBar(Qt::Vertical, frameSave[i]);
        scrW[i]->setObjectName(QStringLiteral("scrW(%1)").arg(i));
        scrW[i]->setGeometry(px(1530, 270, 150, 285));
        scrH[i] = new QScrollBar(Qt::Vertical, frameSave[i]);
        scrH[i]->setObjectName(QStringLiteral("scrH(%1)").arg(i));
        scrH[i]->setGeometry(px(1530, 630, 150, 285));
        for (QScrollBar* bar : {scrW[i], scrH[i]}) {
            // A vertical bar has its minimum at the top, so the upward arrow lowers the value and
            // raises the size. Values 10 to 3000 stand for sizes 2990 down to 0; size 640 is value
            // 2360.
            bar->setRange(10, kSpinTop);
            bar->setSingleStep(1);
            // Set before the signals are connected, so this start at size 0 does not run
            // spinnerChanged().
            bar->setValue(kSpinTop);
        }
        imgIconSaveSize[i] = new QLabel(frameSave[i]);
        imgIconSaveSize[i]->setObjectName(QStringLiteral("imgIconSaveSize(%1)").arg(i));
        imgIconSaveSize[i]->setGeometry(px(1755, 270, 420, 645));
        lblHelp[i] = new QLabel(frameSave[i]);
        lblHelp[i]->setObjectName(QStringLiteral("lblHelp(%1)").arg(i));
        lblHelp[i]->setGeometry(px(135, 990, 2040, 645 + kHelpRoom));
        lblHelp[i]->setWordWrap(true);
        lblHelp[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        chkAspect[i] = new QCheckBox(frameSave[i]);
        chkAspect[i]->setObjectName(QStringLiteral("chkAspect(%1)").arg(i));
        chkAspect[i]->setGeometry(px(90, 1665 + kHelpRoom, 2130, 285));
        connect(scrW[i], &QScrollBar::valueChanged, this, [this, i] { spinnerChanged(i, false); });
        connect(scrH[i], &QScrollBar::valueChanged, this, [this, i] { spinnerChanged(i, true); });
        connect(txtWidth[i], &QLineEdit::editingFinished, this, [this, i] { sizeBoxLeft(i, false); });
        connect(txtHeight[i], &QLineEdit::editingFinished, this, [this, i] { sizeBoxLeft(i, true); });
        // clicked comes from the user only, not from setChecked(), so SetSaveInfo() can tick the
        // box without starting aspectClicked().
        connect(chkAspect[i], &QCheckBox::clicked, this, [this, i] { aspectClicked(i); });
    }

    frameSize = new QGroupBox(this);
    frameSize->setObjectName(QStringLiteral("frameSize"));
    frameSize->setGeometry(px(7380, 4275 + 2 * kHelpRoom, 2265, 1095));
    lblCaption[3] = label(frameSize, 3, px(135, 330, 900, 240));
    lblCaption[6] = label(frameSize, 6, px(135, 690, 900, 240));
    for (int i = 0; i < 2; ++i) {
        txtImageSize[i] = new QLineEdit(frameSize);
        txtImageSize[i]->setObjectName(QStringLiteral("txtImageSize(%1)").arg(i));
        txtImageSize[i]->setReadOnly(true);
        txtImageSize[i]->setGeometry(px(1080, i == 0 ? 300 : 660, 825, 285));
    }

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(px(2745, 5400 + 2 * kHelpRoom, 6900, 1905));
    auto* Line1 = new QFrame(Frame1);
    Line1->setFrameShape(QFrame::VLine);
    Line1->setGeometry(px(2925, 60, 15, 1785));
    cmdCancel = new QPushButton(Frame1);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(810, 1215, 1320, 375));
    cmdCancel->setAutoDefault(false);
    for (int i = 0; i < 2; ++i) {
        imgIconSave[i] = new QLabel(Frame1);
        imgIconSave[i]->setObjectName(QStringLiteral("imgIconSave(%1)").arg(i));
        imgIconSave[i]->setGeometry(px(3240, i == 0 ? 315 : 675, 480, 330));
        chkSaveType[i] = new QCheckBox(Frame1);
        chkSaveType[i]->setObjectName(QStringLiteral("chkSaveType(%1)").arg(i));
        chkSaveType[i]->setGeometry(px(3780, i == 0 ? 330 : 690, 2175, 255));
        cmbSaveFormat[i] = new QComboBox(Frame1);
        cmbSaveFormat[i]->setObjectName(QStringLiteral("cmbSaveFormat(%1)").arg(i));
        cmbSaveFormat[i]->setGeometry(px(5940, i == 0 ? 315 : 675, 735, 315));
        connect(chkSaveType[i], &QCheckBox::clicked, this, [this, i] { saveTypeClicked(i); });
    }
    frameJPG = new QGroupBox(Frame1);
    frameJPG->setObjectName(QStringLiteral("frameJPG"));
    frameJPG->setGeometry(px(3240, 1035, 1995, 690));
    // Stays hidden until SetSaveInfo() finds jpg among the proposed formats.
    frameJPG->hide();
    lblCaption[7] = label(frameJPG, 7, px(90, 300, 900, 240));
    lblJpgQ = new QLabel(frameJPG);
    lblJpgQ->setObjectName(QStringLiteral("lblJpgQ"));
    lblJpgQ->setGeometry(px(1000, 300, 420, 240));
    cmdJpegQ = new QPushButton(frameJPG);
    cmdJpegQ->setObjectName(QStringLiteral("cmdJpegQ"));
    cmdJpegQ->setGeometry(px(1440, 255, 480, 330));
    cmdJpegQ->setAutoDefault(false);
    cmdOK = new QPushButton(Frame1);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(5355, 1215, 1320, 375));
    cmdOK->setEnabled(false);
    cmdOK->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, &MIPMain::saveClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &MIPMain::cancelClicked);
    connect(cmdJpegQ, &QPushButton::clicked, this, &MIPMain::jpegQualityClicked);
    // A click in the view carries a command number as well and takes the same path as the buttons.
    connect(imaView, &platform::PictureView::clicked, this, &MIPMain::zoomCommand);
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { fileClicked(item->text()); });
    // The item's text is indented, so the path comes from its user data. It is copied out first,
    // because changeFolder() clears the list and deletes the item.
    connect(Dir1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { changeFolder(item->data(Qt::UserRole).toString()); });
    connect(Drive1, &QComboBox::activated, this, [this](int index) { changeDrive(Drive1->itemText(index)); });
    // On Enter, returnPressed is sent before editingFinished, so fileTyped() gets the typed text
    // before showLoadedName() replaces it.
    connect(txtFilename, &QLineEdit::returnPressed, this, [this] { fileTyped(txtFilename->text()); });
    // Left without Enter: the box shows the loaded file's name again.
    connect(txtFilename, &QLineEdit::editingFinished, this, [this] { showLoadedName(); });

    // Load.
    CenterForm(this);
    SetFormIcon(this);
    // Must come before the steps below: the last folder, the JPEG level and the letter defaults
    // are all read from this file.
    PickerIniPath = SettingsFile;
    imaView->setBackgroundColour(QColor(128, 128, 128));
    GoToImageDirLastPath();
    lblJpgQ->setText(QString::number(jpegLevelOf(storedJpegLevel())));
    // From here Escape and the close box do nothing. saveClicked() and cancelClicked() set it to 0
    // before they close the window, so the targets in PickerRequest have been settled by then.
    CloseLocked = 1;
    LoadPickerLetterDefaults(PickerIniPath);
    // Until a picture is loaded the help texts name these configured sides; SetSaveInfo() then
    // puts the recommended ones in their place.
    sizes.Configured[0] = PickerRequest.NetPictureSide;
    sizes.Configured[1] = PickerRequest.PrintPictureSide;
    // The two lists differ in their last entry: png for target 0, bmp for target 1. The format
    // name also becomes the extension of the saved file.
    cmbSaveFormat[0]->addItems({QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png")});
    cmbSaveFormat[1]->addItems({QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("bmp")});
    for (int i = 0; i < 2; ++i) {
        // The format names are the same in every language: the box grows to
        // the room its longest one needs in the box's font and style.
        cmbSaveFormat[i]->resize(qMax(cmbSaveFormat[i]->width(), cmbSaveFormat[i]->sizeHint().width()),
                                 cmbSaveFormat[i]->height());
        cmbSaveFormat[i]->setCurrentIndex(0);
        showHelp(i, sizes.Configured[i]);
        SetHelpColor(lblHelp[i]);
    }
    chkSaveType[0]->setChecked(PickerRequest.WantNetPicture == 1);
    chkSaveType[1]->setChecked(PickerRequest.WantPrintPicture == 1);
    // No picture is loaded yet, so this switches off the size controls and OK whatever boxes are
    // ticked.
    MakeImageSaveMode();
    LoadLang();
}

// Puts the side on a line of its own between two language texts. HelpEnd holds the key of the
// closing text, not the text itself, and it is looked up at each call.
void MIPMain::showHelp(int i, qint32 side)
{
    lblHelp[i]->setText(LangLong(QStringLiteral("063")) + QLatin1Char('\n') + QString::number(side)
                        + QLatin1Char(' ') + LangLong(sizes.HelpEnd[i]));
}

void MIPMain::LoadLang()
{
    const auto cap = [](int key) { return LangText(QStringLiteral("Cap"), QString::number(key)); };
    setWindowTitle(cap(1119));
    // The key follows the command number: 1120 for zoom-in up to 1128 for reset.
    for (int n = 0; n < 9; ++n)
        cmdZoom[n]->setToolTip(cap(1120 + n));
    frameSave[0]->setTitle(cap(1135));
    frameSave[1]->setTitle(cap(1136));
    // Captions 0, 5 and 3 are the width labels of the two save frames and the picture size frame;
    // 1, 4 and 6 are the height labels.
    for (int i : {0, 5, 3})
        lblCaption[i]->setText(cap(1137));
    for (int i : {1, 4, 6})
        lblCaption[i]->setText(cap(1138));
    chkAspect[0]->setText(cap(1139));
    chkAspect[1]->setText(cap(1139));
    frameSize->setTitle(cap(1140));
    lblCaption[2]->setText(cap(1141));
    chkSaveType[0]->setText(cap(1142));
    chkSaveType[1]->setText(cap(1143));
    frameJPG->setTitle(cap(1144));
    lblCaption[7]->setText(cap(1145));
    cmdJpegQ->setText(cap(1146));
    cmdOK->setText(LangText(QStringLiteral("Btn"), QStringLiteral("001")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
}

// ---- browsing

void MIPMain::fillDrives()
{
    // The root is listed even if no volume is reported, because driveOf() falls back to it. Being
    // the shortest path, it also sorts first.
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    std::sort(roots.begin(), roots.end());
    const QSignalBlocker block(Drive1);
    Drive1->clear();
    Drive1->addItems(roots);
}

// Shows a drive without starting changeDrive(). A root not in the list, such as a volume mounted
// since, makes the list fill anew; if it is still not there, the first entry is shown.
void MIPMain::selectDrive(const QString& root)
{
    if (Drive1->findText(root) < 0)
        fillDrives();
    const QSignalBlocker block(Drive1);
    Drive1->setCurrentIndex(std::max(0, Drive1->findText(root)));
    m_drive = root;
}

void MIPMain::fillFolders()
{
    Dir1->clear();
    // The folder's ancestors, the folder itself (selected), its sub-folders.
    QStringList chain;
    // Walks up to the root, putting each parent in front. "/srv/pics" gives "/", "/srv",
    // "/srv/pics", indented by 0, 2 and 4 spaces; its sub-folders then get 6. The second way out
    // ends the walk where a path is its own parent.
    for (QString p = m_folder;;) {
        chain.prepend(p);
        if (p == QLatin1String("/"))
            break;
        const QString up = QFileInfo(p).path();
        if (up == p)
            break;
        p = up;
    }
    int depth = 0;
    for (const QString& p : chain) {
        // fileName() of "/" is empty, so the root needs its name given.
        const QString name = p == QLatin1String("/") ? QStringLiteral("/") : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, Dir1);
        item->setData(Qt::UserRole, p);
        item->setIcon(art(QStringLiteral("folder-open")));
        ++depth;
    }
    // The folder itself is the last of the chain, so its row is known before the sub-folders are
    // added.
    Dir1->setCurrentRow(int(chain.size()) - 1);
    QStringList subs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(subs.begin(), subs.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& sub : subs) {
        if (sub.startsWith(QLatin1Char('.')))
            continue;
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, Dir1);
        // The root already ends in a slash; joining it like other folders would give "//srv"
        // instead of "/srv".
        item->setData(Qt::UserRole,
                      m_folder == QLatin1String("/") ? QLatin1Char('/') + sub
                                                     : m_folder + QLatin1Char('/') + sub);
        item->setIcon(art(QStringLiteral("folder")));
    }
}

void MIPMain::fillFiles()
{
    File1->clear();
    File1->addItems(pictureFiles(m_folder));
}

// Makes a folder the current one and refills drive, folder and file lists from it. The checks come
// before any change, so on false the former folder and its lists stand untouched. The loaded
// picture is kept either way.
bool MIPMain::changeFolder(const QString& path)
{
    const QString p = cleanFolder(path);
    const QFileInfo info(p);
    if (p.isEmpty() || !info.isDir() || !info.isReadable() || !QDir(p).isReadable())
        return false;
    // Stored as an absolute path because fillFolders() climbs from it and fileClicked() joins file
    // names to it.
    m_folder = info.absoluteFilePath();
    selectDrive(driveOf(m_folder));
    fillFolders();
    fillFiles();
    return true;
}

// By the time this runs the box already shows the chosen drive, so a failure has to set it back to
// the drive of m_folder.
bool MIPMain::changeDrive(const QString& root)
{
    if (changeFolder(root))
        return true;
    // A drive that cannot be read: back to the former one, without a message.
    selectDrive(driveOf(m_folder));
    return false;
}

// Opens the folder kept by SetSaveInfo() when a picture was last loaded. If none is stored or it
// can no longer be read, the program's own folder is tried.
void MIPMain::GoToImageDirLastPath()
{
    fillDrives();
    const QString last = ReadIni(QStringLiteral("LP"), QStringLiteral("LP"), QString(), PickerIniPath);
    if (last.isEmpty() || !changeFolder(last))
        changeFolder(platform::programFolder());
}

// ---- a picture

void MIPMain::fileClicked(const QString& name)
{
    // Names typed by the user arrive here too. One that the list leaves out, for instance for its
    // extension, is still loaded but not selected.
    const QList<QListWidgetItem*> found = File1->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        File1->setCurrentItem(found.first());
    loadFile(m_folder == QLatin1String("/") ? QLatin1Char('/') + name : m_folder + QLatin1Char('/') + name);
}

void MIPMain::showLoadedName()
{
    txtFilename->setText(m_loadedPath.isEmpty() ? QString() : QFileInfo(m_loadedPath).fileName());
}

// Treats typed text by what it names: blank restores the loaded name, a folder is opened without
// loading anything, and a file has its folder opened before it is loaded. Anything else, including
// a folder that cannot be read, restores the name and brings a warning.
void MIPMain::fileTyped(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        showLoadedName();
        return;
    }
    // A name without a folder is one of the folder shown.
    QString path = platform::normalizeSeparators(name);
    // With "/srv/pics" shown, "a.jpg" becomes "/srv/pics/a.jpg"; an absolute path is left as it
    // is.
    if (QDir::isRelativePath(path))
        path = QDir(m_folder).filePath(path);
    const QFileInfo info(path);
    if (info.isDir() && changeFolder(info.absoluteFilePath())) {
        showLoadedName();
        return;
    }
    if (!info.isFile() || !changeFolder(info.absolutePath())) {
        // The box is put right before the message, which still shows the typed text from its own
        // copy.
        showLoadedName();
        platform::messageBox(LangStr(QStringLiteral("2480")) + QLatin1Char(' ') + name, platform::Buttons::Ok,
                             platform::Icon::Warning, QString(), QStringLiteral("2480"));
        return;
    }
    // fileClicked() joins the bare name to m_folder, so this works only because changeFolder() has
    // just moved there.
    fileClicked(info.fileName());
}

void MIPMain::loadFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (!imaView->load(path)) {
        // The reason and its code are taken from the view before clear() is called on it. The
        // window is then brought to its state without a picture, and only after that does the
        // message appear.
        const QString why = pictureFailureText(path, imaView->loadResult());
        const QString code = pictureFailureCode(imaView->loadResult());
        m_loadedPath.clear();
        txtFilename->clear();
        txtImageSize[0]->clear();
        txtImageSize[1]->clear();
        imaView->clear();
        MakeImageSaveMode();
        // The message names the file; the picker has no picture now.
        platform::messageBox(why, platform::Buttons::Ok, platform::Icon::Warning, QString(), code);
        return;
    }
    // Has to be set before SetSaveInfo(), which takes the extension for the proposed formats from
    // it.
    m_loadedPath = path;
    txtFilename->setText(name);
    txtImageSize[0]->setText(QString::number(imaView->pictureWidth()));
    txtImageSize[1]->setText(QString::number(imaView->pictureHeight()));
    imaView->setZoom(platform::PictureView::kFitZoom);
    SetSaveInfo();
}

void MIPMain::SetSaveInfo()
{
    Recomputing = 1;
    // The recommended sides are worked out first, since both the help texts and the sizes below
    // build on them.
    sizes.setRecommendedMeasures(imaView->pictureWidth(), imaView->pictureHeight());
    for (int i = 0; i < 2; ++i)
        showHelp(i, sizes.RecommendedSide[i]);
    MakeRelativeSaveSizeValues(true);
    // MakeVisibleMeasures() has just set the flag back to 0, so it is raised again for the two
    // boxes.
    Recomputing = 1;
    chkAspect[0]->setChecked(true);
    chkAspect[1]->setChecked(true);
    Recomputing = 0;
    MakeImageSaveMode();
    const QString ext = QFileInfo(m_loadedPath).suffix().toLower();
    // The proposal must be an entry of that box's list: for any other text findText() gives -1 and
    // the box is left with no choice.
    cmbSaveFormat[0]->setCurrentIndex(cmbSaveFormat[0]->findText(proposedNetFormat(ext)));
    cmbSaveFormat[1]->setCurrentIndex(cmbSaveFormat[1]->findText(proposedPrintFormat(ext)));
    frameJPG->setVisible(cmbSaveFormat[0]->currentText() == QLatin1String("jpg")
                         || cmbSaveFormat[1]->currentText() == QLatin1String("jpg"));
    // Written only once a picture has loaded, so merely looking through folders does not change
    // where the picker opens next time. The folder kept is the one shown.
    WriteIni(QStringLiteral("LP"), QStringLiteral("LP"), m_folder, PickerIniPath);
}

void MIPMain::MakeRelativeSaveSizeValues(bool setUp)
{
    sizes.makeRelativeSaveSizeValues(imaView->pictureWidth(), imaView->pictureHeight(), setUp);
    MakeVisibleMeasures();
}

// Copies the sizes to boxes and spinners. The flag stops the setValue() calls from running
// spinnerChanged(), which would change the sizes while they are being shown. Width 800 puts its
// bar at 2200. The flag is 0 on return, whatever it was before.
void MIPMain::MakeVisibleMeasures()
{
    Recomputing = 1;
    for (int i = 0; i < 2; ++i) {
        txtWidth[i]->setText(QString::number(sizes.shownWidth(i)));
        txtHeight[i]->setText(QString::number(sizes.shownHeight(i)));
        scrW[i]->setValue(kSpinTop - sizes.shownWidth(i));
        scrH[i]->setValue(kSpinTop - sizes.shownHeight(i));
    }
    Recomputing = 0;
}

// Brings the controls in line with two facts, whether a picture is loaded and which targets are
// ticked. It has to be called after either changes. The tick boxes themselves are left enabled, so
// targets can be chosen before a picture is.
void MIPMain::MakeImageSaveMode()
{
    const bool loaded = imaView->hasPicture();
    for (int i = 0; i < 2; ++i) {
        const bool on = loaded && chkSaveType[i]->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{txtWidth[i], txtHeight[i], scrW[i], scrH[i],
                                                          chkAspect[i], cmbSaveFormat[i]})
            w->setEnabled(on);
        // The name is made from target and state: target 1 switched off gives "target1-off".
        const QPixmap icon = art(
            QStringLiteral("target%1-%2").arg(i).arg(on ? QStringLiteral("on") : QStringLiteral("off")));
        imgIconSave[i]->setPixmap(icon);
        imgIconSaveSize[i]->setPixmap(icon);
    }
    // One ticked target is enough for OK, but without a picture there is nothing to save.
    cmdOK->setEnabled(loaded && (chkSaveType[0]->isChecked() || chkSaveType[1]->isChecked()));
}

// ---- sizes

void MIPMain::spinnerChanged(int i, bool height)
{
    // The value was set by MakeVisibleMeasures(), not by the user, and the sizes already hold it.
    if (Recomputing == 1)
        return;
    const qint32 v = kSpinTop - (height ? scrH[i] : scrW[i])->value();
    // With the aspect box ticked, both sides are worked out anew and shown. Without it only the
    // text of the moved side changes, and the other side keeps its own.
    if (chkAspect[i]->isChecked()) {
        sizes.spinnerWithAspect(i, height, v);
        MakeRelativeSaveSizeValues(false);
    } else {
        sizes.LongSide[i] = v;
        (height ? txtHeight[i] : txtWidth[i])->setText(QString::number(v));
    }
}

void MIPMain::sizeBoxLeft(int i, bool height)
{
    QLineEdit* box = height ? txtHeight[i] : txtWidth[i];
    const qint32 typed = limitPickerSide(leadingInt64(box->text()));
    if (Recomputing != 1 && box->text() != QString::number(typed))
        box->setText(QString::number(typed)); // above 2990 becomes 2990
    // The limit of 2990 matches the bar's lowest value, 3000 - 2990 = 10, so a typed 3500 ends at
    // the top of the spinner.
    QScrollBar* bar = height ? scrH[i] : scrW[i];
    if (bar->value() == kSpinTop - typed) {
        // No change event follows; the box already says what the bar says.
        return;
    }
    // The change signal carries the typed size on: 1200 sets the bar to 1800, and spinnerChanged()
    // turns that back into 1200 and adjusts the other side if the aspect box is ticked.
    bar->setValue(kSpinTop - typed);
}

void MIPMain::aspectClicked(int i)
{
    // Unticking leaves both sizes as they are; from then on they move separately.
    if (!chkAspect[i]->isChecked())
        return;
    // The side that leads is the height for an upright picture and otherwise the width. It is read
    // from its box, and the other side is worked out from it.
    sizes.LongSide[i]
        = limitPickerSide(leadingInt64((sizes.Upright == 1 ? txtHeight[i] : txtWidth[i])->text()));
    MakeRelativeSaveSizeValues(false);
}

void MIPMain::saveTypeClicked(int)
{
    MakeImageSaveMode();
}

// ---- commands

void MIPMain::zoomCommand(int n)
{
    // Fit leaves the step at 10, outside the steps 1 to 7, so the next zoom starts from 5: zooming
    // in after fit goes to 6, zooming out to 4.
    if (ZoomStep < 1 || ZoomStep > 7)
        ZoomStep = 5;
    switch (n) {
    case 0:
        if (ZoomStep != 7)
            ++ZoomStep;
        imaView->setZoom(ZoomStep);
        break;
    case 1:
        if (ZoomStep != 1)
            --ZoomStep;
        imaView->setZoom(ZoomStep);
        break;
    case 2:
        ZoomStep = 5;
        imaView->setZoom(5);
        break;
    case 3:
        ZoomStep = 10;
        imaView->setZoom(platform::PictureView::kFitZoom);
        break;
    case 4:
        imaView->flipVertical();
        break;
    case 5:
        imaView->flipHorizontal();
        break;
    case 6:
    case 7:
        // Without a picture the view has nothing to turn, and the sizes must not be turned on
        // their own.
        if (!imaView->hasPicture())
            break;
        n == 6 ? imaView->turnRight() : imaView->turnLeft();
        // The sizes are turned together with the picture and then shown, so the boxes go on
        // matching what the view holds.
        sizes.turn();
        MakeVisibleMeasures();
        break;
    case 8:
        // Loading again drops turns and flips and, through SetSaveInfo(), proposes sizes and
        // formats afresh. The path is passed as a copy because loadFile() changes m_loadedPath.
        if (!m_loadedPath.isEmpty()) {
            // The picture loaded, from its own folder, even when the lists
            // have moved on since.
            loadFile(QString(m_loadedPath));
        }
        break;
    default:
        break;
    }
}

void MIPMain::jpegQualityClicked()
{
    showJpegQuality(this);
    // The dialog does not say whether OK was pressed, but only OK writes the level, so reading the
    // file again is right after Cancel too.
    lblJpgQ->setText(QString::number(jpegLevelOf(storedJpegLevel())));
}

// Saves the copy for one target and leaves its answer in PickerRequest through the reference: the
// full file path on success, an empty text if the target is not ticked or saving fails.
bool MIPMain::saveTarget(int i)
{
    QString& target = i == 0 ? PickerRequest.NetPictureTarget : PickerRequest.PrintPictureTarget;
    if (!chkSaveType[i]->isChecked()) {
        target.clear();
        return false;
    }
    const QString format = cmbSaveFormat[i]->currentText();
    // Sizes are read from the boxes because, without the aspect box, these are where both sides
    // stand as the user set them.
    const qint32 w = limitPickerSide(leadingInt64(txtWidth[i]->text()));
    const qint32 h = limitPickerSide(leadingInt64(txtHeight[i]->text()));
    if (imaView->saveResized(target, format, w, h) == 1) {
        // The extension is added only after the save: target "/tmp/a" with jpg becomes
        // "/tmp/a.jpg".
        target = target + QLatin1Char('.') + format;
        return true;
    }
    const QString code = i == 0 ? QStringLiteral("066") : QStringLiteral("067");
    platform::messageBox(LangLong(code), platform::Buttons::Ok, platform::Icon::None, QString(), code);
    target.clear();
    return false;
}

// Asks first when a target's tick differs from what the request wanted, once per target. Any
// answer but Yes returns to the window before anything is written.
void MIPMain::saveClicked()
{
    if (chkSaveType[0]->isChecked() != (PickerRequest.WantNetPicture == 1)
        && platform::messageBox(LangLong(QStringLiteral("061")), platform::Buttons::YesNo,
                                platform::Icon::None, QStringLiteral("Kestrum"), QStringLiteral("061"))
            != platform::Answer::Yes)
        return;
    if (chkSaveType[1]->isChecked() != (PickerRequest.WantPrintPicture == 1)
        && platform::messageBox(LangLong(QStringLiteral("062")), platform::Buttons::YesNo,
                                platform::Icon::None, QStringLiteral("Kestrum"), QStringLiteral("062"))
            != platform::Answer::Yes)
        return;
    // The dialog's level counts compression and the view wants quality, so the scale is reversed:
    // level 10 gives quality 90. Level 100 would give 0 and is raised to 1.
    const qint32 quality = 100 - jpegLevelOf(lblJpgQ->text());
    imaView->setJpegQuality(quality < 1 ? 1 : quality);
    // Both targets are tried whatever becomes of the other. The window closes even after a failed
    // save, and the empty target shows it.
    saveTarget(0);
    saveTarget(1);
    // Unlocked before accept(), since closeEvent() would ignore a close event that arrives while
    // the lock is on.
    CloseLocked = 0;
    accept();
}

void MIPMain::cancelClicked()
{
    // The lock is lifted and both targets are emptied before closing, so whoever opened the picker
    // finds no picture to take.
    CloseLocked = 0;
    PickerRequest.NetPictureTarget.clear();
    PickerRequest.PrintPictureTarget.clear();
    QDialog::reject();
}

void MIPMain::reject()
{
    // Esc: like the close box, nothing while the window is locked.
    if (CloseLocked == 1)
        return;
    QDialog::reject();
}

void MIPMain::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; the user has to leave by OK or Cancel.
    if (CloseLocked == 1) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void showPicturePicker(QWidget* parent)
{
    // The outcome is not returned but read from the two targets in PickerRequest, whose wishes and
    // target paths must be in place before this call.
    MIPMain picker(parent);
    platform::showModal(&picker);
}
