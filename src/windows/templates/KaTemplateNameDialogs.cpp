/*
 * Builds the three name dialogs on one shared frame of a list, a name box and two buttons. The
 * base constructor creates and wires the common controls; each derived constructor then sets the
 * captions, fills the list and connects its own accept button. On saving, the typed name and the
 * listed names go to a check, and confirmName turns its verdict into a yes or no before the name
 * reaches DialogStringSlot. The draft-saving dialog also reads DialogResultSlot while it is being
 * built, so the caller must set that slot before creating it.
 */
#include "templates/KaTemplateNameDialogs.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Cp1252Guard.h"
#include "platform/Prompter.h"
#include "templates/TemplateLists.h"
#include "templates/TemplateNames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QString cap(const char* key)
{
    return LangText(QStringLiteral("Cap"), QLatin1String(key));
}
QString btn(const char* key)
{
    return LangText(QStringLiteral("Btn"), QLatin1String(key));
}

// Shows the refusal or question for a checked name; true when it may be taken.
bool confirmName(const templates::NameCheck& check)
{
    using templates::NameVerdict;
    // A blank name gets just a beep, while the other refusals explain themselves in a message. For
    // an overwrite, any answer but Yes counts as a refusal.
    switch (check.verdict) {
    case NameVerdict::Accept:
        return true;
    case NameVerdict::Blank:
        platform::prompter().beep();
        return false;
    case NameVerdict::Forbidden:
        platform::messageBox(LangStr(QStringLiteral("1470")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("1470"));
        return false;
    case NameVerdict::DefaultName:
        platform::messageBox(LangStr(QStringLiteral("1481")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("1481"));
        return false;
    case NameVerdict::AskOverwrite:
        return platform::messageBox(LangStr(QStringLiteral("1471")), platform::Buttons::YesNo,
                                    platform::Icon::Warning, QStringLiteral("Warning"),
                                    QStringLiteral("1471"))
            == platform::Answer::Yes;
    }
    // Reached only by a verdict that none of the cases names; such a name is refused.
    return false;
}

// Hands the check the names as the constructor listed them, so a file that appears while the
// dialog is open is not among them.
QStringList itemsOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

KaTemplateNameDialogBase::KaTemplateNameDialogBase(QWidget* parent, const QString& name,
                                                   const QString& listName, const QString& boxName,
                                                   const QString& acceptName, bool resizable)
    : QDialog(parent,
              resizable ? Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint
                        : Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setModal(true);
    auto* grid = new QGridLayout(this);
    lblCaption[0] = new QLabel(this);
    lblCaption[0]->setObjectName(QStringLiteral("lblCaption(0)"));
    list = new QListWidget(this);
    list->setObjectName(listName);
    lblCaption[1] = new QLabel(this);
    lblCaption[1]->setObjectName(QStringLiteral("lblCaption(1)"));
    nameBox = new QLineEdit(this);
    nameBox->setObjectName(boxName);
    cmdAccept = new QPushButton(this);
    cmdAccept->setObjectName(acceptName);
    // Enter presses this button. Cancel has autoDefault turned off below, so it does not take over
    // as the default when it gets the focus.
    cmdAccept->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    grid->addWidget(lblCaption[0], 0, 0, 1, 2);
    grid->addWidget(list, 1, 0, 1, 2);
    grid->addWidget(lblCaption[1], 2, 0, 1, 2);
    grid->addWidget(nameBox, 3, 0, 1, 2);
    grid->addWidget(cmdAccept, 4, 0);
    grid->addWidget(cmdCancel, 4, 1);
    resize(320, 320);
    if (!resizable)
        setFixedSize(320, 320);
    // Cancel, Escape and the close box all end in the virtual reject(), so its one override gives
    // them the same answer.
    connect(cmdCancel, &QPushButton::clicked, this, &KaTemplateNameDialogBase::reject);
    // itemClicked comes from the mouse only: the arrow keys move the highlight but leave the box
    // as it is, and the answer is taken from the box.
    connect(list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { nameBox->setText(item->text()); });
    CenterForm(this);
    SetFormIcon(this);
    nameBox->setFocus();
}

void KaTemplateNameDialogBase::setCaptions(const QString& window, const QString& overList,
                                           const QString& overBox, const QString& acceptButton)
{
    setWindowTitle(window);
    lblCaption[0]->setText(overList);
    lblCaption[1]->setText(overBox);
    cmdAccept->setText(acceptButton);
    cmdCancel->setText(btn("002"));
}

void KaTemplateNameDialogBase::reject()
{
    // Set before the base call, because QDialog::reject() hides the dialog and emits its closing
    // signals; whoever reacts to them already finds the answer.
    DialogStringSlot = QStringLiteral("Cancel");
    QDialog::reject();
}

KaLetterEditBasicTemplDraftSave::KaLetterEditBasicTemplDraftSave(QWidget* parent)
    : KaTemplateNameDialogBase(parent, QStringLiteral("KaLetterEditBasicTemplDraftSave"),
                               QStringLiteral("File1"), QStringLiteral("txtSaveFileName"),
                               QStringLiteral("cmdSave"), false)
{
    // File1, txtSaveFileName and cmdSave are references to the base's pointers, and the base
    // constructor has already created the controls behind them.
    setCaptions(cap("2270"), cap("2271"), cap("2272"), btn("001"));
    UseFileNameKeyFilter(txtSaveFileName);
    platform::guardCp1252(txtSaveFileName);
    File1->addItems(templates::draftFileNames());
    // Kept as a member because save() needs the edited draft's name later, whatever the slot holds
    // by then.
    m_editing = DialogResultSlot;
    // The slot holds the name without its ending, the list holds file names: "Blue" is looked up
    // as "Blue.drft". Without an exact match, letter case included, nothing is preselected and the
    // box starts empty.
    const QList<QListWidgetItem*> own
        = File1->findItems(m_editing + QStringLiteral(".drft"), Qt::MatchExactly);
    if (!own.isEmpty()) {
        File1->setCurrentItem(own.first());
        // Selecting a row from code does not emit itemClicked, so the box has to be filled here.
        txtSaveFileName->setText(own.first()->text());
    }
    connect(cmdSave, &QPushButton::clicked, this, &KaLetterEditBasicTemplDraftSave::save);
}

void KaLetterEditBasicTemplDraftSave::save()
{
    const templates::NameCheck check
        = templates::checkDraftName(txtSaveFileName->text(), itemsOf(File1), m_editing);
    // A refused name leaves the dialog open with the typed text in place and the slot untouched.
    if (!confirmName(check))
        return;
    // The answer is the name the check gives back, not the raw text of the box.
    DialogStringSlot = check.name;
    accept();
}

KaLetterEditBasicTemplDraftOpen::KaLetterEditBasicTemplDraftOpen(QWidget* parent)
    : KaTemplateNameDialogBase(parent, QStringLiteral("KaLetterEditBasicTemplDraftOpen"),
                               QStringLiteral("File1"), QStringLiteral("txtOpenFileName"),
                               QStringLiteral("cmdOpen"), true)
{
    setCaptions(cap("2260"), cap("2261"), cap("2262"), btn("004"));
    // With the box read-only and the button disabled until a click, only a listed file name can be
    // answered.
    txtOpenFileName->setReadOnly(true);
    cmdOpen->setEnabled(false);
    File1->addItems(templates::draftFileNames());
    // The base connected its own itemClicked handler first and Qt calls handlers in that order, so
    // the box is filled before the button is enabled.
    connect(File1, &QListWidget::itemClicked, this, [this] { cmdOpen->setEnabled(true); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] {
        DialogStringSlot = txtOpenFileName->text();
        accept();
    });
}

KaLetterEditBasicTemplSave::KaLetterEditBasicTemplSave(QWidget* parent)
    : KaTemplateNameDialogBase(parent, QStringLiteral("KaLetterEditBasicTemplSave"),
                               QStringLiteral("lstTempl"), QStringLiteral("txtSaveFileName"),
                               QStringLiteral("cmdSave"), false)
{
    setCaptions(cap("2280"), cap("2281"), cap("2282"), btn("001"));
    UseFileNameKeyFilter(txtSaveFileName);
    platform::guardCp1252(txtSaveFileName);
    lstTempl->addItems(templates::allModelFolders());
    connect(cmdSave, &QPushButton::clicked, this, &KaLetterEditBasicTemplSave::save);
}

void KaLetterEditBasicTemplSave::save()
{
    const templates::NameCheck check
        = templates::checkTemplateName(txtSaveFileName->text(), itemsOf(lstTempl));
    if (!confirmName(check))
        return;
    DialogStringSlot = check.name;
    accept();
}
