// Drives the send preparation outside GoogleTest, for the end-to-end tests
// and the benchmarks. The program folder is $QUILLPOST_HOME.
//
//   sendprep_driver server <job folder>   a job prepared through the send
//       window from the register, two overlapping lists and the quick list
//       (with entries that are no address); the stand-in transfer window
//       copies web/upl into the job folder; expected.txt lists every valid
//       distinct address.
//   sendprep_driver preview               the preview window's Show on a
//       letter whose pictures include one with "&" in its name.
//   sendprep_driver fixture               the letter and template that the
//       other modes use, a register of four subscribers and one address
//       list, for the real program.
//   sendprep_driver screens <folder>      a picture of each window.
//   sendprep_driver bench-sendprep        seconds of MakeUploadFiles for
//       110,000 entries (a real register of 60,000 and two lists); the same
//       entries as line files in bench-floor/.
//   sendprep_driver bench-htmlpage        seconds of the test build of 100
//       articles with a 50 KB picture each on a template of ten pictures.
//   sendprep_driver sendwindow LETTER PASSWORD   a whole send as the program
//       starts it: the letter LETTER (two articles with a picture each,
//       subject "News from the garden", sent before) on the fixture template
//       goes to reader01..reader27@example.com from the register, the list M1
//       and the quick list (overlapping, with entries that are no address).
//       data/kanet is the caller's; the FTP password is stored in it here,
//       protected, and repeated addresses are skipped. The send window gets
//       the transfer window as the program gives it; Send is pressed, the
//       question about a letter sent before is answered Yes by a script, the
//       confirm dialog's Send is pressed, and the transfer window runs the job
//       and closes itself, which ends the driver. Prints "STEP <n>" (the
//       letter's send step), the statuses shown and the boxes asked.
//   sendprep_driver hostile LETTER PASSWORD OUTSIDE link|file   a send of a
//       received letter on a received template whose img folder holds files
//       named like job files, a script and links to files in OUTSIDE; with
//       "link" the letter's second picture is a link into OUTSIDE too. Sends
//       to the register alone; prints "STEP <n>", the statuses and the text
//       of every message box.
#include "RegisterFixture.h"
#include "SendFixture.h"
#include "common/ScriptedPrompter.h"
#include "frame/ArticleLists.h"
#include "frame/DivuDudezo.h"
#include "frame/SendStatus.h"
#include "frame/StartUp.h"
#include "platform/Modal.h"
#include "platform/WindowSides.h"
#include "sending/AddressSources.h"
#include "sending/HtmlDesign.h"
#include "sending/KaIntenetMailingLists.h"
#include "sending/KaInternetSendMail.h"
#include "sending/KaInternetSendMailConfirmSend.h"
#include "sending/KaInternetSendMailLog.h"
#include "sending/KaInternetSettings.h"
#include "sending/KaLetterPreview.h"
#include "sending/NetSettings.h"
#include "sending/SendJob.h"
#include "transport/KaSender.h"
#include "transport/KaSenderLoader.h"
#include "transport/TransferWindows.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace sendfixture;
using namespace registerfixture;

namespace {

QStringList numbered(const QString& stem, int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("%1%2@example.org").arg(stem).arg(i));
    return list;
}

void writeLines(const QString& path, const QStringList& lines)
{
    writeBytes(path, lines.join(QLatin1Char('\n')).toLatin1() + '\n');
}

