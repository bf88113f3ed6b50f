/*
 * Reads and changes the subscriber register, one SQLite table, over a Qt connection that each
 * object holds under its own name. open judges the file by its first bytes and then by its
 * columns, and records the result in m_state. The reading methods query only in the Ready state;
 * when it is Empty they first look whether the file has since become a database. A missing or
 * zero-byte file is an empty register, whose table is laid by the first insertion in the same
 * transaction as its rows. In count, the walks and joinColumn a failed query, unless caused by a
 * lock, sets NotRegister.
 */
#include "subscribers/SubscriberDatabase.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace subscribers {

namespace {

// Qt keeps connections in one registry by name, and adding a name again replaces the earlier
// connection, so each object needs a number of its own.
QAtomicInteger<quint64> g_connectionNumber;

// SQLite's primary result codes for a file that another connection holds.
bool isBusyError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return false;
    // Extended codes carry the primary code in their low byte: 261 & 0xff is 5, so that form of
    // busy is recognised too.
    const int primary = code & 0xff;
    return primary == 5 /* SQLITE_BUSY */ || primary == 6 /* SQLITE_LOCKED */;
}

QString reasonOf(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// Prepares, binds and runs a statement. On failure `error` holds the error
// of the step that failed (a prepare that fails on a locked file must not be
// reported as the bind that follows it).
bool runQuery(QSqlQuery& query, const QString& sql, const QVariantList& values, QSqlError& error)
{
    // Forward-only has to be set before the statement runs; callers can then move through the rows
    // only with next().
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        error = query.lastError();
        return false;
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        error = query.lastError();
        return false;
    }
    // An empty error lets callers tell a statement that ran but gave no row from one that failed.
    error = QSqlError();
    return true;
}

// A null QString would be stored as SQL NULL, so it is replaced by an empty text that is not null.
QVariantList valuesOf(const SubscriberRecord& record)
{
    QVariantList values;
    for (const QString& value : record)
        values.append(value.isNull() ? QString(QLatin1String("")) : value);
    return values;
}

QString selectList(const QList<Field>& fields)
{
    QStringList names;
    for (Field f : fields)
        names.append(fieldName(f));
    return names.join(QStringLiteral(", "));
}

QString allFields()
{
    // walk, find and insertRows use column positions as field numbers, so this list has to keep
    // the order of the Field values.
    return selectList({FieldID, FieldName, FieldEMail, FieldA1, FieldA2, FieldA3, FieldA4});
}

} // namespace

FileKind fileKindOf(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link without a target is not Missing. It fails to open below
    // and becomes Other, and no new register is made in its place.
    if (!info.exists() && !info.isSymLink())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Other;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Other;
    // Both signatures fit in 64 bytes: SQLite's takes bytes 0 to 15, the Access one bytes 4 to 18.
    const QByteArray head = file.read(64);
    // Nothing read from a file that has a size means the read failed; it must not pass for an
    // empty register.
    if (head.isEmpty())
        return file.size() == 0 ? FileKind::ZeroBytes : FileKind::Other;
    // The length is given so that the zero byte that ends the header is compared as well.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileKind::Sqlite;
    const QByteArray afterFour = head.mid(4, 15);
    if (afterFour == "Standard Jet DB" || afterFour == "Standard ACE DB")
        return FileKind::Access;
    return FileKind::Other;
}

SubscriberDatabase::SubscriberDatabase()
    : m_connection(QStringLiteral("subscribers-%1").arg(++g_connectionNumber))
{
}

SubscriberDatabase::~SubscriberDatabase()
{
    close();
}

void SubscriberDatabase::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            // The inner block ends the life of this handle before removeDatabase, which requires
            // that no handle or query still uses the connection. The false keeps Qt from opening
            // the connection just to fetch it.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_state = RegisterState::Closed;
}

