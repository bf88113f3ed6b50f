#include "sending/SendJob.h"

#include "frame/DivuDudezo.h"
#include "frame/SaveFiles.h"
#include "frame/SendStatus.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"
#include "sending/AddressSources.h"
#include "sending/HtmlDesign.h"
#include "sending/NetSettings.h"
#include "sending/SendWindowState.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char Chr5 = '\x05';
const QByteArray BatchHead = "This is an automatically generated file.\r\n"
                             "It will be read and overwritten.\r\n"
                             "Do Not Edit!\r\n"
                             "[]\r\n"
                             "v=0100\r\n";

// Shows why the job was not prepared; always false.
bool stop(const QString& what)
{
    platform::messageBox(what + CrLf + QStringLiteral("The letter was not prepared for sending."),
                         platform::Buttons::Ok, platform::Icon::Warning);
    return false;
}

QString in(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

bool deleteFiles(const QString& folder, const QString& pattern)
{
    for (const QString& name : platform::listFiles(folder, pattern)) {
        QString error;
        if (!platform::removeFileInside(in(folder, name), folder, &error))
            return stop(QStringLiteral("The file ") + in(folder, name)
                        + QStringLiteral(" could not be deleted."));
    }
    return true;
}

// Writes a batch straight under its name and without flushing it: upl was
// emptied first, and the job exists only once packindex names its batches,
// after the one flush of the whole folder.
bool writeBatch(const QString& path, const QByteArray& bytes)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed;
}

// Writes the batches on two threads of its own while the packer goes on:
// creating two thousand small files costs more than packing their
// addresses. The batches are handed over in groups, so that the threads
// seldom have to meet; at most a few hundred batches wait at a time.
// finish() waits for every write; until it returns, no batch file may be
// removed.
class BatchWriter {
public:
    BatchWriter()
    {
        // Where the system gives no thread, the packer writes its batches
        // itself.
        try {
            for (auto& thread : m_threads)
                thread = std::thread([this] { work(); });
        } catch (const std::system_error&) {
        }
        m_threaded = m_threads[0].joinable();
    }
    ~BatchWriter() { finish(); }
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // False once a write has failed (then nothing more is written).
    bool submit(QString path, QByteArray bytes)
    {
        m_group.push_back({std::move(path), std::move(bytes)});
        return m_group.size() < GroupSize || handOver();
    }

    // Waits for every write; false when one failed (failedPath() names it).
    bool finish()
    {
        if (!m_group.empty())
            handOver();
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
        return m_failed.isEmpty();
    }

    QString failedPath() const
    {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }

private:
    struct Job {
        QString path;
        QByteArray bytes;
    };
    using Group = std::vector<Job>;
    static constexpr size_t GroupSize = 32;
    static constexpr size_t MaxGroups = 8;

    bool handOver()
    {
        Group group;
        group.swap(m_group);
        if (!m_threaded)
            return m_failed.isEmpty() && writeGroup(group);
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < MaxGroups || !m_failed.isEmpty(); });
        if (!m_failed.isEmpty())
            return false;
        m_queue.push_back(std::move(group));
        lock.unlock();
        m_ready.notify_one();
        return true;
    }

    void work()
    {
        for (;;) {
            Group group;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty() || m_closed || !m_failed.isEmpty(); });
                if (!m_failed.isEmpty() || m_queue.empty())
                    return;
                group = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_room.notify_one();
            if (!writeGroup(group))
                return;
        }
    }

    // Writes the group's batches; on the first that fails, names it, drops
    // what waits and wakes everyone. False then.
    bool writeGroup(const Group& group)
    {
        for (const Job& job : group) {
            if (writeBatch(job.path, job.bytes))
                continue;
            {
                std::lock_guard lock(m_mutex);
                if (m_failed.isEmpty())
                    m_failed = job.path;
                m_queue.clear();
            }
            m_ready.notify_all();
            m_room.notify_all();
            return false;
        }
        return true;
    }

    Group m_group; // the packer's side only
    mutable std::mutex m_mutex;
    std::condition_variable m_ready; // a group waits, or the writer closes
    std::condition_variable m_room;  // the queue has room again
    std::deque<Group> m_queue;
    bool m_closed = false;
    QString m_failed;
    std::thread m_threads[2];
    bool m_threaded = false;
};

// One address work file: each value followed by Chr(5), then the count
// between two Chr(4) and CR LF. `values` are the Windows-1252 values, each
// with its Chr(5). A scratch file of this run: not flushed.
bool writeWorkFile(QByteArray values, qint64 count, const QString& path)
{
    values += '\x04' + QByteArray::number(count) + '\x04' + "\r\n";
    if (!writeBatch(path, values))
        return stop(QStringLiteral("The work file ") + path + QStringLiteral(" could not be written."));
    return true;
}

