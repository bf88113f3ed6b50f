/*
 * Turns system error numbers into the program's own disk-error numbers, and those into a Retry or
 * Cancel question. The box ends with DiskErrorContext, a shared global, so the file operation has
 * to set it before it asks.
 */
#include "frame/DiskErrors.h"

#include "platform/Prompter.h"

#include <cerrno>

QString DiskErrorContext;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct DiskErrorText {
    qint16 number;
    const char* text;
};

// DiskErrorPrompt accepts exactly the numbers listed here. A new value in the DiskError enum needs
// a row too, or the prompt returns 3 without a box.
constexpr DiskErrorText kDiskErrors[] = {
    {52, "Forbidden file name or number. #52"},
    {53, "File not found. #53"},
    {54, "Can't open file. #54"},
    {55, "File already open. #55"},
    {57, "Intern diskerror. #57"},
    {58, "File already exists. #58"},
    {61, "The disk is full. Continue? #61"},
    {62, "File End error. #62"},
    {64, "Forbidden file name. #64"},
    {68, "The drive is not available. #68"},
    {70, "Permission denied. #70"},
    {71, "Can't find the disk. #71"},
    {76, "Path does not exist. #76"},
};

} // namespace

qint16 DiskErrorFromErrno(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
        return DiskErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return DiskErrPermission;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskErrDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
        return DiskErrBadFileName;
    case EISDIR:
        return DiskErrCantOpen;
    case EBUSY:
    case ETXTBSY:
        return DiskErrAlreadyOpen;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return DiskErrDriveNotAvailable;
    // Every number returned by this function has a row in kDiskErrors, so an unlisted errno still
    // brings up a box, as #57.
    default:
        return DiskErrInternal;
    }
}

qint16 DiskErrorPrompt(qint16 errorNumber)
{
    // Stays null when no row matches, which is how a number that is no disk error is told apart.
    const char* message = nullptr;
    for (const DiskErrorText& e : kDiskErrors) {
        if (e.number == errorNumber)
            message = e.text;
    }
    if (!message)
        return 3;
    const platform::Answer answer = platform::messageBox(
        QString::fromLatin1(message) + kCrLf + DiskErrorContext, platform::Buttons::RetryCancel,
        platform::Icon::None, QStringLiteral("Disk Error"));
    return answer == platform::Answer::Retry ? 0 : 2;
}
