#pragma once
// One program per program folder. Two programs writing one folder would lose
// each other's edits, so the start takes an advisory lock on a file in the
// folder and keeps it as long as the process lives. The lock goes with the
// process (a crash never blocks the next start), and a second start on a
// held folder says so and ends without writing anything.
#include <QString>

// The lock file's name in the program folder.
QString ProgramFolderLockName();

// Takes the hold on the program folder. When another program holds it, the
// message box says so (codes 2423, 2424) and the result is false: the caller
// then ends. On success, temporary files that a killed save left anywhere in
// the program folder are removed.
bool HoldProgramFolder();
