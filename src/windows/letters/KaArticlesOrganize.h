#pragma once
// Changes the order of the articles of CurrentLetter. Save writes AOrd and
// sets CurrentArticle's Status to 0; Cancel (and Escape) sets it to 1; the
// close box sets nothing.
#include "letters/LetterForms.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class KaArticlesOrganize : public LetterDialog {
    Q_OBJECT
public:
    explicit KaArticlesOrganize(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QListWidget* lstArticles = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLabel* lblHelp = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void LoadArticlesFromLetterIndex();

protected:
    void cancel() override;

private:
    void itemChosen();
    void move(int step);
    void save();
};
