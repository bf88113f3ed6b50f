#pragma once
// The address list picker: every list of the lists folder with a box to
// tick; the lists chosen before open ticked. OK hands back the ticked items
// in the picker's order; Cancel and the close box change nothing.
#include <QDialog>
#include <QStringList>

class AddressSources;
class QLabel;
class QListWidget;
class QPushButton;

class KaIntenetMailingLists : public QDialog {
    Q_OBJECT
public:
    // `chosen`: the items of the send window's list of address lists.
    KaIntenetMailingLists(AddressSources* sources, const QStringList& chosen, QWidget* parent = nullptr);

    void LoadMailLists();
    // The ticked items, after OK.
    QStringList chosenItems() const;

    QListWidget* lstMailLists = nullptr;
    QLabel* lblHelp = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    AddressSources* m_sources;
    QStringList m_chosen;
};

// A list item: the list's name in 250 characters and its file name in 50.
// The name is the no-name text 011 when the list has none.
QString mailListItem(const QString& name, const QString& fileName);