bool SubscriberDatabase::openConnection(bool allowCreate)
{
    // An open connection is kept whatever allowCreate says. One that is registered but not open is
    // set up again below.
    if (QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen())
        return true;
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    const QString absolute = QFileInfo(m_path).absoluteFilePath();
    // SQLite waits up to 2000 ms for a lock to clear before it reports the file as busy.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    if (allowCreate && m_mode == Mode::ReadWrite) {
        // Only an insert into a register whose file is missing gets here.
        db.setDatabaseName(absolute);
    } else {
        // A URI with an explicit mode: SQLite then never makes a file that is
        // not there (a plain path would be created empty).
        options += QStringLiteral(";QSQLITE_OPEN_URI");
        if (m_mode == Mode::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        // Full encoding keeps signs such as "#" or "?" in a folder name from being read as parts
        // of the URI; "#" becomes "%23".
        db.setDatabaseName(
            QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)
            + (m_mode == Mode::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        m_error = reasonOf(db.lastError());
        return false;
    }
    return true;
}

RegisterState SubscriberDatabase::open(const QString& path, Mode mode)
{
    // openConnection keeps a connection that is already open, so without this the object would go
    // on reading the previous file under the new path.
    close();
    m_path = path;
    m_mode = mode;
    m_error.clear();
    switch (fileKindOf(path)) {
    case FileKind::Missing:
    case FileKind::ZeroBytes:
        // No connection is made here; insertRows opens one when there is something to store.
        m_state = RegisterState::Empty;
        return m_state;
    case FileKind::Access:
        m_state = RegisterState::AccessFile;
        m_error = QStringLiteral("an Access database");
        return m_state;
    case FileKind::Other:
        m_state = RegisterState::NotRegister;
        m_error = QStringLiteral("not an SQLite database");
        return m_state;
    case FileKind::Sqlite:
        break;
    }
    if (!openConnection(false)) {
        m_state = RegisterState::NotRegister;
        return m_state;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    QSqlError error;
    if (!runQuery(query, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tableName()}, error)) {
        // A file that another program holds is taken as a register; its
        // reads fail until it is free.
        m_state = isBusyError(error) ? RegisterState::Ready : RegisterState::NotRegister;
        m_error = reasonOf(error);
        return m_state;
    }
    QSet<QString> columns;
    // SQLite ignores the case of column names, so both sides are compared in lower case.
    while (query.next())
        columns.insert(query.value(0).toString().toLower());
    // next() also returns false on an error, which must not be mistaken for the end of the
    // columns.
    if (query.lastError().isValid()) {
        m_state = RegisterState::NotRegister;
        m_error = reasonOf(query.lastError());
        return m_state;
    }
    query.finish();
    if (columns.isEmpty()) {
        // A database without any table yet (made by another tool, or a file
        // another connection has only started) is an empty register; one
        // with other tables is not ours.
        QSqlQuery tables(db);
        if (tables.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && tables.next()
            && tables.value(0).toLongLong() == 0) {
            m_state = RegisterState::Empty;
            return m_state;
        }
        m_state = RegisterState::NotRegister;
        m_error = QStringLiteral("the table %1 is missing").arg(tableName());
        return m_state;
    }
    // Columns beyond the known fields are accepted; a missing one is not.
    for (int f = 0; f < FieldCount; ++f) {
        if (!columns.contains(fieldName(Field(f)).toLower())) {
            m_state = RegisterState::NotRegister;
            m_error = QStringLiteral("the column %1 is missing").arg(fieldName(Field(f)));
            return m_state;
        }
    }
    m_state = RegisterState::Ready;
    return m_state;
}

// Returns false so that a reading method can record the reason and leave in one statement.
bool SubscriberDatabase::readFailed(const QString& reason)
{
    m_error = reason;
    return false;
}

bool SubscriberDatabase::keepsUtf8Text()
{
    QSqlQuery pragma(QSqlDatabase::database(m_connection, false));
    return pragma.exec(QStringLiteral("PRAGMA encoding")) && pragma.next()
        && pragma.value(0).toString() == QLatin1String("UTF-8");
}

qint64 SubscriberDatabase::count()
{
    if (m_state == RegisterState::Empty && fileKindOf(m_path) == FileKind::Sqlite)
        open(m_path, m_mode);
    // 0 stands for an empty register and for one that cannot be read alike.
    if (m_state != RegisterState::Ready)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QSqlError error;
    if (!runQuery(query, QStringLiteral("SELECT COUNT(*) FROM ") + tableName(), {}, error) || !query.next()) {
        // When the statement ran but next() failed, runQuery has left `error` empty, so the reason
        // is taken from the query itself.
        if (!error.isValid())
            error = query.lastError();
        // A lock passes, so the state stays Ready and a later call can try again.
        if (!isBusyError(error))
            m_state = RegisterState::NotRegister;
        readFailed(reasonOf(error));
        return 0;
    }
    return query.value(0).toLongLong();
}

bool SubscriberDatabase::walk(const std::function<void(qint64, const SubscriberRecord&)>& row)
{
    if (m_state == RegisterState::Empty && fileKindOf(m_path) == FileKind::Sqlite)
        open(m_path, m_mode);
    if (m_state == RegisterState::Empty)
        return true;
    if (m_state != RegisterState::Ready)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(allFields(), tableName()))) {
        if (!isBusyError(query.lastError()))
            m_state = RegisterState::NotRegister;
        return readFailed(reasonOf(query.lastError()));
    }
    // One record is filled anew for each row, so a callback that wants to keep it has to copy it.
    SubscriberRecord record;
    while (query.next()) {
        // Column 0 is the rowid, so field f is in column f + 1.
        for (int f = 0; f < FieldCount; ++f)
            record[f] = query.value(f + 1).toString();
        // The query is still running here, so the callback must not open or close this object.
        row(query.value(0).toLongLong(), record);
    }
    // Rows passed on before an error are not taken back: false means that the walk may be
    // incomplete.
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid()) {
        if (!isBusyError(error))
            m_state = RegisterState::NotRegister;
        return readFailed(reasonOf(error));
    }
    return true;
}

