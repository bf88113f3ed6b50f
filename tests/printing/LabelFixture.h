/*
 * Builds a small SQLite register on disk and the rows to fill it with. writeSubscribers opens a
 * connection named after the path, creates the table if it is absent and inserts the rows in list
 * order within one transaction. A second call on the same path therefore adds to the rows already
 * there.
 */
#pragma once
// A real SQLite subscriber database for the label tests.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace printtest {

struct Subscriber {
    QString name, email, a1, a2, a3, a4;
};

inline void writeSubscribers(const QString& path, const QList<Subscriber>& rows)
{
    const QString connection = QStringLiteral("fixture-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS Subscribers (ID TEXT, Name TEXT, EMail TEXT, A1 TEXT, "
                           "A2 TEXT, A3 TEXT, A4 TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO Subscribers VALUES (?, ?, ?, ?, ?, ?, ?)"));
        int n = 0;
        for (const Subscriber& s : rows) {
            // The ID is the row number in six upper-case hexadecimal digits, so row 10 gets
            // 00000A.
            q.addBindValue(QStringLiteral("%1").arg(++n, 6, 16, QLatin1Char('0')).toUpper());
            for (const QString& v : {s.name, s.email, s.a1, s.a2, s.a3, s.a4})
                q.addBindValue(v);
            q.exec();
        }
        db.commit();
        db.close();
    }
    // Qt wants the database and query objects of a connection gone before it is removed, hence the
    // inner block.
    QSqlDatabase::removeDatabase(connection);
}

inline QList<Subscriber> numberedSubscribers(int count)
{
    QList<Subscriber> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("Name %1").arg(i), QString(), QStringLiteral("Street %1").arg(i),
                     QStringLiteral("Town"), QString(), QString()});
    return rows;
}

} // namespace printtest
