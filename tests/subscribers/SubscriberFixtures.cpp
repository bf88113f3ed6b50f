/*
 * Builds, fills, reads and locks subscriber register files for tests, with SQL that runs in
 * python3 child processes. A test first puts the build's empty register in place, then adds rows
 * and reads them back through runPython, which passes the file path as an argument and data over
 * stdin and stdout. ExclusiveLock instead keeps its own child alive, because the lock lasts only
 * as long as that child's transaction.
 */
#include "SubscriberFixtures.h"

#include "common/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace subtest {

namespace {

// The script sees path as sys.argv[1] and input on stdin. Failures are recorded with ADD_FAILURE,
// which doesn't stop the test, so callers go on with whatever output came back, possibly none.
QByteArray runPython(const QString& script, const QString& path, const QByteArray& input)
{
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    process.write(input);
    // json.load reads until end of file, so without this close the script would wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        ADD_FAILURE() << "python3 did not end";
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

QString builtSdat()
{
    return QStringLiteral(QP_BINARY_DIR "/share/quillpost/data/sdat");
}

void installEmptyRegister(const qptest::TempProgramFolder& folder)
{
    QDir().mkpath(folder.file(QStringLiteral("data")));
    // QFile::copy refuses to overwrite, so files left from an earlier call must go first.
    QFile::remove(folder.file(QStringLiteral("data/sbscrs")));
    QFile::remove(folder.file(QStringLiteral("data/sdat")));
    ASSERT_TRUE(QFile::copy(builtSdat(), folder.file(QStringLiteral("data/sbscrs"))));
    ASSERT_TRUE(QFile::copy(builtSdat(), folder.file(QStringLiteral("data/sdat"))));
    // The copy can take over read-only permissions from the build's file, and the register must be
    // writable for inserts.
    QFile::setPermissions(folder.file(QStringLiteral("data/sbscrs")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void pythonInsertRows(const QString& path, const QList<QStringList>& rows)
{
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    // A row without exactly seven fields makes executemany raise, so the script ends before commit
    // and none of the rows are kept.
    runPython(QStringLiteral("import sqlite3, sys, json\n"
                             "rows = json.load(sys.stdin)\n"
                             "c = sqlite3.connect(sys.argv[1])\n"
                             "c.executemany('INSERT INTO Subscribers (ID, Name, EMail, A1, A2, A3, A4) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)', rows)\n"
                             "c.commit()\n"),
              path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void pythonFillRegister(const QString& path, int rows)
{
    // Rows count from 0, and the ID is 0x800000 + i in hex. Row 9 gets ID 800009 and a name but no
    // address; row 17 gets ID 800011 and an address but no name. The INSERT names no columns, so
    // it relies on the table's column order.
    runPython(
        QStringLiteral("import sqlite3, sys\n"
                       "c = sqlite3.connect(sys.argv[1])\n"
                       "def row(i):\n"
                       "    name = '' if i % 17 == 0 else 'Subscriber %06d' % i\n"
                       "    mail = '' if i % 10 == 9 else 'person%06d@example.org' % i\n"
                       "    return ('%06X' % (0x800000 + i), name, mail, 'Street %d' % i, 'Town', '', '')\n"
                       "c.executemany('INSERT INTO Subscribers VALUES (?, ?, ?, ?, ?, ?, ?)', "
                       "(row(i) for i in range(")
            + QString::number(rows)
            + QStringLiteral(")))\n"
                             "c.commit()\n"),
        path, {});
}

QList<PythonRow> pythonReadRows(const QString& path)
{
    // Opened read-only, so reading can't alter the register. The path is quoted because a '?' or
    // '#' in it would otherwise end the file part of the URI.
    const QByteArray out = runPython(
        QStringLiteral(
            "import sqlite3, json, sys, urllib.parse\n"
            "c = sqlite3.connect('file:' + urllib.parse.quote(sys.argv[1]) + '?mode=ro', uri=True)\n"
            "rows = [[r[0]] + [('<NULL>' if v is None else v) for v in r[1:]] for r in c.execute("
            "'SELECT rowid, ID, Name, EMail, A1, A2, A3, A4 FROM Subscribers ORDER BY rowid')]\n"
            "sys.stdout.write(json.dumps(rows))\n"),
        path, {});
    QList<PythonRow> rows;
    // Output that isn't a JSON array, such as that of a failed run, gives an empty list.
    for (const QJsonValue& value : QJsonDocument::fromJson(out).array()) {
        const QJsonArray a = value.toArray();
        PythonRow row;
        row.rowid = a.at(0).toInteger();
        // Element 0 is the rowid, so fields[0] is the ID. A number stored in a column shows up as
        // "<not text>" instead of being converted.
        for (int i = 1; i < a.size(); ++i)
            row.fields.append(a.at(i).isString() ? a.at(i).toString() : QStringLiteral("<not text>"));
        rows.append(row);
    }
    return rows;
}

ExclusiveLock::ExclusiveLock(const QString& path)
    : m_process(std::make_unique<QProcess>())
{
    // With isolation_level=None the sqlite3 module opens no transactions of its own, so the
    // explicit BEGIN EXCLUSIVE stands. The flush matters because stdout is a pipe here, and a
    // buffered "locked" would not arrive while the child waits on stdin.
    m_process->start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)\n"
                                     "c.execute('BEGIN EXCLUSIVE')\n"
                                     "print('locked', flush=True)\n"
                                     "sys.stdin.readline()\n"
                                     "c.execute('ROLLBACK')\n"),
                      path});
    if (!m_process->waitForStarted(10000))
        return;
    // Bounded: the lock is there within ten seconds or the test fails.
    while (!m_process->canReadLine() && m_process->waitForReadyRead(10000)) { }
    // Stays false if the script failed or printed nothing in time, so a test should check held()
    // before relying on the lock.
    m_held = m_process->readLine().trimmed() == "locked";
}

ExclusiveLock::~ExclusiveLock()
{
    release();
}

void ExclusiveLock::release()
{
    // The destructor calls this again after an explicit release(), and then finds no process.
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // The newline ends the child's readline() and leads to the ROLLBACK; waiting for its exit
        // means the lock is gone on return.
        m_process->write("\n");
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_held = false;
}

} // namespace subtest
