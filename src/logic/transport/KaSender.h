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
    // FTP host and port, the FTP root, newsletter and CGI folders.
    QString host, port, rootFolder, newsFolder, cgiFolder;
    QString subject;
};

// True when the record names where its job was uploaded and `host`, `port`
// or one of the folders differs from it: the job cannot go on from there.
bool SendJobMovedFrom(const SendJobRecord& record, const QString& host, const QString& port,
                      const QString& rootFolder, const QString& newsFolder, const QString& cgiFolder);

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
    bool sendCancelled() const { return m_cancelled; }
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
    void reportOutcome();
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
    // The FTP host and folders the job record names, in place of today's.
    void useRecordedPlaces();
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

    // the start script asked before the upload and before the mailing
    // (KaSenderProbe.cpp)
    ProbeAnswer probeStartScript();
    // Before the upload: false (said, nothing uploaded) when the script's
    // address redirects.
    bool CheckScriptAddress();
    // After the upload: true when the script answers as itself, after the
    // deny rule was removed where the host does not allow it; else the send
    // stops before any mailing (said).
    bool StartScriptAnswers();
    void stopScriptShownAsFile(const ProbeAnswer& answer);

    // link safety (SendSecurity.cpp)
    bool CheckFtpTls(const QString& host, const FtpTlsState& tls);
    // A link without TLS: used as it is where the host never spoke TLS;
    // asked about (default No) where it did; a failure where FEAT listed
    // AUTH TLS and the server refused it, or a first handshake failed.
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

    // run state
    bool m_cancelled = false;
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
    QString m_lastMessage;  // the last message the user saw in this run
    SendJobRecord m_record; // the record a resume or an ending started from
    bool m_haveRecord = false;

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
