#pragma once
// Switches the preamble of the editor's article on or off. Works on the
// article CurrentArticle.ID of the letter CurrentLetter.ID; CurrentArticle's
// Status is -1 while open and after Cancel, 0 after Save.
#include "letters/LetterForms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class KaArticleSettings : public LetterDialog {
    Q_OBJECT
public:
    explicit KaArticleSettings(QWidget* parent = nullptr);

    QGroupBox* frameA = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkTextField[3] = {};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void LoadValues();
    void SaveValues();
};
