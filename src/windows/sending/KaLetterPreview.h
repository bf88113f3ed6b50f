#pragma once
// The preview of the letter open in the editor (CurrentLetter): its
// template, the edition for this page, and Show, which builds the test page
// and opens it in the user's browser. The edition reaches the letter only
// when "store" is ticked; the tick itself is kept in let.in [Prev] Check.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class KaLetterPreview : public QDialog {
    Q_OBJECT
public:
    // `articleItems`: the editor's article list, each item with the article
    // ID in its last 50 characters, in list order.
    explicit KaLetterPreview(const QStringList& articleItems, QWidget* parent = nullptr);

    void showClicked();

    QLabel* lblCaption[2] = {};
    QLineEdit* txtTemplateName = nullptr;
    QLineEdit* txtEdition = nullptr;
    QCheckBox* chkSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdShow = nullptr;

protected:
    void done(int result) override;

private:
    QStringList m_articleItems;
};
