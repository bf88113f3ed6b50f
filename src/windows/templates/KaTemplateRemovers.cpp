/*
 * Builds two modal dialogs that list stored names and delete the one picked. The base class makes
 * the widgets and handles the clicks, while each subclass says where the names come from and how
 * one is deleted. A click on a list item copies its text into the read-only field, removeClicked()
 * passes that text to the subclass's remove(), and refresh() then reloads the list. That field is
 * the only record of the choice, so the field, the list and the Remove button have to change
 * together.
 */
#include "templates/KaTemplateRemovers.h"

#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Prompter.h"
#include "templates/TemplateLists.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// captionKeys holds the window title, the caption above the list and the caption above the name
// field, in that order. The list stays empty here because entries() is pure virtual and cannot be
// reached from the base constructor.
KaTemplateRemoverBase::KaTemplateRemoverBase(QWidget* parent, const QString& name, const QString& listName,
                                             const char* captionKeys[3])
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setModal(true);
    auto cap = [](const char* key) { return LangText(QStringLiteral("Cap"), QLatin1String(key)); };
    setWindowTitle(cap(captionKeys[0]));
    auto* grid = new QGridLayout(this);
    lblCaption[0] = new QLabel(cap(captionKeys[1]), this);
    lblCaption[0]->setObjectName(QStringLiteral("lblCaption(0)"));
    list = new QListWidget(this);
    list->setObjectName(listName);
    lblCaption[1] = new QLabel(cap(captionKeys[2]), this);
    lblCaption[1]->setObjectName(QStringLiteral("lblCaption(1)"));
    txtRemoveFileName = new QLineEdit(this);
    txtRemoveFileName->setObjectName(QStringLiteral("txtRemoveFileName"));
    txtRemoveFileName->setReadOnly(true);
    cmdRemove = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("006")), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdRemove->setEnabled(false);
    // With auto-default off on both buttons, QDialog does not choose one of them as the button
    // that Enter presses.
    cmdRemove->setAutoDefault(false);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("005")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    grid->addWidget(lblCaption[0], 0, 0, 1, 2);
    grid->addWidget(list, 1, 0, 1, 2);
    grid->addWidget(lblCaption[1], 2, 0, 1, 2);
    grid->addWidget(txtRemoveFileName, 3, 0, 1, 2);
    grid->addWidget(cmdRemove, 4, 0);
    grid->addWidget(cmdCancel, 4, 1);
    setFixedSize(320, 320);
    CenterForm(this);
    SetFormIcon(this);
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        txtRemoveFileName->setText(item->text());
        cmdRemove->setEnabled(true);
    });
    connect(cmdRemove, &QPushButton::clicked, this, &KaTemplateRemoverBase::removeClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Clearing the name and disabling Remove along with the reload keeps an entry that has just been
// deleted from being submitted again.
void KaTemplateRemoverBase::refresh()
{
    list->clear();
    list->addItems(entries());
    txtRemoveFileName->clear();
    cmdRemove->setEnabled(false);
}

void KaTemplateRemoverBase::removeClicked()
{
    const QString name = txtRemoveFileName->text();
    // The field is empty until an item is clicked and again after each refresh(), so a call in
    // that state deletes nothing.
    if (name.isEmpty())
        return;
    remove(name);
}

namespace {
const char* kDraftRemoverKeys[3] = {"2300", "2301", "2302"};
const char* kTemplateRemoverKeys[3] = {"2310", "2311", "2312"};
} // namespace

KaLetterEditBasicTemplDraftRemover::KaLetterEditBasicTemplDraftRemover(QWidget* parent)
    : KaTemplateRemoverBase(parent, QStringLiteral("KaLetterEditBasicTemplDraftRemover"),
                            QStringLiteral("File1"), kDraftRemoverKeys)
{
    // Filling the list has to wait for this constructor, since only now does the virtual call
    // reach this class's entries().
    refresh();
}

QStringList KaLetterEditBasicTemplDraftRemover::entries() const
{
    return templates::draftFileNames();
}

void KaLetterEditBasicTemplDraftRemover::remove(const QString& name)
{
    templates::removeDraft(name);
    refresh();
}

KaLetterEditBasicTemplRemover::KaLetterEditBasicTemplRemover(QWidget* parent)
    : KaTemplateRemoverBase(parent, QStringLiteral("KaLetterEditBasicTemplRemover"), QStringLiteral("List1"),
                            kTemplateRemoverKeys)
{
    refresh();
}

QStringList KaLetterEditBasicTemplRemover::entries() const
{
    return templates::LoadModels();
}

void KaLetterEditBasicTemplRemover::remove(const QString& name)
{
    // Only Yes goes on to delete. Any other answer returns before refresh(), so the list and the
    // chosen name stay as they were and Remove can be pressed again.
    if (platform::messageBox(LangStr(QStringLiteral("1482")), platform::Buttons::YesNo,
                             platform::Icon::Question, QString(), QStringLiteral("1482"))
        != platform::Answer::Yes)
        return;
    templates::removeTemplate(name);
    refresh();
}
