#include "transport/PerlFileAndIniFile0100.h"

#include "frame/SaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString VexSendPlName()
{
    return QStringLiteral("vexsend.pl");
}

QString VexSendIniName()
{
    return QStringLiteral("vexsend.ini");
}

QString InterpreterLine(const QString& key09)
{
    const QString line = platform::withoutLineBreaks(key09).trimmed();
    if (line.isEmpty() || line.startsWith(QStringLiteral("#!")))
        return line;
    return QStringLiteral("#!") + line;
}

QString WriteVexSendPl(const QString& firstLine, const QString& folder)
{
    // The first line ends with LF alone: a server that keeps CR in uploaded
    // text would otherwise look for an interpreter whose name ends in CR.
    const QStringList rest = {
        QString(),
        QStringLiteral("use FindBin; use lib $FindBin::Bin;"),
        QStringLiteral("use VexSend;"),
        QString(),
        // No settings file named: the request's job code finds its job.
        QStringLiteral("my $object = VexSend->new();"),
        QString(),
        QStringLiteral("undef $object;"),
    };
    const QString text = InterpreterLine(firstLine) + QLatin1Char('\n') + rest.join(kCrLf) + kCrLf;
    SaveTextFile(text, platform::fileInFolder(folder, VexSendPlName()), QStringLiteral("Perl_VexSendPL"));
    return text;
}

QList<QPair<QString, QString>> JobSettingsEntries(const QString& jobCode, const QString& batchSize,
                                                  const QString& sender, const QString& mailerPath,
                                                  const QString& subject, const QString& reportMode,
                                                  const QString& reportAddress, const QString& pageName)
{
    const auto clean = platform::withoutLineBreaks;
    QList<QPair<QString, QString>> entries = {
        {QStringLiteral("v"), QStringLiteral("0100")},
        {QStringLiteral("send_id"), clean(jobCode)},
        {QStringLiteral("sleep"), QStringLiteral("15")},
        {QStringLiteral("send_mode"), QStringLiteral("2")},
        {QStringLiteral("send_max"), clean(batchSize)},
        {QStringLiteral("news_sender"), clean(sender)},
        {QStringLiteral("news_letter_mdl"), clean(pageName)},
        {QStringLiteral("news_server"), clean(mailerPath)},
        {QStringLiteral("news_subject"), clean(subject)},
        {QStringLiteral("news_report_mode"), clean(reportMode)},
        {QStringLiteral("news_report"), clean(reportAddress)},
    };
    return entries;
}

QString WriteVexSendIni(const QString& jobCode, const QString& batchSize, const QString& sender,
                        const QString& mailerPath, const QString& subject, const QString& reportMode,
                        const QString& reportAddress, const QString& folder, const QString& packIndexPath,
                        const QString& settingsName, const QString& pageName)
{
    QStringList lines = {
        QStringLiteral("This is an automatically generated file."),
        QStringLiteral("It will be read and overwritten."),
        QStringLiteral("Do Not Edit!"),
        QString(),
        QStringLiteral("[newsletter]"),
    };
    const auto entries = JobSettingsEntries(jobCode, batchSize, sender, mailerPath, subject, reportMode,
                                            reportAddress, pageName);
    for (const auto& [key, value] : entries) {
        lines << key + QLatin1Char('=') + value;
        // The counters follow the batch size, as the server sorts them anyway.
        if (key == QLatin1String("send_max"))
            lines << QStringLiteral("send_fail=0") << QStringLiteral("send_succe=0");
    }
    lines << QStringLiteral("completed=0");
    const QString packIndex = ReadTextFile(packIndexPath, QStringLiteral("readpackfile"));
    const QString text = lines.join(kCrLf) + kCrLf + packIndex + kCrLf;
    SaveTextFile(text, platform::fileInFolder(folder, settingsName), QStringLiteral("Perl_VexSendINI"));
    return text;
}

QString RewriteJobSettings(const QString& hostText, const QList<QPair<QString, QString>>& entries,
                           const QString& jobCode)
{
    // The host's own line end (an FTP upload in text mode may have changed it).
    const QString eol = hostText.contains(kCrLf) ? kCrLf : QStringLiteral("\n");
    QStringList lines = hostText.split(QLatin1Char('\n'));
    const bool endsWithBreak = !lines.isEmpty() && lines.last().isEmpty();
    if (endsWithBreak)
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    const qsizetype header = std::find_if(lines.begin(), lines.end(),
                                          [](const QString& l) { return l.contains(QLatin1Char('[')); })
        - lines.begin();
    if (header >= lines.size())
        return QString();
    QHash<QString, QString> fresh;
    for (const auto& [key, value] : entries)
        fresh.insert(key, platform::withoutLineBreaks(value));
    QStringList out = lines.mid(0, header + 1);
    QSet<QString> written;
    bool sameJob = false;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq);
        if (key == QLatin1String("send_id"))
            sameJob = sameJob || line.mid(eq + 1) == jobCode;
        if (eq < 0 || !fresh.contains(key)) {
            out << line;
            continue;
        }
        // A key written twice would be read as one value of two lines.
        if (written.contains(key))
            continue;
        written.insert(key);
        out << key + QLatin1Char('=') + fresh.value(key);
    }
    if (!sameJob || jobCode.isEmpty())
        return QString();
    for (const auto& [key, value] : entries)
        if (!written.contains(key))
            out << key + QLatin1Char('=') + fresh.value(key);
    return out.join(eol) + (endsWithBreak ? eol : QString());
}
