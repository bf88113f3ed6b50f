#pragma once
// The letter control: lists the letters (the trash among them), opens one,
// makes a new one, deletes letters, moves articles into the trash, deletes
// them from it for good or restores them, and opens a letter's send log.
// Answers in LetterChoice (and DialogStringSlot for an article to open at).
#include "letters/LetterForms.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class KaOpen : public LetterDialog {
    Q_OBJECT
public:
    explicit KaOpen(QWidget* parent = nullptr);

    QLabel* lblCaption[3] = {};
    QListWidget* lstLetters = nullptr;
    QLineEdit* txtLetterName = nullptr;
    QListWidget* lstArticles = nullptr;
    QLabel* lblHelp = nullptr;
    QPushButton* cmdDelLetter = nullptr;
    QPushButton* cmdDelArticle = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdNewLetter = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblSent = nullptr;
    QLabel* imgSent = nullptr;
    QPushButton* cmdLogFile = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* tmrSent = nullptr;

    QString SelectedLetterId;
    QString SelectedArticleId;
    qint16 BlinkCount = 0;

    void LoadLetters();
    // The commands, as their buttons run them.
    void open();
    void newLetter();
    void deleteLetter();
    void deleteArticle();
    void restoreArticle();
    void showLog();

protected:
    void cancel() override;
    void closeByBox() override;
    void done(int result) override;

private:
    void LoadLang();
    void letterChosen();
    void articleChosen();
    void selectLetter(const QString& id);
    bool isTrash() const;
    void sentTick();

    bool m_inNewLetter = false;
};
