#pragma once
// File-system helpers with the rules the program's windows rely on.
#include <QString>
#include <QStringList>

namespace platform {

// True when `name` matches the Windows-style wildcard `pattern`: "*" any run of
// characters, "?" one character, letters compared without regard to case.
// "*.*" and "*" match every name, also names without a dot; "*." matches names
// without a dot.
bool wildcardMatch(const QString& pattern, const QString& name);

// Names (not paths) of the regular files directly in `folder` that match
// `pattern`, sorted by name without regard to case (names that differ only in
// case in their byte order). Hidden files count. Empty for a missing folder.
QStringList listFiles(const QString& folder, const QString& pattern = QStringLiteral("*.*"));

// Names of the folders directly in `folder` (not "." or ".."), sorted the same
// way. Links to folders are listed.
QStringList listFolders(const QString& folder);

// Copies `source` to `target`, replacing a target that exists. The target is
// written to a temporary file first and renamed, so a failed copy leaves the
// old target whole. False (and `error` set) on failure.
bool copyFileReplacing(const QString& source, const QString& target, QString* error = nullptr);

// True when `path`, with its parent folder resolved, lies strictly inside
// `root` (resolved too). The last part of `path` is not resolved, so a link
// inside root that points elsewhere still counts as inside.
bool isInsideFolder(const QString& path, const QString& root);

// Deletes the file (or symbolic link: the link, never its target) at `path`
// when it lies inside `root`. False when outside, missing or not deleted.
bool removeFileInside(const QString& path, const QString& root, QString* error = nullptr);

// Deletes the folder at `path` with everything in it, when it lies inside
// `root`. Symbolic links met on the way are removed as links and never
// followed. A link at `path` itself is removed as a link. False when outside
// or when anything could not be deleted (what could be deleted is gone).
bool removeTreeInside(const QString& path, const QString& root, QString* error = nullptr);

enum class NameUse {
    Existing, // a name read back (a stored key, a listed folder)
    New,      // a name the user gives to something new
};

// True when `name` can safely become one part of a path: not empty, no "/" or
// "\", no NUL, not "." or "..". For NameUse::New also no leading or trailing
// blank or dot.
bool isBareName(const QString& name, NameUse use = NameUse::Existing);

// `name` in `folder`: "\" in the folder becomes "/" and one "/" is put between
// them unless the folder ends with one; `name` is taken as it is. Just `name`
// for an empty folder.
QString fileInFolder(const QString& folder, const QString& name);

} // namespace platform
