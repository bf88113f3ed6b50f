#pragma once
// The steps of a send job, recorded in the letter's index and its send.log.
//
// Steps: 1 prepared, 3 uploading, 5 uploaded, 7 mailing, 9 sent; a cancel
// records 4 (during the upload), 6 (after it) or 8 (during the clean-up).
// A letter whose index key Send is 9 counts as sent.
#include <QString>
#include <QtGlobal>

// Stores Send, SendDate ("YYYY-MM-DD") and SendTime ("HH:MM") in the letter's
// index, adds the address count to SendListLen when it is above 0, and adds a
// status line to send.log. Step 1 starts the log afresh with a heading line;
// a later step on a letter without a log starts it with a legend line.
void WriteSendStatus(const QString& letterId, qint16 step, qint32 addressCount);

// Adds a line of its own (a note on the link or the server) to send.log.
void AppendSendLogNote(const QString& letterId, const QString& text);

// <LettersDir>/<letter>/send.log
QString sendLogPath(const QString& letterId);
