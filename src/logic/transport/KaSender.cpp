/*
 * Takes a mailing job through its life on a web host: upload over FTP, requests to the start
 * script until the server reports an end, then fetching the results and removing the files.
 * InitSender has to run before RunSender, because it loads settings, record, names and job code
 * for the chosen mode. What outlives a stop is the step stored with the letter and the job record
 * in the upload folder, from which a resume picks its starting point. Waits serve events, so
 * CancelSend can run in the middle of a phase; the phases therefore test aborted() after waiting.
 */
#include "transport/KaSender.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/SendStatus.h"
#include "frame/TextChecks.h"
#include "platform/Codec1252.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"
#include "sending/NetSettings.h"
#include "sending/SendWindowState.h"
#include "transport/KaSenderHTTPConnection.h"
#include "transport/PerlFileAndIniFile0100.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The longest pause between two requests, in seconds.
constexpr int MaxPauseSeconds = 999;
// Failed requests in a row that end the mailing.
constexpr int MaxFailedRequests = 5;

} // namespace

// ---------------------------------------------------------------- job record

QString SendJobRecordName()
{
    return sendJobRecordFileName();
}

// Reads into a local record and hands it over at the end, so the caller's record is untouched when
// the result is false. Keys it does not know are skipped, a missing key leaves the default, and of
// a repeated key the last line counts.
bool ReadSendJobRecord(const QString& uploadFolder, SendJobRecord& record)
{
    QFile f(platform::fileInFolder(uploadFolder, SendJobRecordName()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    SendJobRecord r;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        // The first equals sign divides the line, so a value may hold more of them: "subject=a=b"
        // gives the subject "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("letter"))
            r.letterId = value;
        else if (key == QLatin1String("name"))
            r.letterName = value;
        else if (key == QLatin1String("count"))
            r.recipientCount = value.toInt();
        else if (key == QLatin1String("code"))
            r.jobCode = value;
        else if (key == QLatin1String("files"))
            r.jobName = value;
        else if (key == QLatin1String("confirmed"))
            r.confirmed = value == QLatin1String("1");
        else if (key == QLatin1String("host"))
            r.host = value;
        else if (key == QLatin1String("port"))
            r.port = value;
        else if (key == QLatin1String("root"))
            r.rootFolder = value;
        else if (key == QLatin1String("news"))
            r.newsFolder = value;
        else if (key == QLatin1String("cgi"))
            r.cgiFolder = value;
        else if (key == QLatin1String("user"))
            r.user = value;
        else if (key == QLatin1String("subject"))
            r.subject = value;
    }
    // Without the letter there is no status to keep, and without the code no request the server
    // could match to the job, so such a file counts as no record.
    if (r.letterId.isEmpty() || r.jobCode.isEmpty())
        return false;
    record = r;
    return true;
}

bool SaveSendJobRecord(const QString& uploadFolder, const SendJobRecord& record)
{
    // The record is read back line by line. A line break inside a value would start a new line
    // there, and a subject holding one could pass for another key.
    const auto clean = platform::withoutLineBreaks;
    // QSaveFile writes beside the old file and replaces it at commit(), so a write that breaks off
    // leaves the earlier record as it was.
    QSaveFile f(platform::fileInFolder(uploadFolder, SendJobRecordName()));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("letter=") + clean(record.letterId) + kCrLf + QStringLiteral("name=")
        + clean(record.letterName) + kCrLf + QStringLiteral("count=") + QString::number(record.recipientCount)
        + kCrLf + QStringLiteral("code=") + clean(record.jobCode) + kCrLf + QStringLiteral("files=")
        + clean(record.jobName) + kCrLf + QStringLiteral("confirmed=")
        + (record.confirmed ? QStringLiteral("1") : QStringLiteral("0")) + kCrLf;
    // Places are written only when they are set. A record without a host is taken by
    // SendJobMovedFrom and SendJobAccountDiffers as one whose place is unknown.
    const QPair<const char*, QString> places[]
        = {{"host", record.host},       {"port", record.port},     {"root", record.rootFolder},
           {"news", record.newsFolder}, {"cgi", record.cgiFolder}, {"user", record.user},
           {"subject", record.subject}};
    for (const auto& [key, value] : places)
        if (!value.isEmpty())
            text += QLatin1String(key) + QLatin1Char('=') + clean(value) + kCrLf;
    f.write(text.toUtf8());
    return f.commit();
}

void RemoveSendJobRecord(const QString& uploadFolder)
{
    QFile::remove(platform::fileInFolder(uploadFolder, SendJobRecordName()));
}

namespace {

// A folder setting as it names a place: "\\" as "/", no blanks or slashes at its ends.
QString placeForm(QString folder)
{
    // Blanks go first, because a blank after the last slash would hide that slash: "news/ "
    // becomes "news/" and then "news". A lone "/" ends up empty.
    folder = KaSender::ToForwardSlashes(folder.trimmed());
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    return folder;
}

} // namespace

// Compares the forms and not the texts, so "/news/" and "news" are one place, an empty port equals
// 21 and the case of the host name does not matter. The case of folder names does. The user name
// is left to SendJobAccountDiffers. A record without a host never counts as moved.
bool SendJobMovedFrom(const SendJobRecord& record, const QString& host, const QString& port,
                      const QString& rootFolder, const QString& newsFolder, const QString& cgiFolder)
{
    if (record.host.isEmpty())
        return false;
    const auto portForm
        = [](const QString& p) { return p.trimmed().isEmpty() ? QStringLiteral("21") : p.trimmed(); };
    return record.host.trimmed().compare(host.trimmed(), Qt::CaseInsensitive) != 0
        || portForm(record.port) != portForm(port) || placeForm(record.rootFolder) != placeForm(rootFolder)
        || placeForm(record.newsFolder) != placeForm(newsFolder)
        || placeForm(record.cgiFolder) != placeForm(cgiFolder);
}

// On the same host a record without a user name counts as the same account. User names are
// compared exactly, with case and blanks.
bool SendJobAccountDiffers(const SendJobRecord& record, const QString& host, const QString& user)
{
    if (record.host.isEmpty())
        return false;
    if (record.host.trimmed().compare(host.trimmed(), Qt::CaseInsensitive) != 0)
        return true;
    return !record.user.isEmpty() && record.user != user;
}

bool JobCannotRunOnHost(const QString& messageCode)
{
    // The messages that say the web server cannot run the job as it stands
    // (the start script not run: its CGI runs as another user, no CGI, no
    // Perl; or the script shown as a file).
    static const QStringList codes{QStringLiteral("2541")};
    return !messageCode.isEmpty() && codes.contains(messageCode);
}

// Gives the status word of a reply in one fixed spelling, so callers can compare it with ==, or an
// empty text when there is none. Only the last line that is not blank is looked at; a word further
// up in the reply does not count.
QString StatusWordOf(const QString& reply)
{
    QString text = reply;
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString last;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!lines[i].trimmed().isEmpty()) {
            last = lines[i].trimmed().toUpper();
            break;
        }
    }
    static const char* const words[]
        = {"OK 200", "NOK 400", "NOK 401", "NOK 402", "NOK 600", "NOK 601", "NOK 602"};
    for (const char* w : words) {
        const QString word = QString::fromLatin1(w);
        // A word has to end the line or be followed by a blank. "nok 401 mailer" is read as NOK
        // 401, while "OK 2000" is not read as OK 200.
        if (last == word || last.startsWith(word + QLatin1Char(' ')))
            return word;
    }
    return QString();
}

QString NewJobCode()
{
    QString code;
    auto* random = QRandomGenerator::system();
    // bounded(9) gives 0 to 8, so the first digit is 1 to 9. Nineteen digits from 0 to 9 follow,
    // and the code has twenty digits without a leading zero.
    code += QChar(u'1' + random->bounded(9));
    while (code.size() < 20)
        code += QChar(u'0' + random->bounded(10));
    return code;
}

// ---------------------------------------------------------------- engine

KaSender::KaSender(QObject* parent)
    : QObject(parent)
    , m_link(*this, m_ftp, this)
    , m_folders(*this, m_link, m_places, m_names)
{
    m_timeTimer = platform::createTimer(this, 1000, true);
    m_tmrPatch = platform::createTimer(this, 1500, true);
    m_http = new KaSenderHTTPConnection(this);
    m_link.shell().setTlsCheck(
        [this](const QString& host, const FtpTlsState& tls) { return CheckFtpTls(host, tls); });
}

KaSender::~KaSender() = default;

