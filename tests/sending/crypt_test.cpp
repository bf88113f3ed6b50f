// The stored form of the FTP password: round trip with the user's key, the
// key file's place and rights, values of another key or without a key, and
// the shifted form of older settings files.
#include "ConfigHomeScope.h"
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "platform/Codec1252.h"
#include "sending/Crypt.h"
#include "sending/NetSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A key file of the wrong size is kept under a name of its own, a new key takes its place and the user is told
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

// A key kept on another disk and reached through a link is simply used there.
TEST(CryptTest, AKeyReachedThroughALinkIsUsed)
{
    ConfigHomeScope home;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("ftp.key"));
    {
        ConfigHomeScope other; // the key as made on the other disk
        CryptEncode(QStringLiteral("x"));
        ASSERT_TRUE(QFile::copy(cryptKeyPath(), target));
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cryptKeyPath()).absolutePath()));
    ASSERT_TRUE(QFile::link(target, cryptKeyPath()));
    qptest::ScriptedPrompter prompter; // no box
    bool ok = false;
    const QString stored = CryptEncode(QStringLiteral("hunter2"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s(CryptDecode(stored)), "hunter2");
    EXPECT_TRUE(QFileInfo(cryptKeyPath()).isSymLink()) << "the link stays a link";
    EXPECT_TRUE(keptKeys(QFileInfo(cryptKeyPath()).absolutePath()).isEmpty());
}

namespace {

// What a key file that cannot be opened did to one store and one read.
struct Unusable {
    bool readEmpty = false;
    bool storeRefused = false;
    int told = 0;          // boxes 2790
    bool namesWhy = false; // the box names the file and the reason
    bool anythingElse = false;
};

Unusable useUnusableKey(const QString& stored, const QString& reasonCode)
{
    qptest::ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    prompter.setFailOnUnused(false);
    prompter.answer(QStringLiteral("2790"), platform::Answer::Ok, -1);
    Unusable u;
    u.readEmpty = CryptDecode(stored).isEmpty();
    bool ok = true;
    u.storeRefused = CryptEncode(QStringLiteral("typed again"), &ok).isEmpty() && !ok;
    u.readEmpty = CryptDecode(stored).isEmpty() && u.readEmpty;
    for (const auto& m : prompter.messages()) {
        if (m.code != QLatin1String("2790")) {
            u.anythingElse = true;
            continue;
        }
        ++u.told;
        u.namesWhy = m.text.contains(cryptKeyPath()) && m.text.contains(LangStr(reasonCode));
    }
    return u;
}

} // namespace

// A key file that cannot be opened (a link to a disk that is not there, a
// folder in its place, no rights) is no damaged key: it is neither moved nor
// replaced, the user is told once why it cannot be used, a store is refused
// rather than made with another key, and the stored password opens again as
// soon as the key can be read. Saving the settings with the password box
// empty (it could not be shown) keeps the stored password.
TEST(CryptTest, AKeyThatCannotBeOpenedIsKeptAndTheUserToldWhy)
{
    qptest::TempProgramFolder program(true);
    program.setPathGlobals();
    enum class Fault { LinkToNothing, Folder, NoRights };
    const struct {
        const char* name;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"a link to a disk that is not there", Fault::LinkToNothing, "2792"},
        {"a folder in the key's place", Fault::Folder, "2793"},
        {"a key this account may not read", Fault::NoRights, "2791"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigHomeScope home;
        QTemporaryDir disk;
        const QString key = cryptKeyPath();
        const QString folder = QFileInfo(key).absolutePath();
        const QString stored = CryptEncode(QStringLiteral("hunter2"));
        ASSERT_FALSE(stored.isEmpty());
        netsettings::Values values;
        values.fields[netsettings::FtpPassword] = QStringLiteral("hunter2");
        ASSERT_TRUE(netsettings::save(values, NetSettingsFile));
        const QString savedValue = netsettings::readKey(QStringLiteral("03"), NetSettingsFile);
        const QByteArray keyBytes = readAll(key);

        // Break it, and say how to mend it.
        std::function<void()> mend;
        const QString moved = disk.filePath(QStringLiteral("ftp.key"));
        switch (c.fault) {
        case Fault::LinkToNothing:
            ASSERT_TRUE(QFile::rename(key, moved));
            ASSERT_TRUE(QFile::link(moved, key));
            ASSERT_TRUE(QFile::rename(moved, moved + QStringLiteral(".away"))); // the disk is gone
            mend = [=] { QFile::rename(moved + QStringLiteral(".away"), moved); };
            break;
        case Fault::Folder:
            ASSERT_TRUE(QFile::rename(key, moved));
            ASSERT_TRUE(QDir().mkdir(key));
            mend = [=] {
                QDir().rmdir(key);
                QFile::rename(moved, key);
            };
            break;
        case Fault::NoRights:
            ASSERT_EQ(::chmod(QFile::encodeName(key).constData(), 0), 0);
            mend = [=] { ::chmod(QFile::encodeName(key).constData(), 0600); };
            break;
        }
        const QStringList before
            = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        Unusable u;
        if (c.fault == Fault::NoRights && ::geteuid() == 0) {
            // Root reads any file: the account that may not read it is
            // "nobody", in a child process that reports what it met.
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            for (const QString& dir : {folder, home.path(), program.path()})
                ::chmod(QFile::encodeName(dir).constData(), 0755);
            ::chmod(QFile::encodeName(LanguageFile).constData(), 0644);
            ::chmod(QFile::encodeName(QFileInfo(LanguageFile).absolutePath()).constData(), 0755);
            const pid_t pid = ::fork();
            if (pid == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0
                    || ::setuid(nobody->pw_uid) != 0)
                    ::_exit(99);
                const Unusable met = useUnusableKey(stored, QLatin1String(c.reason));
                ::_exit((met.readEmpty ? 1 : 0) | (met.storeRefused ? 2 : 0) | (met.told == 1 ? 4 : 0)
                        | (met.namesWhy ? 8 : 0) | (met.anythingElse ? 16 : 0));
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            const int bits = WEXITSTATUS(status);
            ASSERT_NE(bits, 99);
            u.readEmpty = bits & 1;
            u.storeRefused = bits & 2;
            u.told = (bits & 4) ? 1 : 0;
            u.namesWhy = bits & 8;
            u.anythingElse = bits & 16;
        } else {
            u = useUnusableKey(stored, QLatin1String(c.reason));
            // The settings saved with the password box empty, as it showed.
            qptest::ScriptedPrompter prompter;
            prompter.setFailOnUnexpected(false);
            values.fields[netsettings::FtpPassword].clear();
            ASSERT_TRUE(netsettings::save(values, NetSettingsFile));
            EXPECT_EQ(s(netsettings::readKey(QStringLiteral("03"), NetSettingsFile)), s(savedValue));
        }
        EXPECT_TRUE(u.readEmpty);
        EXPECT_TRUE(u.storeRefused) << "nothing is stored with another key";
        EXPECT_EQ(u.told, 1) << "told once";
        EXPECT_TRUE(u.namesWhy) << "the box names the file and why";
        EXPECT_FALSE(u.anythingElse);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before)
            << "nothing moved aside or made";

        mend();
        EXPECT_EQ(readAll(QFileInfo(key).canonicalFilePath()), keyBytes);
        EXPECT_EQ(s(CryptDecode(stored)), "hunter2") << "the stored password opens again";
        EXPECT_EQ(s(netsettings::load(NetSettingsFile).fields[netsettings::FtpPassword]), "hunter2");
    }
}