bool writeWorkFile(const QStringList& values, const QString& path)
{
    QString text;
    for (const QString& v : values) {
        text += v;
        text += QChar(5);
    }
    return writeWorkFile(platform::toCp1252(text, AddressSources::NoAddressByte), values.size(), path);
}

void flushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

} // namespace

bool isPackableAddress(QByteArrayView address)
{
    // The work files hold Windows-1252 bytes, one character each; the rule
    // refuses any byte above 127 and reads the bytes where they lie.
    return isValidEMailAddress(address);
}

namespace {

bool isAddress(QByteArrayView address)
{
    return isPackableAddress(address);
}

class Packer {
public:
    Packer(qint64 packSize, bool skipDuplicates, BatchWriter& writer)
        : m_packSize(packSize)
        , m_skipDuplicates(skipDuplicates)
        , m_writer(writer)
    {
    }

    // `address` must stay valid until the packer is done (it points into the
    // work file's bytes, which the caller keeps).
    bool take(QByteArrayView address)
    {
        if (!isAddress(address))
            return true;
        if (m_skipDuplicates) {
            if (m_accepted.contains(address))
                return true;
            m_accepted.insert(address);
        }
        ++m_fill;
        ++m_total;
        // "<n>=<address>" CR LF, written into the batch's text in place.
        char number[24];
        const qsizetype digits = std::to_chars(number, number + sizeof number, m_fill).ptr - number;
        const qsizetype at = m_text.size();
        m_text.resize(at + digits + 1 + address.size() + 2);
        char* out = m_text.data() + at;
        std::memcpy(out, number, size_t(digits));
        out += digits;
        *out++ = '=';
        std::memcpy(out, address.data(), size_t(address.size()));
        out += address.size();
        *out++ = '\r';
        *out = '\n';
        return m_fill < m_packSize || writeCurrent();
    }

    // Hands over the last batch and waits for every write.
    bool finish()
    {
        const bool handed = m_fill == 0 || writeCurrent();
        return m_writer.finish() && handed;
    }

    // Room for `entries` addresses in the duplicate check.
    void expect(qsizetype entries)
    {
        if (m_skipDuplicates)
            m_accepted.reserve(entries);
    }

    qint64 batches() const { return m_batches; }
    qint64 total() const { return m_total; }
    QString failedPath() const { return m_writer.failedPath(); }

private:
    bool writeCurrent()
    {
        ++m_batches;
        QByteArray bytes;
        bytes.reserve(BatchHead.size() + 40 + m_text.size() + 16);
        bytes += BatchHead;
        bytes += "recipients_count=" + QByteArray::number(m_fill) + "\r\n";
        bytes += m_text;
        bytes += "completed=0\r\n";
        m_text.resize(0); // keeps its room for the next batch
        m_fill = 0;
        return m_writer.submit(in(WebUploadDir, batchFileName(m_batches)), std::move(bytes));
    }

    qint64 m_packSize;
    bool m_skipDuplicates;
    QSet<QByteArrayView> m_accepted;
    QByteArray m_text;
    qint64 m_fill = 0;
    qint64 m_total = 0;
    qint64 m_batches = 0;
    BatchWriter& m_writer;
};

bool gatherLists(const QStringList& listFiles)
{
    for (const QString& file : listFiles) {
        const QString source = in(MailListDir, file);
        if (!platform::isBareName(file) || !platform::isExistingFile(source))
            return stop(
                QStringLiteral("The address list ") + source
                + QStringLiteral(" could not be found. It may have been removed after it was chosen."));
        const QString target = in(WebTempDir, QFileInfo(file).completeBaseName() + QStringLiteral(".addr"));
        QString error;
        if (!platform::copyFileReplacing(source, target, &error))
            return stop(QStringLiteral("The address list ") + source
                        + QStringLiteral(" could not be copied into the work folder: ") + error);
    }
    return true;
}

bool gatherRegister(AddressSources* sources)
{
    QByteArray text;
    qint64 count = 0;
    if (!sources || sources->registerWorkText(text, count) != AddressSources::Read::Ok)
        return stop(QStringLiteral("The subscriber register could not be read."));
    if (count == 0)
        return true;
    return writeWorkFile(std::move(text), count, in(WebTempDir, QStringLiteral("subsrcdb.addr")));
}

void removeRunFiles(qint64 batches)
{
    for (qint64 b = 1; b <= batches; ++b)
        platform::removeFileInside(in(WebUploadDir, batchFileName(b)), WebUploadDir);
    platform::removeFileInside(in(WebUploadDir, QStringLiteral("packindex")), WebUploadDir);
    for (const QString& name : platform::listFiles(WebTempDir, QStringLiteral("*.addr")))
        platform::removeFileInside(in(WebTempDir, name), WebTempDir);
}

} // namespace