// Has to be called before InitSender, which uses both functions. Without a decoder a stored
// password counts as missing and the user is asked; without an encoder a typed password is used
// but not stored.
void KaSender::setPasswordCodec(std::function<bool(const QString&, QString&)> decode,
                                std::function<QString(const QString&)> encode)
{
    m_decode = std::move(decode);
    m_encode = std::move(encode);
}

// An index outside 0 to 50 is dropped here and gives an empty text in statusCaption, so callers
// need no range check.
void KaSender::SetStatusCaption(int index, const QString& text)
{
    if (index >= 0 && index <= 50)
        m_statusCaptions[size_t(index)] = text;
}

QString KaSender::statusCaption(int index) const
{
    return index >= 0 && index <= 50 ? m_statusCaptions[size_t(index)] : QString();
}

void KaSender::LoadStatusCaptions()
{
    QList<int> entries{0};
    for (int i = 3; i <= 14; ++i)
        entries << i;
    for (int i = 18; i <= 26; ++i)
        entries << i;
    entries << 30;
    for (int i = 36; i <= 41; ++i)
        entries << i;
    // The message number is the index plus 2000: caption 26 is message 2026.
    for (int i : entries)
        SetStatusCaption(i, LangLong(QString::number(2000 + i)));
}

// Two digits are appended to "22", so 5 gives message 2205 and 43 gives 2243.
QString KaSender::SenderMessageText(int n) const
{
    return LangLong(QStringLiteral("22") + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
}

// Asks for the key at each call and keeps nothing, whereas m_ftp and m_places hold what InitSender
// took. After useRecordedPlaces the two can differ, so code that connects has to use the members.
QString KaSender::kanet(const QString& key) const
{
    return ReadMultiLineIni(QStringLiteral("FTP"), key, QString(), 0, NetSettingsFile);
}

QString KaSender::ToForwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Joins the parts with exactly one slash at each join: "cgi-bin/", "/news" and "x.pl" give
// "cgi-bin/news/x.pl". A part that is empty after trimming is left out and so makes no double
// slash.
QString KaSender::JoinScriptUrl(const QString& home, const QString& cgi, const QString& folder,
                                const QString& script)
{
    QStringList parts;
    for (QString part : {home, cgi, folder, script}) {
        part = ToForwardSlashes(part.trimmed());
        // Keep the scheme's "//", drop the slashes at the joins.
        const bool hasScheme = part.contains(QStringLiteral("://"));
        while (part.endsWith(QLatin1Char('/')))
            part.chop(1);
        if (!hasScheme)
            while (part.startsWith(QLatin1Char('/')))
                part.remove(0, 1);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// Also false without a letter, since the letter folder is the letter's id, and false after
// useRecordedPlaces cleared the password until that account's password has been typed.
bool KaSender::settingsComplete() const
{
    return !m_ftp.host.isEmpty() && !m_ftp.user.isEmpty() && !m_ftp.password.isEmpty()
        && !m_ftp.rootFolder.isEmpty() && !m_places.pictureRoot.isEmpty() && !m_places.letterFolder.isEmpty()
        && !m_ftp.cgiFolder.isEmpty() && !m_places.scriptFolder.isEmpty();
}

// Stops at the first check that fails, after telling the user. A cancelled password prompt is
// looked at first and says nothing: it leaves the password empty, and the field check below would
// otherwise report a missing setting to someone who chose to stop.
bool KaSender::settingsAllowSending()
{
    // Cancel on the password prompt: the user stopped the send.
    if (m_passwordCancelled) {
        m_cancelled = true;
        m_userCancelled = true;
        return false;
    }
    // Another job is recorded: it is resumed or ended first, never overwritten.
    if (m_recordInTheWay) {
        windowMessage(LangLong(QStringLiteral("2755")), QStringLiteral("2755"));
        return false;
    }
    // The first setting the send needs that is empty, in the order of the
    // settings window; the password counts as set once it was typed.
    int missing = -1;
    for (int field = 0; field < netsettings::FieldCount && missing < 0; ++field) {
        if (field == netsettings::FtpPassword)
            missing = m_ftp.password.isEmpty() ? field : -1;
        else if (netsettings::isRequiredForSending(field) && kanet(netsettings::keyName(field)).trimmed().isEmpty())
            missing = field;
    }
    if (missing >= 0) {
        windowMessage(LangLong(QStringLiteral("2401")) + kCrLf + kCrLf + netsettings::fieldName(missing),
                      QStringLiteral("2401"));
        return false;
    }
    const QString sender = kanet(netsettings::keyName(netsettings::SenderAddress)).trimmed();
    if (!isValidEMailAddress(sender)) {
        windowMessage(LangLong(QStringLiteral("2402")) + kCrLf + kCrLf
                          + netsettings::fieldName(netsettings::SenderAddress) + QStringLiteral(": ") + sender,
                      QStringLiteral("2402"));
        return false;
    }
    // Catches what the loop over the settings fields cannot see, such as a job without a letter
    // id.
    if (!settingsComplete()) {
        windowMessage(LangLong(QStringLiteral("2233")), QStringLiteral("2233"));
        return false;
    }
    return true;
}

void KaSender::errorFrame()
{
    if (m_window)
        m_window->showImage(2);
}

void KaSender::windowMessage(const QString& text, const QString& code)
{
    // Kept before the box opens, as one line, because logInterruption later writes it into the
    // send log as the cause of the stop. The code is kept with it and decides there whether a
    // resume can help.
    m_lastMessage = platform::withoutLineBreaks(QString(text).replace(kCrLf, QStringLiteral(" ")));
    m_lastMessageCode = code;
    platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None,
                         m_window ? m_window->caption() : QString(), code);
}

// Prepares a run for the mode set beforehand: 1 sends, 2 resumes, 3 checks the server, 4 ends a
// job. The order matters. The record is read before the password prompt, which depends on it, and
// the letter folder and script address come after the mode's branch, which may replace the letter
// and the folders.
void KaSender::InitSender(SenderView* window)
{
    m_window = window;
    m_ftp.host = kanet(QStringLiteral("00")).trimmed();
    m_ftp.port = kanet(QStringLiteral("01")).trimmed();
    if (m_ftp.port.isEmpty())
        m_ftp.port = QStringLiteral("21");
    m_ftp.user = kanet(QStringLiteral("02"));
    m_passwordCancelled = false;
    m_recordInTheWay = false;
    m_recordedPasswordNeeded = false;
    m_userCancelled = false;
    m_lastMessage.clear();
    m_lastMessageCode.clear();

    m_confirmed = false;
    m_names = JobFileNames();
    m_haveRecord = false;
    m_record = SendJobRecord();
    SendJobRecord recorded;
    // Read in every mode, but into a local copy: what becomes of it differs by mode below, and in
    // mode 1 its mere presence stops the send.
    const bool haveRecorded = ReadSendJobRecord(WebUploadDir, recorded);
    // Ending a job that went up with another account: today's password is
    // not asked for (nor sent), that account's is.
    const bool endsElsewhere
        = m_senderMode == 4 && haveRecorded && SendJobAccountDiffers(recorded, m_ftp.host, m_ftp.user);

    // The stored password, or the prompt when there is none that decodes.
    QString password;
    const QString stored = kanet(QStringLiteral("03"));
    // A decoder that fails may have written part of a password, so the text is emptied and the
    // prompt below comes up.
    if (!stored.isEmpty() && m_decode && !m_decode(stored, password))
        password.clear();
    // The server check never asks. Without a stored password settingsComplete() is false then, and
    // RunServerCheck opens no session.
    if (password.isEmpty() && m_window && m_senderMode != 3 && !endsElsewhere) {
        QString typed;
        bool store = false;
        if (m_window->askPassword(typed, store)) {
            password = typed;
            if (store && m_encode)
                WriteMultiLineIni(QStringLiteral("FTP"), QStringLiteral("03"), m_encode(typed),
                                  NetSettingsFile);
        } else {
            // Only noted here. settingsAllowSending turns it into a cancelled run, so InitSender
            // itself can finish its work.
            m_passwordCancelled = true;
        }
    }
    m_ftp.password = password;

    m_ftp.passiveMode = qint16(kanet(QStringLiteral("P")).trimmed().toInt());
    m_ftp.rootFolder = kanet(QStringLiteral("04"));
    m_places.pictureRoot = kanet(QStringLiteral("05"));
    m_ftp.cgiFolder = kanet(QStringLiteral("06"));
    // Pictures root and script folder start out from the same setting; useRecordedPlaces replaces
    // both together.
    m_places.scriptFolder = m_places.pictureRoot;
    m_places.chmodValue = kanet(QStringLiteral("07")).trimmed();
    m_jobSourceFolder = WebUploadDir;
    m_pictureSourceFolder = WebUploadDir;
    if (m_places.saveCopiesFolder.isEmpty())
        m_places.saveCopiesFolder = platform::fileInFolder(ProgramDir, QStringLiteral("sav"));

    if (m_senderMode == 2 || m_senderMode == 4) {
        if (haveRecorded) {
            m_record = recorded;
            m_haveRecord = true;
            m_job.letterId = recorded.letterId;
            m_job.letterName = recorded.letterName;
            m_job.recipientCount = recorded.recipientCount;
            // A subject the caller has set wins over the recorded one, so a subject changed since
            // then reaches the job.
            if (m_job.subject.isEmpty())
                m_job.subject = recorded.subject;
            m_jobCode = recorded.jobCode;
            m_names = JobFileNames(recorded.jobName);
            m_confirmed = recorded.confirmed;
            // A job is ended where it was uploaded, with its own account.
            if (m_senderMode == 4)
                useRecordedPlaces();
        }
    } else if (m_senderMode == 1) {
        if (haveRecorded) {
            // The upload folder holds another job's record: that job may
            // still have files on a host, so its record is never
            // overwritten; the run refuses to start (said).
            m_recordInTheWay = true;
        } else {
            m_jobCode = NewJobCode();
            m_names = JobFileNames(NewJobName());
        }
    } else if (haveRecorded) {
        // Mode 3 takes just the names over, so that it recognises the recorded job's files;
        // m_haveRecord stays false.
        m_names = JobFileNames(recorded.jobName);
    }
    m_places.letterFolder = m_job.letterId;
    // The two folders come from the members, which useRecordedPlaces may have changed just above,
    // and the rest from the settings file.
    m_scriptUrl
        = JoinScriptUrl(kanet(QStringLiteral("08")), m_ftp.cgiFolder, m_places.pictureRoot, VexSendPlName());

    if (m_senderMode == 1 && !m_recordInTheWay) {
        const QString packIndex = m_job.packIndexPath.isEmpty()
            ? platform::fileInFolder(WebUploadDir, QStringLiteral("packindex"))
            : m_job.packIndexPath;
        // Renaming comes first: WriteVexSendIni is handed the pack index, whose lines NameJobFiles
        // has by then changed to the job's own batch names.
        NameJobFiles(WebUploadDir, packIndex, m_names);
        WriteVexSendPl(kanet(QStringLiteral("09")), WebUploadDir);
        WriteVexSendIni(m_jobCode, kanet(QStringLiteral("11")).trimmed(), kanet(QStringLiteral("13")),
                        kanet(QStringLiteral("10")), m_job.subject, QStringLiteral("0"),
                        kanet(QStringLiteral("13")), WebUploadDir, packIndex, m_names.settings(),
                        m_names.page());
        // The record is on disk before the first byte goes up, so an upload that breaks off at
        // whatever point leaves something to resume or to end.
        saveRecord();
    }

    // Text that is no number counts as 0. "2.6" becomes 3 seconds, "0.4" becomes 0 and switches
    // the pause off, and "5000" is held at 999.
    const double seconds = kanet(QStringLiteral("12")).trimmed().toDouble();
    const int pause = qBound(0, int(std::lround(seconds)), MaxPauseSeconds);
    m_pauseMs = pause * 1000;
    m_pauseOn = pause != 0;
    platform::setTimerInterval(m_tmrPatch, m_pauseOn ? m_pauseMs : 1500);
    m_currentSendStep = 1;
    // A cancel of an earlier run may still be set in the shell and would stop this run's calls.
    m_link.shell().ClearFtpCancel();
    m_initialized = true;
}

void KaSender::useRecordedPlaces()
{
    if (m_record.host.isEmpty())
        return;
    // Has to be worked out before the next line overwrites the host; afterwards the hosts would
    // match and another account's password could stay in use.
    const bool otherAccount = SendJobAccountDiffers(m_record, m_ftp.host, m_ftp.user);
    m_ftp.host = m_record.host;
    m_ftp.port = m_record.port.isEmpty() ? QStringLiteral("21") : m_record.port;
    m_ftp.rootFolder = m_record.rootFolder;
    m_ftp.cgiFolder = m_record.cgiFolder;
    m_places.pictureRoot = m_record.newsFolder;
    m_places.scriptFolder = m_record.newsFolder;
    if (otherAccount) {
        // Today's user name and password belong to today's host: they never
        // go to the recorded one.
        m_ftp.user = m_record.user;
        m_ftp.password.clear();
        m_recordedPasswordNeeded = true;
    }
}

// Returns true at once when the password at hand belongs to the place in use. On false the user
// has been told and the final status is set by leftOnOtherHost, so the caller just finishes the
// run.
bool KaSender::recordedAccountReady()
{
    if (!m_recordedPasswordNeeded)
        return true;
    // That account's password, asked for by host and account name.
    QString typed;
    if (!m_record.user.isEmpty() && m_window && m_window->askPasswordFor(m_record.host, m_record.user, typed)
        && !typed.isEmpty()) {
        m_ftp.password = typed;
        // Cleared so that a second call in the same run does not ask again.
        m_recordedPasswordNeeded = false;
        return true;
    }
    leftOnOtherHost();
    return false;
}

// Tells the user where the job's files remain and lets him drop the record. With the record kept,
// a new send is refused in InitSender's mode 1; with it gone, the program no longer knows of the
// files on that host.
void KaSender::leftOnOtherHost()
{
    const QString account = m_record.user.isEmpty() ? LangStr(QStringLiteral("2757")) : m_record.user;
    const QString where = m_record.host
        + (m_record.port.isEmpty() ? QString() : QLatin1Char(':') + m_record.port) + kCrLf
        + netsettings::fieldName(netsettings::FtpUser) + QStringLiteral(": ") + account + kCrLf
        + netsettings::fieldName(netsettings::PublicHtmlFolder) + QStringLiteral(": ") + m_record.rootFolder
        + kCrLf + netsettings::fieldName(netsettings::NewsletterFolder) + QStringLiteral(": ")
        + m_record.newsFolder + kCrLf + netsettings::fieldName(netsettings::CgiBinFolder)
        + QStringLiteral(": ") + m_record.cgiFolder;
    const QString left = LangLong(QStringLiteral("2752")) + kCrLf + kCrLf + where;
    NoteInSendLog(QString(left).replace(kCrLf, QStringLiteral(" ")));
    // Set by hand, because the box below is opened directly and not through windowMessage, which
    // would otherwise note the text and its code.
    m_lastMessage = platform::withoutLineBreaks(QString(left).replace(kCrLf, QStringLiteral(" ")));
    m_lastMessageCode = QStringLiteral("2752");
    // Kept unless the user says otherwise: whoever has lost that account
    // can still send again.
    const platform::Answer forget = platform::messageBox(
        left + kCrLf + kCrLf + LangLong(QStringLiteral("2753")), platform::Buttons::YesNo,
        platform::Icon::Warning, m_window ? m_window->caption() : QString(), QStringLiteral("2753"), 1);
    if (forget == platform::Answer::Yes) {
        RemoveSendJobRecord(WebUploadDir);
        NoteInSendLog(LangLong(QStringLiteral("2754")));
        m_finalStatus = LangLong(QStringLiteral("2754"));
    } else {
        m_finalStatus = LangLong(QStringLiteral("2599"));
    }
    errorFrame();
}

// Called twice in a full send, before the upload and again once the server has confirmed the
// mailing. m_record is copied and not changed, and an empty subject does not wipe out a recorded
// one.
void KaSender::saveRecord()
{
    // Where the job went, and with which account, stays as first recorded.
    SendJobRecord record = m_haveRecord ? m_record : SendJobRecord();
    if (record.host.isEmpty()) {
        record.host = m_ftp.host;
        record.port = m_ftp.port;
        record.rootFolder = m_ftp.rootFolder;
        record.newsFolder = m_places.pictureRoot;
        record.cgiFolder = m_ftp.cgiFolder;
        record.user = m_ftp.user;
    }
    if (!m_job.subject.isEmpty())
        record.subject = m_job.subject;
    record.letterId = m_job.letterId;
    record.letterName = m_job.letterName;
    record.recipientCount = m_job.recipientCount;
    record.jobCode = m_jobCode;
    record.jobName = m_names.jobName();
    record.confirmed = m_confirmed;
    SaveSendJobRecord(WebUploadDir, record);
}

// The mode has to be the one InitSender saw, since that decided which of job code, names, places
// and password were filled.
void KaSender::RunSender()
{
    switch (m_senderMode) {
    case 1:
        RunFullSend();
        break;
    case 2:
        ResumeSend();
        break;
    case 3:
        RunServerCheck();
        break;
    case 4:
        EndJobOnHost();
        break;
    default:
        break;
    }
}

// Shows the text even after a cancel, unlike ShowSenderStatus. CancelSend relies on that for its
// own captions.
void KaSender::statusLine(const QString& text)
{
    if (m_window)
        m_window->showStatus(text);
    Q_EMIT statusShown(text);
}

// Events are served while it waits, so the timer can fire and CancelSend can run inside this call.
// The timer is stopped at the end because a wait cut short by a cancel leaves it running. One day
// is the upper limit.
void KaSender::waitForTimer(QTimer* timer, bool cancelShortens)
{
    platform::waitUntil([&]() { return !timer->isActive() || (cancelShortens && aborted()); },
                        24 * 3600 * 1000);
    timer->stop();
}

void KaSender::oneSecondWait(bool cancelShortens)
{
    platform::setTimerInterval(m_timeTimer, 1000, true);
    waitForTimer(m_timeTimer, cancelShortens);
}

// Holds the text for one second, so every call lengthens the run by that much. After a cancel it
// does nothing, which keeps late phase texts from covering the cancel captions.
void KaSender::ShowSenderStatus(const QString& text)
{
    if (aborted())
        return;
    statusLine(text);
    oneSecondWait(true);
}

// Step 9 is the finished send. The record goes together with it, so a finished letter can be
// neither resumed nor ended a second time.
void KaSender::storeStep(qint16 step)
{
    WriteSendStatus(m_job.letterId, step, m_job.recipientCount);
    if (step == 9)
        RemoveSendJobRecord(WebUploadDir);
}

// The step is kept in memory in any case but stored only while the run is not cancelled. After a
// cancel in step 3 the letter holds 4, and the SetSendStep(1) that follows in uploadMailAndCleanUp
// must not overwrite it. Step 11 stays in memory, where CancelSend looks for it.
void KaSender::SetSendStep(qint16 step)
{
    m_currentSendStep = step;
    if (!m_cancelled && step != 11)
        storeStep(step);
}

// Stores although m_cancelled is set already, which SetSendStep would refuse to do.
void KaSender::StoreCancelStep(qint16 step)
{
    m_currentSendStep = step;
    storeStep(step);
}

// The last call on each way out of the four run methods. After a cancel the status line keeps the
// caption CancelSend put there. jobEnded comes last, when the closing message has been answered.
void KaSender::finishRun()
{
    if (!m_cancelled)
        statusLine(m_finalStatus.isEmpty() ? statusCaption(26) : m_finalStatus);
    if (!m_finalMessage.isEmpty())
        windowMessage(m_finalMessage, QStringLiteral("2243"));
    if (m_window)
        m_window->jobEnded();
}

// The server's last answer for message 2230: the cause line of a mailer
// fault, else the answer itself.
QString KaSender::lastAnswer() const
{
    if (StatusWordOf(m_serverReply) == QLatin1String("NOK 401"))
        return SendReport::causeLine(m_serverReply);
    // The end of the answer is kept when it is long, because the status word stands on the last
    // line.
    return m_serverReply.trimmed().right(2000);
}

// Runs once the server has confirmed the mailing, also for a resume that finds it confirmed. It
// removes the files on the host, reads the fetched copies, and then decides whether the letter
// counts as sent.
void KaSender::cleanUpAndFinish()
{
    // Marks the clean-up, so that a cancel from here on is stored as step 8 and a resume comes
    // straight back to this method without mailing.
    SetSendStep(11);
    // The copies fetched now; an older copy of the same name is another job's.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
    CleanUpPhase();
    if (!aborted())
        takeServerCopies(since);
    // A count of 0 means something only when at least one address has a known status. With nothing
    // known the letter is marked as sent, because the server did confirm the job.
    const bool nobody = !aborted() && m_report.anyKnown() && m_report.mailed() == 0;
    if (nobody) {
        // Nobody was mailed: the letter is not marked as sent.
        m_currentSendStep = 9;
        // SetSendStep(9) is passed over in this branch, since it would store the finished step
        // with the letter. The record, which it would also have removed, is therefore removed
        // here.
        RestoreSendStatusBefore(m_job.letterId);
        RemoveSendJobRecord(WebUploadDir);
    } else {
        SetSendStep(9);
    }
    if (!aborted())
        reportOutcome();
    if (m_window)
        m_window->setCancelEnabled(false);
    if (!m_cancelled && m_window)
        m_window->showImage(nobody ? 2 : 1);
    ShowSenderStatus(statusCaption(26));
}

namespace {

// The addresses with their reasons, one a line, each after a line break;
// after the first twenty, how many more there are.
QString addressList(const QList<AddressOutcome>& outcomes)
{
    constexpr int Shown = 20;
    QString list;
    // With 23 addresses, 20 are listed and message 2244 gets the remaining 3.
    for (qsizetype k = 0; k < outcomes.size() && k < Shown; ++k)
        list += kCrLf + outcomes[k].address + QStringLiteral(" - ") + outcomes[k].reason;
    if (outcomes.size() > Shown)
        list += kCrLf + LangLong(QStringLiteral("2244")).arg(outcomes.size() - Shown);
    return list;
}

} // namespace

// The count returned covers the batch copies and leaves out the progress file. Callers take a
// count above 0 as the sign that the server's own statuses could be read.
int KaSender::takeServerCopies(const QDateTime& since)
{
    const int copies = m_report.takeCopies(m_places.saveCopiesFolder, since);
    // Who a stopped request mailed before its batch file took it.
    m_report.takeProgress(m_places.saveCopiesFolder, since);
    // Without a single fresh copy the list is not written, so an existing one is not replaced by
    // one that says nothing new.
    if (copies > 0 && m_report.total() > 0)
        m_report.saveStatusList(
            platform::fileInFolder(m_places.saveCopiesFolder, QStringLiteral("addresses.txt")));
    return copies;
}

// An ended job: every address in send.log and the first of each kind in the
// final message, mailed, failed and not mailed.
void KaSender::reportEveryAddress()
{
    const QStringList mailed = m_report.mailedAddresses();
    const QList<AddressOutcome> failed = m_report.failed();
    const QList<AddressOutcome> pending = m_report.pending();
    QStringList log;
    for (const QString& a : mailed)
        log << QStringLiteral("Mailed: ") + a;
    for (const AddressOutcome& o : failed)
        log << QStringLiteral("Failed: ") + o.address + QStringLiteral(" - ") + o.reason;
    for (const AddressOutcome& o : pending)
        log << QStringLiteral("Not mailed: ") + o.address + QStringLiteral(" - ") + o.reason;
    AppendSendLog(m_job.letterId, log);
    constexpr int Shown = 10;
    // An empty list gives no section at all. The heading carries the full number, although at most
    // ten addresses follow it.
    const auto part = [&](const QString& code, const QStringList& addresses) {
        if (addresses.isEmpty())
            return QString();
        QString list = kCrLf + kCrLf + LangLong(code).arg(addresses.size());
        for (qsizetype k = 0; k < addresses.size() && k < Shown; ++k)
            list += kCrLf + addresses[k];
        if (addresses.size() > Shown)
            list += kCrLf + LangLong(QStringLiteral("2244")).arg(addresses.size() - Shown);
        return list;
    };
    const auto withReasons = [](const QList<AddressOutcome>& outcomes) {
        QStringList lines;
        for (const AddressOutcome& o : outcomes)
            lines << o.address + QStringLiteral(" - ") + o.reason;
        return lines;
    };
    m_finalMessage = LangLong(QStringLiteral("2585")) + part(QStringLiteral("2667"), mailed)
        + part(QStringLiteral("2668"), withReasons(failed))
        + part(QStringLiteral("2669"), withReasons(pending));
}

// The counts into the status line and send.log; the addresses not mailed
// into send.log and a message (for an ended job every address).
void KaSender::reportOutcome(bool everyAddress, bool copiesRead)
{
    // For an ended job a count of 0 is a fact when copies were read or no request was ever sent.
    // With neither, and no status known, the call falls through to the branch below that reports
    // the result as unknown.
    if (everyAddress && (m_report.anyKnown() || copiesRead)) {
        const int total = m_report.total();
        const int mailed = m_report.mailed();
        AppendSendLog(m_job.letterId,
                      {QStringLiteral("Mailed: %1 of %2 E-mail addresses, failed: %3, not mailed: %4")
                           .arg(mailed)
                           .arg(total)
                           .arg(m_report.failed().size())
                           .arg(m_report.pending().size())});
        reportEveryAddress();
        // The third number takes failed and not yet tried addresses together: of 100 with 90
        // mailed it is 10.
        m_finalStatus = LangLong(QStringLiteral("2241")).arg(mailed).arg(total).arg(total - mailed);
        return;
    }
    // Stays empty when everyone was mailed, and finishRun then opens no closing box.
    m_finalMessage.clear();
    const int total = m_report.total();
    const int mailed = m_report.mailed();
    const QList<AddressOutcome> notMailed = m_report.notMailed();
    QStringList log;
    if (!m_report.anyKnown()) {
        m_finalStatus = LangLong(QStringLiteral("2245"));
        log << SendLogText(
            QStringLiteral("2702"),
            QStringLiteral("Mailed: unknown, the server's record of the addresses could not be read"));
        AppendSendLog(m_job.letterId, log);
        return;
    }
    m_finalStatus = notMailed.isEmpty()
        ? LangLong(QStringLiteral("2240")).arg(mailed).arg(total)
        : LangLong(QStringLiteral("2241")).arg(mailed).arg(total).arg(notMailed.size());
    log << SendLogText(QStringLiteral("2703"),
                       QStringLiteral("Mailed: %1 of %2 E-mail addresses, not mailed: %3"))
               .arg(mailed)
               .arg(total)
               .arg(notMailed.size());
    const QString notMailedLine = SendLogText(QStringLiteral("2704"), QStringLiteral("Not mailed: %1 - %2"));
    // The form of arg() with two texts fills both places in one pass, so a "%2" inside an address
    // is not taken for a place. The line is copied because it is used again for the next address.
    for (const AddressOutcome& o : notMailed)
        log << QString(notMailedLine).arg(o.address, o.reason);
    if (mailed == 0)
        log << SendLogText(QStringLiteral("2705"),
                           QStringLiteral("Nobody was mailed: the letter is not marked as sent."));
    AppendSendLog(m_job.letterId, log);
    if (notMailed.isEmpty())
        return;
    m_finalMessage = (mailed == 0 ? LangLong(QStringLiteral("2242")) : m_finalStatus) + kCrLf + kCrLf
        + LangLong(QStringLiteral("2243")) + addressList(notMailed);
}

// The server has nobody left to mail but addresses its mailer refuses: the
// send is not finished. They go into send.log, and the user chooses between
// ending the send now (they are then not mailed) and resuming it later, when
// the mailer may take them. Escape and the close box keep the send.
void KaSender::endOrKeepRefusedLeft()
{
    // The addresses and the cause come out of the last reply, so this has to run before another
    // request replaces it.
    const QList<AddressOutcome> left = SendReport::leftAddresses(m_serverReply);
    const QString cause = SendReport::causeLine(m_serverReply);
    QStringList log{LangLong(QStringLiteral("2682"))};
    for (const AddressOutcome& o : left)
        log << QStringLiteral("Refused by the mailer: ") + o.address + QStringLiteral(" - ") + o.reason;
    if (!cause.isEmpty())
        log << cause;
    AppendSendLog(m_job.letterId, log);
    const platform::Answer answer
        = platform::messageBox(LangLong(QStringLiteral("2680")) + addressList(left) + kCrLf + kCrLf + cause
                                   + kCrLf + kCrLf + LangLong(QStringLiteral("2681")),
                               platform::Buttons::YesNo, platform::Icon::Question,
                               m_window ? m_window->caption() : QString(), QStringLiteral("2680"), 1);
    if (answer != platform::Answer::Yes) {
        // Step and record stay as they are, so the next resume sends its request for these
        // addresses again.
        m_finalStatus = LangLong(QStringLiteral("2589"));
        return;
    }
    NoteInSendLog(LangLong(QStringLiteral("2683")));
    endJobWork();
    // endJobWork returns nothing; its final status tells how it went. Text 2585 stands for a job
    // removed from the host, 2599 for one left there, so the two texts must not become equal.
    if (m_finalStatus != LangLong(QStringLiteral("2585")) || !m_report.anyKnown())
        return;
    // Ended: a letter that reached someone is sent; the counts and the
    // addresses not mailed are shown as at the end of any send.
    const int mailed = m_report.mailed();
    // With nobody mailed endJobWork has already put the letter back to where it stood, and step 9
    // would undo that.
    if (mailed > 0)
        SetSendStep(9);
    const QList<AddressOutcome> notMailed = m_report.notMailed();
    // Takes the place of the longer message reportEveryAddress has set, since the full list is in
    // the send log already.
    m_finalMessage = (mailed == 0 ? LangLong(QStringLiteral("2242"))
                                  : LangLong(QStringLiteral("2241")).arg(mailed).arg(m_report.total()).arg(notMailed.size()))
        + kCrLf + kCrLf + LangLong(QStringLiteral("2243")) + addressList(notMailed);
}

// Each step needs the one before it, and the first failure ends the search. The link may be open
// even when the result is false, which is why callers run endFtpPhase in both cases.
bool KaSender::openAndFindFolders()
{
    if (!m_link.OpenFtpSession(2))
        return false;
    m_link.ReadHomeFolder();
    return m_link.GoToFtpRoot(2) && m_link.GoToCgiFolder(2);
}

void KaSender::endFtpPhase()
{
    oneSecondWait(false);
    m_link.closeLink();
    m_folders.forget();
}

// Opens a session, runs the work in it and closes it again. True means that the session and the
// folders were there, whatever the work achieved. Callers therefore read the outcome of the work
// from members or from a captured variable.
bool KaSender::ftpPhase(bool checkCertificate, const std::function<void()>& work)
{
    bool result = false;
    // Certificate and script address matter to the phase that is followed by requests. They are
    // checked before the session opens, so a refusal leaves the host untouched.
    if (ServerFolders::FolderHasEntries(m_jobSourceFolder) && settingsComplete()
        && ServerFolders::FolderHasEntries(m_pictureSourceFolder)
        && (!checkCertificate || (CheckWebCertificate() && CheckScriptAddress()))) {
        if (openAndFindFolders()) {
            work();
            result = true;
        }
        endFtpPhase();
    }
    if (!m_cancelled)
        statusLine(statusCaption(16));
    return result;
}

// Besides its return value it leaves two answers for uploadMailAndCleanUp: m_uploadProbed says
// that the script answered and the job's files were sent, m_jobFilesLeft that files of a refused
// job could not be removed.
bool KaSender::UploadPhase()
{
    m_uploadProbed = false;
    m_jobFilesLeft = false;
    return ftpPhase(true, [this]() {
        ShowSenderStatus(statusCaption(37));
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Upload, true);
        m_folders.PrepareServerFolders();
        m_folders.UploadPictures(m_pictureSourceFolder);
        // What the job runs on goes up and is asked first: a host that
        // cannot run the job never holds its code or its addresses.
        m_folders.UploadSharedFiles(m_jobSourceFolder);
        if (!aborted() && !m_folders.scriptFolderPath().isEmpty()) {
            m_ftpLinkOpen = true;
            m_uploadProbed = StartScriptAnswers();
            m_ftpLinkOpen = false;
            if (m_uploadProbed) {
                m_folders.UploadJobFiles(m_jobSourceFolder);
            } else if (!aborted() && m_folders.FindScriptFolder()) {
                // Nothing of the job's own stays there (an upload stopped
                // earlier may have left some): what it would have run on
                // goes too, unless another job needs it.
                m_jobFilesLeft = !m_folders.DeleteUnmailedJobFiles(m_jobSourceFolder);
                noteOtherJobsLeft();
            }
        }
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Upload, false);
    });
}