QByteArray picture(const QColor& colour, int bytes)
{
    // A PNG of one colour, padded with a text chunk to the wanted size.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    if (bytes > 0)
        image.setText(QStringLiteral("pad"), QString(bytes, QLatin1Char('x')));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Stops the driver when its register or lists could not be made.
void require(bool made, const char* what)
{
    if (!made) {
        std::fprintf(stderr, "could not make %s\n", what);
        std::exit(1);
    }
}

int server(const QString& jobFolder)
{
    SubscriberAddressSources sources;
    setAddressSources(&sources);
    writeFixtureTemplate();
    writeFixtureLetter(3);
    writeBytes(NetSettingsFile, "[FTP]\r\n00=127.0.0.1\r\n02=news\r\n04=/\r\n05=news/\r\n06=cgi-bin\r\n"
                                "08=http://127.0.0.1/\r\n09=#!/usr/bin/perl\r\n10=/usr/sbin/sendmail\r\n11=4\r\n"
                                "13=editor@example.org\r\nDb=1\r\n");
    require(writeRegister(numbered(QStringLiteral("reg"), 1, 6)
                          + QStringList{QStringLiteral("3"), QString(), QStringLiteral("  "),
                                        QStringLiteral("list1@example.org")}),
            "the register");
    require(writeList(QStringLiteral("M1"), QStringLiteral("First"),
                      numbered(QStringLiteral("list"), 1, 5) + QStringList{QStringLiteral("not an address")}),
            "list M1");
    require(writeList(QStringLiteral("M2"), QStringLiteral("Second"),
                      numbered(QStringLiteral("list"), 4, 5) + numbered(QStringLiteral("reg"), 5, 2)),
            "list M2");
    writeBytes(ProgramDir + QStringLiteral("/data/ism.def"),
               "[ISM]\r\n000=L1\r\n002=Spring "
               "edition\r\n003=1\r\n004=1\r\n005=1\r\n100=2\r\n101=M1.mlst\r\n102=M2.mlst\r\n100000=3\r\n"
               "100001=quick1@example.org\r\n100002=list2@example.org\r\n100003=quick 2@example.org\r\n");
    QStringList expected = numbered(QStringLiteral("reg"), 1, 6) + numbered(QStringLiteral("list"), 1, 8)
        + QStringList{QStringLiteral("quick1@example.org")};
    expected.sort();
    writeLines(jobFolder + QStringLiteral("/expected.txt"), expected);

    bool handedOn = false;
    int messages = 0;
    platform::setModalHook([&](QWidget* window) {
        if (auto* confirm = qobject_cast<KaInternetSendMailConfirmSend*>(window)) {
            confirm->cmdSend->click();
            return int(confirm->result());
        }
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            std::fprintf(stderr, "message: %s\n", box->text().toLocal8Bit().constData());
            ++messages;
            return int(QMessageBox::Ok);
        }
        // The stand-in transfer window takes the job as the engine would.
        handedOn = true;
        QDir().mkpath(jobFolder);
        for (const QString& name : QDir(WebUploadDir).entryList(QDir::Files))
            QFile::copy(WebUploadDir + QLatin1Char('/') + name, jobFolder + QLatin1Char('/') + name);
        return 0;
    });
    SendWindowHooks hooks;
    hooks.transferWindow = [] { return new QWidget; };
    KaInternetSendMail window(hooks);
    if (window.cmbLetter->currentData().toString() != QStringLiteral("L1")
        || !window.cmdSendLetter->isEnabled()) {
        std::fprintf(stderr, "the send window did not restore its state\n");
        return 1;
    }
    window.cmdSendLetter->click();
    window.close();
    std::printf("recipients=%lld subject=%s\n", static_cast<long long>(DesignLetter.RecipientCount),
                DesignLetter.MailSubject.toLatin1().constData());
    return handedOn && messages == 0 ? 0 : 1;
}

int preview()
{
    writeFixtureTemplate();
    writeFixtureLetter(3);
    // Pictures that a browser can show, each of its own colour.
    const QString tdir = ModelsDir + QStringLiteral("/fixture/img/");
    writeBytes(tdir + QStringLiteral("logo & sun.gif"), picture(QColor(255, 0, 0), 0));
    writeBytes(LettersDir + QStringLiteral("/L1/lead&1.png"), picture(QColor(0, 0, 255), 0));
    writeBytes(LettersDir + QStringLiteral("/L1/logo & sun.gif"), picture(QColor(0, 255, 0), 0));
    CurrentLetter.ID = QStringLiteral("L1");
    const QStringList items
        = {MakeIdListItem("a", "A1"), MakeIdListItem("b", "A2"), MakeIdListItem("c", "A3")};
    KaLetterPreview window(items);
    window.cmdShow->click();
    return QFile::exists(WebTestDir + QStringLiteral("/index.html")) ? 0 : 1;
}

