#pragma once
// Asks for a new name of the editor's letter. In: the old name in
// DialogStringSlot. Out: OK the new name as typed, Cancel (and Escape) the
// empty text; the close box leaves the slot as it was.
#include "letters/LetterForms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class KaLetterChangeName : public LetterDialog {
    Q_OBJECT
public:
    explicit KaLetterChangeName(QWidget* parent = nullptr);

    QLineEdit* txtName[2] = {};
    QLabel* lblCaption[2] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void cancel() override;

private:
    void ok();
};