// Passes false because a clean-up sends no request to the script, so a certificate problem does
// not keep the files on the host.
bool KaSender::CleanUpPhase()
{
    return ftpPhase(false, [this]() {
        ShowSenderStatus(statusCaption(25));
        if (m_window) {
            m_window->setImageIndex(7);
            m_window->setAnimation(SenderView::Animation::Download, true);
        }
        m_folders.PrepareServerFolders();
        m_folders.CleanUpServer(m_jobSourceFolder);
        noteOtherJobsLeft();
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Download, false);
    });
}

// The job code travels in the body and not in the address. When the request itself fails, the
// failure text takes the place of the reply; it has no status word, so MailingPhase counts it as a
// failed request. After a cancel the earlier reply stays.
void KaSender::PostJobRequest()
{
    if (aborted())
        return;
    const QString body = QStringLiteral("v=0100&send_ID=") + m_jobCode;
    ++m_requestCount;
    const QString result = m_http->HTTPPost(m_scriptUrl, body);
    m_serverReply = result == QLatin1String("1 OK") ? m_http->GetResponseBody() : result;
}

// The two status texts take a second each, so two requests lie about two seconds apart even with
// the pause switched off. The pause itself comes on top, and a cancel shortens each of these
// waits.
void KaSender::BatchPause(const QString& why)
{
    if (aborted())
        return;
    ShowSenderStatus(why.isEmpty() ? statusCaption(22) : why);
    if (m_pauseOn && !aborted()) {
        platform::setTimerInterval(m_tmrPatch, m_pauseMs, true);
        waitForTimer(m_tmrPatch, true);
    }
    ShowSenderStatus(statusCaption(21));
}