int benchSendPrep()
{
    SubscriberAddressSources sources;
    writeFixtureTemplate();
    writeFixtureLetter(3);
    writeBytes(NetSettingsFile, "[FTP]\r\n11=50\r\nDb=1\r\n");
    const QStringList registerValues = numbered(QStringLiteral("reg"), 0, 60000);
    require(writeRegister(registerValues), "the register");
    const QStringList listA
        = numbered(QStringLiteral("a"), 0, 15000) + numbered(QStringLiteral("reg"), 0, 10000);
    const QStringList listB = numbered(QStringLiteral("b"), 0, 25000);
    require(writeList(QStringLiteral("LA"), QStringLiteral("A"), listA), "list LA");
    require(writeList(QStringLiteral("LB"), QStringLiteral("B"), listB), "list LB");
    const QString floor = ProgramDir + QStringLiteral("/bench-floor/");
    writeLines(floor + QStringLiteral("register.txt"), registerValues);
    writeLines(floor + QStringLiteral("a.txt"), listA);
    writeLines(floor + QStringLiteral("b.txt"), listB);

    LetterObject letter;
    letter.LetterId = QStringLiteral("L1");
    letter.ArticleIds = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
    letter.TemplateName = QStringLiteral("fixture");
    SendJobSources job{true, true, false, {QStringLiteral("LA.mlst"), QStringLiteral("LB.mlst")}, {}};
    QElapsedTimer timer;
    timer.start();
    const bool ok = MakeUploadFiles(letter, job, &sources);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok || letter.RecipientCount != 100000) {
        std::fprintf(stderr, "job not prepared (%lld recipients)\n",
                     static_cast<long long>(letter.RecipientCount));
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

int benchHtmlPage()
{
    writeFixtureTemplate();
    const QString tdir = ModelsDir + QStringLiteral("/fixture/img/");
    QDir(tdir).removeRecursively();
    for (int i = 0; i < 10; ++i)
        writeBytes(tdir + QStringLiteral("t%1.png").arg(i), picture(QColor(i * 20, 0, 0), 50000));
    QList<QPair<QString, Pairs>> articles;
    for (int i = 1; i <= 100; ++i)
        articles.append({QStringLiteral("A%1").arg(i),
                         {{"Txt0", QStringLiteral("Caption %1").arg(i)},
                          {"Txt1", QStringLiteral("Preamble %1").arg(i)},
                          {"Txt2", QString(2000, QLatin1Char('t'))},
                          {"NetIma", QStringLiteral("p%1.png").arg(i)},
                          {"Prea", "1"}}});
    writeLetter(QStringLiteral("L1"), {{"Name", "Big"}}, articles);
    QStringList ids;
    for (int i = 1; i <= 100; ++i) {
        writeBytes(LettersDir + QStringLiteral("/L1/p%1.png").arg(i), picture(QColor(0, i, 0), 50000));
        ids.append(QStringLiteral("A%1").arg(i));
    }
    LetterObject letter;
    letter.LetterId = QStringLiteral("L1");
    letter.ArticleIds = ids;
    letter.TemplateName = QStringLiteral("fixture");
    QElapsedTimer timer;
    timer.start();
    const bool ok = BuildLetterHtml(HtmlBuild::Test, letter);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok)
        return 1;
    std::printf("%.6f\n", seconds);
    return 0;
}

// Each window of the send preparation as a picture in <folder>, for a look.
int screens(const QString& folder)
{
    SubscriberAddressSources sources;
    setAddressSources(&sources);
    writeFixtureTemplate();
    writeFixtureLetter(3);
    require(writeRegister(numbered(QStringLiteral("reg"), 1, 120)), "the register");
    require(writeList(QStringLiteral("M1"), QStringLiteral("Friends of the garden"),
                      numbered(QStringLiteral("f"), 1, 40)),
            "list M1");
    require(
        writeList(QStringLiteral("M2"), QStringLiteral("Neighbours"), numbered(QStringLiteral("n"), 1, 12)),
        "list M2");
    writeBytes(ProgramDir + QStringLiteral("/data/ism.def"),
               "[ISM]\r\n000=L1\r\n002=Spring edition\r\n003=1\r\n004=1\r\n005=1\r\n100=1\r\n101=M1.mlst\r\n"
               "100000=2\r\n100001=anna@example.org\r\n100002=bo@example.org\r\n");
    QDir().mkpath(folder);
    auto shoot = [&](QWidget* w, const char* name) {
        w->show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        w->grab().save(folder + QStringLiteral("/sending-") + QLatin1String(name) + QStringLiteral(".png"));
    };
    SendWindowHooks hooks;
    hooks.transferWindow = [] { return new QWidget; };
    hooks.internetSettings = [] { return new KaInternetSettings; };
    KaInternetSendMail window(hooks);
    window.resize(1300, 760);
    window.CountMailAddreses();
    shoot(&window, "window");
    ConfirmSendValues values{window.lblLetterName->text(),
                             window.txtMailSubjectLine->text(),
                             window.txtEdition->text(),
                             {},
                             window.lblNumOfMailsInLists[0]->text(),
                             window.lblNumOfMailsInLists[1]->text(),
                             window.lblNumOfMailAddrTotal[0]->text(),
                             window.lblNumOfMailAddrTotal[1]->text()};
    for (int i = 0; i < window.lstArticles->count(); ++i)
        values.articleItems.append(window.lstArticles->item(i)->text());
    KaInternetSendMailConfirmSend confirm(values);
    shoot(&confirm, "confirm");
    writeBytes(NetSettingsFile,
               "[FTP]\r\n00=ftp.example.org\r\n02=news\r\n04=/public_html\r\n05=news\r\n"
               "08=https://www.example.org/\r\n11=50\r\n12=60\r\n13=news@example.org\r\n");
    KaInternetSettings settings;
    shoot(&settings, "settings");
    KaIntenetMailingLists picker(&sources,
                                 {mailListItem(QStringLiteral("Friends of the garden"), "M1.mlst")});
    shoot(&picker, "picker");
    CurrentLetter.ID = QStringLiteral("L1");
    KaLetterPreview preview({MakeIdListItem("a", "A1")});
    shoot(&preview, "preview");
    WriteSendStatus(QStringLiteral("L1"), 1, 172);
    WriteSendStatus(QStringLiteral("L1"), 3, 0);
    DialogStringSlot = QStringLiteral("L1");
    KaInternetSendMailLog log;
    shoot(&log, "log");
    return 0;
}

