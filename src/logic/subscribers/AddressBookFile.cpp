/*
 * Keeps a list of addresses in one text file, with a Chr(5) on both sides of each entry. readBook
 * and writeBook move the whole list between file and memory, and addToBook joins them into a read,
 * a merge and a write. No copy is kept between calls.
 */
#include "subscribers/AddressBookFile.h"

#include "frame/DivuDudezo.h"
#include "frame/Paths.h"
#include "frame/SaveFiles.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace addressbook {

namespace {
constexpr QChar kMark = QChar(5);
}

QString AddressBookFile()
{
    return platform::joinPath(ProgramDir, QStringLiteral("data/addrbook"));
}

QStringList entriesOf(const QString& text)
{
    QStringList out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(kMark, pos);
        if (open < 0)
            break;
        // Marks are used up in pairs, so text between a closing mark and the next opening one,
        // such as a line end, is skipped.
        const qsizetype close = text.indexOf(kMark, open + 1);
        if (close < 0) {
            // A damaged last entry: keep what it holds up to the line end.
            QString rest = text.mid(open + 1);
            const qsizetype lineEnd = rest.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
            if (lineEnd >= 0)
                rest.truncate(lineEnd);
            if (!rest.isEmpty())
                out.append(rest);
            break;
        }
        out.append(text.mid(open + 1, close - open - 1));
        pos = close + 1;
    }
    return out;
}

QString bookText(const QStringList& entries)
{
    QString text;
    for (const QString& e : entries)
        text += kMark + e + kMark;
    return text;
}

bool bookHolds(const QString& text, const QString& address)
{
    return text.contains(kMark + address + kMark);
}

QStringList readBook(const QString& callerTag, bool* ok)
{
    if (ok)
        *ok = true;
    const QString path = AddressBookFile();
    if (!QFileInfo::exists(path))
        return {};
    bool read = false;
    const QString text = ReadTextFile(path, callerTag, &read);
    if (ok)
        *ok = read;
    return entriesOf(text);
}

qint16 writeBook(const QStringList& entries, const QString& callerTag)
{
    if (entries.isEmpty()) {
        KillAddrBook();
        return 0;
    }
    return SaveTextFile(bookText(entries), AddressBookFile(), callerTag);
}

void KillAddrBook()
{
    TryKillFile(AddressBookFile());
}

qint16 addToBook(const QStringList& addresses, const QString& callerTag)
{
    bool ok = false;
    QStringList entries = readBook(callerTag, &ok);
    // Going on with the empty list would replace an unreadable book with the new addresses alone.
    if (!ok)
        return -1;
    // The set also takes in each address added below, so one that comes twice in `addresses` is
    // appended once.
    QSet<QString> held(entries.cbegin(), entries.cend());
    const qsizetype before = entries.size();
    for (const QString& a : addresses) {
        if (a.isEmpty() || held.contains(a))
            continue;
        held.insert(a);
        entries.append(a);
    }
    if (entries.size() == before)
        return 0;
    return writeBook(entries, callerTag);
}

} // namespace addressbook
