/*
 * Turns one column of the register into display items and serves them to a view. listSubscribers
 * walks the column, filters and words each row, and returns the items; setItems then moves such a
 * vector into the model, whose lookups all work on that one vector by row position.
 */
#include "subscribers/SubscriberListing.h"

namespace subscribers {

Listing listSubscribers(SubscriberDatabase& database, const ListingRules& rules)
{
    Listing out;
    const bool byName = rules.mode == 1;
    // The floor of 0 matters because a negative count would become a huge size_t.
    out.items.reserve(size_t(qMax<qint64>(0, database.count())));
    out.ok = database.walkColumn(byName ? FieldName : FieldEMail, [&](qint64 key, const QString& value) {
        // Set before the filters below can return, so that a skipped row still counts as the last
        // one.
        out.lastKey = key;
        QString text;
        if (byName) {
            if (value.isEmpty() || value == rules.namelessName) {
                if (!rules.nameless)
                    return;
                text = rules.noNameText;
            } else {
                text = value;
            }
        } else if (value.isEmpty()) {
            if (!rules.nameless)
                return;
            text = rules.noAddressText;
        } else {
            text = value;
        }
        // Applies to the placeholder texts as well as to stored values.
        if (text.size() > kSubscriberDisplayField)
            text.truncate(kSubscriberDisplayField);
        out.items.push_back({std::move(text), key});
    });
    // A walk can fail after it has delivered rows, so the partial list and its last key are
    // dropped.
    if (!out.ok) {
        out.items.clear();
        out.lastKey = -1;
    }
    return out;
}

int SubscriberListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: an item has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QModelIndex SubscriberListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0 || size_t(row) >= m_items.size() || parent.isValid())
        return {};
    return createIndex(row, column);
}

QVariant SubscriberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_items.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_items[size_t(index.row())].text;
    if (role == KeyRole)
        return m_items[size_t(index.row())].key;
    return {};
}

void SubscriberListModel::setItems(std::vector<ListingItem> items)
{
    // The swap must stay between these two calls, since views discard their indexes and row counts
    // around it.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

qint64 SubscriberListModel::keyAt(int row) const
{
    return row >= 0 && size_t(row) < m_items.size() ? m_items[size_t(row)].key : -1;
}

const QString& SubscriberListModel::textAt(int row) const
{
    // The function returns a reference, so the out-of-range case needs a string that outlives the
    // call.
    static const QString none;
    return row >= 0 && size_t(row) < m_items.size() ? m_items[size_t(row)].text : none;
}

int SubscriberListModel::rowOfKey(qint64 key) const
{
    // A linear scan, so its cost grows with the list.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].key == key)
            return int(i);
    }
    return -1;
}

} // namespace subscribers
