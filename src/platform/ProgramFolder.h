#pragma once
// Where the program keeps its files, and how stored paths are read.
//
// The program folder is, in this order of preference:
//   1. $QUILLPOST_HOME when it is set and not empty (tests point it at a
//      temporary folder);
//   2. the folder of the executable when it holds a "data" folder (the build
//      tree, a portable copy);
//   3. the per-user folder ~/.local/share/quillpost, filled on first start
//      with the installed "data", "aud" and "mod" (the shipped templates)
//      folders, looked for next to the executable and in ../share/quillpost.
// The answer is worked out once and kept; resetProgramFolder() forgets it so
// that a test can switch QUILLPOST_HOME.
#include <QString>

namespace platform {

// The program folder, without a trailing "/". Never empty.
QString programFolder();

// Forgets the folder found so far; the next programFolder() looks again.
void resetProgramFolder();

// Reads a stored path: every "\" becomes "/". Nothing else changes.
QString normalizeSeparators(const QString& path);

// Joins two path parts with exactly one "/" between them (a "\" in either
// part counts as a separator). An empty part is left out.
QString joinPath(const QString& first, const QString& second);

} // namespace platform
