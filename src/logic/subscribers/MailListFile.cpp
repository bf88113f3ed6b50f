/*
 * Builds and takes apart the text of address-list files and lists the files of a folder with their
 * display names. addressesOf, nameOf and countOf each look for their own mark in the whole text,
 * independently of one another, so a list that holds only its name record gives no addresses and a
 * count of 0.
 */
#include "subscribers/MailListFile.h"

#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

namespace maillists {

QString listExtension()
{
    return QStringLiteral(".mlst");
}

QStringList addressesOf(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(AddressEnd, start);
        if (end < 0)
            break;
        // Two marks in a row give no entry. The name and count records after the last Chr(5) are
        // not taken for an address, which relies on storableName removing that mark from names.
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end + 1;
    }
    return out;
}

QString nameOf(const QString& text, bool* found)
{
    const qsizetype first = text.indexOf(NameMark);
    // An empty pair of marks counts as found and gives an empty name.
    const qsizetype second = first < 0 ? -1 : text.indexOf(NameMark, first + 1);
    if (found)
        *found = second >= 0;
    if (second < 0)
        return QString();
    return text.mid(first + 1, second - first - 1);
}

qint64 countOf(const QString& text)
{
    const QString opening = QString(CountMark) + QStringLiteral("C=");
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return 0;
    const qsizetype from = start + opening.size();
    const qsizetype end = text.indexOf(CountMark, from);
    if (end < 0)
        return 0;
    const QString digits = text.mid(from, end - from);
    for (QChar c : digits) {
        // toLongLong alone would also accept a sign or blanks around the number. An empty or
        // overflowing run of digits fails there and gives 0 as well.
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

QString storableName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == NameMark || c == CountMark || c == AddressEnd || c == u'\r' || c == u'\n')
            continue;
        out.append(c);
    }
    return out;
}

QString listText(const QStringList& addresses, const QString& name)
{
    QString text;
    // Only a reservation: the four marks and "C=" take 6 of the 16 characters, which leaves 10 for
    // the digits of the count.
    qsizetype size = name.size() + 16;
    for (const QString& a : addresses)
        size += a.size() + 1;
    text.reserve(size);
    for (const QString& a : addresses) {
        text += a;
        text += AddressEnd;
    }
    text += NameMark + storableName(name) + NameMark;
    text += CountMark + QStringLiteral("C=") + QString::number(addresses.size()) + CountMark;
    return text;
}

QString newListText(const QString& name)
{
    return NameMark + storableName(name) + NameMark;
}

QString displayNameOf(const QString& text)
{
    const QString name = nameOf(text);
    return name.isEmpty() ? LangLong(QStringLiteral("011")) : name;
}

QStringList listFileNames(const QString& folder)
{
    QStringList out;
    for (const QString& file : platform::listFiles(folder, QStringLiteral("*") + listExtension())) {
        if (platform::isBareName(file))
            out.append(file);
    }
    return out;
}

QList<MailListEntry> readMailLists(const QString& folder, const QString& callerTag)
{
    QList<MailListEntry> out;
    for (const QString& file : listFileNames(folder)) {
        const QString text = ReadWholeFile(platform::joinPath(folder, file), callerTag);
        out.append({file, displayNameOf(text)});
    }
    return out;
}

} // namespace maillists
