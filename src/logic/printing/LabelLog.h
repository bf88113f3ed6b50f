#pragma once
// The label print log, data/print.log: one entry for every completed print of
// all labels, oldest first. An entry is an empty line, the date and time
// ("YYYY-MM-DD HH:NN.SS") followed by 15 underscores, the sheets line and the
// labels line; the file ends with one more empty line.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace printing {

QString printLogPath();

// The four lines of an entry, each preceded by CR LF, in the current language.
QString printLogEntry(const QDateTime& when, qint32 sheets, qint32 labels);

// Appends an entry for now. A log that exists but cannot be read is left as
// it is (the read already showed its disk error) and false comes back.
bool SavePrintLog(qint32 sheets, qint32 labels);

// Writes the log window's text as the whole file. An empty text writes an
// empty log (the user emptied it on purpose). False when it was not written.
bool savePrintLogText(const QString& text, const QString& callerTag);

} // namespace printing
