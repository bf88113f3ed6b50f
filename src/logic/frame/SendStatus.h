#pragma once
// The steps of a send job, recorded in the letter's index and its send.log.
//
// Steps: 1 prepared, 3 uploading, 5 uploaded, 7 mailing, 9 sent; a cancel
// records 4 (during the upload), 6 (after it) or 8 (during the clean-up).
// A letter whose index key Send is 9 counts as sent.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Stores Send, SendDate ("YYYY-MM-DD") and SendTime ("HH:MM") in the letter's
// index, adds the address count to SendListLen when it is above 0, and adds a
// status line to send.log. Step 1 begins a new job: a heading line is added
// after the earlier jobs' lines (the log keeps every job), and the letter's
// state before the job is kept (SendBefore) unless the letter stood at step 1
// already. A later step on a letter without a log starts it with a legend line.
void WriteSendStatus(const QString& letterId, qint16 step, qint32 addressCount);

// Adds lines to the letter's send.log (the job's outcome).
void AppendSendLog(const QString& letterId, const QStringList& lines);

// Puts Send, SendDate and SendTime back as they were before the job that
// step 1 began: for a job that mailed nobody.
void RestoreSendStatusBefore(const QString& letterId);

// Adds a line of its own (a note on the link or the server) to send.log.
void AppendSendLogNote(const QString& letterId, const QString& text);

// The words of a send.log line in the user's language: the language file's
// [Str] text `code`, or `english` where the file lacks it.
QString SendLogText(const QString& code, const QString& english);

// <LettersDir>/<letter>/send.log
QString sendLogPath(const QString& letterId);
