#pragma once
// Starts a new article in the letter CurrentLetter: draws its ID at load,
// asks for the caption and on Save writes the article file. Answers in
// NewArticle: Status 0 once the file was written, else -1.
#include "letters/LetterForms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class KaArticleNew : public LetterDialog {
    Q_OBJECT
public:
    explicit KaArticleNew(QWidget* parent = nullptr);

    // True when no article ID could be drawn (there is nothing to make).
    bool failed() const { return m_failed; }

    QLabel* lblParent = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtCaption = nullptr;
    QLabel* lblCaption[3] = {};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void MakeArticleDefaultValues();
    bool MakeArticleFile();
    void save();

    bool m_failed = false;
};
