/*
 * Saves and loads text in code page 1252 and turns disk failures into Retry/Cancel questions. An
 * operation first stores its details in DiskErrorContext; on failure errno is mapped to an error
 * number, and DiskErrorPrompt shows that number's text with the context. Callers repeat the
 * operation while the prompt returns 0. ReadTextFile creates a missing file, whereas ReadWholeFile
 * only reports the failure. The log of refused empty saves is itself read and written with these
 * functions.
 */
#include "frame/SaveFiles.h"

#include "frame/IniFiles.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

QString DiskErrorContext;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The context is one shared global, so a nested read or save replaces what its caller had set.
void setContext(const QString& operation, const QString& path, const QString& callerTag)
{
    // Line feed before carriage return: the context has always been built so.
    DiskErrorContext = operation + QStringLiteral("\n\r") + path + QStringLiteral("\n\rID=") + callerTag;
}

// The lines of a text file; a line ends at CR LF or at a lone CR, a lone LF
// is an ordinary character. A last line without a line break counts.
QStringList textLines(const QString& text)
{
    // For example "a\r\nb\rc\nd" gives three lines: "a", "b" and "c\nd".
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(begin, i - begin));
        // Steps over the LF of a CR LF pair, which would otherwise start the next line.
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        begin = i + 1;
    }
    // Text that ends in a line break adds no empty last line: "a\r\n" gives one line, and empty
    // text gives none.
    if (begin < n)
        lines.append(text.mid(begin));
    return lines;
}

// 0 the file exists, 1 it does not, -1 the test itself failed (errno set).
int fileState(const QString& path)
{
    // A path ending in a separator can only name a folder, so it counts as a missing file without
    // asking the system.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return 1;
    struct stat st;
    const QByteArray name = QFile::encodeName(platform::normalizeSeparators(path));
    // Anything but a regular file, such as a folder, is also reported as missing.
    if (::stat(name.constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? 0 : 1;
    return (errno == ENOENT || errno == ENOTDIR) ? 1 : -1;
}

void showMissingFileNotice(const QString& path, const QString& callerTag)
{
    platform::messageBox(QStringLiteral("Requested file, ") + path + QStringLiteral(", doesn't exist.")
                             + QStringLiteral(" - Req01-") + callerTag,
                         platform::Buttons::Ok, platform::Icon::None, QStringLiteral("File message"));
}

void logEmptySave(const QString& path, const QString& callerTag)
{
    const QString logPath = SaveErrorLogPath();
    QString log;
    // Checked first because ReadTextFile would show the missing file notice for a log that has not
    // been started.
    if (platform::isExistingFile(logPath))
        log = ReadTextFile(logPath, QStringLiteral("SaveTextFErr"));
    // The added line means the log text is not empty, so the save below cannot come back into this
    // function. The break goes in front because ReadTextFile drops the final one.
    log += kCrLf + QStringLiteral("CouldNotSaveEmpty: ") + path + QStringLiteral(", ") + callerTag;
    SaveTextFile(log, logPath, QStringLiteral("SavFileErr"));
}

struct DiskErrorText {
    qint16 number;
    const char* text;
};

constexpr DiskErrorText kDiskErrors[] = {
    {52, "Forbidden file name or number. #52"},
    {54, "Can't open file. #54"},
    {55, "File already open. #55"},
    {57, "Intern diskerror. #57"},
    {61, "The disk is full. Continue? #61"},
    {62, "File End error. #62"},
    {64, "Forbidden file name. #64"},
    {68, "The drive is not available. #68"},
    {70, "Permission denied. #70"},
    {71, "Can't find the disk. #71"},
    {76, "Path does not exist. #76"},
};

} // namespace

QString SaveErrorLogPath()
{
    // The name holds two digits each for year, month and day, so each day gets its own log in the
    // program folder.
    return platform::joinPath(platform::programFolder(),
                              QStringLiteral("filesave") + platform::today().toString(QStringLiteral("yyMMdd"))
                                  + QStringLiteral(".err"));
}

qint16 DiskErrorFromErrno(int errorCode)
{
    // Several system errors share one number: a read-only file system is reported like a denied
    // permission. A value not listed, 0 included, becomes the internal error.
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
    default:
        return DiskErrInternal;
    }
}