bool SubscriberDatabase::walkColumn(Field field, const std::function<void(qint64, const QString&)>& row)
{
    if (m_state == RegisterState::Empty && fileKindOf(m_path) == FileKind::Sqlite)
        open(m_path, m_mode);
    if (m_state == RegisterState::Empty)
        return true;
    if (m_state != RegisterState::Ready)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // In a file that keeps its text as UTF-8 the values are read as their
    // bytes and decoded here: SQLite's own conversion to UTF-16, value by
    // value, costs more than the rest of the walk.
    const bool asBytes = keepsUtf8Text();
    const QString column
        = asBytes ? QStringLiteral("CAST(%1 AS BLOB)").arg(fieldName(field)) : fieldName(field);
    if (!query.exec(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(column, tableName()))) {
        if (!isBusyError(query.lastError()))
            m_state = RegisterState::NotRegister;
        return readFailed(reasonOf(query.lastError()));
    }
    QString text;
    while (query.next()) {
        const QVariant value = query.value(1);
        // The type check makes the cast below valid, and the bytes are decoded in place. A NULL
        // stays NULL under the cast to BLOB and arrives through toString as an empty text.
        if (value.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(*static_cast<const QByteArray*>(value.constData()));
        else
            text = value.toString();
        row(query.value(0).toLongLong(), text);
    }
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid()) {
        if (!isBusyError(error))
            m_state = RegisterState::NotRegister;
        return readFailed(reasonOf(error));
    }
    return true;
}

