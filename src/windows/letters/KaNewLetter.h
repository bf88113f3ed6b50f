#pragma once
// Makes a new letter: the folder and its index at load, then the name and
// the template. Answers in LetterChoice: ID and Date from the load, Name and
// Cancelled 0 after OK; Cancelled 1 after any other way of closing (the
// caller then removes the half-made letter).
#include "letters/LetterForms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class KaNewLetter : public LetterDialog {
    Q_OBJECT
public:
    explicit KaNewLetter(QWidget* parent = nullptr);

    // True when no letter could be made; the dialog is then not shown.
    bool failed() const { return m_failed; }

    QLabel* lblCaption[4] = {};
    QLabel* lblID = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtName = nullptr;
    QComboBox* cmbModel = nullptr;
    QLabel* lblHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* Timer1 = nullptr;

    qint16 NoTemplates = 0;

protected:
    void cancel() override;

private:
    void LoadModels();
    void ok();
    void noTemplatesTick();

    bool m_failed = false;
};
