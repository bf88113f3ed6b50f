#pragma once
// The send engine: runs one send job from start to end inside the transfer
// window. Upload (FTP: pictures, page, batch files, start script, settings
// file, the nine server modules), mailing (one HTTP request per batch until
// the server confirms the job), clean-up (copies of the settings and batch
// files into sav, the job removed from the server). Every step shows itself
// in the window, the step reached is stored in the letter, and a cancel or
// an interruption leaves a job record that a resume completes.
//
// Modes: 1 full send; 2 resume (from the job record: the job's settings on
// the server are written afresh from today's settings, its code, batches and
// progress kept); 3 server check (fetch and remove what a job left on the
// server); 4 end the recorded job (a declined resume: its files fetched and
// removed from the server where it started, then the record forgotten).
//
// The FTP work goes through the guarded link (GuardedFtp): a lost link is
// restored, a refused command is retried up to a limit and then asked about,
// and every retry loop is bounded. The folder and file work is ServerFolders'.
#include "transport/GuardedFtp.h"
#include "transport/JobFileNames.h"
#include "transport/SendReport.h"
#include "transport/SenderView.h"
#include "transport/ServerFolders.h"
#include "transport/StartScriptProbe.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QTimer;
class KaSenderHTTPConnection;
class FtpCertificatePins;

// The job the send window prepared (its letter record for the send).
struct SendJob {
    QString letterId;
    QString letterName;
    QString subject;
    qint32 recipientCount = 0;
    QString packIndexPath; // empty: <upload folder>/packindex
};

// The job record kept in the upload folder while a send is unfinished.
struct SendJobRecord {
    QString letterId;
    QString letterName;
    qint32 recipientCount = 0;
    QString jobCode;
    QString jobName;        // the job's file names (JobFileNames); empty: the old fixed names
    bool confirmed = false; // the server confirmed the mailing
    // Where the job was uploaded (empty in records that predate them): the
    // FTP host and port, the FTP root, newsletter and CGI folders, and the
    // account (FTP user name) it was uploaded with. The password is never
    // kept here: it goes only to the host and account it was typed for.
    QString host, port, rootFolder, newsFolder, cgiFolder;
    QString user;
    QString subject;
};

// True when the record names where its job was uploaded and `host`, `port`
// or one of the folders differs from it: the job cannot go on from there.
bool SendJobMovedFrom(const SendJobRecord& record, const QString& host, const QString& port,
                      const QString& rootFolder, const QString& newsFolder, const QString& cgiFolder);

// True when the record names the host and account it was uploaded with and
// they are not `host` and `user`: work on the job needs that account's
// password, not today's (a password goes only to the host and account it
// was typed for; another port of the same host is the same machine). A
// record without an account (from before accounts were kept) on today's
// host counts as today's account.
bool SendJobAccountDiffers(const SendJobRecord& record, const QString& host, const QString& user);

// True for the code of a message that says the web server cannot run the
// job as it stands (no resume mends it): send.log and the window say so in
// place of "you can resume it".
bool JobCannotRunOnHost(const QString& messageCode);

// Name of the record in the upload folder: no upload set takes it.
QString SendJobRecordName();
bool ReadSendJobRecord(const QString& uploadFolder, SendJobRecord& record);
bool SaveSendJobRecord(const QString& uploadFolder, const SendJobRecord& record);
void RemoveSendJobRecord(const QString& uploadFolder);

// The status word of a start-script reply: the start of its last non-empty
// line ("OK 200", "NOK 400", "NOK 401", "NOK 402", "NOK 600", "NOK 601", "NOK 602"),
// upper case; empty when that line begins with none of them. "NOK 401" is a
// mailer fault on the server: the address stays pending and the line before
// names the cause.

QString StatusWordOf(const QString& reply);

// A fresh job code: 20 decimal digits from the system's random source.
QString NewJobCode();

// How the mailing ended, by the server's last answer.
enum class MailingResult {
    NotConfirmed,    // refused ("NOK 600"), too many failed requests, or stopped
    Completed,       // "OK 200": this mailing completed the job
    CompletedBefore, // "NOK 601": the job was complete already
    NothingToSend,   // "NOK 602": no batch to mail
    OnlyRefusedLeft, // "NOK 402": only addresses the mailer refuses are left
};

class KaSender : public QObject, private SendContext {
    Q_OBJECT
public:
    explicit KaSender(QObject* parent = nullptr);
    ~KaSender() override;

    // ---- what the caller sets before the window runs the job
    void SetSenderMode(qint16 mode) { m_senderMode = mode; }
    qint16 senderMode() const { return m_senderMode; }
    void SetSendJob(const SendJob& job) { m_job = job; }
    // Stored form of the FTP password: decode gives false for a value that
    // does not decrypt; encode gives the stored form. Without a decoder a
    // stored password is not usable and the prompt asks; without an encoder a
    // typed password is never stored.
    void setPasswordCodec(std::function<bool(const QString&, QString&)> decode,
                          std::function<QString(const QString&)> encode);
    // Where the clean-up puts the copies (default <program folder>/sav).
    void setSaveCopiesFolder(const QString& folder) { m_places.saveCopiesFolder = folder; }

