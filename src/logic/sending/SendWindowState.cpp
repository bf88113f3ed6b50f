/*
 * Turns the send window's state into the key=value text of ism.def and back, counts the values of
 * a source that pass the address rule, and tells whether an upload folder holds the record of an
 * unfinished send. ismText and readIsm share one numbering of keys, so a key changed in one has to
 * be changed in the other. ismText only builds the text and leaves the writing to its caller; the
 * functions keep no state between calls.
 */
#include "sending/SendWindowState.h"

#include "frame/DivuDudezo.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"

#include <QFileInfo>
#include <QHash>

namespace {

// A line break left inside a value would start a new line, which readIsm could take for another
// key or for a section.
QString oneLine(const QString& value)
{
    QString v = value;
    v.remove(QLatin1Char('\r'));
    v.remove(QLatin1Char('\n'));
    return v;
}

} // namespace

QString ismText(const SendWindowState& s)
{
    QString text = QStringLiteral("[ISM]") + CrLf;
    auto line = [&](const QString& key, const QString& value) {
        text += key + QLatin1Char('=') + oneLine(value) + CrLf;
    };
    line(QStringLiteral("000"), s.letterId);
    line(QStringLiteral("001"), s.templateName);
    line(QStringLiteral("002"), s.edition);
    line(QStringLiteral("003"), QString::number(s.subscriberRegister));
    line(QStringLiteral("004"), QString::number(s.emailLists));
    line(QStringLiteral("005"), QString::number(s.quickList));
    line(QStringLiteral("006"), s.subject);
    line(QStringLiteral("100"), QString::number(s.listFiles.size()));
    // Two files give 100=2, 101=first and 102=second; the quick entries follow the same pattern
    // from 100000 on.
    for (int k = 0; k < s.listFiles.size(); ++k)
        line(QString::number(101 + k), s.listFiles[k]);
    line(QStringLiteral("100000"), QString::number(s.quickEntries.size()));
    for (int k = 0; k < s.quickEntries.size(); ++k)
        line(QString::number(100001 + k), s.quickEntries[k]);
    return text;
}

SendWindowState readIsm(const QString& path)
{
    SendWindowState s;
    QByteArray bytes;
    if (!platform::readWholeFileBytes(path, bytes))
        return s;
    // The first line of each key inside [ISM] counts.
    QHash<QString, QString> values;
    bool inSection = false;
    for (const QString& line : splitLines(platform::fromCp1252(bytes))) {
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.startsWith(QStringLiteral("[ISM]"));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with nothing before it are skipped. The split is at the first "=",
        // so a subject "a=b" keeps its own sign.
        if (inSection && eq > 0 && !values.contains(line.left(eq)))
            values.insert(line.left(eq), trimBlanks(line.mid(eq + 1)));
    }
    auto value = [&](const QString& key) { return values.value(key); };
    s.letterId = value(QStringLiteral("000"));
    s.templateName = value(QStringLiteral("001"));
    s.edition = value(QStringLiteral("002"));
    s.subscriberRegister = leadingInt16(value(QStringLiteral("003")));
    s.emailLists = leadingInt16(value(QStringLiteral("004")));
    s.quickList = leadingInt16(value(QStringLiteral("005")));
    s.subject = value(QStringLiteral("006"));
    const qint64 lists = leadingInt64(value(QStringLiteral("100")));
    // A count of 3 with only 101 and 102 present gives two entries; a count of 0 or less gives
    // none.
    for (qint64 k = 1; k <= lists && values.contains(QString::number(100 + k)); ++k)
        s.listFiles.append(value(QString::number(100 + k)));
    const qint64 quick = leadingInt64(value(QStringLiteral("100000")));
    for (qint64 k = 1; k <= quick && values.contains(QString::number(100000 + k)); ++k)
        s.quickEntries.append(value(QString::number(100000 + k)));
    return s;
}

qint64 countSendableAddresses(const QStringList& values)
{
    qint64 count = 0;
    for (const QString& v : values)
        if (isValidEMailAddress(v))
            ++count;
    return count;
}

QString ismPath()
{
    return ProgramDir + QStringLiteral("/data/ism.def");
}

QString sendJobRecordFileName()
{
    return QStringLiteral("sendjob.rec");
}

bool unfinishedSendRecorded(const QString& uploadFolder)
{
    const QFileInfo record(uploadFolder + QLatin1Char('/') + sendJobRecordFileName());
    // exists() follows a symbolic link, so a link whose target is gone counts as a record only
    // through isSymLink().
    return record.exists() || record.isSymLink();
}
