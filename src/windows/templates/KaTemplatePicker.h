#pragma once
// The template picker of the letter settings. The caller puts the letter's
// template name into DialogStringSlot and shows it modally; afterwards the
// slot holds the chosen name (OK; "" when there are no templates), "Cancel"
// (Cancel), or the caller's name unchanged (the close box).
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class KaLetterSettingsReadTemplate : public QDialog {
    Q_OBJECT
public:
    explicit KaLetterSettingsReadTemplate(QWidget* parent = nullptr);

    QListWidget* List1 = nullptr;
    QLineEdit* txtTemplateName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void LoadModels();
    void okClicked();
    void cancelClicked();

private:
    void entrySelected(int row);
};

// Shows the picker modally for the template `current` and gives its answer:
// the chosen name (OK; "" when there are no templates) or "Cancel". When the
// picker was closed by its close box, `closedByBox` is set and the caller's
// name comes back. DialogStringSlot is left as the picker left it.
QString pickTemplateName(const QString& current, bool* closedByBox);