    // ---- the window's calls
    void SetStatusCaption(int index, const QString& text);
    QString statusCaption(int index) const override;
    // Fills the status table from the language file (2000 + i).
    void LoadStatusCaptions();
    void InitSender(SenderView* window);
    void RunSender();
    void CancelSend();
    bool isCancelling() const { return m_inCancel; }

    // ---- state, for the window and for tests
    qint16 currentSendStep() const { return m_currentSendStep; }
    // The send stopped (by the user, or by a check that said why).
    bool sendCancelled() const { return m_cancelled; }
    // The user stopped it: Cancel, or Cancel on the password prompt.
    bool userCancelled() const { return m_userCancelled; }
    MailingResult mailingResult() const { return m_mailingResult; }
    QString serverReply() const { return m_serverReply; }
    QString jobCode() const { return m_jobCode; }
    const JobFileNames& jobFileNames() const { return m_names; }
    QString scriptUrl() const { return m_scriptUrl; }
    int requestCount() const { return m_requestCount; }
    // The requests to the start script that mail nothing (before the upload
    // and before the mailing).
    int probeCount() const { return m_probeCount; }
    // What the job did for its addresses, as known at its end.
    const SendReport& report() const { return m_report; }
    bool settingsComplete() const;
    // Before a send or a resume: every setting the send needs is filled in
    // and the sender passes the address rule; else the message that names
    // the setting, and false.
    bool settingsAllowSending();
    static QString ToForwardSlashes(QString path);
    QString SenderMessageText(int n) const override;
    // The script address: key 08, 06, 05 and "vexsend.pl" joined with one
    // "/" between the parts ("\" becomes "/").
    static QString JoinScriptUrl(const QString& home, const QString& cgi, const QString& folder,
                                 const QString& script);

    // The server folders found (empty between connections), for tests.
    QString homeFolder() const { return m_link.homeFolder(); }
    QString scriptFolderPath() const { return m_folders.scriptFolderPath(); }

Q_SIGNALS:
    // A status text shown (also the ones without a pause), for the log of tests.
    void statusShown(const QString& text);

private:
    // the run (KaSender.cpp)
    void RunFullSend();
    void ResumeSend();
    void RunServerCheck();
    void EndJobOnHost();
    // Resume: false (said) when the job was uploaded elsewhere than today's
    // settings say; the user may end it there.
    bool jobIsWhereSettingsSay();
    // Resume: the job's settings file on the server rewritten from today's
    // settings (the start script too); false (said) when it could not be.
    bool RefreshJobSettings();
    // The files of today's settings written afresh into the upload folder.
    // The job's settings file in the upload folder: the one at `path` with
    // today's settings in place (its progress kept), the start script with
    // today's interpreter line. False when `path` is not the job's.
    bool rewriteJobSettingsFrom(const QString& path);
    void rewriteLocalJobSettings();
    // A declined or moved job: its files fetched and removed from the server
    // where it started; the record forgotten only when none is left there.
    void endJobWork();
    QList<QPair<QString, QString>> todaysJobSettings() const;
    // The send ended without completing: the cause the user saw and whether
    // the job waits on the server, into send.log.
    void logInterruption();
    // A clean-up that kept the protection for another job's files says so in send.log.
    void noteOtherJobsLeft();
    // Setting up a run: false (said) when the settings do not allow it.
    bool startRun();
    void uploadMailAndCleanUp();
    void mailAndCleanUp();
    void finishRun();
    void cleanUpAndFinish();
    // `copiesRead`: the server's copies of the job's files were read, so an
    // address without a status in them was not mailed (not "unknown").
    void reportOutcome(bool everyAddress = false, bool copiesRead = false);
    void reportEveryAddress();
    // The server's copies in sav taken into the report (and the status of
    // every address saved beside them); returns how many batch copies.
    int takeServerCopies(const QDateTime& since);
    void endOrKeepRefusedLeft();
    QString lastAnswer() const;
    // An FTP phase: connect and find the folders, `work`, and end the link.
    bool ftpPhase(bool checkCertificate, const std::function<void()>& work);
    bool UploadPhase();
    MailingResult MailingPhase();
    bool CleanUpPhase();
    bool openAndFindFolders();
    void endFtpPhase();
    void PostJobRequest();
    // The pause between two requests; `why` names a failed request.
    void BatchPause(const QString& why = QString());
    void SetSendStep(qint16 step);
    void StoreCancelStep(qint16 step);
    void storeStep(qint16 step);
    void ShowSenderStatus(const QString& text);
    void waitForTimer(QTimer* timer, bool cancelShortens);
    void saveRecord();
    // The FTP host, folders and account the job record names, in place of
    // today's (where the account is not today's, without a password).
    void useRecordedPlaces();
    // Before work on the recorded host: where its account is not today's,
    // that account's password is asked for, naming host and account; false
    // (what stays there said) when the user declines or the record names no
    // account for another host.
    bool recordedAccountReady();
    // The record of a job on another host or account that cannot be worked
    // on now: says what stays there, and forgets the record when the user
    // asks for it.
    void leftOnOtherHost();
    QString kanet(const QString& key) const;

