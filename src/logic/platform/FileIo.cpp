#include "platform/FileIo.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

IoResult failure(int code)
{
    IoResult r;
    r.ok = false;
    r.errorCode = code;
    r.errorText = QString::fromLocal8Bit(std::strerror(code));
    return r;
}

// A backslash in a stored path is a folder separator.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(normalizeSeparators(path));
}

// The canonical form of a path, or empty when it does not resolve.
QByteArray canonical(const QByteArray& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

bool isInside(const QByteArray& path, const QByteArray& folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + '/'));
}

// The absolute path with "." and ".." parts worked out, links left as they are.
QByteArray lexical(const QByteArray& path)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(QFile::decodeName(path)).absoluteFilePath()));
}

// The file a write replaces. A symbolic link is followed when its target
// lies in the program folder too, or when the link itself lies outside it;
// a link in the program folder to a file elsewhere is replaced by the saved
// file, so that nothing the program folder holds (a received letter, for
// one) can make a save write outside it.
QByteArray writeTarget(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    const QByteArray resolved = canonical(path);
    if (resolved.isEmpty())
        return path; // a dangling link is replaced
    const QByteArray home = QFile::encodeName(QDir::cleanPath(programFolder()));
    const QByteArray homeReal = canonical(home);
    const QByteArray where = lexical(path);
    const bool linkInside = isInside(where, home) || isInside(where, homeReal);
    if (!linkInside || isInside(resolved, homeReal))
        return resolved;
    return path;
}

constexpr char kTempPrefix[] = ".~qp-";

bool isLink(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

IoResult readWholeFileBytes(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    if (path.isEmpty())
        return failure(ENOENT);
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failure(EISDIR);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            bytes.clear();
            return failure(code);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return {};
}

IoResult writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return failure(ENOENT);
    const QByteArray target = writeTarget(encoded(path));

    struct stat old;
    // A link that is replaced counts as no file: the saved file is new.
    const bool exists = ::stat(target.constData(), &old) == 0 && !isLink(target);
    if (exists && S_ISDIR(old.st_mode))
        return failure(EISDIR);
    // Devices, pipes and sockets are never replaced by a file.
    if (exists && !S_ISREG(old.st_mode))
        return failure(EINVAL);
    // A file we may not write is not replaced behind the owner's back, even
    // though its folder would let us rename over it.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return failure(errno);

    // A short name of its own, so that a long target name cannot make it too long.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    QByteArray temp = (slash < 0 ? QByteArray() : target.left(slash + 1)) + kTempPrefix + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    // Held while the file is written: the clean-up of leftovers passes over
    // a temporary file that a live save holds.
    ::flock(fd, LOCK_EX | LOCK_NB);

    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return failure(code);
    };

    if (!writeAll(fd, bytes))
        return fail(errno);
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);

    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return failure(code);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return failure(code);
    }
    removeLeftoverTemporaries(QFile::decodeName(folder));
    return {};
}

void removeLeftoverTemporaries(const QString& folder)
{
    const QByteArray dir = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    QList<QByteArray> names;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.size() == qsizetype(sizeof kTempPrefix - 1 + 6) && name.startsWith(kTempPrefix))
            names << name;
    }
    ::closedir(d);
    for (const QByteArray& name : std::as_const(names)) {
        const QByteArray path = dir + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        // Only a regular file that no save holds any more is a leftover.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

void removeLeftoverTemporariesBelow(const QString& root)
{
    removeLeftoverTemporaries(root);
    const QByteArray base = QFile::encodeName(root);
    DIR* d = ::opendir(base.constData());
    if (!d)
        return;
    QList<QByteArray> folders;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // Folders only, never through a link.
        if (::lstat((base + '/' + name).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            folders << name;
    }
    ::closedir(d);
    for (const QByteArray& name : std::as_const(folders))
        removeLeftoverTemporariesBelow(QFile::decodeName(base + '/' + name));
}

IoResult createEmptyFile(const QString& path)
{
    if (path.isEmpty())
        return failure(ENOENT);
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(errno);
    ::close(fd);
    return {};
}

bool isExistingFile(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return false;
    struct stat st;
    return ::stat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace platform
