/*
 * Reads and writes whole files through POSIX calls and hands back errno with its text in an
 * IoResult. A write puts the full content into a temporary file beside the target and then renames
 * it into place; a failure after the temporary file is made removes it again.
 */
#include "platform/FileIo.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// The file a write replaces: the target of a symbolic link, else the path.
QByteArray writeTarget(const QByteArray& path)
{
    // lstat looks at the link itself. Renaming over the link's own path would replace the link and
    // leave its target unchanged.
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.constData(), resolved))
            return QByteArray(resolved);
    }
    return path;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // One write may take only part of the bytes: if 60 of 100 are taken, the next call starts at p
    // + 60 with 40 left. An interrupted call is simply repeated.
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
    // Opening a folder read-only succeeds, so it has to be told apart here.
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
            // errno is saved first because close may overwrite it. The bytes read so far are
            // dropped, so the caller gets no partial content.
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
    const bool exists = ::stat(target.constData(), &old) == 0;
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
    // The same folder means the same file system, which rename needs. "/a/b.txt" gives
    // "/a/.~qp-XXXXXX", and mkostemp fills in the X's in place.
    QByteArray temp = (slash < 0 ? QByteArray() : target.left(slash + 1)) + ".~qp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno);

    // The caller's errno is passed by value before close and unlink run, so they cannot change the
    // code reported.
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return failure(code);
    };

    if (!writeAll(fd, bytes))
        return fail(errno);
    // EINVAL and EROFS mean the file does not support syncing, which does not stop the write.
    // Other errors do, before the old content is touched.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);

    // mkostemp creates the file with mode 0600, so the rights have to be set before the rename.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With 022 a new file
        // gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    // This does not go through fail, which would close the descriptor a second time.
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
    return {};
}

IoResult createEmptyFile(const QString& path)
{
    if (path.isEmpty())
        return failure(ENOENT);
    // Without O_TRUNC an existing file keeps its content.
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
