/*
 * Saves and reads whole text files, with a retry dialog for disk errors. SaveTextFile and
 * ReadTextFile first put operation, path and caller tag into the shared DiskErrorContext, then
 * repeat the file operation until it succeeds or DiskErrorPrompt returns something other than 0.
 * ReadTextFile goes through CheckFileBeforeOpen and creates a missing file; ReadWholeFile tries
 * once, shows a message on failure and creates nothing. An attempt to save an empty text goes into
 * a dated log, which is itself read and written through these functions.
 */
#include "frame/SaveFiles.h"

#include "frame/DiskErrors.h"
#include "frame/Lang.h"
#include "frame/TextBasics.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void setContext(const QString& operation, const QString& path, const QString& callerTag)
{
    // Line feed before carriage return: the context has always been built so.
    DiskErrorContext = operation + QStringLiteral("\n\r") + path + QStringLiteral("\n\rID=") + callerTag;
}

// 0 the file exists, 1 it does not, -1 the test itself failed (errno set).
int fileState(const QString& path)
{
    // A path ending in a separator names a folder, so it counts as a missing file without asking
    // the system.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return 1;
    struct stat st;
    const QByteArray name = QFile::encodeName(platform::normalizeSeparators(path));
    if (::stat(name.constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? 0 : 1;
    // ENOTDIR means that a part of the path in front of the name is not a folder, so the file
    // cannot exist. An error such as refused access says nothing about existence and gives -1.
    return (errno == ENOENT || errno == ENOTDIR) ? 1 : -1;
}

void logEmptySave(const QString& path, const QString& callerTag)
{
    const QString logPath = SaveErrorLogPath();
    QString log;
    if (platform::isExistingFile(logPath))
        log = ReadTextFile(logPath, QStringLiteral("SaveTextFErr"));
    // The new line makes the log non-empty, so the SaveTextFile call below cannot come back into
    // this function and recurse without end.
    log += kCrLf + QStringLiteral("CouldNotSaveEmpty: ") + path + QStringLiteral(", ") + callerTag;
    SaveTextFile(log, logPath, QStringLiteral("SavFileErr"));
}

} // namespace

void ShowMissingFileNotice(const QString& path, const QString& callerTag)
{
    platform::messageBox(QStringLiteral("Requested file, ") + path + QStringLiteral(", doesn't exist.")
                             + QStringLiteral(" - Req01-") + callerTag,
                         platform::Buttons::Ok, platform::Icon::None, QStringLiteral("File message"));
}

QString SaveErrorLogPath()
{
    return platform::joinPath(platform::programFolder(),
                              QStringLiteral("filesave")
                                  + platform::today().toString(QStringLiteral("yyMMdd"))
                                  + QStringLiteral(".err"));
}

qint16 SaveTextFile(const QString& text, const QString& path, const QString& callerTag)
{
    setContext(QStringLiteral("ErrSaveFile, "), path, callerTag);
    if (text.isEmpty()) {
        logEmptySave(path, callerTag);
        platform::prompter().beep();
        return -1;
    }
    if (path.isEmpty())
        return -1;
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
    // Mode 2 alone asks for the test; with another value the call answers 1 and leaves mode as it
    // is.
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
    ShowMissingFileNotice(path, callerTag);
    mode = 1;
    return 1;
}

QString ReadTextFile(const QString& path, const QString& callerTag)
{
    return ReadTextFile(path, callerTag, nullptr);
}

QString ReadTextFile(const QString& path, const QString& callerTag, bool* ok, LineRule rule)
{
    bool dummy = false;
    // The reference is bound to a real bool even when ok is null, so the code below needs no null
    // test. It starts as false, so an early return reports failure unless success was set first.
    bool& success = ok ? *ok : dummy;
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
    // The bytes "A" CR "B" CR LF come back under AnyBreak as "A" CR LF "B". SaveTextFile puts the
    // final CR LF back, so a read followed by a save does not add a line each time.
    return splitLines(platform::fromCp1252(bytes), rule).join(kCrLf);
}

QString ReadWholeFile(const QString& path, const QString& callerTag, LineRule rule)
{
    if (path.isEmpty())
        return QString();
    QByteArray bytes;
    const platform::IoResult io = platform::readWholeFileBytes(path, bytes);
    if (!io) {
        platform::messageBox(LangLong(QStringLiteral("045")) + QStringLiteral(" /") + callerTag,
                             platform::Buttons::Ok, platform::Icon::None, QString(), QStringLiteral("045"));
        return QString();
    }
    QString out;
    const QStringList lines = splitLines(platform::fromCp1252(bytes), rule);
    // Windows-1252 has one byte per character, so the byte count covers the text with its old line
    // ends, and one more per line allows for a lone CR growing to CR LF.
    out.reserve(bytes.size() + lines.size());
    for (const QString& line : lines)
        out += line + kCrLf;
    return out;
}
