// The register store on real SQLite files: opening never creates or changes a
// file, bad files are told apart and left byte for byte, values are bound and
// kept whole, table order is rowid order.
#include "SubscriberFixtures.h"
#include "common/TempProgramFolder.h"
#include "subscribers/SubscriberDatabase.h"
#include "subscribers/SubscriberListing.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace subscribers;

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

// Fills ID, Name, EMail and optionally A1. The remaining fields are null QStrings, which the store
// must write as empty text.
SubscriberRecord record(const QString& id, const QString& name, const QString& email, const QString& a1 = {})
{
    return {id, name, email, a1, QString(), QString(), QString()};
}

// Every test starts with its own copy of the empty register at data/sbscrs, so a test may damage
// or delete it freely.
class SubscriberDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { subtest::installEmptyRegister(folder); }
    QString path() const { return folder.file(QStringLiteral("data/sbscrs")); }
    qptest::TempProgramFolder folder;
};

} // namespace

TEST_F(SubscriberDatabaseTest, TheBuiltEmptyRegisterHasTheTableAndNoRows)
{
    SubscriberDatabase db;
    // The built file is shared by the tests, so it is opened read-only here. The byte comparison
    // below also shows that the installed copy is identical to it.
    EXPECT_EQ(db.open(subtest::builtSdat(), SubscriberDatabase::Mode::ReadOnly), RegisterState::Ready);
    EXPECT_EQ(db.count(), 0);
    db.close();
    QFile built(subtest::builtSdat());
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), folder.read(QStringLiteral("data/sbscrs")));
}

TEST_F(SubscriberDatabaseTest, InsertUpdateDeleteInTableOrderAsAnotherReaderSeesThem)
{
    SubscriberDatabase db;
    ASSERT_EQ(db.open(path()), RegisterState::Ready);
    // insert answers the new row's key, which is above 0, or -1 on failure. The growing keys are
    // what makes table order the order of insertion.
    const qint64 a
        = db.insert(record(QStringLiteral("8BBFA3"), QStringLiteral("Anna"), QStringLiteral("anna@x.se")));
    const qint64 b = db.insert(record(QStringLiteral("8BBFA4"), QStringLiteral("Bo"), QString()));
    const qint64 c = db.insert(record(QStringLiteral("8BBFA5"), QString(), QStringLiteral("c@x.se")));
    ASSERT_GT(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(db.count(), 3);
    EXPECT_TRUE(db.hasId(QStringLiteral("8BBFA4")));
    // IDs are matched case-sensitively, so the lower-case form of a stored ID is not found.
    EXPECT_FALSE(db.hasId(QStringLiteral("8bbfa4")));

    ASSERT_TRUE(
        db.update(b, record(QStringLiteral("8BBFA4"), QStringLiteral("Bo B"), QStringLiteral("bo@x.se"))));
    ASSERT_TRUE(db.remove(a));
    EXPECT_EQ(db.count(), 2);
    EXPECT_FALSE(db.find(a).has_value());
    ASSERT_TRUE(db.find(b).has_value());
    EXPECT_EQ(s((*db.find(b))[FieldName]), "Bo B");

    // python3 reads the file through its own connection while db is still open, so it sees only
    // what has been committed.
    const auto rows = subtest::pythonReadRows(path());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].rowid, b);
    EXPECT_EQ(rows[0].fields, (QStringList{"8BBFA4", "Bo B", "bo@x.se", "", "", "", ""}));
    // Empty fields are '' and never NULL.
    EXPECT_EQ(rows[1].fields, (QStringList{"8BBFA5", "", "c@x.se", "", "", "", ""}));

    std::vector<qint64> walked;
    // The updated row b stays ahead of c: an update keeps the key and with it the place in the
    // walk.
    EXPECT_TRUE(db.walk([&](qint64 key, const SubscriberRecord&) { walked.push_back(key); }));
    EXPECT_EQ(walked, (std::vector<qint64>{b, c}));
    // A row that is gone cannot be updated.
    EXPECT_FALSE(db.update(a, record(QStringLiteral("X"), QString(), QString())));
}

