#pragma once
// The two small files every send job carries to the web server: the start
// script vexsend.pl, which the web server runs as CGI for each job request,
// and its settings file vexsend.ini, which tells the server modules how to
// mail this job. Both are written into the upload folder when the send
// starts and uploaded with the job in text mode.
//
// The start script finds its modules in its own folder, and its first line
// ends with LF alone, so a server that keeps the CR of text uploads still
// runs it. Settings values lose CR and LF: a value cannot break the file.
#include <QList>
#include <QPair>
#include <QString>

QString VexSendPlName();  // "vexsend.pl"
QString VexSendIniName(); // "vexsend.ini"

// The interpreter line as the start script writes it: `key09` without CR and
// LF, with "#!" put in front when it lacks one (empty stays empty).
QString InterpreterLine(const QString& key09);

// Writes <folder>/vexsend.pl; returns the text written. One start script
// serves every job in its folder: it names no settings file, and each
// request runs the job whose settings file holds the request's job code.
// So its text is the same for every job with the same interpreter line.
QString WriteVexSendPl(const QString& firstLine, const QString& folder);

// Writes <folder>/<settingsName> with the job's values, the page `pageName`
// and the text of the pack index at `packIndexPath`; returns the text
// written.
QString WriteVexSendIni(const QString& jobCode, const QString& batchSize, const QString& sender,
                        const QString& mailerPath, const QString& subject, const QString& reportMode,
                        const QString& reportAddress, const QString& folder, const QString& packIndexPath,
                        const QString& settingsName = VexSendIniName(),
                        const QString& pageName = QStringLiteral("index.html"));

// The values of a job's settings file that come from the settings of the
// program (key and value, in file order): everything the server reads but
// the job's progress and its batch index.
QList<QPair<QString, QString>> JobSettingsEntries(const QString& jobCode, const QString& batchSize,
                                                  const QString& sender, const QString& mailerPath,
                                                  const QString& subject, const QString& reportMode,
                                                  const QString& reportAddress, const QString& pageName);

// The settings file of a running job as the server keeps it (`hostText`),
// with the values of `entries` put in place of its own: each key once, where
// it stood, new keys after the others. Everything else, the job's progress
// (current batch, counters, refusals, completion) and its batch index, stays
// as the server wrote it, line ends included. Empty when `hostText` is not
// the settings file of the job `jobCode` (no entry section, another code).
QString RewriteJobSettings(const QString& hostText, const QList<QPair<QString, QString>>& entries,
                           const QString& jobCode);
