/*
 * Builds plain texts from article data: the export, its file name, the character count line and
 * the records of a new article. The functions keep no state and touch no files, so loading and
 * saving are left to the caller.
 */
#include "letters/ArticleText.h"

#include "frame/Lang.h"
#include "frame/RecordFiles.h"

namespace {
const QString kBreak = QStringLiteral("\r\n");
}

QString articleExportText(const QString& caption, const QString& preamble, const QString& body)
{
    return caption + kBreak + kBreak + preamble + kBreak + kBreak + body;
}

QString exportFileName(const QString& chosen)
{
    // "a.TXT" stays as it is; "a.doc" becomes "a.doc.txt", since another extension is kept.
    if (chosen.toLower().endsWith(QLatin1String(".txt")))
        return chosen;
    return chosen + QStringLiteral(".txt");
}

QString groupedCount(qint64 count)
{
    // The sign is taken off first so that it does not count as a digit: -123 stays "-123", and
    // -12345 is grouped as "12 345" before the minus returns.
    const QString digits = QString::number(count < 0 ? -count : count);
    QString grouped
        = digits.size() > 3 ? digits.left(digits.size() - 3) + QLatin1Char(' ') + digits.right(3) : digits;
    return count < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString characterCountText(qint64 count)
{
    return LangLong(QStringLiteral("073")) + QLatin1Char(' ') + groupedCount(count) + QLatin1Char(' ')
        + LangLong(QStringLiteral("074"));
}

QString newArticleRecords(const QString& id, const QString& date, const QString& time, const QString& prea,
                          const QString& caption, const QString& parent)
{
    using records::entry;
    // Both date records start with the same date. Texts and pictures not known yet are written as
    // empty records.
    return entry(QStringLiteral("ID"), id) + entry(QStringLiteral("OrigDate"), date)
        + entry(QStringLiteral("Date"), date) + entry(QStringLiteral("Time"), time)
        + entry(QStringLiteral("Prea"), prea) + entry(QStringLiteral("Txt0"), caption)
        + entry(QStringLiteral("Txt1"), QString()) + entry(QStringLiteral("Txt2"), QString())
        + entry(QStringLiteral("NetIma"), QString()) + entry(QStringLiteral("PrnIma"), QString())
        + entry(QStringLiteral("ImaTxt"), QString()) + entry(QStringLiteral("Parent"), parent);
}