TEST_F(SubscriberDatabaseTest, BadValuesAreBoundAndKeptWhole)
{
    // Three fields of 10,000 characters make one row larger than a database page, so a value cut
    // off at a page or buffer limit would show.
    const QString longText(10000, QLatin1Char('w'));
    // The values cover a single quote, text that would end the statement if it were pasted into
    // the SQL, long text, and characters outside Latin-1, among them an emoji (two UTF-16 units)
    // and the line separator U+2028.
    const QList<SubscriberRecord> values = {
        record(QStringLiteral("1"), QStringLiteral("O'Brien"), QStringLiteral("o@x.ie")),
        record(QStringLiteral("2"), QStringLiteral("x'); DROP TABLE Subscribers;--"), QString()),
        record(QStringLiteral("3"), longText, longText, longText),
        record(QStringLiteral("4"), QStringLiteral("Łukasz 東京 😀"), QString(), QStringLiteral("Ülm\u2028")),
    };
    SubscriberDatabase db;
    ASSERT_EQ(db.open(path()), RegisterState::Ready);
    for (const auto& v : values)
        ASSERT_GT(db.insert(v), 0) << s(db.lastError());
    // Reading through python3 first keeps a fault shared by the store's own writer and reader from
    // hiding itself.
    const auto rows = subtest::pythonReadRows(path());
    ASSERT_EQ(rows.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        for (int f = 0; f < FieldCount; ++f)
            EXPECT_EQ(rows[i].fields[f], values[i][f]) << "row " << i << " field " << f;
    }
    // The same through the store's own walk.
    int i = 0;
    // The index moves only inside the callback, so the check for 4 afterwards proves that the walk
    // reached every row and did not merely agree on the ones it visited.
    db.walk([&](qint64, const SubscriberRecord& r) { EXPECT_EQ(r, values[i++]); });
    EXPECT_EQ(i, 4);
}

TEST_F(SubscriberDatabaseTest, MissingOrZeroByteFileIsAnEmptyRegisterThatOpeningDoesNotCreate)
{
    // SQLite takes a zero-byte file for a valid empty database, so both forms must give the same
    // state and the same answers.
    for (bool zeroBytes : {false, true}) {
        SCOPED_TRACE(zeroBytes ? "zero bytes" : "missing");
        QFile::remove(path());
        if (zeroBytes)
            folder.write(QStringLiteral("data/sbscrs"), QByteArray());
        SubscriberDatabase db;
        EXPECT_EQ(db.open(path()), RegisterState::Empty);
        EXPECT_EQ(db.count(), 0);
        // The walk succeeds on an empty register without calling back; a single call would fail
        // the test.
        EXPECT_TRUE(db.walk([](qint64, const SubscriberRecord&) { ADD_FAILURE(); }));
        EXPECT_FALSE(db.hasId(QStringLiteral("A")));
        // The file must be there after opening exactly when it was there before: absent in the
        // first round, present in the second.
        EXPECT_EQ(QFileInfo::exists(path()), zeroBytes);
        if (zeroBytes) {
            EXPECT_EQ(QFileInfo(path()).size(), 0);
        }

        // The first insert lays the table into the file.
        ASSERT_GT(db.insert(record(QStringLiteral("A1B2C3"), QStringLiteral("Anna"), QString())), 0)
            << s(db.lastError());
        // The same object goes from Empty to Ready through the insert, without being opened again.
        EXPECT_EQ(db.state(), RegisterState::Ready);
        const auto rows = subtest::pythonReadRows(path());
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(s(rows[0].fields[1]), "Anna");
        // A second, read-only connection must recognise the new table as a register, since the
        // state held by the first object says nothing about the file.
        SubscriberDatabase check;
        EXPECT_EQ(check.open(path(), SubscriberDatabase::Mode::ReadOnly), RegisterState::Ready);
    }
}