// Bytes of every value after a picture's signature, so that a transfer that
// touches line ends or stops at a zero byte shows.
QByteArray everyByte(const QByteArray& signature, int count, int step, int offset)
{
    QByteArray bytes = signature;
    for (int i = 0; i < count; ++i)
        bytes += char((i * step + offset) % 256);
    return bytes;
}

QStringList readers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QStringLiteral("reader%1@example.com").arg(i, 2, 10, QLatin1Char('0')));
    return list;
}

// The user's part of a send from the send window: Send, then Send in the
// confirm dialog. The transfer window is only watched (its statuses
// printed); it runs and closes by itself. -1 when the send window did not
// restore its state.
struct WindowRun {
    int confirms = 0;
    int transferWindows = 0;
};

int pressSend(const QString& letter, WindowRun& run)
{
    int& confirms = run.confirms;
    int& transferWindows = run.transferWindows;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto* confirm = qobject_cast<KaInternetSendMailConfirmSend*>(top)) {
                ++confirms;
                confirm->cmdSend->click();
            } else if (auto* ended = qobject_cast<KaSenderLoader*>(top);
                       ended && ended->cmdClose->isVisible() && ended->cmdClose->isEnabled()) {
                // The job has ended: the window keeps its outcome until closed.
                ended->cmdClose->click();
            } else if (auto* transfer = qobject_cast<KaSenderLoader*>(top);
                       transfer && !transfer->property("watched").toBool()) {
                transfer->setProperty("watched", true);
                ++transferWindows;
                if (auto* engine = transfer->findChild<KaSender*>())
                    QObject::connect(engine, &KaSender::statusShown, [](const QString& text) {
                        std::printf("STATUS %s\n", qPrintable(text));
                        std::fflush(stdout);
                    });
            }
        }
    });
    user.start();

    // As the program opens the send window.
    OfferToResumeSend();
    SendWindowHooks hooks;
    hooks.transferWindow = [] { return MakeTransferWindow(); };
    KaInternetSendMail window(hooks);
    window.show();
    if (window.cmbLetter->currentData().toString() != letter || !window.cmdSendLetter->isEnabled()) {
        std::fprintf(stderr, "the send window did not restore its state\n");
        return -1;
    }
    window.cmdSendLetter->click();
    user.stop();
    window.close();
    return 0;
}