qint16 DiskErrorPrompt(qint16 errorNumber)
{
    const char* message = nullptr;
    for (const DiskErrorText& e : kDiskErrors) {
        if (e.number == errorNumber)
            message = e.text;
    }
    // A number without a text shows no box. The non-zero result makes the calling loops stop
    // instead of retrying endlessly unseen.
    if (!message)
        return 3;
    const platform::Answer answer =
        platform::messageBox(QString::fromLatin1(message) + kCrLf + DiskErrorContext,
                             platform::Buttons::RetryCancel, platform::Icon::None, QStringLiteral("Disk Error"));
    // Only Retry gives 0; every other answer counts as giving up.
    return answer == platform::Answer::Retry ? 0 : 2;
}

qint16 SaveTextFile(const QString& text, const QString& path, const QString& callerTag)
{
    setContext(QStringLiteral("ErrSaveFile, "), path, callerTag);
    if (text.isEmpty()) {
        // Empty text is logged and refused, so a file already at this path keeps its content.
        logEmptySave(path, callerTag);
        QApplication::beep();
        return -1;
    }
    if (path.isEmpty())
        return -1;
    // The added line break is the one ReadTextFile drops again: "abc" is stored as five bytes and
    // read back as "abc".
    const QByteArray bytes = platform::toCp1252(text + kCrLf);
    for (;;) {
        const platform::IoResult io = platform::writeFileAtomically(path, bytes);
        if (io)
            return 0;
        // The inner log save may have replaced the context: show this file's.
        setContext(QStringLiteral("ErrSaveFile, "), path, callerTag);
        if (DiskErrorPrompt(DiskErrorFromErrno(io.errorCode)) != 0)
            return -1;
    }
}

qint16 CheckFileBeforeOpen(const QString& path, qint16& mode, const QString& callerTag)
{
    // Only mode 2 needs an existing file; other modes pass unchecked.
    if (mode != 2)
        return 1;
    for (;;) {
        const int state = fileState(path);
        if (state == 0)
            return 1;
        if (state == 1)
            break;
        // The existence test failed: Retry goes on as if the file were missing.
        if (DiskErrorPrompt(DiskErrorFromErrno(errno)) != 0)
            return 0;
        break;
    }
    showMissingFileNotice(path, callerTag);
    // Tells the caller through its own variable that the file was missing, while the return value
    // still says to go on.
    mode = 1;
    return 1;
}

QString ReadTextFile(const QString& path, const QString& callerTag)
{
    return ReadTextFile(path, callerTag, nullptr);
}

QString ReadTextFile(const QString& path, const QString& callerTag, bool* ok)
{
    bool dummy = false;
    bool& success = ok ? *ok : dummy;
    // Set to false first so that each early return below reports failure.
    success = false;
    setContext(QStringLiteral("ErrOpenFile, "), path, callerTag);
    if (path.isEmpty())
        return QString();

    qint16 mode = 2;
    if (CheckFileBeforeOpen(path, mode, callerTag) == 0)
        return QString();
    if (mode == 1) {
        // The file was missing: create it empty, as an open for writing would.
        for (;;) {
            const platform::IoResult io = platform::createEmptyFile(path);
            if (io) {
                // The flag is what tells a newly created, empty file from a failed read, since
                // both return empty text.
                success = true;
                return QString();
            }
            if (DiskErrorPrompt(DiskErrorFromErrno(io.errorCode)) != 0)
                return QString();
        }
    }

    QByteArray bytes;
    for (;;) {
        const platform::IoResult io = platform::readWholeFileBytes(path, bytes);
        if (io)
            break;
        if (DiskErrorPrompt(DiskErrorFromErrno(io.errorCode)) != 0)
            return QString();
    }
    success = true;
    // Lone CRs come back as CR LF and a final break is dropped: "a\rb\r\n" becomes "a\r\nb".
    return textLines(platform::fromCp1252(bytes)).join(kCrLf);
}

QString ReadWholeFile(const QString& path, const QString& callerTag)
{
    if (path.isEmpty())
        return QString();
    QByteArray bytes;
    const platform::IoResult io = platform::readWholeFileBytes(path, bytes);
    // Unlike ReadTextFile, this neither creates a missing file nor offers a retry. LangLong may
    // show a box of its own first when the language file is missing.
    if (!io) {
        platform::messageBox(LangLong(QStringLiteral("045")) + QStringLiteral(" /") + callerTag,
                             platform::Buttons::Ok, platform::Icon::None, QString(), QStringLiteral("045"));
        return QString();
    }
    QString out;
    const QStringList lines = textLines(platform::fromCp1252(bytes));
    // Only saves reallocations; the extra room is for lone CRs, which grow by one character.
    out.reserve(bytes.size() + lines.size());
    // Every line gets a break here, the last one too, so "a" comes back as "a\r\n" and an empty
    // file as empty text.
    for (const QString& line : lines)
        out += line + kCrLf;
    return out;
}