TEST_F(SubscriberDatabaseTest, ReadOnlyConnectionWritesNothing)
{
    SubscriberDatabase db;
    ASSERT_EQ(db.open(path(), SubscriberDatabase::Mode::ReadOnly), RegisterState::Ready);
    // The open itself succeeds as Ready, so the refusal comes from the mode and not from the file.
    // The python3 read confirms that no row arrived.
    EXPECT_EQ(db.insert(record(QStringLiteral("A"), QStringLiteral("B"), QString())), -1);
    EXPECT_TRUE(subtest::pythonReadRows(path()).isEmpty());
}

namespace {

// A register of `rows` rows, returned as its bytes.
QByteArray filledRegister(const QString& path, int rows)
{
    // python3 fills the file and no connection of the store is open on it, so the bytes read
    // afterwards are those of a finished database.
    subtest::pythonFillRegister(path, rows);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Builds a valid SQLite file from one CREATE statement and returns its bytes. The path and the SQL
// travel as arguments, so neither needs quoting inside the script.
QByteArray sqliteWithTable(const QString& dir, const QString& createSql)
{
    const QString path = dir + QStringLiteral("/other.db");
    // Two cases use the same path. Without the removal the second would add its table to the
    // database left by the first.
    QFile::remove(path);
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3, sys\n"
                            "c = sqlite3.connect(sys.argv[1])\n"
                            "c.execute(sys.argv[2])\n"
                            "c.commit()\n"),
             path, createSql});
    // The file is complete only once the script has committed and ended, so the read has to wait
    // for it.
    p.waitForFinished(30000);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST_F(SubscriberDatabaseTest, FilesThatAreNoRegisterAreToldApartAndLeftByteForByte)
{
    const QByteArray real = filledRegister(path(), 3000);
    // More than 32,768 bytes guarantee that page 2 lies wholly inside the file and that cutting it
    // in half removes several pages.
    ASSERT_GT(real.size(), 8192 * 4);
    QByteArray random(20000, '\0');
    for (auto& b : random)
        b = char(QRandomGenerator::global()->bounded(256));
    QByteArray overwritten = real;
    // Page 2 is the table's root page.
    for (int i = 4096; i < 8192; ++i)
        overwritten[i] = char(QRandomGenerator::global()->bounded(256));
    QByteArray access(4096, '\0');
    // The name stands at offset 4 and is 15 characters long. Replacing exactly 15 bytes keeps the
    // size at 4096.
    access.replace(4, 15, "Standard Jet DB");
    QByteArray ace(4096, '\0');
    ace.replace(4, 15, "Standard ACE DB");

    struct Case {
        const char* name;
        QByteArray bytes;
        RegisterState state;
    };
    // The cases go from no database at all, through damaged registers and Access files, to sound
    // SQLite databases whose schema does not fit. The last one has the right table name but lacks
    // a single column, so the columns must be checked as well as the name.
    const QList<Case> cases = {
        {"random bytes", random, RegisterState::NotRegister},
        {"cut in half", real.left(real.size() / 2), RegisterState::NotRegister},
        {"page overwritten", overwritten, RegisterState::NotRegister},
        {"Access Jet", access, RegisterState::AccessFile},
        {"Access ACE", ace, RegisterState::AccessFile},
        {"no table", sqliteWithTable(folder.path(), QStringLiteral("CREATE TABLE Other (X TEXT)")),
         RegisterState::NotRegister},
        {"no A4",
         sqliteWithTable(folder.path(),
                         QStringLiteral("CREATE TABLE Subscribers (ID TEXT, Name TEXT, EMail TEXT, A1 "
                                        "TEXT, A2 TEXT, A3 TEXT)")),
         RegisterState::NotRegister},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round overwrites the whole file, so nothing done to the previous case carries over.
        folder.write(QStringLiteral("data/sbscrs"), c.bytes);
        SubscriberDatabase db;
        RegisterState state = db.open(path());
        // Damage may show only when the rows are read.
        if (state == RegisterState::Ready) {
            // The results do not matter here. The reads are made so that the store meets the
            // damage, after which state() must have moved away from Ready.
            db.count();
            db.walk([](qint64, const SubscriberRecord&) {});
            state = db.state();
        }
        EXPECT_EQ(state, c.state) << s(db.lastError());
        EXPECT_FALSE(db.lastError().isEmpty());
        // Once the file is known to be no register, writes are refused. Otherwise an insert could
        // change somebody's damaged but recoverable data.
        EXPECT_EQ(db.insert(record(QStringLiteral("X"), QStringLiteral("Y"), QString())), -1);
        EXPECT_FALSE(db.remove(1));
        // The connection is closed before the bytes are compared, so anything it would still write
        // or tidy up on closing is included.
        db.close();
        EXPECT_EQ(folder.read(QStringLiteral("data/sbscrs")), c.bytes);
        // A journal left beside the file would mean that a write transaction had been started on
        // it.
        EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-journal")));
    }
}