bool SubscriberDatabase::joinColumn(Field field, char terminator, QByteArray& utf8, qint64& count)
{
    utf8.clear();
    count = 0;
    if (m_state == RegisterState::Empty && fileKindOf(m_path) == FileKind::Sqlite)
        open(m_path, m_mode);
    if (m_state == RegisterState::Empty)
        return true;
    if (m_state != RegisterState::Ready)
        return false;
    // SQLite joins the values itself: one row crosses into the program
    // instead of one per record. A scan of the table itself (NOT INDEXED)
    // visits the rows in rowid order, which is the record order, and the
    // join takes them as they come; an ordered subquery would say the same
    // at twice the cost. A file that keeps its text as UTF-16 would give
    // UTF-16 bytes: that one is walked value by value instead.
    if (!keepsUtf8Text()) {
        return walkColumn(field, [&](qint64, const QString& value) {
            if (value.isEmpty())
                return;
            utf8 += value.toUtf8();
            utf8 += terminator;
            ++count;
        });
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // The length test drops empty and NULL values, as isEmpty does in the walk above. The
    // terminator is passed by its number and has to be ASCII: above 127 char() would give two
    // bytes of UTF-8, while the last terminator is added below as one.
    const QString sql = QStringLiteral("SELECT count(*), CAST(group_concat(%1, char(%2)) AS BLOB) "
                                       "FROM %3 NOT INDEXED WHERE length(%1) > 0")
                            .arg(fieldName(field))
                            .arg(int(uchar(terminator)))
                            .arg(tableName());
    if (!query.exec(sql) || !query.next()) {
        const QSqlError error = query.lastError();
        if (!isBusyError(error))
            m_state = RegisterState::NotRegister;
        return readFailed(reasonOf(error));
    }
    count = query.value(0).toLongLong();
    // group_concat puts the terminator only between values: "a" and "b" with ";" come as "a;b" and
    // become "a;b;" here. Without any match there is still one row, with count 0 and NULL, and
    // utf8 stays empty.
    if (count > 0) {
        utf8 = query.value(1).toByteArray();
        utf8 += terminator;
    }
    query.finish();
    return true;
}

std::optional<SubscriberRecord> SubscriberDatabase::find(qint64 key)
{
    if (m_state == RegisterState::Empty && fileKindOf(m_path) == FileKind::Sqlite)
        open(m_path, m_mode);
    if (m_state != RegisterState::Ready)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QSqlError error;
    if (!runQuery(query, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(allFields(), tableName()),
                  {key}, error)
        || !query.next()) {
        // An unknown key is no error and leaves m_error as it was.
        if (error.isValid())
            m_error = reasonOf(error);
        return std::nullopt;
    }
    SubscriberRecord record;
    for (int f = 0; f < FieldCount; ++f)
        record[f] = query.value(f).toString();
    return record;
}

bool SubscriberDatabase::hasId(const QString& id)
{
    if (m_state == RegisterState::Empty && fileKindOf(m_path) == FileKind::Sqlite)
        open(m_path, m_mode);
    if (m_state != RegisterState::Ready)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QSqlError error;
    // A query that fails, for instance on a lock, gives false just like an ID that is not there.
    return runQuery(
               query,
               QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(tableName(), fieldName(FieldID)),
               {id}, error)
        && query.next();
}

bool SubscriberDatabase::layTableIfEmpty()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // Runs inside the transaction that insertRows has begun, so the caller's rollback also undoes
    // schema statements that had already succeeded.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !query.next()) {
        m_error = reasonOf(query.lastError());
        return false;
    }
    if (query.value(0).toLongLong() != 0) {
        // Another connection laid it meanwhile, or the file holds something
        // else: only an intact register is written.
        query.finish();
        QSqlQuery check(db);
        QSqlError error;
        // A missing table counts as 0 columns and is refused.
        if (runQuery(check, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?)"), {tableName()}, error)
            && check.next() && check.value(0).toInt() >= FieldCount)
            return true;
        m_error = QStringLiteral("the table %1 is missing").arg(tableName());
        return false;
    }
    query.finish();
    for (const QString& statement : schemaStatements()) {
        if (!query.exec(statement)) {
            m_error = reasonOf(query.lastError());
            return false;
        }
    }
    return true;
}

