#include "transport/PerlFileAndIniFile0100.h"

#include "frame/SaveFiles.h"

#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString oneLine(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

QString inFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f.endsWith(QLatin1Char('/')) ? f + name : f + QLatin1Char('/') + name;
}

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
    const QString line = oneLine(key09).trimmed();
    if (line.isEmpty() || line.startsWith(QStringLiteral("#!")))
        return line;
    return QStringLiteral("#!") + line;
}

QString WriteVexSendPl(const QString& firstLine, const QString& folder, const QString& settingsName)
{
    // The first line ends with LF alone: a server that keeps CR in uploaded
    // text would otherwise look for an interpreter whose name ends in CR.
    const QStringList rest = {
        QString(),
        QStringLiteral("use FindBin; use lib $FindBin::Bin;"),
        QStringLiteral("use VexSend;"),
        QString(),
        QStringLiteral("my $object = VexSend->new('") + oneLine(settingsName) + QStringLiteral("');"),
        QString(),
        QStringLiteral("undef $object;"),
    };
    const QString text = InterpreterLine(firstLine) + QLatin1Char('\n') + rest.join(kCrLf) + kCrLf;
    SaveTextFile(text, inFolder(folder, VexSendPlName()), QStringLiteral("Perl_VexSendPL"));
    return text;
}

QString WriteVexSendIni(const QString& jobCode, const QString& batchSize, const QString& sender,
                        const QString& mailerPath, const QString& subject, const QString& reportMode,
                        const QString& reportAddress, const QString& folder, const QString& packIndexPath,
                        const QString& settingsName, const QString& pageName)
{
    const QStringList lines = {
        QStringLiteral("This is an automatically generated file."),
        QStringLiteral("It will be read and overwritten."),
        QStringLiteral("Do Not Edit!"),
        QString(),
        QStringLiteral("[newsletter]"),
        QStringLiteral("v=0100"),
        QStringLiteral("send_id=") + oneLine(jobCode),
        QStringLiteral("sleep=15"),
        QStringLiteral("send_mode=2"),
        QStringLiteral("send_max=") + oneLine(batchSize),
        QStringLiteral("send_fail=0"),
        QStringLiteral("send_succe=0"),
        QStringLiteral("news_sender=") + oneLine(sender),
        QStringLiteral("news_letter_mdl=") + oneLine(pageName),
        QStringLiteral("news_server=") + oneLine(mailerPath),
        QStringLiteral("news_subject=") + oneLine(subject),
        QStringLiteral("news_report_mode=") + oneLine(reportMode),
        QStringLiteral("news_report=") + oneLine(reportAddress),
        QStringLiteral("completed=0"),
    };
    const QString packIndex = ReadTextFile(packIndexPath, QStringLiteral("readpackfile"));
    const QString text = lines.join(kCrLf) + kCrLf + packIndex + kCrLf;
    SaveTextFile(text, inFolder(folder, settingsName), QStringLiteral("Perl_VexSendINI"));
    return text;
}
