/*
 * Counts the rows of a model or a table as a 32-bit number, giving 0 whenever the count cannot be
 * had.
 */
#include "frame/RecordCount.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>

qint32 RecordCountOf(QSqlQueryModel* model)
{
    if (!model)
        return 0;
    if (auto* table = qobject_cast<QSqlTableModel*>(model)) {
        if (!table->select())
            return 0;
    }
    if (model->lastError().isValid())
        return 0;
    // Models may fetch rows in batches, and rowCount() covers the fetched ones alone; without this
    // loop a large result would be counted short.
    while (model->canFetchMore())
        model->fetchMore();
    return model->lastError().isValid() ? 0 : model->rowCount();
}

qint32 RecordCountOf(const QSqlDatabase& database, const QString& table)
{
    if (!database.isOpen() || table.isEmpty())
        return 0;
    QSqlQuery query(database);
    const QString name = database.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + name) || !query.next())
        return 0;
    bool ok = false;
    const qint64 count = query.value(0).toLongLong(&ok);
    // A count of 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    return ok ? qint32(qBound<qint64>(0, count, qint64(2147483647))) : 0;
}
