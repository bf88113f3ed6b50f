#pragma once
// The web server settings file kanet: section "FTP", keys "00" to "14", "P"
// (passive data connections) and "Db" (skip repeated addresses). The rules
// of the internet settings dialog live here, so they work without a window.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace netsettings {

inline constexpr int FieldCount = 15;
enum Field : int {
    FtpHost = 0,
    FtpPort = 1,
    FtpUser = 2,
    FtpPassword = 3,
    PublicHtmlFolder = 4,
    NewsletterFolder = 5,
    CgiBinFolder = 6,
    ScriptRights = 7,
    HomePage = 8,
    PerlPath = 9,
    SendmailPath = 10,
    BatchSize = 11,
    Pause = 12,
    SenderAddress = 13,
    AlternativeSubject = 14,
};

struct Values {
    QString fields[FieldCount]; // the password in clear, as the dialog shows it
    bool passive = false;
    bool skipDuplicates = false;
};

// "00" .. "14"
QString keyName(int field);

// One key of section "FTP" of the file, trimmed; empty when missing.
QString readKey(const QString& key, const QString& path);

// The file as the dialog shows it: the password opened, and the dialog's
// values for empty keys (port "21", home page "http://", batch size "50",
// pause "60").
Values load(const QString& path);

// Writes keys 00 to 14, then "P" and "Db", the password protected. When the
// password cannot be protected nothing is written and the result is false.
bool save(const Values& values, const QString& path);

// Leaving the batch size field: a value below 10 (empty counts as 0) becomes
// "50". Leaving the pause field: below 30 becomes "60".
QString batchSizeAfterLeaving(const QString& text);
QString pauseAfterLeaving(const QString& text);
// Leaving the home page field: a "/" is appended when the text lacks one.
QString homePageAfterLeaving(const QString& text);

// OK, first step: "/", "http://" and "https://" alone are cleared.
QString homePageBeforeSaving(const QString& text);
// OK, first step: a text of more than six characters must begin with
// "http://" or "https://".
bool homePageAccepted(const QString& text);
QString homePageRefusal(); // the message shown when it does not

// Fields that a send cannot do without: FTP host and user name, the public
// HTML, newsletter and CGI-BIN folders, home page, Perl and Sendmail paths
// and the sender address. The dialog marks them and does not save one of
// them blank. (The password is asked for at send time when it is not kept.)
bool isRequiredForSending(int field);
// The first field of the file that a send needs and that is empty (the
// password aside, which is asked for at send time), in the order of the
// settings window; -1 when all are there.
int firstMissingForSending(const QString& path);
// The number of a field's caption label (Cap "1530" and two digits); -1 for
// the alternative subject, which has none.
int labelOfField(int field);
// A field's name as the user reads it: its caption without the colon.
QString fieldName(int field);

// Fields that are checked when blank at OK (all but port, password, batch
// size and pause), in the order checked: a required one is refused, any
// other raises a question.
bool isAskedWhenBlank(int field);
QList<int> blankAskedFields(const Values& values);

// What the send job reads: the batch size as a whole number, 30 when it is
// missing, empty or below 1 (also without a settings file); and the
// duplicate rule, on when "Db" reads as 1.
qint64 packSize(const QString& path);
bool skipDuplicates(const QString& path);

} // namespace netsettings