    // what the link and the folder work use (SendContext)
    bool aborted() const override { return m_cancelled; }
    void AbortSend() override { m_cancelled = true; }
    SenderView* window() const override { return m_window; }
    void statusLine(const QString& text) override;
    void windowMessage(const QString& text, const QString& code = QString()) override;
    void errorFrame() override;
    void oneSecondWait(bool cancelShortens) override;
    void NoteInSendLog(const QString& text) override;
    void noteStopCause(const QString& cause) override;

    // the start script asked before the upload and before the mailing
    // (KaSenderProbe.cpp)
    ProbeAnswer probeStartScript();
    // Before the upload: false (said, nothing uploaded) when the script's
    // address redirects.
    bool CheckScriptAddress();
    // Once the shared files are up and before the job's own files go up
    // (and before a resumed mailing): true when the script answers as
    // itself. After a 403 or 500 the deny rule is removed and the script
    // asked again; the rule stays away only when the script then answers as
    // itself, else it is put back at once. Otherwise the send stops before
    // any mailing, naming the web server's answer (said).
    bool StartScriptAnswers();
    void stopScriptShownAsFile(const ProbeAnswer& answer);
    // FTP work in the script folder: on the upload's open link, else in an
    // FTP phase of its own.
    void scriptFolderWork(const std::function<void()>& work);

    // link safety (SendSecurity.cpp)
    bool CheckFtpTls(const QString& host, const FtpTlsState& tls);
    // A link without TLS: used as it is where the host never spoke TLS (also
    // when FEAT listed AUTH TLS and the server refused it, said in send.log)
    // or the user said it no longer does ("plain since"); asked about
    // (default No) where it did; a failure where a host that spoke TLS lists
    // AUTH TLS and refuses it, or a first handshake failed.
    bool CheckFtpWithoutTls(const QString& host, const FtpTlsState& tls, const FtpCertificatePins& pins);
    void NoteTlsOnce(const QString& note);
    bool CheckWebCertificate();

    // settings and job
    qint16 m_senderMode = 1;
    SendJob m_job;
    std::function<bool(const QString&, QString&)> m_decode;
    std::function<QString(const QString&)> m_encode;
    SenderView* m_window = nullptr;
    std::array<QString, 51> m_statusCaptions;
    FtpLinkSettings m_ftp;
    ServerPlaces m_places;
    QString m_jobSourceFolder, m_pictureSourceFolder;
    QString m_jobCode, m_scriptUrl;
    JobFileNames m_names;
    bool m_pauseOn = false;
    int m_pauseMs = 0;
    bool m_initialized = false;
    bool m_settingsIncompleteShown = false;
    bool m_passwordCancelled = false;      // Cancel on the password prompt
    bool m_recordInTheWay = false;         // a full send while another job is recorded
    bool m_recordedPasswordNeeded = false; // the recorded account's password is not known yet

    // run state
    bool m_cancelled = false;
    bool m_userCancelled = false;
    qint16 m_currentSendStep = 0;
    MailingResult m_mailingResult = MailingResult::NotConfirmed;
    QString m_serverReply;
    int m_requestCount = 0;
    int m_probeCount = 0;
    bool m_inCancel = false;
    bool m_confirmed = false;
    SendReport m_report;
    QString m_finalStatus;  // the counts, shown last
    QString m_finalMessage; // the addresses not mailed, shown before the window closes
    QString m_lastMessage;  // the last message the user saw in this run (or the cause of a stop)
    QString m_lastMessageCode;
    SendJobRecord m_record; // the record a resume or an ending started from
    bool m_haveRecord = false;

    bool m_ftpLinkOpen = false;   // the upload's link is open (the probe runs inside it)
    bool m_scriptRefused = false; // the web server refused to run the start script as it stands
    bool m_uploadProbed = false;  // the upload asked the start script (and it answered)
    bool m_jobFilesLeft = false;  // a refused upload could not remove what an earlier one left

    // the FTP phases' pieces
    GuardedFtp m_link;
    ServerFolders m_folders;

    // timers (scaled by the platform's time scale)
    QTimer* m_timeTimer = nullptr;
    QTimer* m_tmrPatch = nullptr;

    KaSenderHTTPConnection* m_http = nullptr;
    QString m_lastTlsNote; // the link's security, as last written to the log
    QSet<QString> m_plainAllowed; // "host:port" the user allowed without TLS in this send
};
