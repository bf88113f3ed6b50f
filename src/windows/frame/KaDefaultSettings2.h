#pragma once
// The program settings dialog: the defaults that new letters take (print
// size correction, word splitting, the unsubscribe text) and the program's
// own settings (help colour, logo animation and sounds, the user's own start
// and close sounds, the user-interface language), all kept in let.in.
//
// Only Save writes let.in. Choosing a sound copies it into "aud" at once and
// removing one deletes the copy at once; the folder of the last choice is
// remembered at once as well.
#include "frame/ProgramSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QLineEdit;
class QTabWidget;

class KaDefaultSettings2 : public QDialog {
    Q_OBJECT
public:
    explicit KaDefaultSettings2(QWidget* parent = nullptr);

    QTabWidget* tabS = nullptr;
    QLabel* lblHelp[2] = {};
    QLabel* lblCaption[14] = {}; // indices 0 to 4 and 11 to 13 are used
    QComboBox* cmbAutoCorrection = nullptr;
    QCheckBox* chkWrap = nullptr;
    QPlainTextEdit* txtCancelSubscription = nullptr;
    QCheckBox* chkNoCancelTxt = nullptr;
    QLabel* lblHelpColor = nullptr;
    QPushButton* cmdHelpColor = nullptr;
    QCheckBox* chkBird[2] = {};
    QLineEdit* txtSoundFile[2] = {};
    QPushButton* cmdPickSound[2] = {};
    QPushButton* cmdKillSound[2] = {};
    QComboBox* cmbUserLang = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSave = nullptr;

    // The colour of the help labels as a colour value (red in the lowest byte).
    qint32 helpColor() const { return m_helpColor; }

    void LoadValues();
    void LoadLangFileList();
    void LoadLang();
    void LoadOriginalValues();
    // Deletes one of the user's own sound copies in "aud"; errors are ignored.

    void saveClicked();
    void restoreClicked();
    void helpColorClicked();
    void pickSoundClicked(int index);
    void killSoundClicked(int index);

private:
    void setHelpColor(qint32 value);
    void showLetterDefaults(const ProgramSettingsValues& values);
    ProgramSettingsValues shownValues() const;
    QString audFolder() const;

    qint32 m_helpColor = kDefaultHelpColor;
};
