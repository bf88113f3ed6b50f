#pragma once
// Whole-file reading and atomic writing with the system's error number kept,
// so that callers can tell a missing folder from a full disk or a refused
// permission.
#include <QByteArray>
#include <QString>

namespace platform {

struct IoResult {
    bool ok = true;
    int errorCode = 0; // errno of the failing call, 0 when ok
    QString errorText; // strerror text, for logs and messages
    explicit operator bool() const { return ok; }
};

// Reads the whole file. Fails (ENOENT) when it does not exist, and (EISDIR)
// when the path names a folder.
IoResult readWholeFileBytes(const QString& path, QByteArray& bytes);

// Replaces (or creates) the file with the bytes: they go to a temporary file
// in the same folder, are flushed to disk and renamed over the target, so the
// old content stays whole when anything fails. A symbolic link at the path is
// followed (its target is replaced). An existing file keeps its permissions;
// a new one gets 0666 less the umask.
IoResult writeFileAtomically(const QString& path, const QByteArray& bytes);

// Creates an empty file when none exists (an existing file is left as it is).
IoResult createEmptyFile(const QString& path);

// True when the path names an existing regular file (after following links).
// A path ending with "/" or "\" never names a file.
bool isExistingFile(const QString& path);

} // namespace platform