// Sends request after request until a reply carries an ending word, five requests in a row fail,
// or the user cancels. Each request lets the server mail a further part of the job. The result
// stays NotConfirmed unless the server says otherwise.
MailingResult KaSender::MailingPhase()
{
    if (aborted())
        return MailingResult::NotConfirmed;
    m_mailingResult = MailingResult::NotConfirmed;
    if (m_window)
        m_window->setAnimation(SenderView::Animation::Upload, true);
    ShowSenderStatus(statusCaption(21));
    if (aborted()) {
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Upload, false);
        return MailingResult::NotConfirmed;
    }
    int failures = 0;
    for (;;) {
        PostJobRequest();
        // Lets a waiting click on Cancel in before the reply is judged.
        platform::serveEventsOnce();
        if (aborted())
            break;
        // Taken before the status word is looked at, so that addresses handled in a request that
        // ended in a fault are counted too.
        m_report.takeReply(m_serverReply);
        const QString word = StatusWordOf(m_serverReply);
        // The words that end the mailing, and its result for each.
        static const struct {
            const char* word;
            MailingResult result;
        } ends[] = {{"OK 200", MailingResult::Completed},
                    {"NOK 601", MailingResult::CompletedBefore},
                    {"NOK 600", MailingResult::NotConfirmed},
                    {"NOK 602", MailingResult::NothingToSend},
                    {"NOK 402", MailingResult::OnlyRefusedLeft}};
        const auto end = std::find_if(std::begin(ends), std::end(ends),
                                      [&](const auto& e) { return word == QLatin1String(e.word); });
        // NOK 400, NOK 401 and a reply without a word are not in the table and keep the loop
        // going.
        if (end != std::end(ends)) {
            m_mailingResult = end->result;
            break;
        }
        // A mailer fault counts as a failed request, unless the request
        // mailed someone before it: then the mailing moves on.
        bool mailedSome = false;
        for (const auto& status : SendReport::replyStatuses(m_serverReply))
            mailedSome = mailedSome || status.second == QLatin1String("1");
        // Five replies without a known word raise the count from 1 to 5, and the fifth ends the
        // mailing. NOK 400 sets it back to 0. NOK 401 after someone was mailed sets it to 1, so
        // this fault counts but those before it are forgotten.
        if (word == QLatin1String("NOK 400")) {
            failures = 0;
        } else if (word == QLatin1String("NOK 401") && mailedSome) {
            failures = 1;
        } else if (++failures >= MaxFailedRequests) {
            m_mailingResult = MailingResult::NotConfirmed;
            break;
        }
        // While requests fail the pause says why, and which try comes next.
        QString why;
        // After the first failure the text names try 2 of 5, the request that comes after the
        // pause.
        if (failures > 0)
            why = LangLong(word == QLatin1String("NOK 401") ? QStringLiteral("2587") : QStringLiteral("2588"))
                      .arg(failures + 1)
                      .arg(MaxFailedRequests);
        BatchPause(why);
        if (aborted())
            break;
    }
    // "Mailing finished." only for a mailing the server confirmed.
    const bool confirmed
        = m_mailingResult == MailingResult::Completed || m_mailingResult == MailingResult::CompletedBefore;
    ShowSenderStatus(confirmed ? statusCaption(23) : LangLong(QStringLiteral("2589")));
    if (m_mailingResult == MailingResult::Completed && !aborted())
        statusLine(statusCaption(24));
    m_http->UnloadHTTPForm();
    oneSecondWait(true);
    if (m_window)
        m_window->setAnimation(SenderView::Animation::Upload, false);
    return m_mailingResult;
}

