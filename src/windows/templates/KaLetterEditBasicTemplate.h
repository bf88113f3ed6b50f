#pragma once
// The template editor: one page design on a live preview, kept as drafts,
// built into template folders. The main window shows it modally; it loads
// the default draft when it opens. The design's values live in its controls
// (colour swatches, boxes, size lists, the width box) and in PicPath.
#include "templates/TemplateDesign.h"

#include <QDialog>
#include <QImage>

class ClickLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class TemplatePreview;

class KaLetterEditBasicTemplate : public QDialog {
    Q_OBJECT
public:
    explicit KaLetterEditBasicTemplate(QWidget* parent = nullptr);

    // --- form-level state
    QString DraftName;
    QString PicPath[3];
    QString SavedDraftPath;
    qint16 DesignChanged = 0;
    qint16 FormLoading = 0;
    qint16 FillingFontLists = 0;

    // --- controls (named as their objectName)
    QWidget* picLetterBgr = nullptr;
    TemplatePreview* picBgr = nullptr;
    QScrollBar* scrV = nullptr;
    QWidget* Picture1 = nullptr;
    QGroupBox* frameA[8] = {};
    ClickLabel* lblColor[10] = {};
    ClickLabel* lblC[11] = {};
    QLabel* lblPicWidth[9] = {};
    QCheckBox* chkBold[4] = {};
    QCheckBox* chkItalic[4] = {};
    QLabel* lblCaption[4] = {};
    QComboBox* cmbFS[4] = {};
    QCheckBox* chkBgr[2] = {};
    QRadioButton* optF[2] = {};
    QLineEdit* txtAImgWidth = nullptr;
    QCheckBox* chkPrinterActive = nullptr;
    QLabel* picPrinter = nullptr;
    ClickLabel* imgPrinterPic = nullptr;
    QLabel* picPOrig = nullptr; // hidden: the printer picture at its own size
    QPushButton* cmdPrinterPic[2] = {};
    QLabel* lblPrinterPicSize = nullptr;
    QLabel* lblHelp[5] = {}; // 0, 2, 3 and 4 are used
    QCheckBox* chkImageLink = nullptr;
    QPushButton* cmdPic[2] = {};
    QPushButton* cmdBgrPic[2] = {};
    QPushButton* cmdOpenDraft = nullptr;
    QPushButton* cmdSaveDraft[2] = {};
    QPushButton* cmdSaveTemplate = nullptr;
    QPushButton* cmdTemplateRemover = nullptr;
    QPushButton* cmdDraftRemover = nullptr;
    QPushButton* cmdClose = nullptr;

    // --- layout and captions
    void ResizeLetter();
    void SetPictureFrame();
    void PaintBgrImage();
    void MakeClickBorder();
    void LoadLang();
    void LoadFontDefValues();

    // --- drafts
    void SaveDraft(qint16& Index);
    void OpenDraft();
    void OpenDefaultTemplate();

    // --- settings
    void CheckTransparent();
    void CheckFontValues();
    void CheckPrinterInclude();
    void SizePrinterPicture();
    // Colour dialog for a slot (0-9); nothing for any other number.
    void chooseColor(int slot);
    void importPicture(int slot);
    void removePicture(int slot);

    // --- commands
    void saveAsTemplate();
    void draftRemover();
    void templateRemover();
    void closeCommand();
    // Before the window's design is replaced or the window closes: with
    // unsaved changes the user is asked to save them, let them go or stay.
    // True when the caller may go on.
    bool mayDropDesign();

    // The design as the controls hold it.
    TemplateDesign currentDesign() const;
    // Colour value of a slot (its swatch).
    qint32 colorOf(int slot) const { return m_colors[slot]; }
    // The printer picture at its own size (picPOrig).
    const QImage& printerOriginal() const { return m_printerOriginal; }

protected:
    // Escape and the close box: they close the window only as the user says
    // (see mayDropDesign).
    void reject() override;

private:
    void buildControls();
    void connectHandlers();
    void setColor(int slot, qint32 value);
    void applyDesign(const TemplateDesign& design);
    void setCaptionToDraft(const QString& suffix);
    void previewClicked(const QString& element);
    void previewDoubleClicked(const QString& element);
    void mark();
    void scrolled(int value);

    qint32 m_colors[10] = {};
    QImage m_exampleHeader;
    QImage m_printerOriginal;
};
