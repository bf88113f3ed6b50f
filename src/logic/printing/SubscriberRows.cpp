/*
 * Reads the subscriber table of a SQLite file one record at a time, over a Qt connection of its
 * own. The constructor opens the connection, first() runs the query, each next() copies one record
 * out, and the destructor closes and unregisters the connection. Failures to open or to walk are
 * kept as text in m_error, which error() returns. A walk needs first() before next(); count() does
 * not depend on it.
 */
#include "printing/SubscriberRows.h"

#include "frame/DivuDudezo.h"
#include "frame/RecordCount.h"
#include "platform/FileIo.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace printing {

namespace {

class SqliteRows : public SubscriberRows {
public:
    // Qt keeps connections by name for the whole process and replaces one whose name is used
    // again. The fresh UUID lets several readers exist side by side.
    explicit SqliteRows(const QString& path)
        : m_connection(QStringLiteral("labels-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        if (!platform::isExistingFile(path)) {
            m_error = path + QStringLiteral(": no such database");
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~SqliteRows() override
    {
        // Qt wants no query or QSqlDatabase copy left when a connection is removed. So the query
        // goes first, and the inner block ends the life of `db` before removeDatabase.
        m_query.reset();
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

    qint32 count() override
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        return db.isValid() ? RecordCountOf(db, QStringLiteral("Subscribers")) : 0;
    }

    bool first() override
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isValid() || !db.isOpen()) {
            // The reason from the constructor says more, so the general text is used only where
            // there is none.
            if (m_error.isEmpty())
                m_error = QStringLiteral("the subscriber database is not open");
            return false;
        }
        m_query = std::make_unique<QSqlQuery>(db);
        m_query->setForwardOnly(true);
        // The order of the columns here must match the value() indexes 0 to 5 in next().
        if (!m_query->exec(QStringLiteral("SELECT Name, EMail, A1, A2, A3, A4 FROM Subscribers ORDER BY rowid"))) {
            m_error = m_query->lastError().text();
            return false;
        }
        return true;
    }

    bool next(SubscriberRow& row) override
    {
        if (!m_query || !m_query->next()) {
            if (m_query && m_query->lastError().isValid())
                m_error = m_query->lastError().text();
            return false;
        }
        row.Name = m_query->value(0).toString();
        row.EMail = m_query->value(1).toString();
        row.A1 = m_query->value(2).toString();
        row.A2 = m_query->value(3).toString();
        row.A3 = m_query->value(4).toString();
        row.A4 = m_query->value(5).toString();
        return true;
    }

    QString error() const override { return m_error; }

private:
    QString m_connection;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_error;
};

} // namespace

QString subscriberDatabasePath()
{
    return ProgramDir + QStringLiteral("/data/sbscrs");
}

std::unique_ptr<SubscriberRows> openSubscriberRows(const QString& path)
{
    return std::make_unique<SqliteRows>(path);
}

} // namespace printing
