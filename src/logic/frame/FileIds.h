#pragma once
// File IDs, ID lists, the used-ID list and the making and removing of letter
// folders.
//
// A file ID is six upper-case hexadecimal digits made from the clock: the
// local time as "YYYYMMDDHHNNSS", its first seven and last seven digits read
// as numbers and added. Candidates after the first add a counter that is
// raised before each use and never reset while the program runs.
//
// An ID list is a text of IDs, each followed by Chr(3) ("A1B2C3\x03D4E5F6\x03").
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

inline constexpr QChar IdListEnd = QChar(3);

// The ID for the clock reading plus the counter.
QString fileIdAt(const QDateTime& when, qint32 counter);

// True when the list holds the ID as one of its entries.
bool idListContains(const QString& list, const QString& id);
// The entries of the list in order. Text after the last Chr(3) is a damaged
// last entry (its end mark is lost): every reader counts it as an entry, so a
// used ID is never taken for a free one.
QStringList idListEntries(const QString& list);
// True when text follows the last Chr(3) (or the list has none).
bool idListDamaged(const QString& list);
// The list with the ID and its Chr(3) appended; a damaged last entry gets its
// Chr(3) first, so the two never run together.
QString idListAdd(const QString& list, const QString& id);
// The list without the first entry equal to the ID; everything else stays as
// it was. A list without the ID comes back unchanged.
QString idListRemove(const QString& list, const QString& id);

// Mode 0: the first free candidate (tested against the used-ID list, the IDs
// made earlier in this run and, when `targetFolder` is given, an existing
// file or folder named ID + `extension` in it), or the empty text after the
// message "Couldn't create file ID. Aborting." when 1001 candidates were all
// taken. Any other mode: the counter is raised and added at once, and only
// the IDs of this run and the target are tested.
QString MakeFileID(qint16 mode, const QString& targetFolder = QString(),
                   const QString& extension = QString());

// The first free candidate starting with `id` (tested as for MakeFileID), or
// "Error" when 1001 candidates were taken.
QString CheckFileIDFree(const QString& id, const QString& targetFolder = QString(),
                        const QString& extension = QString());

// The ID without any test: mode 0 without the counter, any other mode with
// the counter raised and added. For IDs that are checked elsewhere
// (subscriber IDs).
QString MakeFileIDUnchecked(qint16 mode);

// Rebuilds the used-ID list from the letter folders: for every folder under
// LettersDir whose AOrd is not empty, that list followed by the folder's
// name; "iempty" when no letter has articles.
void MakeIDCompareFile();

// Makes a new letter folder with its index and returns its ID; the empty
// text (after a message) when that failed. Today's date is left in
// LetterChoice.Date.
QString MakeNewLetter();

// Creates LettersDir/<id>: 1 when created, -1 otherwise (also when it exists).
qint16 MakeLetterDir(const QString& letterId);

// Deletes the files of LettersDir/<id>, then the folder; errors are ignored
// (a folder that still holds something stays). Never reaches outside the
// letter's folder and never follows a symbolic link.
void KillLetterDir(const QString& letterId);

namespace fileids {
// The counter and the IDs made so far in this run; tests start afresh.
qint32 counter();
void resetRunState();
} // namespace fileids