// m_cancelled is cleared before the settings are checked, because settingsAllowSending sets it
// again when the password prompt was cancelled. The job's addresses are read from the upload
// folder first, so totals are known even if no request is sent.
bool KaSender::startRun()
{
    m_cancelled = false;
    m_requestCount = 0;
    m_probeCount = 0;
    m_report = SendReport();
    m_report.readJob(WebUploadDir);
    m_finalStatus.clear();
    m_finalMessage.clear();
    return settingsAllowSending();
}

// Needs the job's files on the host. When the script does not answer it returns without a final
// status, which logInterruption then fills in.
void KaSender::mailAndCleanUp()
{
    // The upload asked the script already; a resume asks it now.
    if (!m_uploadProbed && !StartScriptAnswers())
        return;
    const MailingResult mailed = MailingPhase();
    if (aborted())
        return;
    if (mailed == MailingResult::Completed || mailed == MailingResult::CompletedBefore) {
        // Recorded before the clean-up starts. If that breaks off, the next resume sees the
        // confirmation and cleans up without sending another request.
        m_confirmed = true;
        saveRecord();
    }
    if (m_confirmed) {
        cleanUpAndFinish();
    } else if (mailed == MailingResult::OnlyRefusedLeft) {
        endOrKeepRefusedLeft();
    } else {
        // The server has not confirmed the job: it stays there for a resume.
        // A script that runs but may not write the job's files (the CGI runs
        // as another user) cannot go on there until the host is changed.
        static const QRegularExpression cannotWrite(
            QStringLiteral("Error: the (?:job lock cannot be taken|job files in the script folder cannot be "
                           "rewritten|job settings file cannot be rewritten|progress file cannot be removed)"
                           "[^\\n]*(?:Permission denied|Read-only file system|Operation not permitted)"));
        // Both parts must stand on one line. "Error: the job lock cannot be taken: Permission
        // denied" matches, while the same line ending in "No space left on device" does not and
        // leaves the job for a resume.
        if (cannotWrite.match(m_serverReply).hasMatch()) {
            m_finalStatus = LangLong(QStringLiteral("2672"));
            windowMessage(LangLong(QStringLiteral("2671")) + kCrLf + lastAnswer(), QStringLiteral("2671"));
        } else {
            m_finalStatus = LangLong(QStringLiteral("2589"));
            windowMessage(LangLong(QStringLiteral("2230")) + kCrLf + lastAnswer(), QStringLiteral("2230"));
        }
    }
}

