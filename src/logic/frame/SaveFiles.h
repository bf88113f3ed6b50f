#pragma once
// Whole text files: saving, reading, and the disk-error dialog. Files are
// Windows-1252; lines end at CR LF, at a lone CR or at a lone LF, and are
// written with CR LF. Every call passes a caller tag, a short code naming the call
// site, which appears in disk-error messages and in the save-error log.
#include "frame/DiskErrors.h"
#include "frame/TextBasics.h"

#include <QString>
#include <QtGlobal>

// Writes `text` followed by one CR LF to `path`, replacing the file (through a
// temporary file and a rename, so the old content survives any failure).
// 0 when written, -1 when not. An empty text is never written: a line
// "CouldNotSaveEmpty: <path>, <tag>" is added to the save-error log, the
// computer beeps and -1 comes back. A disk error shows the "Disk Error" box
// (Retry tries again, Cancel gives -1).
qint16 SaveTextFile(const QString& text, const QString& path, const QString& callerTag);

// The file's lines joined by CR LF, without a final CR LF. A missing file is
// announced ("File message" box) and created empty. The empty text for an
// empty path, an empty or missing file, or a cancelled read.
QString ReadTextFile(const QString& path, const QString& callerTag);

// As above; `ok` (when not null) tells a successful read (also of an empty or
// missing file) from a failed or cancelled one.
QString ReadTextFile(const QString& path, const QString& callerTag, bool* ok,
                     LineRule rule = LineRule::AnyBreak);

// The file's lines, each followed by CR LF. The empty text for an empty path
// or on any failure (a missing file included), which shows LangLong("045"),
// " /" and the tag.
QString ReadWholeFile(const QString& path, const QString& callerTag, LineRule rule = LineRule::AnyBreak);

// Used before reading: when the file at `path` does not exist, shows the
// "File message" notice and sets `mode` to 1 (so the caller's open creates
// it). 1 go on, 0 stop.
qint16 CheckFileBeforeOpen(const QString& path, qint16& mode, const QString& callerTag);

// The "File message" notice that a requested file does not exist (the one
// CheckFileBeforeOpen shows), for callers that test a file themselves.
void ShowMissingFileNotice(const QString& path, const QString& callerTag);

// Path of today's save-error log: <program folder>/filesave<YYMMDD>.err.
QString SaveErrorLogPath();
