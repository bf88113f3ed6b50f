#pragma once
// Counting the records of the register's queries and tables.
#include <QString>
#include <QtGlobal>

class QSqlDatabase;
class QSqlQueryModel;

// Number of rows of the model's query (fetching all of them); 0 on any
// failure. The table form counts the rows of a table of the database.
qint32 RecordCountOf(QSqlQueryModel* model);
qint32 RecordCountOf(const QSqlDatabase& database, const QString& table);
