#pragma once
// Whole text files: saving, reading, and the disk-error dialog. Files are
// Windows-1252; lines end at CR LF or at a lone CR (a lone LF is an ordinary
// character). Every call passes a caller tag, a short code naming the call
// site, which appears in disk-error messages and in the save-error log.
#include <QString>
#include <QtGlobal>

// Describes the file operation in progress; appended to every disk-error
// message. Set by SaveTextFile ("ErrSaveFile, ") and ReadTextFile
// ("ErrOpenFile, "), followed by LF CR, the path, LF CR, "ID=" and the tag.
extern QString DiskErrorContext;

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
QString ReadTextFile(const QString& path, const QString& callerTag, bool* ok);

// The file's lines, each followed by CR LF. The empty text for an empty path
// or on any failure (a missing file included), which shows LangLong("045"),
// " /" and the tag.
QString ReadWholeFile(const QString& path, const QString& callerTag);

// Run-time error numbers of disk errors (the numbers the messages show).
enum DiskError : qint16 {
    DiskErrBadFileNameOrNumber = 52,
    DiskErrCantOpen = 54,
    DiskErrAlreadyOpen = 55,
    DiskErrInternal = 57,
    DiskErrDiskFull = 61,
    DiskErrFileEnd = 62,
    DiskErrBadFileName = 64,
    DiskErrDriveNotAvailable = 68,
    DiskErrPermission = 70,
    DiskErrDiskNotFound = 71,
    DiskErrPathNotFound = 76,
};

// The disk-error number for a system error number (errno).
qint16 DiskErrorFromErrno(int errorCode);

// Shows the "Disk Error" box for a disk-error number with Retry and Cancel:
// 0 Retry, 2 Cancel (or the box closed), 3 when the number is no disk error
// (no box shown).
qint16 DiskErrorPrompt(qint16 errorNumber);

// Used before reading: when the file at `path` does not exist, shows the
// "File message" notice and sets `mode` to 1 (so the caller's open creates
// it). 1 go on, 0 stop.
qint16 CheckFileBeforeOpen(const QString& path, qint16& mode, const QString& callerTag);

// Path of today's save-error log: <program folder>/filesave<YYMMDD>.err.
QString SaveErrorLogPath();