TEST_F(SubscriberDatabaseTest, ALockedFileFailsWritesWithTheReasonAndKeepsTheRegisterUsable)
{
    SubscriberDatabase db;
    ASSERT_EQ(db.open(path()), RegisterState::Ready);
    // This row is stored before the lock, so that the remove below has a real target and can fail
    // only because of the lock.
    const qint64 a = db.insert(record(QStringLiteral("A"), QStringLiteral("Anna"), QString()));
    {
        subtest::ExclusiveLock lock(path());
        // Without this check a lock that was never obtained would show up as confusing failures in
        // the lines that follow.
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(db.insert(record(QStringLiteral("B"), QStringLiteral("Bo"), QString())), -1);
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("locked"))) << s(db.lastError());
        EXPECT_FALSE(db.remove(a));
        // A lock is a passing condition and not damage, so the register must not be marked as
        // unusable.
        EXPECT_EQ(db.state(), RegisterState::Ready);
    }
    // The lock ended with its block, and the same connection can write again. Two rows then mean
    // that A was not removed and that B was stored once, by the second attempt.
    EXPECT_GT(db.insert(record(QStringLiteral("B"), QStringLiteral("Bo"), QString())), 0);
    EXPECT_EQ(subtest::pythonReadRows(path()).size(), 2);
}

TEST_F(SubscriberDatabaseTest, InsertAllStoresEveryRowInOrderOrNone)
{
    // Starting without a file makes insertAll lay the table as well as store the rows.
    QFile::remove(path());
    SubscriberDatabase db;
    ASSERT_EQ(db.open(path()), RegisterState::Empty);
    ASSERT_TRUE(db.insertAll({record(QStringLiteral("A"), QStringLiteral("Anna"), QStringLiteral("a@x.se")),
                              record(QStringLiteral("B"), QString(), QString()),
                              record(QStringLiteral("C"), QStringLiteral("Cy"), QStringLiteral("c@x.se"))}))
        << s(db.lastError());
    // Reads the file anew at each call, so the same check serves before and after the refused
    // writes.
    auto emails = [&] {
        QStringList out;
        for (const auto& row : subtest::pythonReadRows(path()))
            out.append(row.fields[FieldEMail]);
        return out;
    };
    // The record without an address keeps its place in the middle, so it is stored like the others
    // and not skipped.
    EXPECT_EQ(emails(), (QStringList{"a@x.se", "", "c@x.se"}));
    {
        subtest::ExclusiveLock lock(path());
        ASSERT_TRUE(lock.held());
        // The connection that has just written three rows now fails on the lock and must leave
        // none of the new batch behind.
        EXPECT_FALSE(db.insertAll({record(QStringLiteral("D"), QString(), QStringLiteral("d@x.se"))}));
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("locked"))) << s(db.lastError());
    }
    SubscriberDatabase reader;
    ASSERT_EQ(reader.open(path(), SubscriberDatabase::Mode::ReadOnly), RegisterState::Ready);
    EXPECT_FALSE(reader.insertAll({record(QStringLiteral("E"), QString(), QStringLiteral("e@x.se"))}));
    // Neither D, refused by the lock, nor E, refused by the read-only mode, has reached the file.
    EXPECT_EQ(emails(), (QStringList{"a@x.se", "", "c@x.se"}));
}

