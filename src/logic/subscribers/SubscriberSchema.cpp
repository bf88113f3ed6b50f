/*
 * Holds the register's table layout as one SQL text and hands it out whole or cut into single
 * statements for callers that execute one at a time.
 */
#include "subscribers/SubscriberSchema.h"

namespace subscribers {

namespace {

// The version in the last statement is written by hand and must match kSchemaVersion.
const char kSchema[]
    = R"(CREATE TABLE Subscribers (ID TEXT NOT NULL DEFAULT '', Name TEXT NOT NULL DEFAULT '',
  EMail TEXT NOT NULL DEFAULT '', A1 TEXT NOT NULL DEFAULT '', A2 TEXT NOT NULL DEFAULT '',
  A3 TEXT NOT NULL DEFAULT '', A4 TEXT NOT NULL DEFAULT '');
CREATE INDEX SubscribersByID ON Subscribers(ID);
PRAGMA user_version = 1)";

} // namespace

QString tableName()
{
    return QStringLiteral("Subscribers");
}

QString fieldName(Field field)
{
    static const char* const names[FieldCount] = {"ID", "Name", "EMail", "A1", "A2", "A3", "A4"};
    return field >= 0 && field < FieldCount ? QLatin1String(names[field]) : QString();
}

QString schemaText()
{
    return QString::fromLatin1(kSchema);
}

QStringList schemaStatements()
{
    QStringList out;
    // A plain split that ignores SQL quoting: a semicolon inside a literal or a trigger body would
    // cut a statement in two.
    for (const QString& part : schemaText().split(QLatin1Char(';'))) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty())
            out.append(statement);
    }
    return out;
}

} // namespace subscribers