qint64 SubscriberDatabase::insert(const SubscriberRecord& record)
{
    qint64 key = -1;
    // With a single record the last key is that record's rowid.
    return insertRows({record}, &key) ? key : -1;
}

bool SubscriberDatabase::insertAll(const QList<SubscriberRecord>& records)
{
    return insertRows(records, nullptr);
}

bool SubscriberDatabase::insertRows(const QList<SubscriberRecord>& records, qint64* lastKey)
{
    m_error.clear();
    if (m_mode == Mode::ReadOnly) {
        m_error = QStringLiteral("the register is open for reading only");
        return false;
    }
    // Taken before the state changes to Ready, because it decides whether the table has to be
    // laid.
    const bool wasEmpty = m_state == RegisterState::Empty;
    if (!usable()) {
        m_error = m_error.isEmpty() ? QStringLiteral("the register cannot be written") : m_error;
        return false;
    }
    // Only a missing file may be created. A zero-byte one is opened as it is, since SQLite takes
    // it for a database without tables.
    if (!openConnection(fileKindOf(m_path) == FileKind::Missing))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = reasonOf(db.lastError());
        return false;
    }
    if (wasEmpty && !layTableIfEmpty()) {
        db.rollback();
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The seven placeholders have to match the columns of allFields, so a new field changes both.
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)")
                           .arg(tableName(), allFields()))) {
        m_error = reasonOf(query.lastError());
        db.rollback();
        return false;
    }
    // All rows in one transaction: they are stored together or not at all.
    for (const SubscriberRecord& record : records) {
        const QVariantList values = valuesOf(record);
        for (int f = 0; f < FieldCount; ++f)
            query.bindValue(f, values.at(f));
        if (!query.exec()) {
            m_error = reasonOf(query.lastError());
            query.finish();
            db.rollback();
            return false;
        }
        // Set before the commit, so the key counts only when true comes back.
        if (lastKey)
            *lastKey = query.lastInsertId().toLongLong();
    }
    // SQLite refuses to commit while a writing statement is still pending, so the query is ended
    // first.
    query.finish();
    if (!db.commit()) {
        m_error = reasonOf(db.lastError());
        // A commit refused because of a lock leaves the transaction open; without the rollback the
        // next one could not begin on this connection.
        db.rollback();
        return false;
    }
    // An empty list of records gets here too, so on an empty register it still lays the table.
    m_state = RegisterState::Ready;
    return true;
}

bool SubscriberDatabase::update(qint64 key, const SubscriberRecord& record)
{
    m_error.clear();
    if (m_mode == Mode::ReadOnly || m_state != RegisterState::Ready) {
        m_error = QStringLiteral("the register cannot be written");
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QStringList sets;
    for (int f = 0; f < FieldCount; ++f)
        sets.append(fieldName(Field(f)) + QStringLiteral(" = ?"));
    QVariantList values = valuesOf(record);
    // The key comes last because the WHERE placeholder follows those of the fields.
    values.append(key);
    QSqlError error;
    if (!runQuery(query,
                  QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(tableName(), sets.join(QStringLiteral(", "))),
                  values, error)) {
        m_error = reasonOf(error);
        return false;
    }
    // SQLite counts matched rows even when their values stay the same, so 0 means that the key is
    // gone, not that nothing was changed.
    if (query.numRowsAffected() != 1) {
        m_error = QStringLiteral("the subscriber is no longer in the register");
        return false;
    }
    return true;
}

bool SubscriberDatabase::remove(qint64 key)
{
    m_error.clear();
    if (m_mode == Mode::ReadOnly || m_state != RegisterState::Ready) {
        m_error = QStringLiteral("the register cannot be written");
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QSqlError error;
    // Unlike update, this does not check the affected rows: removing a key that is already gone
    // succeeds.
    if (!runQuery(query, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(tableName()), {key}, error)) {
        m_error = reasonOf(error);
        return false;
    }
    return true;
}

} // namespace subscribers