TEST(SubscriberDatabaseListing, RulesForNamelessRowsAndTheLastRowKey)
{
    qptest::TempProgramFolder folder;
    subtest::installEmptyRegister(folder);
    const QString path = folder.file(QStringLiteral("data/sbscrs"));
    // The four rows are a complete one, one whose name is the placeholder NONAME, one with neither
    // name nor address, and one with a 300-character name but no address.
    subtest::pythonInsertRows(path,
                              {{"1", "Anna", "anna@x.se", "", "", "", ""},
                               {"2", "NONAME", "nn@x.se", "", "", "", ""},
                               {"3", "", "", "", "", "", ""},
                               {"4", QString(300, QLatin1Char('n')), "", "", "", "", ""}});
    SubscriberDatabase db;
    ASSERT_EQ(db.open(path, SubscriberDatabase::Mode::ReadOnly), RegisterState::Ready);
    ListingRules rules;
    rules.namelessName = QStringLiteral("NONAME");
    rules.noNameText = QStringLiteral("(no name)");
    rules.noAddressText = QStringLiteral("(no address)");
    // Changes the shared rules, lists the register and shortens each item to its first five
    // characters and its key, as in "anna@/1".
    auto texts = [&](int mode, bool nameless) {
        rules.mode = mode;
        rules.nameless = nameless;
        const Listing l = listSubscribers(db, rules);
        // The last key is that of the last row in the table, listed or not. In mode 0 without
        // nameless rows only keys 1 and 2 are listed, yet it is still 4.
        EXPECT_EQ(l.lastKey, 4);
        QStringList out;
        for (const auto& item : l.items)
            out.append(item.text.left(5) + QLatin1Char('/') + QString::number(item.key));
        return out;
    };
    // Mode 0 lists addresses. Row 2 appears because it has one, whatever its name is; rows 3 and 4
    // have none and show up only with nameless set, under the replacement text.
    EXPECT_EQ(texts(0, false), (QStringList{"anna@/1", "nn@x./2"}));
    EXPECT_EQ(texts(0, true), (QStringList{"anna@/1", "nn@x./2", "(no a/3", "(no a/4"}));
    // Mode 1 lists names, and here NONAME counts as no name. Row 2 is therefore left out, or shown
    // as "(no name)" when nameless is set, just like the empty name of row 3.
    EXPECT_EQ(texts(1, false), (QStringList{"Anna/1", "nnnnn/4"}));
    EXPECT_EQ(texts(1, true), (QStringList{"Anna/1", "(no n/2", "(no n/3", "nnnnn/4"}));
    rules.mode = 1;
    // The last item is row 4. Its 300-character name must come out exactly as long as the display
    // field.
    EXPECT_EQ(listSubscribers(db, rules).items.back().text.size(), kSubscriberDisplayField);
}

