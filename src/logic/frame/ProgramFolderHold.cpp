#include "frame/ProgramFolderHold.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/StartUp.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString ProgramFolderLockName()
{
    return QStringLiteral("quillpost.lock");
}

namespace {

// The result of trying the lock file.
enum class Hold { Taken, Held, NoLocking };

Hold lockOn(int fd)
{
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0)
        return Hold::Taken;
    return errno == EWOULDBLOCK ? Hold::Held : Hold::NoLocking;
}

// Whether some process holds a lock on the file with inode `inode`, as the
// kernel's lock table says; nullopt when the table cannot be read. A lock is
// matched by its inode alone: a match on another disk only errs towards
// "held".
std::optional<bool> lockedByAnyone(ino_t inode)
{
    // Read as the kernel gives it: the file reports no size.
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray table;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        table.append(chunk, n);
    }
    ::close(fd);
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953841 0 EOF", blocked waiters
    // as "1: -> FLOCK ...".
    const QByteArray wanted = ':' + QByteArray::number(quint64(inode));
    for (const QByteArray& line : table.split('\n')) {
        for (const QByteArray& field : line.simplified().split(' ')) {
            if (field.count(':') == 2 && field.endsWith(wanted))
                return true;
        }
    }
    return false;
}

// Makes the file the lock file for everyone: readable by every account,
// whatever the umask of the one that made it, so that another account can
// always test the lock (it needs only to read the file for that).
void letEveryoneTest(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0644)
        ::fchmod(fd, 0644);
}

// A lock file nobody holds that this account cannot open (another
// account's, made private by its umask): a new one, made and locked here,
// takes its place. -1 when that cannot be done.
int replaceStaleLockFile(const QByteArray& path)
{
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    ::fchmod(fd, 0644);
    if (lockOn(fd) != Hold::Taken || ::rename(temp.constData(), path.constData()) != 0) {
        ::unlink(temp.constData());
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens the lock file and takes the lock; `fd` stays open while it is
// taken. A lock file that exists but that this account may not write is
// another account's: its lock is taken on a read-only descriptor (flock
// does not ask for write access). One that this account may not even read
// is held only while some process holds a lock on it; one left by an account
// that has quit is replaced.
Hold holdLockFile(const QByteArray& path, int& fd)
{
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return Hold::NoLocking; // a folder this account cannot write
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (!S_ISREG(st.st_mode))
                return Hold::NoLocking;
            const std::optional<bool> locked = lockedByAnyone(st.st_ino);
            if (!locked || *locked)
                return Hold::Held; // someone runs, or nobody can tell
            fd = replaceStaleLockFile(path);
            // Nobody runs: a folder where the file cannot be replaced is used
            // without a lock rather than never again.
            return fd >= 0 ? Hold::Taken : Hold::NoLocking;
        }
    }
    if (fd < 0)
        return Hold::NoLocking; // a read-only folder: the program says so where it writes
    letEveryoneTest(fd);
    const Hold hold = lockOn(fd);
    if (hold != Hold::Taken) {
        ::close(fd);
        fd = -1;
    }
    return hold;
}

} // namespace

bool HoldProgramFolder()
{
    const QString folder = platform::programFolder();
    const QString path = platform::joinPath(folder, ProgramFolderLockName());
    // Kept open for the life of the process, and not handed to programs it
    // starts (a browser must not keep the folder held).
    int fd = -1;
    switch (holdLockFile(QFile::encodeName(path), fd)) {
    case Hold::Taken:
        platform::removeLeftoverTemporariesBelow(folder);
        return true;
    case Hold::NoLocking:
        return true; // a folder where locks do not work is used as before
    case Hold::Held:
        break;
    }
    // The language file is only read here.
    SetGlobalValues();
    platform::messageBox(LangLong(QStringLiteral("2423")) + QStringLiteral("\r\n") + folder + QStringLiteral("\r\n\r\n")
                             + LangLong(QStringLiteral("2424")),
                         platform::Buttons::Ok, platform::Icon::Warning, QString(), QStringLiteral("2423"));
    return false;
}