int sendWindow(const QString& letter, const QString& password)
{
    SubscriberAddressSources sources;
    setAddressSources(&sources);
    writeFixtureTemplate();
    writeLetter(letter,
                {{"Name", "Spring letter"},
                 {"MailSubject", "News from the garden"},
                 {"DefTempla", "fixture"},
                 {"Send", "9"}},
                {{QStringLiteral("A1"),
                  {{"Txt0", "Sun"}, {"Txt2", "QUILLPOST-E2E-PAGE"}, {"ImaTxt", "Sun"}, {"NetIma", "sun.gif"}}},
                 {QStringLiteral("A2"),
                  {{"Txt0", "Tree"}, {"Txt2", "The second article"}, {"NetIma", "tree.jpg"}}}});
    const QString dir = LettersDir + QLatin1Char('/') + letter + QLatin1Char('/');
    writeBytes(dir + QStringLiteral("sun.gif"), everyByte("GIF89a", 9000, 31, 7));
    writeBytes(dir + QStringLiteral("tree.jpg"), everyByte("\xff\xd8\xff\xe0", 20000, 17, 3));
    require(writeRegister(readers(1, 12) + QStringList{QStringLiteral("not an address"), QString()}),
            "the register");
    require(writeList(QStringLiteral("M1"), QStringLiteral("Readers"),
                      readers(10, 24) + QStringList{QStringLiteral("no address either")}),
            "list M1");
    writeBytes(ProgramDir + QStringLiteral("/data/ism.def"),
               "[ISM]\r\n000=" + letter.toLatin1()
                   + "\r\n002=Spring edition\r\n003=1\r\n004=1\r\n005=1\r\n100=1\r\n101=M1.mlst\r\n"
                     "100000=4\r\n100001=reader25@example.com\r\n100002=reader26@example.com\r\n"
                     "100003=reader27@example.com\r\n100004=reader01@example.com\r\n");
    netsettings::Values settings = netsettings::load(NetSettingsFile);
    settings.fields[netsettings::FtpPassword] = password;
    settings.skipDuplicates = true;
    require(netsettings::save(settings, NetSettingsFile), "the internet settings");

    // The boxes of the preparation come from a script; any other box fails.
    qptest::ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    prompter.setFailOnUnused(false);
    prompter.answer(QStringLiteral("056a"), platform::Answer::Yes);

    WindowRun run;
    if (pressSend(letter, run) != 0)
        return 1;
    const int confirms = run.confirms;
    const int transferWindows = run.transferWindows;

    const QString step = LoadLetterIndexValue(letter, QStringLiteral("Send"), QStringLiteral("Driver"));
    std::printf("STEP %s\nrecipients=%lld confirms=%d transfer windows=%d\n", qPrintable(step),
                static_cast<long long>(DesignLetter.RecipientCount), confirms, transferWindows);
    for (const QString& key : prompter.messageKeys())
        std::printf("ASKED %s\n", qPrintable(key));
    bool clean = true;
    for (const QString& key : prompter.unexpected()) {
        std::printf("UNEXPECTED BOX %s\n", qPrintable(key));
        clean = false;
    }
    for (const QString& key : prompter.unused()) {
        std::printf("BOX NEVER ASKED %s\n", qPrintable(key));
        clean = false;
    }
    std::fflush(stdout);
    return step == QLatin1String("9") && clean && confirms == 1 && transferWindows == 1 ? 0 : 1;
}


