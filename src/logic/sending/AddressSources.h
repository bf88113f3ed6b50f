#pragma once
// Where the send preparation gets its addresses from the subscriber
// register and the address lists. The readers of the register's database and
// of the list files belong to the subscriber code; the send window and the
// send job see them only through this interface, as plain lists.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class AddressSources {
public:
    // Stands in a work file for a character that Windows-1252 cannot store:
    // a byte that Windows-1252 leaves undefined, which the address rule
    // refuses as it refuses every byte above 127. A '?' there would turn
    // "jał@example.org" into the valid, and different, "ja?@example.org".
    static constexpr char NoAddressByte = '\x81';

    virtual ~AddressSources() = default;

    enum class Read { Ok, Unreadable };

    // The EMail value of every register record, unchanged, in the register's
    // record order (empty values included). A missing or empty register is Ok
    // with no values; a damaged one is Unreadable (after its own message).
    virtual Read registerEmails(QStringList& emails) = 0;

    // The same values as the send job writes them into its work file: every
    // non-empty one in record order as Windows-1252, each followed by
    // Chr(5); `count` is how many. A character that Windows-1252 cannot
    // store becomes NoAddressByte, so that no other address stands in for
    // the one stored. This reads them through registerEmails; the program's
    // sources read them in one piece.
    virtual Read registerWorkText(QByteArray& text, qint64& count);

    // The display name and stored address count of the list file
    // `fileName` (a bare "<list ID>.mlst" in the lists folder). False when the
    // file is missing or cannot be read; the reader shows no message.
    virtual bool listHeader(const QString& fileName, QString& name, qint64& storedCount) = 0;

    // The addresses of the list file `fileName`, as the send job takes them.
    // False when the file is missing or cannot be read; no message.
    virtual bool listAddresses(const QString& fileName, QStringList& addresses) = 0;

    // The file names of the lists folder, as the picker lists them.
    virtual QStringList listFiles() = 0;
};

// The program's sources: the register file data/sbscrs, opened for reading
// by the subscriber store and walked in its record order, and the .mlst files
// of the lists folder read with the list codec.
class SubscriberAddressSources final : public AddressSources {
public:
    Read registerEmails(QStringList& emails) override;
    Read registerWorkText(QByteArray& text, qint64& count) override;
    bool listHeader(const QString& fileName, QString& name, qint64& storedCount) override;
    bool listAddresses(const QString& fileName, QStringList& addresses) override;
    QStringList listFiles() override;
};

// The sources in use (none until the program sets them at start-up; the send
// window then offers only the quick list). The caller keeps ownership.
AddressSources* addressSources();
void setAddressSources(AddressSources* sources);