// Ends in one of three ways: the script answered and mailing starts; the host refused the script
// and nothing of the job is left there, so the record goes too; or anything else, where the record
// stays for a resume.
void KaSender::uploadMailAndCleanUp()
{
    ShowSenderStatus(statusCaption(19));
    // Stored before the upload begins, so a run that dies in it is resumed with a new upload and
    // not with requests.
    SetSendStep(3);
    m_scriptRefused = false;
    const bool uploaded = UploadPhase();
    if (uploaded && m_uploadProbed && !aborted()) {
        SetSendStep(5);
        ShowSenderStatus(statusCaption(20));
        SetSendStep(7);
        mailAndCleanUp();
        // The answer holds for this run's upload. Cleared, it makes a later mailAndCleanUp ask the
        // script again.
        m_uploadProbed = false;
    } else if (uploaded && m_scriptRefused && !m_jobFilesLeft && !aborted()) {
        // The host cannot run the job as it stands: nothing of the job's own
        // went up, so there is nothing to resume; said, and sent again once
        // the host or the settings are mended.
        SetSendStep(1);
        RemoveSendJobRecord(WebUploadDir);
        statusLine(statusCaption(18));
        m_finalStatus = LangLong(QStringLiteral("2664"));
        oneSecondWait(false);
    } else {
        SetSendStep(1);
        // Step 1 sends a resume down the upload branch again. After a cancel the stored 4 stays,
        // which leads there as well.
        statusLine(statusCaption(18));
        m_finalStatus = LangLong(QStringLiteral("2589"));
        oneSecondWait(false);
    }
}

