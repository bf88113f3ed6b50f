/*
 * Shows the address lists as rows with tick boxes. Each row displays a name but keeps the whole
 * list item, name and file name together, under Qt::UserRole; that item is compared with the
 * earlier choice and handed back. The dialog only collects ticks, so the caller runs it and reads
 * chosenItems while the object still exists.
 */
#include "sending/KaIntenetMailingLists.h"

#include "frame/ArticleLists.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "sending/AddressSources.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QString mailListItem(const QString& name, const QString& fileName)
{
    return MakeIdListItem(name.isEmpty() ? LangLong(QStringLiteral("011")) : name, fileName, 250);
}

KaIntenetMailingLists::KaIntenetMailingLists(AddressSources* sources, const QStringList& chosen,
                                             QWidget* parent)
    : QDialog(parent)
    , m_sources(sources)
    , m_chosen(chosen)
{
    setObjectName(QStringLiteral("KaIntenetMailingLists"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    lstMailLists = new QListWidget(this);
    lstMailLists->setObjectName(QStringLiteral("lstMailLists"));
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblHelp);
    all->addWidget(lstMailLists, 1);
    all->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(420, 360);
    CenterForm(this);
    SetFormIcon(this);
    LoadMailLists();
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1400")));
    lblHelp->setText(LangLong(QStringLiteral("036")));
    SetHelpColor(lblHelp);
    cmdOK->setText(LangText(QStringLiteral("Btn"), QStringLiteral("003")));
    cmdCancel->setText(LangText(QStringLiteral("Btn"), QStringLiteral("002")));
}

void KaIntenetMailingLists::LoadMailLists()
{
    lstMailLists->clear();
    // Without sources the list stays empty and OK hands back no items.
    if (!m_sources)
        return;
    QHash<QString, int> seen;
    for (const QString& file : m_sources->listFiles()) {
        QString name;
        qint64 count = 0;
        m_sources->listHeader(file, name, count);
        const QString item = mailListItem(name, file);
        // The user knows a list by its name; the file behind it is the
        // program's business. Lists of one name are told apart by number.
        const QString shown = DisplayOfListItem(item);
        // A name not seen before starts at 0, so its first row counts as 1 and stays plain: three
        // lists named Club show as Club, Club (2) and Club (3).
        const int nth = ++seen[shown];
        auto* row = new QListWidgetItem(nth == 1 ? shown : shown + QStringLiteral(" (%1)").arg(nth));
        // The stored item carries no number, so it still matches the items the send window holds.
        row->setData(Qt::UserRole, item);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // The whole item is compared, so a list whose name has changed since it was chosen opens
        // unticked.
        row->setCheckState(m_chosen.contains(item) ? Qt::Checked : Qt::Unchecked);
        lstMailLists->addItem(row);
    }
}

// Collects the stored items and not the shown texts, because the caller needs the file name inside
// them.
QStringList KaIntenetMailingLists::chosenItems() const
{
    QStringList items;
    for (int i = 0; i < lstMailLists->count(); ++i)
        if (lstMailLists->item(i)->checkState() == Qt::Checked)
            items.append(lstMailLists->item(i)->data(Qt::UserRole).toString());
    return items;
}
