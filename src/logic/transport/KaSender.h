#pragma once
// The send engine: runs one send job from start to end inside the transfer
// window. Upload (FTP: pictures, page, batch files, start script, settings
// file, the nine server modules), mailing (one HTTP request per batch until
// the server confirms the job), clean-up (copies of the settings and batch
// files into sav, the job removed from the server). Every step shows itself
// in the window, the step reached is stored in the letter, and a cancel or
// an interruption leaves a job record that a resume completes.
//
// Modes: 1 full send; 2 resume (from the job record, no job file rewritten);
// 3 server check (fetch and remove what a job left on the server).
//
// The FTP work is guarded (GuardedFtp.cpp): a lost link is restored, a
// refused command is retried up to a limit and then asked about, and every
// retry loop is bounded. The folder and file work is in ServerFolders.cpp.
#include "transport/JobFileNames.h"
#include "transport/KaSenderFTPShell.h"
#include "transport/SenderView.h"
#include "transport/SendReport.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QTimer;
class KaSenderHTTPConnection;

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
};

// Name of the record in the upload folder: no upload set takes it.
QString SendJobRecordName();
bool ReadSendJobRecord(const QString& uploadFolder, SendJobRecord& record);
bool SaveSendJobRecord(const QString& uploadFolder, const SendJobRecord& record);
void RemoveSendJobRecord(const QString& uploadFolder);

// The status word of a start-script reply: the start of its last non-empty
// line ("OK 200", "NOK 400", "NOK 401", "NOK 600", "NOK 601", "NOK 602"),
// upper case; empty when that line begins with none of them. "NOK 401" is a
// mailer fault on the server: the address stays pending and the line before
// names the cause.

QString StatusWordOf(const QString& reply);

// A fresh job code: 20 decimal digits from the system's random source.
QString NewJobCode();

class KaSender : public QObject {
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
    void setSaveCopiesFolder(const QString& folder) { m_saveCopiesFolder = folder; }

    // ---- the window's calls
    void SetStatusCaption(int index, const QString& text);
    QString statusCaption(int index) const;
    // Fills the status table from the language file (2000 + i).
    void LoadStatusCaptions();
    void InitSender(SenderView* window);
    void RunSender();
    void CancelSend();
    bool isCancelling() const { return m_inCancel; }

    // ---- state, for the window and for tests
    qint16 currentSendStep() const { return m_currentSendStep; }
    qint16 sendCancelFlag() const { return m_sendCancelFlag; }
    qint16 mailingResult() const { return m_mailingResult; }
    QString serverReply() const { return m_serverReply; }
    QString jobCode() const { return m_jobCode; }
    const JobFileNames& jobFileNames() const { return m_names; }
    QString scriptUrl() const { return m_scriptUrl; }
    int requestCount() const { return m_requestCount; }
    // What the job did for its addresses, as known at its end.
    const SendReport& report() const { return m_report; }
    bool settingsComplete() const;
    // Before a send or a resume: every setting the send needs is filled in
    // and the sender passes the address rule; else the message that names
    // the setting, and false.
    bool settingsAllowSending();
    static QString ToForwardSlashes(QString path);
    static bool FolderHasEntries(const QString& path);
    QString SenderMessageText(int n) const;
    // The script address: key 08, 06, 05 and "vexsend.pl" joined with one
    // "/" between the parts ("\" becomes "/").
    static QString JoinScriptUrl(const QString& home, const QString& cgi, const QString& folder,
                                 const QString& script);

    // The server folders found (empty between connections), for tests.
    QString homeFolder() const { return m_homeFolder; }
    QString scriptFolderPath() const { return m_scriptFolderPath; }

Q_SIGNALS:
    // A status text shown (also the ones without a pause), for the log of tests.
    void statusShown(const QString& text);

private:
    struct RetryCount {
        qint32 count = 0;
    };

    // engine (KaSender.cpp)
    void RunFullSend();
    void ResumeSend();
    void RunServerCheck();
    void finishRun();
    void cleanUpAndFinish();
    void reportOutcome();
    QString lastAnswer() const;
    bool UploadPhase();
    qint16 MailingPhase();
    bool CleanUpPhase();
    bool openAndFindFolders();
    void endFtpPhase();
    void PostJobRequest();
    void BatchPause();
    void SetSendStep(qint16 step);
    void StoreCancelStep(qint16 step);
    void storeStep(qint16 step);
    void ShowSenderStatus(const QString& text);
    void statusLine(const QString& text);
    void oneSecondWait(bool cancelShortens);
    void waitForTimer(QTimer* timer, bool cancelShortens);
    void ResetFtpState();
    void saveRecord();
    void windowMessage(const QString& text, const QString& code = QString());
    QString kanet(const QString& key) const;

