// A command-line driver of the transfer for the end-to-end scripts and the
// benchmark, on a job written here (a send that the send window prepares and
// hands to the transfer window is `sendprep_driver sendwindow`).
//
//   qp_transport_driver makejob LETTER ADDRESSES BATCH [PREFIX]
//                                                         job files in web/upl of $QUILLPOST_HOME,
//                                                         addresses PREFIXnn@example.com ("reader")
//   qp_transport_driver send MODE PASSWORD LETTER ADDRESSES
//                                                         runs the send engine: mode 1 send, 2 resume,
//                                                         3 server check, 4 end the recorded job
//   qp_transport_driver ftpput HOST PORT USER PASSWORD FILE PASSIVE
//                                                         uploads FILE, prints "seconds <s>"
// Messages the engine shows are printed and answered with OK; a countdown
// goes on by itself. QP_E2E_TIME_SCALE (e.g. 0.25) multiplies every timer
// and time-out of the program (the HTTP time-out in the fault tests).
#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"
#include "frame/StartUp.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"
#include "platform/WsSocket.h"
#include "transport/KaSender.h"
#include "transport/KaSenderFTP.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

class PrintingPrompter : public platform::Prompter {
public:
    platform::Answer message(const platform::MessageRequest& r) override
    {
        std::printf("MESSAGE %s: %s\n", qPrintable(r.key()),
                    qPrintable(QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
        std::fflush(stdout);
        // QP_E2E_NO: the keys (comma-separated) answered No where No is offered.
        const QStringList no = qEnvironmentVariable("QP_E2E_NO").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (no.contains(r.key()) && platform::answersOf(r.buttons).contains(platform::Answer::No))
            return platform::Answer::No;
        return platform::answersOf(r.buttons).first();
    }
    QString file(const platform::FileRequest&) override { return QString(); }
    QString folder(const platform::FolderRequest&) override { return QString(); }
    QColor colour(const platform::ColourRequest&) override { return QColor(); }
    bool font(const platform::FontRequest&, QFont&) override { return false; }
    bool print(platform::PrintRequest&) override { return false; }
};

class ConsoleView : public SenderView {
public:
    QString password;
    // The password typed when a job's other host asks (QP_E2E_OTHER_PASSWORD).
    QString otherPassword = qEnvironmentVariable("QP_E2E_OTHER_PASSWORD");
    void showStatus(const QString& text) override
    {
        std::printf("STATUS %s\n", qPrintable(text));
        std::fflush(stdout);
    }
    void showImage(int) override { }
    void setImageIndex(int) override { }
    void setAnimation(Animation, bool) override { }
    void setCancelEnabled(bool) override { }
    QString caption() const override { return QStringLiteral("Divududezo"); }
    Countdown askToGoOn(const QString& text, int) override
    {
        std::printf("COUNTDOWN %s\n",
                    qPrintable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
        return Countdown::GoOnByItself;
    }
    bool askPassword(QString& typed, bool& store) override
    {
        typed = password;
        store = false;
        return true;
    }
    bool askPasswordFor(const QString& host, const QString& account, QString& typed) override
    {
        std::printf("PASSWORD FOR %s %s\n", qPrintable(host), qPrintable(account));
        std::fflush(stdout);
        typed = otherPassword;
        return !otherPassword.isEmpty();
    }
    void jobEnded() override { }
};

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The job as the send preparation leaves it in web/upl.
int makeJob(const QString& letter, int addresses, int batch, const QByteArray& prefix)
{
    const QString upl = WebUploadDir;
    QDir(upl).removeRecursively();
    QDir().mkpath(upl);
    write(LettersDir + QStringLiteral("/") + letter + QStringLiteral("/indx.i"),
          "\x05ID=" + letter.toLatin1() + "\x05\r\n");
    write(upl + QStringLiteral("/index.html"),
          "<html><head><title>Spring letter</title></head><body><h1>Spring letter</h1>"
          "<img src=\"sun.gif\"><img src=\"tree.jpg\"><p>QUILLPOST-E2E-PAGE</p></body></html>\r\n");
    QByteArray gif("GIF89a");
    for (int i = 0; i < 9000; ++i)
        gif += char((i * 31 + 7) % 256);
    write(upl + QStringLiteral("/sun.gif"), gif);
    QByteArray jpg("\xff\xd8\xff\xe0");
    for (int i = 0; i < 20000; ++i)
        jpg += char((i * 17 + 3) % 256);
    write(upl + QStringLiteral("/tree.jpg"), jpg);
    const int batches = (addresses + batch - 1) / batch;
    QByteArray index = "patch_count=" + QByteArray::number(batches) + "\r\n";
    int n = 0;
    for (int b = 1; b <= batches; ++b) {
        const int count = qMin(batch, addresses - n);
        const QByteArray name = QStringLiteral("%1.pack").arg(b, 6, 10, QLatin1Char('0')).toLatin1();
        QByteArray pack = "This is an automatically generated file.\r\nIt will be read and overwritten.\r\n"
                          "Do Not Edit!\r\n[]\r\nv=0100\r\nrecipients_count="
            + QByteArray::number(count) + "\r\n";
        for (int k = 1; k <= count; ++k)
            pack += QByteArray::number(k) + "=" + prefix + QByteArray::number(++n).rightJustified(2, '0')
                + "@example.com\r\n";
        pack += "completed=0\r\n";
        write(upl + QStringLiteral("/") + QString::fromLatin1(name), pack);
        index += QByteArray::number(b) + "=" + name + "\r\n";
    }
    write(upl + QStringLiteral("/packindex"), index);
    WriteSendStatus(letter, 1, addresses);
    return 0;
}

int send(qint16 mode, const QString& password, const QString& letter, int count)
{
    KaSender engine;
    ConsoleView view;
    view.password = password;
    engine.SetSenderMode(mode);
    engine.SetSendJob(
        {letter, QStringLiteral("Spring letter"), QStringLiteral("Spring letter"), count, QString()});
    engine.LoadStatusCaptions();
    engine.InitSender(&view);
    // The job's name on the host, for the scripts that follow a job through
    // kills and resumes (empty: a job without a name, or no job).
    std::printf("JOB %s\n", qPrintable(engine.jobFileNames().jobName()));
    std::fflush(stdout);
    engine.RunSender();
    const QString step = LoadLetterIndexValue(engine.senderMode() == 2 ? letter : letter,
                                              QStringLiteral("Send"), QStringLiteral("Driver"));
    std::printf("STEP %s\nREQUESTS %d\nPROBES %d\n", qPrintable(step), engine.requestCount(),
                engine.probeCount());
    return step == QLatin1String("9") ? 0 : 1;
}

int ftpPut(const QStringList& a)
{
    KaSenderFTP ftp;
    const int passive = a.value(5).toInt();
    ftp.setPassiveSource([passive]() { return passive; });
    if (!ftp.FTPEstablishConnection(a[0], a[1]) || !ftp.FTPLogin(a[2], a[3], QString())) {
        std::fprintf(stderr, "connect or login failed: %d\n", ftp.GetLastError());
        return 1;
    }
    const QFileInfo file(a[4]);
    QElapsedTimer t;
    t.start();
    const FtpStoreResult r = ftp.FTPStor(file.fileName(), file.fileName(), file.absolutePath(), 1);
    const double seconds = t.nsecsElapsed() / 1e9;
    ftp.CloseFTPSockets();
    if (r != FtpStoreResult::Stored) {
        std::fprintf(stderr, "upload failed: %d\n", ftp.GetLastError());
        return 1;
    }
    std::printf("seconds %.6f\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    // A test authority that only this run trusts (the https send).
    const QString ca = qEnvironmentVariable("QP_E2E_CA_FILE");
    if (!ca.isEmpty()) {
        QFile f(ca);
        if (f.open(QIODevice::ReadOnly))
            platform::WsSocket::addCaCertificates(f.readAll());
    }
    bool scaled = false;
    const double scale = qEnvironmentVariable("QP_E2E_TIME_SCALE").toDouble(&scaled);
    if (scaled && scale > 0)
        platform::setTimeScale(scale);
    PrintingPrompter prompter;
    platform::setPrompter(&prompter);
    if (args[0] == QLatin1String("ftpput") && args.size() >= 7)
        return ftpPut(args.mid(1));
    SetGlobalValues();
    if (args[0] == QLatin1String("makejob") && args.size() >= 4)
        return makeJob(args[1], args[2].toInt(), args[3].toInt(),
                       args.size() >= 5 ? args[4].toLatin1() : QByteArray("reader"));
    if (args[0] == QLatin1String("send") && args.size() >= 5)
        return send(qint16(args[1].toInt()), args[2], args[3], args[4].toInt());
    return 2;
}
