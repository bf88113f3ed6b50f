#pragma once
// The letter settings dialog: a letter's layout (preamble, sizes, bold and
// italic of its four text parts, font family, print correction, word split,
// unsubscribe text, picture link, recommended picture sides, template) with
// live samples of the four text parts. It reads the letter's index once when
// it opens and writes it once, when the user saves.
//
// Choosing another template needs the template picker; until a picker is
// registered (setLetterSettingsTemplatePicker) its button is disabled.
#include "letters/KaLetterSettingsValues.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class KaLetterSettings : public QDialog {
    Q_OBJECT
public:
    // Works on CurrentLetter (its ID and Name), as the callers set it.
    explicit KaLetterSettings(QWidget* parent = nullptr);

    QGroupBox* frameA[11] = {}; // 0, 3, 4, 6, 8, 9 and 10 are used
    QCheckBox* chkTextField[4] = {};
    QCheckBox* chkBold[4] = {};
    QCheckBox* chkItalic[4] = {};
    QLabel* lblCaption[12] = {};
    QComboBox* cmbCaptionFS = nullptr;
    QComboBox* cmbPreambleFS = nullptr;
    QComboBox* cmbTextFS = nullptr;
    QComboBox* cmbImageTextFS = nullptr;
    QLabel* picBgr[4] = {};
    QLabel* lblTextExample[4] = {};
    QPushButton* cmdReset = nullptr;
    QRadioButton* optFN[2] = {};
    QCheckBox* chkAHREF = nullptr;
    QLineEdit* txtAHREF = nullptr;
    QPushButton* cmdLinkTest = nullptr;
    QPlainTextEdit* txtCancelSubscription = nullptr;
    QCheckBox* chkNoCancelTxt = nullptr;
    QPushButton* cmdResetCancelSubscription = nullptr;
    QLabel* lblHelp[2] = {};
    QComboBox* cmbAutoCorrection = nullptr;
    QPushButton* cmdResetAutoCorrection = nullptr;
    QCheckBox* chkWrap = nullptr;
    QLineEdit* txtLongSide[2] = {};
    QLabel* Image1 = nullptr;
    QLineEdit* txtTemplateName = nullptr;
    QPushButton* cmdPickMeasures = nullptr;
    QLabel* imgBgr = nullptr;
    QPushButton* cmdSaveDocSet = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The size list of text part n.
    QComboBox* sizeList(int n) const;
    // The colours of sample n and its transparency flag.
    qint32 sampleBack(int n) const { return m_back[n]; }
    qint32 sampleFore(int n) const { return m_fore[n]; }
    qint16 transparent(int n) const { return m_transparent[n]; }
    const QImage& backgroundPicture() const { return m_bgr; }
    // What is drawn into sample n (tiles of the background picture).
    const QImage& sampleDrawing(int n) const { return m_drawn[n]; }

    void LoadSettings();
    void CheckIfReset();
    void CheckAutoCorrectionReset();
    void MakeExampleLabels();
    void ReadValuesFromTemplate(const QString& name);
    void PaintBgrImage();
    // The answer of the template picker: the chosen name, or "Cancel";
    // `closedByBox` when it was closed by its close box.
    void TakeTemplateAnswer(const QString& answer, bool closedByBox);

    void saveClicked();
    void resetClicked();
    void resetAutoCorrectionClicked();
    void resetCancelSubscriptionClicked();
    void linkTestClicked();
    void pickMeasuresClicked();

    // The values the controls show, as Save writes them.
    LetterSettingsValues shownValues() const;

private:
    void LoadLang();
    void loadTemplateBackground(const QString& name);
    void applyColours();

    QString m_letterId;
    QString m_indexText; // the index as read when the dialog opened
    // Reference values (loaded or last taken from a template).
    qint16 m_refPrea = 0, m_refWrap = 0, m_refFN = 0;
    qint16 m_refSize[4] = {}, m_refBold[4] = {}, m_refItalic[4] = {};
    qint32 m_back[4] = {}, m_fore[4] = {};
    qint16 m_transparent[4] = {};
    QImage m_bgr;
    QImage m_drawn[4];
    bool m_loading = true;
};

// The template picker: gets the current template name and answers the
// chosen name, or "Cancel"; sets `closedByBox` when closed by its close box.
using TemplatePicker = std::function<QString(const QString& current, bool* closedByBox)>;
void setLetterSettingsTemplatePicker(TemplatePicker picker);

// Opens the dialog modally for the letter `letterId` named `name`; CurrentLetter
// is put back however the dialog closes.
void showLetterSettings(const QString& letterId, const QString& name, QWidget* parent = nullptr);