QString batchFileName(qint64 number)
{
    return QStringLiteral("%1.pack").arg(number, 6, 10, QLatin1Char('0'));
}

bool MakeUploadFiles(LetterObject& letter, const SendJobSources& sources, AddressSources* addressSources)
{
    // The upload folder holds an unfinished send (its record, settings and
    // batches): emptying it would abandon that job on its host.
    if (unfinishedSendRecorded(WebUploadDir))
        return stop(QStringLiteral("An unfinished send is recorded in ") + WebUploadDir
                    + QStringLiteral(": it is resumed or ended first."));
    letter.PackIndexPath = in(WebUploadDir, QStringLiteral("packindex"));
    letter.RecipientCount = 0;
    QDir().mkpath(WebUploadDir);
    QDir().mkpath(WebTempDir);
    if (!deleteFiles(WebUploadDir, QStringLiteral("*")) || !deleteFiles(WebTempDir, QStringLiteral("*.addr")))
        return false;

    bool gathered = (!sources.emailLists || gatherLists(sources.listFiles))
        && (!sources.subscriberRegister || gatherRegister(addressSources));
    if (gathered && sources.quickList) {
        QStringList entries;
        for (const QString& e : sources.quickEntries)
            if (!trimBlanks(e).isEmpty())
                entries.append(e);
        gathered = writeWorkFile(entries, in(WebTempDir, QStringLiteral("quick.addr")));
    }
    if (!gathered) {
        removeRunFiles(0);
        return false;
    }

    QList<QByteArray> workFiles; // the packer's addresses point into these
    qsizetype entries = 0;
    for (const QString& name : platform::listFiles(WebTempDir, QStringLiteral("*.addr"))) {
        QByteArray& bytes = workFiles.emplaceBack();
        if (!platform::readWholeFileBytes(in(WebTempDir, name), bytes)) {
            removeRunFiles(0);
            return stop(QStringLiteral("The work file ") + in(WebTempDir, name)
                        + QStringLiteral(" could not be read."));
        }
        entries += bytes.count(Chr5);
    }
    // The work files are read: removed now, before the flush below, so
    // that they are never written out to the disk.
    for (const QString& name : platform::listFiles(WebTempDir, QStringLiteral("*.addr")))
        platform::removeFileInside(in(WebTempDir, name), WebTempDir);

    BatchWriter writer;
    Packer packer(netsettings::packSize(NetSettingsFile), netsettings::skipDuplicates(NetSettingsFile), writer);
    packer.expect(entries);
    bool packed = true;
    for (const QByteArray& bytes : std::as_const(workFiles)) {
        if (!packed)
            break;
        // An address ends at a Chr(5); what follows the last one (list name,
        // count, line end) is no address.
        qsizetype from = 0;
        for (qsizetype at = bytes.indexOf(Chr5); packed && at >= 0;
             from = at + 1, at = bytes.indexOf(Chr5, from))
            packed = packer.take(QByteArrayView(bytes).sliced(from, at - from));
    }
    // finish() also waits for the writes in flight, so nothing is written
    // after the clean-up below.
    packed = packer.finish() && packed;
    if (!packed) {
        removeRunFiles(packer.batches());
        return stop(QStringLiteral("The batch file ") + packer.failedPath()
                    + QStringLiteral(" could not be written."));
    }

    flushFolder(WebUploadDir);
    QString index = QStringLiteral("patch_count=") + QString::number(packer.batches());
    for (qint64 b = 1; b <= packer.batches(); ++b)
        index += CrLf + QString::number(b) + QLatin1Char('=') + batchFileName(b);
    if (SaveTextFile(index, letter.PackIndexPath, QStringLiteral("PackIndx")) != 0) {
        removeRunFiles(packer.batches());
        return stop(QStringLiteral("The file ") + letter.PackIndexPath
                    + QStringLiteral(" could not be written."));
    }
    letter.RecipientCount = packer.total();

    QString refusal;
    if (!BuildLetterHtml(HtmlBuild::Send, letter, &refusal)) {
        removeRunFiles(packer.batches());
        if (!refusal.isEmpty())
            return stop(refusal);
        return stop(QStringLiteral("The page of the letter could not be written into ") + WebUploadDir
                    + QLatin1Char('.'));
    }
    flushFolder(WebUploadDir);
    WriteSendStatus(letter.LetterId, 1, qint32(qMin<qint64>(letter.RecipientCount, INT32_MAX)));
    return true;
}
