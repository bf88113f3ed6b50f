#pragma once
// The internet settings dialog: the web server settings of kanet, with the
// FTP password shown masked and stored protected. Only a successful OK
// writes the file; Cancel and the close box write nothing.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class KaInternetSettings : public QDialog {
    Q_OBJECT
public:
    explicit KaInternetSettings(QWidget* parent = nullptr);

    void LoadVariables();
    // False when the password could not be protected (nothing written then).
    bool SaveVariables();
    void LoadLang();

    // What leaving field n does (also run by the focus change itself).
    void leaveField(int field);
    void okClicked();

    QGroupBox* frameA[6] = {};
    QLineEdit* txtSettings[15] = {};
    QLabel* lblCaption[17] = {};
    QLabel* lblHelp[5] = {};
    QLabel* lblRequired = nullptr; // the note on the captions in bold
    QCheckBox* chkP = nullptr;
    QCheckBox* chkEMailDoubles = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusField(int field);
    bool leavingTheDialog() const;
    bool m_leaving = false;
};
