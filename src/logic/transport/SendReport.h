#pragma once
// What a send job did for each of its addresses, told to the user at its end:
// how many of how many were mailed, and which were not, with the server's
// reason. The addresses come from the job's batch files in the upload folder;
// their statuses from the start script's replies (each handled address has a
// line "address=status", each address left to the mailer's refusal a "Left"
// line) and, where they were fetched during the clean-up, from the server's
// own copies of the batch files, which hold every status and, for an address
// still pending, the mailer's last refusal.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct AddressOutcome {
    QString address;
    QString reason; // empty when mailed
};

class SendReport {
public:
    // The addresses of the job, position by position, from <folder>/packindex
    // and the batch files it names. False when the index cannot be read.
    bool readJob(const QString& uploadFolder);
    // The statuses a start-script reply gives (later ones win).
    void takeReply(const QString& reply);
    // The statuses in the server's copies of the job's batch files in
    // `copyFolder`, for copies written at or after `since` (older ones belong
    // to another job). Returns how many copies were taken.
    int takeCopies(const QString& copyFolder, const QDateTime& since);

    // The statuses in the server's copy of a progress file (news.progress in
    // `copyFolder`, written at or after `since`): who a request that was
    // stopped mailed before the batch file took it. True when one was taken.
    bool takeProgress(const QString& copyFolder, const QDateTime& since);

    int total() const { return int(m_addresses.size()); }
    int mailed() const;
    // The addresses mailed, those that failed for good (with the reason) and
    // those not mailed yet (no status), each in job order.
    QStringList mailedAddresses() const;
    QList<AddressOutcome> failed() const;
    QList<AddressOutcome> pending() const;
    // Every address of the job with its status, one "address=status" line
    // each ("1", "0 - reason", or "not mailed"), saved at `path`.
    bool saveStatusList(const QString& path) const;
    // Every address not mailed, in job order, with its reason.
    QList<AddressOutcome> notMailed() const;
    // True when a status is known for at least one address of the job.
    bool anyKnown() const;

    // The status lines of a reply: address => status, in reply order.
    static QList<QPair<QString, QString>> replyStatuses(const QString& reply);
    // The addresses a "NOK 402" reply names as left, each with the mailer's
    // status ("Left (i) refused by the mailer: <address> - <status>").
    static QList<AddressOutcome> leftAddresses(const QString& reply);
    // The line before the status word of a reply: the cause the server gives
    // for a mailer fault. Empty when there is none.
    static QString causeLine(const QString& reply);
    // The reason for a status: the text after "0 - ", or a plain text for
    // a bare "0" and for no status at all.
    static QString reasonOf(const QString& status);

private:
    QStringList m_addresses;
    QStringList m_batchNames;
    QHash<QString, QStringList> m_batchAddresses; // by the batch copy's name
    QHash<QString, QString> m_status;
    // Addresses not mailed yet that the mailer refused when last tried, with
    // its answer: still pending, not failed.
    QHash<QString, QString> m_refusedReason;
};
