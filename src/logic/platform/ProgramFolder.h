#pragma once
// Where the program keeps its files, and how stored paths are read.
//
// The program folder is $QUILLPOST_HOME when it is set and not empty (tests
// point it at a temporary folder); else the per-user folder
// ~/.local/share/quillpost ($XDG_DATA_HOME/quillpost), never the folder of
// the executable. The per-user folder is filled on first start with the
// shipped "data", "aud" and "mod" (the templates) folders, found in
// share/quillpost beside the executable's folder (bin/ or the build's app/)
// or in the install or build tree the program was made for. Every start puts
// the shipped language files (the program's own texts) in place; the user's
// settings, letters and templates stay as they are.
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
