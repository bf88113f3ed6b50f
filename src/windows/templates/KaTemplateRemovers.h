#pragma once
// The draft remover and the template remover of the template editor. Both
// stay open for further removals until Cancel closes them; neither uses a
// dialog slot.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class KaTemplateRemoverBase : public QDialog {
    Q_OBJECT
public:
    QLabel* lblCaption[2] = {};
    QListWidget* list = nullptr; // File1 or List1
    QLineEdit* txtRemoveFileName = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdCancel = nullptr;

    void removeClicked();

protected:
    KaTemplateRemoverBase(QWidget* parent, const QString& name, const QString& listName,
                          const char* captionKeys[3]);
    virtual QStringList entries() const = 0;
    virtual void remove(const QString& name) = 0;
    void refresh();
};

class KaLetterEditBasicTemplDraftRemover : public KaTemplateRemoverBase {
    Q_OBJECT
public:
    explicit KaLetterEditBasicTemplDraftRemover(QWidget* parent = nullptr);
    QListWidget*& File1 = list;

protected:
    QStringList entries() const override;
    void remove(const QString& name) override;
};

class KaLetterEditBasicTemplRemover : public KaTemplateRemoverBase {
    Q_OBJECT
public:
    explicit KaLetterEditBasicTemplRemover(QWidget* parent = nullptr);
    QListWidget*& List1 = list;

protected:
    QStringList entries() const override;
    void remove(const QString& name) override;
};
