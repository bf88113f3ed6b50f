#pragma once
// The subscribers that the label writer prints, read from the subscriber
// database data/sbscrs, table Subscribers, in the table's own order. The
// database is opened read-only, so the label writer never creates or changes
// it.
#include <QString>
#include <QtGlobal>

#include <memory>

namespace printing {

struct SubscriberRow {
    QString Name;
    QString EMail;
    QString A1, A2, A3, A4;
};

class SubscriberRows {
public:
    virtual ~SubscriberRows() = default;
    // The number of rows; 0 when the database cannot be read.
    virtual qint32 count() = 0;
    // Starts a walk from the first row. False (and error()) when it cannot.
    virtual bool first() = 0;
    // The next row of the walk. False at the end or on an error (error() set).
    virtual bool next(SubscriberRow& row) = 0;
    virtual QString error() const = 0;
};

// <program folder>/data/sbscrs
QString subscriberDatabasePath();

// The rows of the SQLite subscriber database at `path`.
std::unique_ptr<SubscriberRows> openSubscriberRows(const QString& path);

} // namespace printing
