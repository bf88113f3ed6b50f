/*
 * Lets the user pick a template from a list or type its name, and returns the answer through
 * DialogStringSlot. pickTemplateName fills the slot before it creates the picker, because the
 * constructor reads the slot to choose the starting row. Each selected entry has its folder
 * checked, and OK tests the form of the name before closing.
 */
#include "templates/KaTemplatePicker.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "platform/Cp1252Guard.h"
#include "platform/FileSystem.h"
#include "platform/Modal.h"
#include "platform/Prompter.h"
#include "templates/TemplateLists.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

KaLetterSettingsReadTemplate::KaLetterSettingsReadTemplate(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("KaLetterSettingsReadTemplate"));
    setModal(true);
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("169800")));
    auto* grid = new QGridLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    txtTemplateName = new QLineEdit(this);
    txtTemplateName->setObjectName(QStringLiteral("txtTemplateName"));
    platform::guardCp1252(txtTemplateName);
    cmdOK = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("003")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(LangText(QStringLiteral("Btn"), QStringLiteral("002")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    grid->addWidget(List1, 0, 0, 1, 2);
    grid->addWidget(txtTemplateName, 1, 0, 1, 2);
    grid->addWidget(cmdOK, 2, 0);
    grid->addWidget(cmdCancel, 2, 1);
    setFixedSize(300, 280);
    CenterForm(this);
    SetFormIcon(this);

    LoadModels();
    if (List1->count() > 0) {
        // With "Red" and "Blue" listed, a slot of "Blue" starts on row 1, while "Green" is not
        // found and falls back to row 0. An empty list leaves the box empty.
        const QList<QListWidgetItem*> same = List1->findItems(DialogStringSlot, Qt::MatchExactly);
        const int row = same.isEmpty() ? 0 : List1->row(same.first());
        List1->setCurrentRow(row);
        // Called directly because setCurrentRow() does not emit itemClicked. A warning about the
        // folder can therefore appear before the picker itself is shown.
        entrySelected(row);
    }
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { entrySelected(List1->row(item)); });
    connect(cmdOK, &QPushButton::clicked, this, &KaLetterSettingsReadTemplate::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &KaLetterSettingsReadTemplate::cancelClicked);
}

void KaLetterSettingsReadTemplate::LoadModels()
{
    List1->clear();
    List1->addItems(templates::LoadModels());
}

void KaLetterSettingsReadTemplate::entrySelected(int row)
{
    if (row < 0 || row >= List1->count())
        return;
    const QString name = List1->item(row)->text();
    txtTemplateName->setText(name);
    // The warning only informs: the name stays in the box and OK can still take it.
    if (!templates::CheckDirNotCorrupt(name))
        platform::messageBox(LangStr(QStringLiteral("1391")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("1391"));
}

void KaLetterSettingsReadTemplate::okClicked()
{
    // The box decides, not the highlighted row, since the user may have typed over the name.
    const QString name = txtTemplateName->text();
    // The answer becomes a folder name: only a bare name (or none) is taken.
    if (!name.isEmpty() && !platform::isBareName(name)) {
        platform::messageBox(LangStr(QStringLiteral("1470")), platform::Buttons::Ok, platform::Icon::None,
                             QString(), QStringLiteral("1470"));
        return;
    }
    DialogStringSlot = name;
    accept();
}

void KaLetterSettingsReadTemplate::cancelClicked()
{
    // Written here and not in a reject() override, so Escape and the close box, which call
    // reject() directly, leave the caller's name in the slot.
    DialogStringSlot = QStringLiteral("Cancel");
    reject();
}

QString pickTemplateName(const QString& current, bool* closedByBox)
{
    DialogStringSlot = current;
    KaLetterSettingsReadTemplate picker;
    platform::showModal(&picker);
    // OK and Cancel answer in the slot; the close box leaves it as it was.
    const bool byBox = picker.result() != QDialog::Accepted && DialogStringSlot != QLatin1String("Cancel");
    // The pointer may be null when the caller does not need to know how the picker was closed.
    if (closedByBox)
        *closedByBox = byBox;
    return DialogStringSlot;
}