// A column is read through its UTF-8 bytes where the file keeps UTF-8 and as
// text where it keeps UTF-16: both give every value as the whole-row walk and
// python3 see it (accents, other scripts, an emoji, empty values), and so
// does the column joined in one piece, without its empty values.
TEST(SubscriberDatabaseListing, AColumnReadsTheSameFromUtf8AndUtf16Files)
{
    qptest::TempProgramFolder folder;
    subtest::installEmptyRegister(folder);
    const QString utf8 = folder.file(QStringLiteral("data/sbscrs"));
    const QString utf16 = folder.file(QStringLiteral("data/utf16"));
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sqlite3, sys\n"
             "schema = [r[0] for r in sqlite3.connect(sys.argv[1]).execute("
             "\"SELECT sql FROM sqlite_master WHERE sql IS NOT NULL\")]\n"
             "c = sqlite3.connect(sys.argv[2])\n"
             "c.execute(\"PRAGMA encoding = 'UTF-16le'\")\n"
             "for s in schema: c.execute(s)\n"
             "rows = [('1', 'Åsa Öberg', 'asa@x.se'), ('2', '東京 😀', ''), ('3', '', ''),"
             " ('4', '', 'ünïcode@exämple.de'), ('5', 'x' * 300, 'a' * 300)]\n"
             "for p in sys.argv[1:3]:\n"
             "    d = sqlite3.connect(p)\n"
             "    d.executemany('INSERT INTO Subscribers (ID, Name, EMail) VALUES (?, ?, ?)', rows)\n"
             "    d.execute(\"INSERT INTO Subscribers (rowid, ID, Name, EMail) VALUES (0, '0', 'Zoe', 'zoe@x.se')\")\n"
             "    d.execute('CREATE INDEX ByEMail ON Subscribers (EMail)')\n"
             "    d.commit()\n"
             "print(c.execute('PRAGMA encoding').fetchone()[0], "
             "sqlite3.connect(sys.argv[1]).execute('PRAGMA encoding').fetchone()[0])\n"),
         utf8, utf16});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    ASSERT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("UTF-16le UTF-8"));
    // Record order is rowid order: the row given rowid 0 last comes first,
    // although an index on EMail would give another order.
    const QStringList names{QStringLiteral("Zoe"), QStringLiteral("Åsa Öberg"), QStringLiteral("東京 😀"),
                            QString(), QString(), QString(300, QLatin1Char('x'))};
    const QStringList emails{QStringLiteral("zoe@x.se"), QStringLiteral("asa@x.se"), QString(), QString(),
                             QStringLiteral("ünïcode@exämple.de"), QString(300, QLatin1Char('a'))};
    // The expected lists are the same for both files, so agreement between the encodings follows
    // from each matching them.
    for (const QString& path : {utf8, utf16}) {
        SubscriberDatabase db;
        ASSERT_EQ(db.open(path, SubscriberDatabase::Mode::ReadOnly), RegisterState::Ready) << s(path);
        for (const auto& [field, expected] : {std::pair{FieldName, names}, std::pair{FieldEMail, emails}}) {
            QStringList column, whole;
            QList<qint64> keys;
            // The column walk reports empty values too. Otherwise the keys and the values would no
            // longer line up with the whole rows.
            ASSERT_TRUE(db.walkColumn(field, [&](qint64 key, const QString& value) {
                keys.append(key);
                column.append(value);
            }));
            ASSERT_TRUE(db.walk([&](qint64, const SubscriberRecord& r) { whole.append(r[field]); }));
            EXPECT_EQ(column, expected) << s(path);
            EXPECT_EQ(column, whole) << s(path);
            // Key 0 is an ordinary rowid and must not be taken for "no row".
            EXPECT_EQ(keys, (QList<qint64>{0, 1, 2, 3, 4, 5}));

            // Both outputs start with leftovers, so a join that appended to the array or added to
            // the old count would fail.
            QByteArray joined = "left over";
            qint64 count = -1;
            ASSERT_TRUE(db.joinColumn(field, '\x05', joined, count)) << s(path);
            QByteArray expectedJoined;
            qint64 expectedCount = 0;
            for (const QString& value : expected) {
                if (!value.isEmpty()) {
                    // The separator follows every value, the last one included. Each column has
                    // six values of which two are empty, so four values, four separators and a
                    // count of 4 are expected.
                    expectedJoined += value.toUtf8() + '\x05';
                    ++expectedCount;
                }
            }
            EXPECT_EQ(joined, expectedJoined) << s(path);
            EXPECT_EQ(count, expectedCount) << s(path);
        }
    }
}
