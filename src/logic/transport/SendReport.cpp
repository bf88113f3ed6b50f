/*
 * Works out, for one send job, which addresses were mailed, which failed and why. readJob loads
 * the batches from the upload folder and has to run first, because takeProgress and takeCopies
 * find their files and positions through the batch names and address lists it fills. takeProgress,
 * takeCopies and takeReply then read the server's traces and merge them into two shared maps keyed
 * by address: the status, and the mailer's reason for a refusal. The const methods walk the job's
 * addresses in batch order and look each one up there, so entries for strings outside the job
 * never show.
 */
#include "transport/SendReport.h"

#include "frame/Lang.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QStringList linesOf(const QByteArray& bytes)
{
    // Latin-1 turns each byte into one character, so no byte sequence is invalid and toLatin1
    // gives the same bytes back when the list is saved.
    QString text = QString::fromLatin1(bytes);
    // CRLF goes first; replacing the lone CR before it would turn each CRLF into two breaks and
    // put an empty line after every line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

bool readLines(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lines = linesOf(f.readAll());
    return true;
}

QString folderFile(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A status as the server writes it: "1", "0" or "0 - <reason>".
bool isStatus(const QString& value)
{
    return value == QLatin1String("1") || value == QLatin1String("0") || value.startsWith(QLatin1String("0 - "));
}

} // namespace

// Returns false only when packindex cannot be read. An index line "1=job-000001.pack" yields the
// file to open, "job-000001.pack", and the plain name "000001.pack" under which the server's
// copies are looked up.
bool SendReport::readJob(const QString& uploadFolder)
{
    m_addresses.clear();
    m_batchNames.clear();
    m_batchAddresses.clear();
    QStringList index;
    if (!readLines(folderFile(uploadFolder, QStringLiteral("packindex")), index))
        return false;
    // A batch file carries the job's name once the send has named its files
    // ("<job>-000001.pack"); its copy in sav keeps the plain number's name.
    static const QRegularExpression batchLine(QStringLiteral("^([0-9]+)=((?:[a-z0-9]+-)?([0-9]+\\.pack))$"));
    QStringList files;
    for (const QString& line : std::as_const(index)) {
        const auto m = batchLine.match(line.trimmed());
        if (m.hasMatch()) {
            files << m.captured(2);
            m_batchNames << m.captured(3);
        }
    }
    static const QRegularExpression position(QStringLiteral("^([0-9]+)=(.*)$"));
    // The file list and m_batchNames are filled together, so index b means the same batch in both.
    // A batch that cannot be read keeps its name but gets no address list, and takeProgress then
    // ignores it.
    for (qsizetype b = 0; b < files.size(); ++b) {
        const QString& name = files[b];
        QStringList lines;
        if (!readLines(folderFile(uploadFolder, name), lines))
            continue;
        int count = 0;
        QHash<int, QString> at;
        for (const QString& line : std::as_const(lines)) {
            if (line.startsWith(QLatin1String("recipients_count=")))
                count = line.mid(17).toInt();
            const auto m = position.match(line);
            if (m.hasMatch())
                at.insert(m.captured(1).toInt(), m.captured(2));
        }
        QStringList batch;
        // The count decides the length, not the lines found. A missing position becomes an empty
        // string, so position p stays at index p - 1, which takeProgress relies on.
        for (int i = 1; i <= count; ++i)
            batch << at.value(i);
        m_addresses << batch;
        m_batchAddresses.insert(m_batchNames.value(b), batch);
    }
    return true;
}

// Returns false, with no status changed, when the file is missing, was last modified before
// `since`, has no "[progress]" line or names no batch of this job.
bool SendReport::takeProgress(const QString& copyFolder, const QDateTime& since)
{
    const QString path = folderFile(copyFolder, QStringLiteral("news.progress"));
    const QFileInfo info(path);
    QStringList lines;
    if (!info.isFile() || info.lastModified() < since || !readLines(path, lines))
        return false;
    // A head of key=value lines, "[progress]", then one line per event in
    // order. The head names each batch file k of the run ("file.k=<name>"),
    // an event is "k:position=status" for a handled address and
    // "k:position=declined <exit status>" for one the mailer refused for now
    // ("refused" and "held" change nothing). A progress file of the older
    // form names one batch ("file=<name>") and its events "position=status".
    static const QRegularExpression fileLine(
        QStringLiteral("^file(?:\\.([0-9]{1,9}))?=(?:[a-z0-9]+-)?([0-9]{6}\\.pack)$"));
    // At most nine digits, so toInt cannot overflow. In the older form the first group is empty
    // and matches the key stored for a plain "file=" line.
    static const QRegularExpression event(QStringLiteral("^(?:([0-9]{1,9}):)?([0-9]{1,9})=(.*)$"));
    static const QRegularExpression declined(QStringLiteral("^declined ([0-9]{1,3})$"));
    QHash<QString, QString> batches; // by k ("" in the older form)
    qsizetype k = 0;
    for (; k < lines.size() && lines[k] != QLatin1String("[progress]"); ++k) {
        const auto m = fileLine.match(lines[k]);
        if (m.hasMatch() && m_batchAddresses.contains(m.captured(2)))
            batches.insert(m.captured(1), m.captured(2));
    }
    if (k >= lines.size() || batches.isEmpty())
        return false;
    // Steps over the "[progress]" line first. With "file.2=job-000002.pack" in the head, "2:3=1"
    // marks the third address of 000002.pack as mailed.
    for (++k; k < lines.size(); ++k) {
        const auto m = event.match(lines[k]);
        if (!m.hasMatch() || !batches.contains(m.captured(1)))
            continue;
        const QStringList& addresses = m_batchAddresses[batches.value(m.captured(1))];
        const int position = m.captured(2).toInt();
        // Positions count from 1; anything outside the batch is dropped before it is used as an
        // index.
        if (position < 1 || position > addresses.size())
            continue;
        const QString& address = addresses[position - 1];
        const QString what = m.captured(3);
        if (isStatus(what)) {
            m_status.insert(address, what);
            continue;
        }
        const auto d = declined.match(what);
        // A refusal counts only while the address has no status, whereas a status above replaces
        // whatever was there, so the last status in the file stands.
        if (d.hasMatch() && !m_status.contains(address))
            m_refusedReason.insert(address, QStringLiteral("mailer exit status ") + d.captured(1));
    }
    return true;
}

QStringList SendReport::mailedAddresses() const
{
    QStringList list;
    for (const QString& a : m_addresses)
        if (m_status.value(a) == QLatin1String("1"))
            list << a;
    return list;
}

QList<AddressOutcome> SendReport::failed() const
{
    QList<AddressOutcome> list;
    for (const QString& a : m_addresses) {
        const auto it = m_status.constFind(a);
        if (it != m_status.constEnd() && *it != QLatin1String("1"))
            list.append({a, reasonOf(*it)});
    }
    return list;
}

// Addresses without any status, each with the mailer's last known refusal or else the general text
// for an unknown outcome.
QList<AddressOutcome> SendReport::pending() const
{
    QList<AddressOutcome> list;
    for (const QString& a : m_addresses)
        if (!m_status.contains(a))
            list.append({a, m_refusedReason.value(a, reasonOf(QString()))});
    return list;
}

bool SendReport::saveStatusList(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    for (const QString& a : m_addresses) {
        const auto it = m_status.constFind(a);
        QString status = it != m_status.constEnd() ? *it : QStringLiteral("not mailed");
        if (it == m_status.constEnd() && m_refusedReason.contains(a))
            status += QStringLiteral(" - ") + m_refusedReason.value(a);
        text += (a + QLatin1Char('=') + status).toLatin1() + "\r\n";
    }
    return f.write(text) == text.size() && f.flush();
}

// An address counts only if its three lines agree. The search moves on by one line, not three, so
// a broken group cannot hide the head of the next one.
QList<QPair<QString, QString>> SendReport::replyStatuses(const QString& reply)
{
    // Three lines per handled address: "Divududezo (i) sent to: <address>",
    // "Status: <status>" and "<address>=<status>".
    static const QRegularExpression head(QStringLiteral("^Divududezo \\(([0-9]+)\\) sent to: (.*)$"));
    QList<QPair<QString, QString>> statuses;
    const QStringList lines = linesOf(reply.toLatin1());
    for (qsizetype k = 0; k + 2 < lines.size(); ++k) {
        const auto m = head.match(lines[k]);
        if (!m.hasMatch() || !lines[k + 1].startsWith(QLatin1String("Status: ")))
            continue;
        const QString address = m.captured(2);
        const QString status = lines[k + 1].mid(8);
        if (lines[k + 2] == address + QLatin1Char('=') + status && isStatus(status))
            statuses.append({address, status});
    }
    return statuses;
}

QList<AddressOutcome> SendReport::leftAddresses(const QString& reply)
{
    static const QRegularExpression left(
        QStringLiteral("^Left \\([0-9]+\\) refused by the mailer: (\\S*) - (.+)$"));
    QList<AddressOutcome> list;
    for (const QString& line : linesOf(reply.toLatin1())) {
        const auto m = left.match(line);
        if (m.hasMatch())
            list.append({m.captured(1), m.captured(2)});
    }
    return list;
}

// Statuses are taken before refusals, so an address this same reply reports as mailed gets no
// refusal reason.
void SendReport::takeReply(const QString& reply)
{
    for (const auto& [address, status] : replyStatuses(reply))
        m_status.insert(address, status);
    // Not mailed so far, for the reason the mailer gave; a later status wins.
    for (const AddressOutcome& o : leftAddresses(reply))
        if (m_status.value(o.address) != QLatin1String("1"))
            m_refusedReason.insert(o.address, o.reason);
}

// Returns how many batch copies were read; missing ones and those last modified before `since` are
// passed over.
int SendReport::takeCopies(const QString& copyFolder, const QDateTime& since)
{
    int taken = 0;
    for (const QString& name : std::as_const(m_batchNames)) {
        const QString path = folderFile(copyFolder, name);
        const QFileInfo info(path);
        QStringList lines;
        if (!info.isFile() || info.lastModified() < since || !readLines(path, lines))
            continue;
        ++taken;
        // A status line is "<address>=<status>"; an address may hold "=" but
        // a status never does. A pending address ("pending=<position>:
        // <refusals>[:<exit status>] ...") keeps the mailer's last refusal.
        static const QRegularExpression position(QStringLiteral("^([0-9]+)=(.*)$"));
        static const QRegularExpression refused(QStringLiteral("^([0-9]+):[0-9]+:([0-9]+)$"));
        QHash<QString, QString> at;
        QStringList pending;
        for (const QString& line : std::as_const(lines)) {
            const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            const QString status = line.mid(eq + 1);
            // Other lines ending in "=0" or "=1" are stored too, but do no harm, since the lists
            // look up only the job's addresses.
            if (isStatus(status))
                m_status.insert(line.left(eq), status);
            const auto m = position.match(line);
            if (m.hasMatch())
                at.insert(m.captured(1), m.captured(2));
            if (line.startsWith(QLatin1String("pending=")))
                pending = line.mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        for (const QString& item : std::as_const(pending)) {
            const auto m = refused.match(item);
            const QString address = m.hasMatch() ? at.value(m.captured(1)) : QString();
            if (!address.isEmpty() && m_status.value(address) != QLatin1String("1"))
                m_refusedReason.insert(address, QStringLiteral("mailer exit status ") + m.captured(2));
        }
    }
    return taken;
}

int SendReport::mailed() const
{
    int n = 0;
    for (const QString& a : m_addresses)
        if (m_status.value(a) == QLatin1String("1"))
            ++n;
    return n;
}

// Failed and pending addresses in one list, kept in job order.
QList<AddressOutcome> SendReport::notMailed() const
{
    QList<AddressOutcome> list;
    for (const QString& a : m_addresses) {
        const auto it = m_status.constFind(a);
        if (it == m_status.constEnd())
            list.append({a, m_refusedReason.value(a, reasonOf(QString()))});
        else if (*it != QLatin1String("1"))
            list.append({a, reasonOf(*it)});
    }
    return list;
}

bool SendReport::anyKnown() const
{
    for (const QString& a : m_addresses)
        if (m_status.contains(a) || m_refusedReason.contains(a))
            return true;
    return false;
}

// The last line but one of the reply, not counting blank lines at its end; empty when fewer than
// two lines remain.
QString SendReport::causeLine(const QString& reply)
{
    QStringList lines = linesOf(reply.toLatin1());
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.size() >= 2 ? lines[lines.size() - 2].trimmed() : QString();
}

// "0 - mailbox full" becomes "mailbox full". A bare "0" and an empty status each get a general
// text; callers leave out "1", which would otherwise get the text for an empty status.
QString SendReport::reasonOf(const QString& status)
{
    if (status.startsWith(QLatin1String("0 - ")))
        return status.mid(4);
    if (status == QLatin1String("0"))
        return LangLong(QStringLiteral("2248"));
    return LangLong(QStringLiteral("2249"));
}
