// The stored form of the FTP password: round trip with the user's key, the
// key file's place and rights, values of another key or without a key, and
// the shifted form of older settings files.
#include "ConfigHomeScope.h"
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "platform/Codec1252.h"
#include "sending/Crypt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
std::string s(const QString& text)
{
    return text.toStdString();
}
} // namespace

TEST(CryptTest, RoundTripMakesAPrivateKeyOutsideTheProgramFolder)
{
    ConfigHomeScope home;
    const QString keyPath = home.path() + QStringLiteral("/quillpost/ftp.key");
    EXPECT_EQ(s(cryptKeyPath()), s(keyPath));
    EXPECT_FALSE(QFile::exists(keyPath));

    const QString password = QStringLiteral("s3cr\u00e9t pass=word");
    bool ok = false;
    const QString stored = CryptEncode(password, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{QP1}")));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cr")));
    EXPECT_EQ(s(CryptDecode(stored)), s(password));
    // A fresh nonce every time: the same password never gives the same text.
    EXPECT_NE(s(CryptEncode(password)), s(stored));

    const QFileInfo key(keyPath);
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & 0x0FFF
                  & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              0);
    const QFileInfo folder(home.path() + QStringLiteral("/quillpost"));
    EXPECT_FALSE(folder.permissions()
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteGroup));

    EXPECT_TRUE(CryptEncode(QString()).isEmpty());
    EXPECT_TRUE(CryptDecode(QString()).isEmpty());
}

TEST(CryptTest, AnotherKeyNoKeyOrADamagedValueReadAsEmptyAndMakeNoKey)
{
    QString stored;
    {
        ConfigHomeScope first;
        stored = CryptEncode(QStringLiteral("hunter2"));
        ASSERT_EQ(s(CryptDecode(stored)), "hunter2");
        // Damaged: a changed letter, a cut text, no Base64 at all.
        QString changed = stored;
        changed[8] = changed[8] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        EXPECT_TRUE(CryptDecode(changed).isEmpty());
        EXPECT_TRUE(CryptDecode(stored.left(20)).isEmpty());
        EXPECT_TRUE(CryptDecode(QStringLiteral("{QP1}%%%")).isEmpty());
    }
    ConfigHomeScope second;
    EXPECT_TRUE(CryptDecode(stored).isEmpty());
    EXPECT_FALSE(QFile::exists(cryptKeyPath())) << "reading made a key";
    CryptEncode(QStringLiteral("other"));
    ASSERT_TRUE(QFile::exists(cryptKeyPath()));
    EXPECT_TRUE(CryptDecode(stored).isEmpty());
}

TEST(CryptTest, ShiftedFormOfOlderFilesIsRead)
{
    ConfigHomeScope home;
    const QString password = QStringLiteral("Pa\u00df w\u00f6rd~1");
    QByteArray bytes = platform::toCp1252(password);
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80);
    const QString shifted = platform::fromCp1252(bytes);
    ASSERT_FALSE(shifted.startsWith(QStringLiteral("{QP1}")));
    EXPECT_EQ(s(CryptDecode(shifted)), s(password));
    EXPECT_FALSE(QFile::exists(cryptKeyPath()));
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList keptKeys(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("ftp.key.damaged-*")}, QDir::AllEntries | QDir::System);
}

} // namespace

// A key file of the wrong size or one that cannot be read as a file is kept
// under a name of its own, a new key takes its place and the user is told
// once that the stored password must be typed again; the first store or
// read that meets it does so.
TEST(CryptTest, ADamagedKeyIsKeptAsideAndANewOneMade)
{
    const struct {
        const char* name;
        QByteArray bytes; // empty: a folder in the key's place
        bool storeFirst;
    } cases[] = {
        {"a short key met by a read", QByteArray(5, 'k'), false},
        {"a long key met by a store", QByteArray(40, 'k'), true},
        {"an empty key file met by a read", QByteArray(), false},
        {"a folder in the key's place met by a store", QByteArray(), true},
    };
    qptest::TempProgramFolder program(true); // the language file of the message
    program.setPathGlobals();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigHomeScope home;
        const QString stored = CryptEncode(QStringLiteral("hunter2"));
        const QString key = cryptKeyPath();
        const QString folder = QFileInfo(key).absolutePath();
        QFile::remove(key);
        const bool asFolder = c.bytes.isEmpty() && QByteArray(c.name).contains("folder");
        if (asFolder)
            ASSERT_TRUE(QDir().mkdir(key));
        else
            writeAll(key, c.bytes);

        qptest::ScriptedPrompter prompter;
        prompter.answer(QStringLiteral("2640"), platform::Answer::Ok);
        bool ok = false;
        QString again;
        if (c.storeFirst) {
            again = CryptEncode(QStringLiteral("typed again"), &ok);
            EXPECT_TRUE(ok) << "a damaged key does not stop a store";
        } else {
            EXPECT_TRUE(CryptDecode(stored).isEmpty()) << "the old password is gone with its key";
            again = CryptEncode(QStringLiteral("typed again"), &ok);
            EXPECT_TRUE(ok);
        }
        EXPECT_EQ(s(CryptDecode(again)), "typed again");
        EXPECT_EQ(prompter.messageKeys(), QStringList{QStringLiteral("2640")}) << "told once";

        const QStringList kept = keptKeys(folder);
        ASSERT_EQ(kept.size(), 1);
        const QString keptPath = folder + QLatin1Char('/') + kept.first();
        if (asFolder)
            EXPECT_TRUE(QFileInfo(keptPath).isDir());
        else
            EXPECT_EQ(readAll(keptPath), c.bytes) << "the damaged key is kept as it was";
        ASSERT_FALSE(prompter.messages().isEmpty());
        EXPECT_TRUE(prompter.messages().first().text.contains(kept.first())) << "the message names where it went";
        const QFileInfo now(key);
        EXPECT_EQ(now.size(), 32);
        EXPECT_FALSE(now.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
    }
}

TEST(CryptTest, AKeyOthersMayReadIsMadePrivate)
{
    ConfigHomeScope home;
    const QString stored = CryptEncode(QStringLiteral("hunter2"));
    const QByteArray key = QFile::encodeName(cryptKeyPath());
    for (const mode_t loose : {mode_t(0644), mode_t(0660), mode_t(0604)}) {
        ASSERT_EQ(::chmod(key.constData(), loose), 0);
        EXPECT_EQ(s(CryptDecode(stored)), "hunter2");
        struct stat st {};
        ASSERT_EQ(::stat(key.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600)) << std::oct << loose;
    }
    EXPECT_TRUE(keptKeys(QFileInfo(cryptKeyPath()).absolutePath()).isEmpty()) << "a readable key is kept in place";
}
