#pragma once
// One send job on disk: the address work files in web/temp, the numbered
// batch files and packindex in web/upl, the letter page with its pictures,
// and send step 1 in the letter.
//
// A job is prepared whole or not at all: any source, work file, batch file,
// packindex or page that cannot be read or written, and any file of upl that
// cannot be deleted, shows its message and ends the preparation with nothing
// recorded.
#include "sending/LetterObject.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class AddressSources;

struct SendJobSources {
    bool subscriberRegister = false;
    bool emailLists = false;
    bool quickList = false;
    QStringList listFiles;    // "<list ID>.mlst", in the window's order
    QStringList quickEntries; // as the quick list holds them
};

// Prepares the job of `letter` (LetterId, ArticleIds, TemplateName, Edition,
// MailSubject filled by the caller). On success `letter` gets its
// RecipientCount and PackIndexPath and true comes back.
bool MakeUploadFiles(LetterObject& letter, const SendJobSources& sources, AddressSources* addressSources);

// Whether the bytes of a work file entry pass the address rule (only such
// entries are packed).
bool isPackableAddress(QByteArrayView address);

// Batch file name of batch `number`: six digits with leading zeros (more
// when the number needs them) and ".pack".
QString batchFileName(qint64 number);