// The two early ways out leave logInterruption aside: nothing was started that could have been
// interrupted.
void KaSender::RunFullSend()
{
    if (!startRun()) {
        // Nothing can be sent: said (the letter keeps step 1).
        finishRun();
        return;
    }
    if (m_job.recipientCount <= 0) {
        // Nobody to mail: nothing is uploaded and nothing is left to resume.
        windowMessage(LangLong(QStringLiteral("2403")), QStringLiteral("2403"));
        RemoveSendJobRecord(WebUploadDir);
        finishRun();
        return;
    }
    if (m_window)
        m_window->setCancelEnabled(true);
    uploadMailAndCleanUp();
    logInterruption();
    finishRun();
}

// Picks up where the stored step says: 9 is finished, 8 or a confirmed job needs the clean-up, 5
// to 7 goes on mailing, and whatever is lower starts with the upload. An empty or unreadable step
// counts as 0 and so uploads again.
void KaSender::ResumeSend()
{
    if (m_jobCode.isEmpty()) {
        // No record: the send has ended already (finished, or ended in
        // another window); nothing is left to resume, whatever the settings.
        windowMessage(LangLong(QStringLiteral("2750")), QStringLiteral("2750"));
        finishRun();
        return;
    }
    if (!startRun()) {
        logInterruption();
        finishRun();
        return;
    }
    // Has to come before the first connection, because m_ftp holds today's settings, and those
    // could lead to a host that knows nothing of the job.
    if (!jobIsWhereSettingsSay()) {
        finishRun();
        return;
    }
    if (m_window)
        m_window->setCancelEnabled(true);
    ShowSenderStatus(LangLong(QStringLiteral("2040")));
    const qint16 stored
        = qint16(LoadLetterIndexValue(m_job.letterId, QStringLiteral("Send"), QStringLiteral("Resume"))
                     .trimmed()
                     .toInt());
    if (stored == 9) {
        // With the record gone logInterruption returns at once, and finishRun shows the caption of
        // a finished send.
        RemoveSendJobRecord(WebUploadDir);
    } else if (m_confirmed || stored == 8) {
        cleanUpAndFinish();
    } else if (stored >= 5 && stored <= 7) {
        // The job runs on the server: its settings there are brought up to
        // date before the next request, its progress kept.
        if (RefreshJobSettings()) {
            // A step stored as 6 by a cancel is brought back to 7, so that the running mailing can
            // be cancelled and stored once more.
            SetSendStep(5);
            SetSendStep(7);
            mailAndCleanUp();
        } else if (!aborted()) {
            m_finalStatus = LangLong(QStringLiteral("2589"));
            windowMessage(LangLong(QStringLiteral("2581")), QStringLiteral("2581"));
        }
    } else {
        // Nothing was mailed yet: the upload takes today's settings along.
        rewriteLocalJobSettings();
        uploadMailAndCleanUp();
    }
    logInterruption();
    finishRun();
}

// Hands over the same settings InitSender gives to WriteVexSendIni for a new job. A value added in
// one place is needed in the other, or a resumed job would run on an older one.
QList<QPair<QString, QString>> KaSender::todaysJobSettings() const
{
    QList<QPair<QString, QString>> entries
        = JobSettingsEntries(m_jobCode, kanet(QStringLiteral("11")).trimmed(), kanet(QStringLiteral("13")),
                             kanet(QStringLiteral("10")), m_job.subject, QStringLiteral("0"),
                             kanet(QStringLiteral("13")), m_names.page());
    // Without the letter's subject at hand the job keeps its own.
    if (m_job.subject.isEmpty())
        entries.removeIf([](const auto& e) { return e.first == QLatin1String("news_subject"); });
    return entries;
}

// Reads the file at the given path but writes to the upload folder under the job's settings name,
// so the path may be a fetched copy elsewhere. An empty text from RewriteJobSettings means that
// the file could not be used, and nothing is written then.
bool KaSender::rewriteJobSettingsFrom(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text
        = RewriteJobSettings(platform::fromCp1252(f.readAll()), todaysJobSettings(), m_jobCode);
    if (text.isEmpty())
        return false;
    WriteVexSendPl(kanet(QStringLiteral("09")), WebUploadDir);
    return SaveTextFile(text, platform::fileInFolder(WebUploadDir, m_names.settings()),
                        QStringLiteral("Perl_VexSendINI"))
        == 0;
}

void KaSender::rewriteLocalJobSettings()
{
    if (rewriteJobSettingsFrom(platform::fileInFolder(WebUploadDir, m_names.settings())))
        NoteInSendLog(LangLong(QStringLiteral("2595")));
}

// Fetches the settings file from the server, puts today's settings into it and stores it back.
// Each early return leaves that file on the server as it was. The outcome is carried in done,
// since ftpPhase reports just whether there was a session.
bool KaSender::RefreshJobSettings()
{
    // A settings file is a few kilobytes; a larger one is not this job's.
    constexpr qint64 MaxSettingsBytes = 1024 * 1024;
    bool done = false;
    ShowSenderStatus(LangLong(QStringLiteral("2580")));
    ftpPhase(false, [this, &done]() {
        if (!m_folders.FindScriptFolder())
            return;
        WriteVexSendPl(kanet(QStringLiteral("09")), WebUploadDir);
        // What the job runs on, put back where another job's clean-up or a
        // mended setting left it missing or different.
        if (!m_folders.PutBackSharedFiles(m_jobSourceFolder))
            return;
        // The server's own file: its progress is the job's, never the program's copy.
        if (m_folders.listedSize(m_names.settings()) > MaxSettingsBytes)
            return;
        // A folder of its own keeps the fetched file apart from the one of the same name in the
        // upload folder. It is removed when the work ends.
        QTemporaryDir fetched;
        if (!fetched.isValid()
            || !m_link.guarded(&KaSenderFTPShell::ShellRetr, m_names.settings(), fetched.path()))
            return;
        const QString path = platform::fileInFolder(fetched.path(), m_names.settings());
        if (QFileInfo(path).size() > MaxSettingsBytes || !rewriteJobSettingsFrom(path))
            return;
        done = !aborted()
            && m_link.guarded(&KaSenderFTPShell::ShellStorAscii, m_names.settings(), WebUploadDir)
                == FtpStoreResult::Stored;
    });
    if (!aborted())
        NoteInSendLog(LangLong(done ? QStringLiteral("2595") : QStringLiteral("2596")));
    return done;
}

// True lets the resume go on. On false the question has been dealt with here, either by ending the
// job at its old place or by keeping it, and the caller has only to finish.
bool KaSender::jobIsWhereSettingsSay()
{
    // Another account on the same host is another place too: its files are
    // where that account put them.
    if (!m_haveRecord
        || (!SendJobMovedFrom(m_record, m_ftp.host, m_ftp.port, m_ftp.rootFolder, m_places.pictureRoot,
                              m_ftp.cgiFolder)
            && !SendJobAccountDiffers(m_record, m_ftp.host, m_ftp.user)))
        return true;
    NoteInSendLog(LangLong(QStringLiteral("2597")));
    const QString where = m_record.host
        + (m_record.port.isEmpty() ? QString() : QLatin1Char(':') + m_record.port) + kCrLf
        + (m_record.user.isEmpty()
               ? QString()
               : netsettings::fieldName(netsettings::FtpUser) + QStringLiteral(": ") + m_record.user + kCrLf)
        + netsettings::fieldName(netsettings::PublicHtmlFolder) + QStringLiteral(": ") + m_record.rootFolder
        + kCrLf + netsettings::fieldName(netsettings::NewsletterFolder) + QStringLiteral(": ")
        + m_record.newsFolder + kCrLf + netsettings::fieldName(netsettings::CgiBinFolder)
        + QStringLiteral(": ") + m_record.cgiFolder;
    const platform::Answer answer
        = platform::messageBox(LangLong(QStringLiteral("2582")) + kCrLf + kCrLf + where + kCrLf + kCrLf
                                   + LangLong(QStringLiteral("2583")),
                               platform::Buttons::YesNo, platform::Icon::Question,
                               m_window ? m_window->caption() : QString(), QStringLiteral("2582"),
                               1); // No by default: Enter never ends the job on the host
    if (answer == platform::Answer::Yes) {
        // The recorded places replace today's before the password is asked for, because this call
        // decides whether another one is needed.
        useRecordedPlaces();
        if (recordedAccountReady())
            endJobWork();
    } else {
        m_finalStatus = LangLong(QStringLiteral("2589"));
    }
    return false;
}

// Does without startRun, whose checks are about sending: a sender address, for example, is not
// needed to remove files. endJobWork checks the connection settings itself.
void KaSender::EndJobOnHost()
{
    m_cancelled = false;
    m_requestCount = 0;
    m_finalStatus.clear();
    m_finalMessage.clear();
    if (!m_haveRecord) {
        finishRun();
        return;
    }
    NoteInSendLog(LangLong(QStringLiteral("2593")));
    // Its host's account was declined: what stays there was said.
    if (recordedAccountReady())
        endJobWork();
    finishRun();
}

