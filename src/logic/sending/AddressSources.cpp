/*
 * Gives the send code its addresses from two places: the EMail column of the register data/sbscrs
 * and the list files in MailListDir. Each register read opens a store of its own, read-only, and
 * nothing read is kept between calls. A register that cannot be read is announced here before
 * Unreadable is returned, while the list readers only return false. The object in use is held in
 * `current`, set and fetched by the two functions at the end.
 */
#include "sending/AddressSources.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "subscribers/MailListFile.h"
#include "subscribers/SubscriberDatabase.h"

#include <algorithm>

namespace {

AddressSources* current = nullptr;

// The register's own messages: 4102 for an old Access file, else 4101 with
// the engine's reason; the file is named, and left as it is.
void showUnreadableRegister(const subscribers::SubscriberDatabase& store)
{
    const bool access = store.state() == subscribers::RegisterState::AccessFile;
    const QString code = access ? QStringLiteral("4102") : QStringLiteral("4101");
    QString text = LangLong(code);
    if (!access && !store.lastError().isEmpty())
        text += CrLf + CrLf + store.lastError();
    text += CrLf + store.path();
    platform::messageBox(text, platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("Kestrum"),
                         code);
}

} // namespace

// The values "a", "" and "b" give a, Chr(5), b, Chr(5) and a count of 2. Both outputs are reset
// first, so a failed read leaves an empty text and 0.
AddressSources::Read AddressSources::registerWorkText(QByteArray& text, qint64& count)
{
    text.clear();
    count = 0;
    QStringList emails;
    if (registerEmails(emails) != Read::Ok)
        return Read::Unreadable;
    QString joined;
    for (const QString& e : std::as_const(emails)) {
        if (e.isEmpty())
            continue;
        joined += e;
        joined += QChar(5);
        ++count;
    }
    text = platform::toCp1252(joined, NoAddressByte);
    return Read::Ok;
}

AddressSources::Read SubscriberAddressSources::registerEmails(QStringList& emails)
{
    emails.clear();
    subscribers::SubscriberDatabase store;
    store.open(platform::joinPath(ProgramDir, QStringLiteral("data/sbscrs")),
               subscribers::SubscriberDatabase::Mode::ReadOnly);
    const bool read = store.usable()
        && store.walkColumn(subscribers::FieldEMail,
                            [&emails](qint64, const QString& value) { emails.append(value); });
    // The walk may have stopped part way. The values gathered so far are dropped, so a partial
    // list cannot pass for the whole register.
    if (!read) {
        emails.clear();
        showUnreadableRegister(store);
        return Read::Unreadable;
    }
    return Read::Ok;
}

// Gets the joined column from the store as UTF-8 bytes, which avoids a QString for each address as
// in the base class.
AddressSources::Read SubscriberAddressSources::registerWorkText(QByteArray& text, qint64& count)
{
    text.clear();
    count = 0;
    subscribers::SubscriberDatabase store;
    store.open(platform::joinPath(ProgramDir, QStringLiteral("data/sbscrs")),
               subscribers::SubscriberDatabase::Mode::ReadOnly);
    QByteArray utf8;
    if (!store.usable() || !store.joinColumn(subscribers::FieldEMail, '\x05', utf8, count)) {
        // joinColumn writes straight into `count`, so it is set back to 0 to match the empty text.
        count = 0;
        showUnreadableRegister(store);
        return Read::Unreadable;
    }
    // Plain ASCII, as nearly every address is, is already Windows-1252.
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; });
    // Other text has to be decoded before it is converted: "ł" is two bytes in UTF-8 but must end
    // as one NoAddressByte.
    text = ascii ? std::move(utf8) : platform::toCp1252(QString::fromUtf8(utf8), NoAddressByte);
    return Read::Ok;
}

// On false, `name` and `storedCount` keep what the caller had in them; listAddresses, in contrast,
// empties its list first.
bool SubscriberAddressSources::listHeader(const QString& fileName, QString& name, qint64& storedCount)
{
    if (!platform::isBareName(fileName))
        return false;
    QByteArray bytes;
    if (!platform::readWholeFileBytes(platform::joinPath(MailListDir, fileName), bytes))
        return false;
    const QString text = platform::fromCp1252(bytes);
    name = maillists::nameOf(text);
    storedCount = maillists::countOf(text);
    return true;
}

bool SubscriberAddressSources::listAddresses(const QString& fileName, QStringList& addresses)
{
    addresses.clear();
    if (!platform::isBareName(fileName))
        return false;
    QByteArray bytes;
    if (!platform::readWholeFileBytes(platform::joinPath(MailListDir, fileName), bytes))
        return false;
    addresses = maillists::addressesOf(platform::fromCp1252(bytes));
    return true;
}

QStringList SubscriberAddressSources::listFiles()
{
    return maillists::listFileNames(MailListDir);
}

AddressSources* addressSources()
{
    return current;
}

// Only the pointer is kept, so an object must be replaced here, or null passed, before it is
// destroyed.
void setAddressSources(AddressSources* sources)
{
    current = sources;
}
