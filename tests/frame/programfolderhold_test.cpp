// The hold on the program folder: a copy of the program started while
// another holds the folder says "already open" and ends, also when the
// other copy runs under another user account (whose lock file this account
// may read but not write, or not even read).
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "frame/ProgramFolderHold.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Answer;

// What a start under the folder does: whether it went on, and whether it
// said "already open".
struct Start {
    bool held = false;
    bool told = false;
};

Start startHere()
{
    qptest::ScriptedPrompter prompter;
    prompter.setFailOnUnused(false);
    prompter.answer(QStringLiteral("2423"), Answer::Ok);
    Start start;
    start.held = !HoldProgramFolder();
    start.told = prompter.messageKeys().contains(QStringLiteral("2423"));
    return start;
}

// A start in a child process that runs as `uid` (this account's own when
// `uid` is -1) under the umask `mask`: 0 went on, 1 said "already open" and
// ended, anything else a fault of the check. The child ends as a program
// that quits: its lock goes with it.
int startAs(uid_t uid, gid_t gid, mode_t mask = 022)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(mask);
        if (uid != uid_t(-1) && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(9);
        const Start start = startHere();
        ::_exit(!start.held && !start.told ? 0 : start.held && start.told ? 1 : 8);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The program folder, open to another account as a folder that two accounts
// share is: everything readable (the language file of the message), the
// folder writable.
void shareWithEveryone(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(ProgramFolderLockName()))
            ::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0755 : 0644);
    }
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

// Another copy of the program: the lock file opened and locked as it does.
class OtherCopy {
public:
    explicit OtherCopy(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~OtherCopy() { ::close(m_fd); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

private:
    int m_fd;
};

} // namespace

TEST(ProgramFolderHold, AHeldFolderIsAlreadyOpen)
{
    qptest::TempProgramFolder folder(true);
    const QString lock = folder.file(ProgramFolderLockName());
    {
        OtherCopy other(lock);
        const Start start = startHere();
        EXPECT_TRUE(start.held);
        EXPECT_TRUE(start.told);
    }
    const Start start = startHere();
    EXPECT_FALSE(start.held) << "the folder is free once the other copy ended";
    EXPECT_FALSE(start.told);
}

// The other account's lock file: as root, a child that runs as "nobody"
// meets root's lock file (readable, not writable); as a plain account, a
// lock file of mode 000 stands for one this account may not even read.
TEST(ProgramFolderHold, AnotherAccountsHoldIsAlreadyOpen)
{
    qptest::TempProgramFolder folder(true);
    const QString lock = folder.file(ProgramFolderLockName());
    if (::geteuid() != 0) {
        OtherCopy other(lock);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0), 0);
        EXPECT_EQ(startAs(uid_t(-1), gid_t(-1)), 1) << "a held lock file this account cannot open";
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The program folder, readable for the other account (its language file
    // included); the lock file stays root's, 0644.
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0755 : 0644);
    }
    {
        OtherCopy other(lock);
        EXPECT_EQ(startAs(nobody->pw_uid, nobody->pw_gid), 1) << "root's copy holds the folder";
    }
    EXPECT_EQ(startAs(nobody->pw_uid, nobody->pw_gid), 0) << "a free folder, whoever's lock file it is";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the lock file stays its owner's";
}

// The lock file is readable by every account whatever the umask of the one
// that made it, and a lock left by an account that has quit keeps nobody
// out: the next account goes on, also where the lock file is one it may not
// even read (made before, under a private umask), which it then replaces. As
// root "nobody" is the other account; as a plain account a lock file of mode
// 000 stands for another's.
TEST(ProgramFolderHold, ALockLeftByAnAccountThatQuitKeepsNobodyOut)
{
    qptest::TempProgramFolder folder(true);
    const QString lock = folder.file(ProgramFolderLockName());
    shareWithEveryone(folder.path());
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    ASSERT_TRUE(!root || nobody);
    auto startAsOther
        = [&] { return root ? startAs(nobody->pw_uid, nobody->pw_gid) : startAs(uid_t(-1), gid_t(-1)); };

    // The first account, under umask 077, starts and quits.
    EXPECT_EQ(startAs(uid_t(-1), gid_t(-1), 077), 0);
    EXPECT_EQ(modeOf(lock), mode_t(0644)) << std::oct << modeOf(lock);
    if (root) {
        EXPECT_EQ(startAsOther(), 0) << "the second account goes on";
    }

    // A lock file the other account cannot read: held while its owner runs,
    // replaced once it has quit.
    ASSERT_TRUE(QFile::remove(lock));
    {
        OtherCopy other(lock);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), root ? 0600 : 0), 0);
        EXPECT_EQ(startAsOther(), 1) << "its owner runs";
    }
    EXPECT_EQ(startAsOther(), 0) << "its owner has quit";
    EXPECT_EQ(modeOf(lock), mode_t(0644));
    EXPECT_EQ(startAs(uid_t(-1), gid_t(-1)), 0) << "and the first account goes on after it";
    {
        OtherCopy other(lock);
        EXPECT_EQ(startAsOther(), 1) << "the new lock file works as a lock";
    }
}
