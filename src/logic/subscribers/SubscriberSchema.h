#pragma once
// The layout of the subscriber register on disk: one SQLite file whose table
// Subscribers holds one row per subscriber, seven text columns, no lengths and
// no unique keys. The rowid is the row key; table order is rowid order.
// The same statements make the shipped empty register (data/sdat) at build
// time and lay the table into a register file that is still empty.
#include <QString>
#include <QStringList>

namespace subscribers {

// The version written to PRAGMA user_version.
inline constexpr int kSchemaVersion = 1;

// The columns of Subscribers, in table order.
enum Field { FieldID, FieldName, FieldEMail, FieldA1, FieldA2, FieldA3, FieldA4, FieldCount };

// "Subscribers".
QString tableName();
// The column name of a field ("ID", "Name", "EMail", "A1" ... "A4").
QString fieldName(Field field);

// The schema text as it stands (statements separated by ";").
QString schemaText();
// The statements of the schema, one by one, user_version included.
QStringList schemaStatements();

} // namespace subscribers
