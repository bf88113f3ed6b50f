#include "transport/PerlFileAndIniFile0100.h"

#include "frame/SaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"

#include <QStringList>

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

QString WriteVexSendPl(const QString& firstLine, const QString& folder, const QString& settingsName)
{
    // The first line ends with LF alone: a server that keeps CR in uploaded
    // text would otherwise look for an interpreter whose name ends in CR.
    const QStringList rest = {
        QString(),
        QStringLiteral("use FindBin; use lib $FindBin::Bin;"),
        QStringLiteral("use VexSend;"),
        QString(),
        QStringLiteral("my $object = VexSend->new('") + platform::withoutLineBreaks(settingsName) + QStringLiteral("');"),
        QString(),
        QStringLiteral("undef $object;"),
    };
    const QString text = InterpreterLine(firstLine) + QLatin1Char('\n') + rest.join(kCrLf) + kCrLf;
    SaveTextFile(text, platform::fileInFolder(folder, VexSendPlName()), QStringLiteral("Perl_VexSendPL"));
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
        QStringLiteral("send_id=") + platform::withoutLineBreaks(jobCode),
        QStringLiteral("sleep=15"),
        QStringLiteral("send_mode=2"),
        QStringLiteral("send_max=") + platform::withoutLineBreaks(batchSize),
        QStringLiteral("send_fail=0"),
        QStringLiteral("send_succe=0"),
        QStringLiteral("news_sender=") + platform::withoutLineBreaks(sender),
        QStringLiteral("news_letter_mdl=") + platform::withoutLineBreaks(pageName),
        QStringLiteral("news_server=") + platform::withoutLineBreaks(mailerPath),
        QStringLiteral("news_subject=") + platform::withoutLineBreaks(subject),
        QStringLiteral("news_report_mode=") + platform::withoutLineBreaks(reportMode),
        QStringLiteral("news_report=") + platform::withoutLineBreaks(reportAddress),
        QStringLiteral("completed=0"),
    };
    const QString packIndex = ReadTextFile(packIndexPath, QStringLiteral("readpackfile"));
    const QString text = lines.join(kCrLf) + kCrLf + packIndex + kCrLf;
    SaveTextFile(text, platform::fileInFolder(folder, settingsName), QStringLiteral("Perl_VexSendINI"));
    return text;
}
