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
#include <unistd.h>

QString ProgramFolderLockName()
{
    return QStringLiteral("quillpost.lock");
}

bool HoldProgramFolder()
{
    const QString folder = platform::programFolder();
    const QString path = platform::joinPath(folder, ProgramFolderLockName());
    // Kept open for the life of the process, and not handed to programs it
    // starts (a browser must not keep the folder held).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
        int r;
        do
            r = ::flock(fd, LOCK_EX | LOCK_NB);
        while (r != 0 && errno == EINTR);
        if (r == 0) {
            platform::removeLeftoverTemporariesBelow(folder);
            return true;
        }
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (!held)
            return true; // a folder where locks do not work is used as before
    } else {
        return true; // a read-only folder: the program says so where it writes
    }
    // The language file is only read here.
    SetGlobalValues();
    platform::messageBox(LangLong(QStringLiteral("2423")) + QStringLiteral("\r\n") + folder + QStringLiteral("\r\n\r\n")
                             + LangLong(QStringLiteral("2424")),
                         platform::Buttons::Ok, platform::Icon::Warning, QString(), QStringLiteral("2423"));
    return false;
}
