#pragma once
// What the send window keeps between openings (ism.def) and its counting
// rules. No widgets.
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct SendWindowState {
    QString letterId;           // 000: empty for the no-letter entry
    QString templateName;       // 001
    QString edition;            // 002
    int subscriberRegister = 0; // 003
    int emailLists = 0;         // 004
    int quickList = 0;          // 005
    QString subject;            // 006 (written, not read)
    QStringList listFiles;      // 100, 101...: "<list ID>.mlst"
    QStringList quickEntries;   // 100000, 100001...
};

// The file's text: "[ISM]", then one key=value line per value in key order,
// each ended by CR LF (the writer adds the file's last CR LF). Line breaks
// are taken out of values, so no value can break the file.
QString ismText(const SendWindowState& state);

// Reads ism.def: values trimmed, empty when missing. A count larger than the
// entries present stops at the first missing entry. A missing file gives the
// empty state (and is not created).
SendWindowState readIsm(const QString& path);

// The send window's count of a source: the values that pass the address
// rule (the send job packs only those).
qint64 countSendableAddresses(const QStringList& values);

// <ProgramDir>/data/ism.def
QString ismPath();

// The name of the record an unfinished send keeps in the upload folder.
QString sendJobRecordFileName();
// True when the upload folder holds such a record: a new send is not
// prepared over it (the preparation empties the folder), the unfinished one
// is resumed or ended first.
bool unfinishedSendRecorded(const QString& uploadFolder);
