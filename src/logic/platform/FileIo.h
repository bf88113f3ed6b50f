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
// (".~qp-" and six characters) in the same folder, are flushed to disk and
// renamed over the target, so the old content stays whole when anything
// fails. A symbolic link at the path is followed (its target is replaced)
// when the target lies in the program folder or the link lies outside it; a
// link in the program folder to a file elsewhere is itself replaced by the
// saved file, and that file is left as it was. An existing file keeps its
// permissions; a new one gets 0666 less the umask. Temporary files that a
// killed save left in the folder are removed after the write.
IoResult writeFileAtomically(const QString& path, const QByteArray& bytes);

// Removes the temporary files of killed saves from the folder (those of a
// save still running are left alone).
void removeLeftoverTemporaries(const QString& folder);

// The same for the folder and every folder below it (links are not
// followed): the program's start runs it over the program folder.
void removeLeftoverTemporariesBelow(const QString& root);

// Creates an empty file when none exists (an existing file is left as it is).
IoResult createEmptyFile(const QString& path);

// True when the path names an existing regular file (after following links).
// A path ending with "/" or "\" never names a file.
bool isExistingFile(const QString& path);

} // namespace platform
