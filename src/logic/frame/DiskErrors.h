#pragma once
// Disk errors: their numbers, the system errors they stand for, and the
// "Disk Error" box with Retry and Cancel.
#include <QString>
#include <QtGlobal>

// Describes the file operation in progress; appended to every disk-error
// message. Set by SaveTextFile ("ErrSaveFile, ") and ReadTextFile
// ("ErrOpenFile, "), followed by LF CR, the path, LF CR, "ID=" and the tag.
extern QString DiskErrorContext;

// Run-time error numbers of disk errors (the numbers the messages show).
enum DiskError : qint16 {
    DiskErrBadFileNameOrNumber = 52,
    DiskErrFileNotFound = 53,
    DiskErrCantOpen = 54,
    DiskErrAlreadyOpen = 55,
    DiskErrInternal = 57,
    DiskErrFileExists = 58,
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
