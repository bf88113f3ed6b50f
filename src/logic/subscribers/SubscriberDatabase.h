#pragma once
// The subscriber register file (data/sbscrs): the only code that holds SQL
// on it. Each window opens its own connection. Every statement binds its
// values; a walk reads its rows and finishes its statement before it
// returns, so no reader holds the file across the event loop.
//
// Opening never creates a file. A missing or zero-byte file is an empty
// register whose first insert lays the table into it. A file that is not a
// usable register (not SQLite, damaged, lacking the table or a column, an
// Access file) is never written: the store says which case it met.
#include "subscribers/SubscriberSchema.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

namespace subscribers {

// The seven fields of one row, indexed by Field.
using SubscriberRecord = std::array<QString, FieldCount>;

enum class RegisterState {
    Closed,      // not opened
    Ready,       // a register with its table
    Empty,       // missing or zero-byte file: no rows yet
    NotRegister, // not SQLite, damaged, or lacking the table or a column
    AccessFile,  // an old Access ("Jet"/"ACE") database
};

class SubscriberDatabase {
public:
    enum class Mode { ReadOnly, ReadWrite };

    SubscriberDatabase();
    ~SubscriberDatabase();
    SubscriberDatabase(const SubscriberDatabase&) = delete;
    SubscriberDatabase& operator=(const SubscriberDatabase&) = delete;

    // Opens the register file at `path` (closing any earlier one) and checks
    // it. Never creates or changes the file.
    RegisterState open(const QString& path, Mode mode = Mode::ReadWrite);
    void close();

    RegisterState state() const { return m_state; }
    // True while rows can be read (Ready or Empty).
    bool usable() const { return m_state == RegisterState::Ready || m_state == RegisterState::Empty; }
    QString path() const { return m_path; }
    // The engine's reason for the last failure (or for NotRegister).
    QString lastError() const { return m_error; }

    // Number of rows; 0 for an empty or unusable register. A read error
    // makes the register NotRegister.
    qint64 count();

    // Calls `row` for every row in table order with its row key and all
    // seven fields. False (and the register NotRegister) on a read error.
    bool walk(const std::function<void(qint64 key, const SubscriberRecord& record)>& row);
    // The same for one column only (the listing's fast path).
    bool walkColumn(Field field, const std::function<void(qint64 key, const QString& value)>& row);
    // The column's non-empty values in table order as UTF-8, each followed
    // by `terminator`, in one piece (the send preparation's fast path);
    // `count` is how many there are. False (and the register NotRegister) on
    // a read error.
    bool joinColumn(Field field, char terminator, QByteArray& utf8, qint64& count);

    // The row with the key; nothing when there is none or on an error.
    std::optional<SubscriberRecord> find(qint64 key);
    // True when some row has the ID (exact comparison).
    bool hasId(const QString& id);

    // Stores a new row and returns its key, or -1 (lastError tells why).
    qint64 insert(const SubscriberRecord& record);
    // Stores the rows in table order in one transaction: all of them or, when
    // one fails, none (lastError tells why).
    bool insertAll(const QList<SubscriberRecord>& records);
    // Replaces all seven fields of the row. False when not stored.
    bool update(qint64 key, const SubscriberRecord& record);
    // Deletes the row. False when not deleted (a missing row counts as
    // deleted).
    bool remove(qint64 key);

private:
    bool openConnection(bool allowCreate);
    bool layTableIfEmpty();
    bool insertRows(const QList<SubscriberRecord>& records, qint64* lastKey);
    bool readFailed(const QString& reason);
    // True when the open file keeps its text as UTF-8 (PRAGMA encoding).
    bool keepsUtf8Text();

    QString m_connection;
    QString m_path;
    Mode m_mode = Mode::ReadWrite;
    RegisterState m_state = RegisterState::Closed;
    QString m_error;
};

// How a file looks from its first bytes: an Access database, an SQLite file,
// an empty file, or something else.
enum class FileKind { Missing, ZeroBytes, Sqlite, Access, Other };
FileKind fileKindOf(const QString& path);

} // namespace subscribers
