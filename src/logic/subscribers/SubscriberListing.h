#pragma once
// The register list: which rows are listed and with what text, and the model
// that holds the items (display text cut to 250 characters and the row key)
// for a list view. The model is filled by one reset per listing, so 100,000
// rows list as quickly as the file can be read.
#include "subscribers/SubscriberDatabase.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace subscribers {

// Width of the display text of a register or address-list item.
inline constexpr int kSubscriberDisplayField = 250;

struct ListingItem {
    QString text;
    qint64 key = -1;
};

struct ListingRules {
    int mode = 0;          // 0 e-mail addresses, 1 names
    bool nameless = false; // also list rows lacking the listed field
    QString namelessName;  // LangLong "011": a stored name that counts as none
    QString noNameText;    // LangStr "011": shown for a row without name
    QString noAddressText; // LangStr "012": shown for a row without address
};

struct Listing {
    std::vector<ListingItem> items;
    qint64 lastKey = -1; // the key of the table's last row (listed or not)
    bool ok = true;      // false when the walk failed (nothing is listed then)
};

// Walks the register and lists its rows by the rules, in table order.
Listing listSubscribers(SubscriberDatabase& database, const ListingRules& rules);

class SubscriberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view asks for every row's index when it lays out a long list: a
    // direct check, without the base class's calls back into the model.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces every item in one reset.
    void setItems(std::vector<ListingItem> items);
    void clear() { setItems({}); }
    qint64 keyAt(int row) const;
    const QString& textAt(int row) const;
    // The first row whose key is `key`, or -1.
    int rowOfKey(qint64 key) const;

private:
    std::vector<ListingItem> m_items;
};

} // namespace subscribers