// Fetches what the server has recorded, removes the job's files there, and settles letter, log and
// record. It relies on m_ftp and m_places pointing to where the job lies. Callers read the outcome
// from m_finalStatus.
void KaSender::endJobWork()
{
    m_report = SendReport();
    m_report.readJob(WebUploadDir);
    // A job whose upload never completed sent no request: nobody was mailed.
    bool stepKnown = false;
    const int stored = LoadLetterIndexValue(m_job.letterId, QStringLiteral("Send"), QStringLiteral("End"))
                           .trimmed()
                           .toInt(&stepKnown);
    // toInt() clears stepKnown for an empty or unreadable entry, so a missing step is not taken
    // for "nobody was mailed". Step 4, a cancelled upload, counts as never mailed; step 6, a
    // cancelled mailing, does not.
    const bool neverMailed = stepKnown && stored >= 1 && stored < 5;
    if (m_window)
        m_window->setCancelEnabled(true);
    ShowSenderStatus(LangLong(QStringLiteral("2584")));
    // Held in memory, not stored: at step 3 CancelSend breaks off a running FTP call.
    m_currentSendStep = 3;
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
    // Becomes true when the files were fetched and deleted, or when there is no script folder and
    // the link still stands. A lost link also finds no folder and must not pass for a job that is
    // gone.
    bool removed = false;
    if (!settingsComplete()) {
        windowMessage(LangLong(QStringLiteral("2233")), QStringLiteral("2233"));
    } else if (openAndFindFolders()) {
        if (m_window) {
            m_window->setImageIndex(7);
            m_window->setAnimation(SenderView::Animation::Download, true);
        }
        // No script folder: nothing of the job is left there.
        removed = m_folders.FindScriptFolder() ? m_folders.fetchAndDeleteJobFiles(m_jobSourceFolder)
                                               : m_link.linkUp() && !aborted();
        noteOtherJobsLeft();
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Download, false);
    }
    endFtpPhase();
    if (m_window)
        m_window->setCancelEnabled(false);
    if (removed && !aborted()) {
        // The server's copies of the batch files hold a status for every
        // address it handled: none at all means nobody was mailed, and the
        // letter goes back to where it stood before the job.
        const int copies = takeServerCopies(since);
        // The letter is put back only when a count of 0 is certain: through a known status, fresh
        // copies, or an upload that was never completed.
        if (m_report.mailed() == 0 && (m_report.anyKnown() || copies > 0 || neverMailed))
            RestoreSendStatusBefore(m_job.letterId);
        reportOutcome(true, copies > 0 || neverMailed);
        RemoveSendJobRecord(WebUploadDir);
        NoteInSendLog(LangLong(QStringLiteral("2585")));
        // Replaces the counts reportOutcome has just put here. endOrKeepRefusedLeft looks for this
        // very text; the counts are still in the send log.
        m_finalStatus = LangLong(QStringLiteral("2585"));
        if (m_window)
            m_window->showImage(1);
    } else {
        // Kept, so the clean-up is offered again (also after a link that
        // failed stopped the run, or a cancel).
        windowMessage(LangLong(QStringLiteral("2586")), QStringLiteral("2586"));
        NoteInSendLog(LangLong(QStringLiteral("2594")));
        m_finalStatus = LangLong(QStringLiteral("2599"));
        errorFrame();
    }
}

// Notes a cause as windowMessage does but opens no box. Clearing the code matters: one left from
// an earlier message could make logInterruption report a host that cannot run the job.
void KaSender::noteStopCause(const QString& cause)
{
    m_lastMessage = platform::withoutLineBreaks(QString(cause).replace(kCrLf, QStringLiteral(" ")));
    m_lastMessageCode.clear();
}

void KaSender::noteOtherJobsLeft()
{
    if (m_folders.otherJobsLeft())
        NoteInSendLog(LangLong(QStringLiteral("2598")));
    if (m_folders.sharedKeptUnread())
        NoteInSendLog(LangLong(QStringLiteral("2666")));
}

void KaSender::logInterruption()
{
    SendJobRecord left;
    // A record that is still there is the sign of an unfinished send, as step 9 and the other
    // endings remove it. Without one there is nothing to log.
    if (m_job.letterId.isEmpty() || !ReadSendJobRecord(WebUploadDir, left))
        return;
    // "Cancelled" only when the user cancelled; else what stopped the send,
    // as the user saw it (with the server's words where it had any).
    const QString cause = m_userCancelled ? LangLong(QStringLiteral("2030"))
        : m_lastMessage.isEmpty()         ? statusCaption(18)
                                          : m_lastMessage;
    // A host that cannot run the job as it stands is not mended by a resume.
    const bool hostCannotRun = !m_userCancelled && JobCannotRunOnHost(m_lastMessageCode);
    // Message 2590 takes the cause. The second line depends on how far the send came: from step 5
    // on the job's files were on the host and requests may have gone out, before that they had
    // not.
    AppendSendLog(m_job.letterId,
                  {LangLong(QStringLiteral("2590")).arg(cause),
                   LangLong(hostCannotRun                ? QStringLiteral("2751")
                                : m_currentSendStep >= 5 ? QStringLiteral("2591")
                                                         : QStringLiteral("2592"))});
    // This text replaces a final status set earlier, for instance one that speaks of resuming. The
    // general text fills in only where no status was set.
    if (hostCannotRun)
        m_finalStatus = LangLong(QStringLiteral("2751"));
    else if (m_finalStatus.isEmpty())
        m_finalStatus = LangLong(QStringLiteral("2589"));
}

void KaSender::RunServerCheck()
{
    m_cancelled = false;
    if (m_window)
        m_window->setCancelEnabled(true);
    ShowSenderStatus(LangLong(QStringLiteral("2041")));
    // Held in memory only. In this mode CancelSend uses it to break off a running FTP call and
    // stores no step.
    m_currentSendStep = 3;
    if (settingsComplete() && openAndFindFolders()) {
        if (m_window) {
            m_window->setImageIndex(7);
            m_window->setAnimation(SenderView::Animation::Download, true);
        }
        ShowSenderStatus(LangLong(QStringLiteral("2042")));
        if (m_folders.FindScriptFolder())
            m_folders.fetchAndDeleteJobFiles(m_jobSourceFolder);
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Download, false);
    }
    endFtpPhase();
    if (!aborted()) {
        if (!m_job.letterId.isEmpty())
            WriteSendStatus(m_job.letterId, 1, m_job.recipientCount);
        ShowSenderStatus(LangLong(QStringLiteral("2043")));
    }
    finishRun();
}

// Runs while a phase waits further down the call stack. It sets the flags first, so that the phase
// stops once control returns to it, and leaves the closing of the link and the final steps to that
// phase.
void KaSender::CancelSend()
{
    // The waits below serve events, so a second click could otherwise enter this method again.
    if (m_inCancel)
        return;
    m_inCancel = true;
    if (m_window)
        m_window->setCancelEnabled(false);
    m_cancelled = true;
    m_userCancelled = true;
    if (m_window) {
        m_window->setAnimation(SenderView::Animation::Upload, false);
        m_window->setAnimation(SenderView::Animation::Download, false);
        m_window->showImage(2);
    }
    statusLine(statusCaption(18));
    // The stored step tells a resume where to go on: 3 becomes 4 and uploads again, 5 and 7 become
    // 6 and go on mailing, 11 becomes 8 and cleans up. In steps 3 and 11 an FTP call may be
    // running and is broken off. The other modes store nothing.
    if (m_senderMode == 1 || m_senderMode == 2) {
        if (m_currentSendStep == 3 || m_currentSendStep == 11)
            m_link.shell().CancelFtpCall();
        if (m_currentSendStep == 3)
            StoreCancelStep(4);
        else if (m_currentSendStep == 5 || m_currentSendStep == 7)
            StoreCancelStep(6);
        else if (m_currentSendStep == 11)
            StoreCancelStep(8);
    } else if (m_currentSendStep == 3) {
        m_link.shell().CancelFtpCall();
    }
    // Waits that a cancel does not shorten, since the cancel is set already and each of the two
    // captions is to stay for a second.
    oneSecondWait(false);
    statusLine(statusCaption(30));
    oneSecondWait(false);
    // Set so that logInterruption finds a final status and does not put its general text there.
    m_finalStatus = statusCaption(30);
    m_inCancel = false;
}