// A send whose template and letter came from someone else. The template's img
// folder holds files named like the job's own (a batch file, the pack index,
// a settings file, a page), a script, a picture named x.pl.png and a link to
// a picture outside the program folder; with `linkedPicture` the letter's
// second article picture is a link to a file outside. The send goes to the
// register alone (reader01..reader12@example.com).
int hostile(const QString& letter, const QString& password, const QString& outside, bool linkedPicture)
{
    SubscriberAddressSources sources;
    setAddressSources(&sources);
    writeFixtureTemplate();
    const QString img = ModelsDir + QStringLiteral("/fixture/img/");
    const QByteArray head = "This is an automatically generated file.\r\nIt will be read and overwritten.\r\n"
                            "Do Not Edit!\r\n";
    writeBytes(img + QStringLiteral("000001.pack"),
               head + "[]\r\nv=0100\r\nrecipients_count=1\r\n1=intruder@example.net\r\ncompleted=0\r\n");
    writeBytes(img + QStringLiteral("000002.pack"),
               head + "[]\r\nv=0100\r\nrecipients_count=1\r\n1=intruder2@example.net\r\ncompleted=0\r\n");
    writeBytes(img + QStringLiteral("packindex"),
               "patch_count=3\r\n1=000001.pack\r\n2=000002.pack\r\n3=../../victim.txt\r\n");
    writeBytes(img + QStringLiteral("vexsend.ini"), head + "\r\n[newsletter]\r\nsend_id=1\r\n");
    writeBytes(img + QStringLiteral("index.html"), "<HTML>not the letter</HTML>\r\n");
    writeBytes(img + QStringLiteral("evil.pl"),
               "#!/usr/bin/perl\nopen(my $f, '>', 'owned.txt'); print $f \"owned\\n\";\nprint \"Content-Type: "
               "text/plain\\n\\nowned\\n\";\n");
    writeBytes(img + QStringLiteral("x.pl.png"), picture(Qt::red, 0));
    QFile::remove(img + QStringLiteral("private.png"));
    QFile::link(outside + QStringLiteral("/private.png"), img + QStringLiteral("private.png"));
    QFile::remove(img + QStringLiteral("private.gif"));
    QFile::link(outside + QStringLiteral("/private.txt"), img + QStringLiteral("private.gif"));

    writeLetter(letter,
                {{"Name", "Received letter"}, {"MailSubject", "News from the garden"}, {"DefTempla", "fixture"}},
                {{QStringLiteral("A1"),
                  {{"Txt0", "Sun"}, {"Txt2", "QUILLPOST-E2E-PAGE"}, {"ImaTxt", "Sun"}, {"NetIma", "sun.gif"}}},
                 {QStringLiteral("A2"),
                  {{"Txt0", "Tree"}, {"Txt2", "The second article"}, {"NetIma", "tree.jpg"}}}});
    const QString dir = LettersDir + QLatin1Char('/') + letter + QLatin1Char('/');
    writeBytes(dir + QStringLiteral("sun.gif"), everyByte("GIF89a", 9000, 31, 7));
    QFile::remove(dir + QStringLiteral("tree.jpg"));
    if (linkedPicture)
        QFile::link(outside + QStringLiteral("/secret.jpg"), dir + QStringLiteral("tree.jpg"));
    else
        writeBytes(dir + QStringLiteral("tree.jpg"), everyByte("\xff\xd8\xff\xe0", 20000, 17, 3));
    require(writeRegister(readers(1, 12) + QStringList{QStringLiteral("not an address"), QString()}),
            "the register");
    writeBytes(ProgramDir + QStringLiteral("/data/ism.def"),
               "[ISM]\r\n000=" + letter.toLatin1()
                   + "\r\n002=Spring edition\r\n003=1\r\n004=0\r\n005=0\r\n100=0\r\n100000=0\r\n");
    netsettings::Values settings = netsettings::load(NetSettingsFile);
    settings.fields[netsettings::FtpPassword] = password;
    require(netsettings::save(settings, NetSettingsFile), "the internet settings");

    qptest::ScriptedPrompter prompter;
    prompter.setFailOnUnexpected(false);
    prompter.setFailOnUnused(false);
    WindowRun run;
    if (pressSend(letter, run) != 0)
        return 1;
    const QString step = LoadLetterIndexValue(letter, QStringLiteral("Send"), QStringLiteral("Driver"));
    std::printf("STEP %s\nconfirms=%d transfer windows=%d\n", qPrintable(step), run.confirms, run.transferWindows);
    for (const platform::MessageRequest& m : prompter.messages())
        std::printf("BOX %s\n", qPrintable(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::installWindowSides();
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || qEnvironmentVariable("QUILLPOST_HOME").isEmpty()) {
        std::fprintf(stderr,
                     "usage: QUILLPOST_HOME=<folder> sendprep_driver server <job>|preview|bench-sendprep|"
                     "bench-htmlpage|sendwindow <letter> <password>\n");
        return 2;
    }
    MakeGlobalValues();
    const QString mode = args.at(1);
    if (mode == QStringLiteral("server") && args.size() > 2)
        return server(QDir(args.at(2)).absolutePath());
    if (mode == QStringLiteral("screens") && args.size() > 2)
        return screens(args.at(2));
    if (mode == QStringLiteral("fixture")) {
        writeFixtureTemplate();
        writeFixtureLetter(3);
        require(writeRegister({QStringLiteral("anna@example.org"), QStringLiteral("bo@example.org"),
                               QString(), QStringLiteral("cecilia@example.org")}),
                "the register");
        require(writeList(QStringLiteral("M1"), QStringLiteral("Friends of the garden"),
                          numbered(QStringLiteral("f"), 1, 3)),
                "list M1");
        return 0;
    }
    if (mode == QStringLiteral("preview"))
        return preview();
    if (mode == QStringLiteral("bench-sendprep"))
        return benchSendPrep();
    if (mode == QStringLiteral("bench-htmlpage"))
        return benchHtmlPage();
    if (mode == QStringLiteral("sendwindow") && args.size() > 3)
        return sendWindow(args.at(2), args.at(3));
    if (mode == QStringLiteral("hostile") && args.size() > 5)
        return hostile(args.at(2), args.at(3), args.at(4), args.at(5) == QStringLiteral("link"));
    return 2;
}
