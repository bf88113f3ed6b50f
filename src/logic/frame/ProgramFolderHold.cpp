#include "frame/ProgramFolderHold.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/StartUp.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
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

// Opens the lock file and takes the lock; `fd` stays open while it is
// taken. A lock file that exists but that this account may not write is
// another account's: its lock is taken on a read-only descriptor (flock
// does not ask for write access), and one that this account may not even
// read counts as held, since nobody can tell whether its owner runs.
Hold holdLockFile(const QByteArray& path, int& fd)
{
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return Hold::NoLocking; // a folder this account cannot write
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return Hold::Held;
    }
    if (fd < 0)
        return Hold::NoLocking; // a read-only folder: the program says so where it writes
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
