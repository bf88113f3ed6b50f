#pragma once
// Helpers of the subscriber tests: real register files made from the build's
// empty register, read back by python3's sqlite3 module, and a second process
// that holds the file locked.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace qptest {
class TempProgramFolder;
}

namespace subtest {

// The build's empty register (<build>/share/quillpost/data/sdat).
QString builtSdat();
// Copies the build's sdat to data/sbscrs of the folder (and to data/sdat).
void installEmptyRegister(const qptest::TempProgramFolder& folder);

// Rows written straight into a register file by python3 (not through the
// program): each row is seven fields; empty means ''.
void pythonInsertRows(const QString& path, const QList<QStringList>& rows);
// Many generated rows (n rows, nine in ten with an address, some nameless).
void pythonFillRegister(const QString& path, int rows);

struct PythonRow {
    qint64 rowid = 0;
    QStringList fields; // ID, Name, EMail, A1..A4; "<NULL>" for a NULL value
};
// Every row in table order as python3's sqlite3 reads it.
QList<PythonRow> pythonReadRows(const QString& path);

// Holds the file with BEGIN EXCLUSIVE in a python3 process until release()
// (or destruction). The lock is taken when the constructor returns.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const QString& path);
    ~ExclusiveLock();
    bool held() const { return m_held; }
    void release();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_held = false;
};

} // namespace subtest