    // guarded FTP work (GuardedFtp.cpp)
    qint16 OpenFtpSession(qint16 limit);
    qint16 ConnectToServer(qint16 limit);
    qint16 LogInToServer(qint16 limit);
    void ReadHomeFolder();
    qint16 GoToFtpRoot(qint16 limit);
    qint16 GoToCgiFolder(qint16 limit);
    void ReturnToFtpRoot();
    void ReturnToHomeFolder();
    void returnTo(const QString& target, bool toHome);
    QString GuardedPwd();
    qint16 GuardedCwd(const QString& folder);
    qint16 GuardedMkd(const QString& folder);
    qint16 GuardedRmd(const QString& folder);
    qint16 GuardedDele(const QString& fileName);
    qint16 GuardedList();
    qint16 GuardedChmod(const QString& rights, const QString& fileName);
    qint16 GuardedStorBinary(const QString& fileName, const QString& folder);
    qint16 GuardedStorAscii(const QString& fileName, const QString& folder);
    qint16 GuardedStorDirect(const QString& remoteName, const QString& text);
    qint16 GuardedRetr(const QString& fileName, const QString& folder);
    qint16 guarded(const std::function<qint16()>& call);
    void linkCheck();
    qint32 CountRetry(RetryCount& count, qint32 limit, const QString& question);
    QString retryQuestion(int firstText, const QString& subject, int triedText, const QString& times) const;
    QString pwdQuestion() const;
    qint16 TryCwd(const QString& folder);
    qint16 TryList();
    qint16 CwdOrMkd(const QString& folder);
    qint16 MakePath(const QString& path);
    void GoToPath(const QString& path);
    qint16 WalkPath(const QString& path);
    void Reconnect();
    qint16 ReconnectIfLost();
    void QuickReconnect();
    void CountReconnectFailure(qint32& count);
    void AbortSend() { m_sendCancelFlag = -1; }
    void MarkLinkDown() { m_ftpLinkUp = 0; }
    void errorFrame();
    bool aborted() const { return m_sendCancelFlag != 0; }

    // link safety and rights (SendSecurity.cpp)
    bool CheckFtpTls(const QString& host, const FtpTlsState& tls);
    bool CheckWebCertificate();
    void SetRights(const QString& rights, const QString& name);
    void NoteInSendLog(const QString& text);

    // server folders and file sets (ServerFolders.cpp)
    void PrepareServerFolders();
    void PreparePictureFolder();
    void PrepareScriptFolder();
    qint16 FindScriptFolder();
    void UploadPictures(const QString& localFolder);
    void UploadJobFiles(const QString& localFolder);
    void UploadScriptPackage();
    void StoreModule(const QString& name, const QString& text);
    void CleanUpServer(const QString& localFolder);
    void fetchAndDeleteJobFiles(const QString& localFolder);
    QString listingPath() const;

    // settings and job
    qint16 m_senderMode = 1;
    SendJob m_job;
    std::function<bool(const QString&, QString&)> m_decode;
    std::function<QString(const QString&)> m_encode;
    SenderView* m_window = nullptr;
    std::array<QString, 51> m_statusCaptions;
    QString m_ftpHost, m_ftpPort, m_ftpUser, m_ftpPassword;
    qint16 m_passiveMode = 0;
    QString m_ftpRootFolder, m_rizeduzaruFolder, m_letterFolder, m_cgiFolder, m_scriptFolder, m_chmodValue;
    QString m_jobSourceFolder, m_pictureSourceFolder, m_saveCopiesFolder;
    QString m_jobCode, m_scriptUrl;
    JobFileNames m_names;
    bool m_pauseOn = false;
    int m_pauseMs = 0;
    bool m_initialized = false;
    bool m_settingsIncompleteShown = false;

    // run state
    qint16 m_sendCancelFlag = 0;
    qint16 m_currentSendStep = 0;
    qint16 m_mailingResult = 0;
    QString m_serverReply;
    int m_requestCount = 0;
    bool m_inCancel = false;
    bool m_confirmed = false;
    SendReport m_report;
    QString m_finalStatus;  // the counts, shown last
    QString m_finalMessage; // the addresses not mailed, shown before the window closes

    // FTP session state
    KaSenderFTPShell m_shell;
    qint16 m_ftpLinkUp = 0;
    qint16 m_ftpLoggedIn = 0;
    QString m_homeFolder, m_ftpRootPath, m_cgiPath;
    qint16 m_cgiFound = 0;
    QString m_newsFolderPath, m_pictureFolderPath, m_scriptFolderPath;
    qint16 m_reconnectTries = 0;
    qint32 m_reconnectFailures = 0;
    // Countdowns that went on by themselves, per question (one retried command).
    QHash<QString, int> m_countdownsByItself;

    // timers (scaled by the platform's time scale)
    QTimer* m_timeTimer = nullptr;
    QTimer* m_tmrPatch = nullptr;
    QTimer* m_tmrRestoreConnection = nullptr;
    qint16 m_restoreTickLimit = 10;
    qint16 m_restoreTickCount = 0;

    KaSenderHTTPConnection* m_http = nullptr;
    QString m_lastTlsNote; // the link's security, as last written to the log
};
