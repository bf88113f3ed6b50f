#pragma once
// The article import dialog: choose another letter (the trash included), one
// of its articles, and copy or move it into the open letter. It answers in
// DialogStringSlot (the article's ID in the open letter) and DialogResultSlot
// ("Done" or, after Cancel, "Cancel"); its close box writes nothing.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class KaArticlesImport : public QDialog {
    Q_OBJECT
public:
    // `openLetterId`: the letter the articles come into (the editor's own).
    explicit KaArticlesImport(const QString& openLetterId, QWidget* parent = nullptr);

    QLabel* lblCaption[3] = {};
    QListWidget* lstLetters = nullptr;
    QListWidget* lstArticles = nullptr;
    QLineEdit* txtLetterName = nullptr;
    QRadioButton* optCopyMode[2] = {};
    QLabel* lblHelp = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdCopy = nullptr;

    QString SourceLetterId;
    QString SelectedArticleId;

    void LoadLetters();
    void CheckCopyMode();
    void CopyInfo(qint16 mode);
    void letterClicked(int row);
    void articleClicked(int row);
    void copyClicked();
    void cancelClicked();

private:
    QString m_openLetter;
};

// Shows the dialog modally for the letter `openLetterId`.
void showArticlesImport(const QString& openLetterId, QWidget* parent = nullptr);
