// Build tool: writes the empty subscriber register (data/sdat) from the
// schema the program itself uses. Usage: make_sdat <target file>
#include "subscribers/SubscriberSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sdat <target file>\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    // The register is built beside the target, so a failing statement leaves an existing target
    // untouched.
    const QString temp = target + QStringLiteral(".new");
    // A leftover file could already hold the table, and CREATE TABLE would then fail.
    QFile::remove(temp);
    bool ok = true;
    {
        // The connection and query live in this inner block because removeDatabase, called after
        // it, needs every object using the connection to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make_sdat"));
        db.setDatabaseName(temp);
        if (!db.open()) {
            std::fprintf(stderr, "make_sdat: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QSqlQuery query(db);
        for (const QString& statement : subscribers::schemaStatements()) {
            if (!query.exec(statement)) {
                std::fprintf(stderr, "make_sdat: %s\n", qPrintable(query.lastError().text()));
                ok = false;
                break;
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make_sdat"));
    // Checked only after the connection is closed and removed, so that nothing holds the file when
    // it is deleted.
    if (!ok) {
        QFile::remove(temp);
        return 1;
    }
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        std::fprintf(stderr, "make_sdat: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
