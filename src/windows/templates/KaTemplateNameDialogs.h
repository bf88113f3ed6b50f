#pragma once
// The three name dialogs of the template editor. Each takes its input from
// and gives its answer in the dialog slots: DialogStringSlot holds the answer
// after the dialog has closed - a name, or "Cancel" (also for the close box).
//   KaLetterEditBasicTemplDraftSave  name a draft; DialogResultSlot gives the
//                                    name of the draft being edited. Answers
//                                    a file name ending in ".drft".
//   KaLetterEditBasicTemplDraftOpen  choose a saved draft (its file name).
//   KaLetterEditBasicTemplSave       name the template to build.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the three share: a list, two captions, a name box and two buttons.
class KaTemplateNameDialogBase : public QDialog {
    Q_OBJECT
public:
    QListWidget* list = nullptr; // File1 or lstTempl
    QLabel* lblCaption[2] = {};
    QLineEdit* nameBox = nullptr;     // txtSaveFileName or txtOpenFileName
    QPushButton* cmdAccept = nullptr; // cmdSave or cmdOpen
    QPushButton* cmdCancel = nullptr;

    // Closing without a choice answers "Cancel".
    void reject() override;

protected:
    KaTemplateNameDialogBase(QWidget* parent, const QString& name, const QString& listName,
                             const QString& boxName, const QString& acceptName, bool resizable);
    void setCaptions(const QString& window, const QString& overList, const QString& overBox,
                     const QString& acceptButton);
};

class KaLetterEditBasicTemplDraftSave : public KaTemplateNameDialogBase {
    Q_OBJECT
public:
    explicit KaLetterEditBasicTemplDraftSave(QWidget* parent = nullptr);
    QListWidget*& File1 = list;
    QLineEdit*& txtSaveFileName = nameBox;
    QPushButton*& cmdSave = cmdAccept;
    void save();

private:
    QString m_editing;
};

class KaLetterEditBasicTemplDraftOpen : public KaTemplateNameDialogBase {
    Q_OBJECT
public:
    explicit KaLetterEditBasicTemplDraftOpen(QWidget* parent = nullptr);
    QListWidget*& File1 = list;
    QLineEdit*& txtOpenFileName = nameBox;
    QPushButton*& cmdOpen = cmdAccept;
};

class KaLetterEditBasicTemplSave : public KaTemplateNameDialogBase {
    Q_OBJECT
public:
    explicit KaLetterEditBasicTemplSave(QWidget* parent = nullptr);
    QListWidget*& lstTempl = list;
    QLineEdit*& txtSaveFileName = nameBox;
    QPushButton*& cmdSave = cmdAccept;
    void save();
};
