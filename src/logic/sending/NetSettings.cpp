/*
 * Moves the web server settings between the FTP section of an ini file and a Values record, and
 * applies the rules for each field. A field's number is both its index in Values and its key in
 * the file, so load and save simply loop over the numbers. Values holds the password in clear and
 * the file holds it encoded. The checks made for a send read the file directly, so they never see
 * the values load puts in for empty keys.
 */
#include "sending/NetSettings.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/TextBasics.h"
#include "sending/Crypt.h"

namespace netsettings {

namespace {
const QString Section = QStringLiteral("FTP");
const QString Http = QStringLiteral("http://");
const QString Https = QStringLiteral("https://");
} // namespace

// The enum number is the stored key, so renumbering a field would make existing files read
// wrongly.
QString keyName(int field)
{
    return QStringLiteral("%1").arg(field, 2, 10, QLatin1Char('0'));
}

QString readKey(const QString& key, const QString& path)
{
    return ReadMultiLineIni(Section, key, QString(), 1, path);
}

Values load(const QString& path)
{
    Values values;
    for (int n = 0; n < FieldCount; ++n) {
        QString value = readKey(keyName(n), path);
        if (n == FtpPassword && !value.isEmpty())
            value = CryptDecode(value);
        // Only an empty value is replaced: a stored batch size of "5" is shown as it stands.
        if (value.isEmpty()) {
            if (n == BatchSize)
                value = QStringLiteral("50");
            else if (n == Pause)
                value = QStringLiteral("60");
            else if (n == FtpPort)
                value = QStringLiteral("21");
            else if (n == HomePage)
                value = Http;
        }
        values.fields[n] = value;
    }
    values.passive = leadingInt16(readKey(QStringLiteral("P"), path)) != 0;
    values.skipDuplicates = leadingInt16(readKey(QStringLiteral("Db"), path)) != 0;
    return values;
}

bool save(const Values& values, const QString& path)
{
    // The password is encoded before the first write, so a failure here leaves the old settings
    // whole.
    QString password = values.fields[FtpPassword];
    if (!password.isEmpty()) {
        bool ok = false;
        password = CryptEncode(password, &ok);
        if (!ok)
            return false;
    } else {
        // A stored password whose key cannot be read now showed as empty:
        // it is kept for the day the key can be read again.
        const QString stored = readKey(keyName(FtpPassword), path);
        if (CryptKeyUnusableFor(stored))
            password = stored;
    }
    for (int n = 0; n < FieldCount; ++n)
        WriteMultiLineIni(Section, keyName(n), n == FtpPassword ? password : values.fields[n], path);
    WriteMultiLineIni(Section, QStringLiteral("P"),
                      values.passive ? QStringLiteral("1") : QStringLiteral("0"), path);
    WriteMultiLineIni(Section, QStringLiteral("Db"),
                      values.skipDuplicates ? QStringLiteral("1") : QStringLiteral("0"), path);
    return true;
}

QString batchSizeAfterLeaving(const QString& text)
{
    // "9" becomes "50", while "10" stays exactly as typed.
    return leadingInt64(text) < 10 ? QStringLiteral("50") : text;
}

QString pauseAfterLeaving(const QString& text)
{
    return leadingInt64(text) < 30 ? QStringLiteral("60") : text;
}

QString homePageAfterLeaving(const QString& text)
{
    // Empty text becomes "/", which homePageBeforeSaving turns back into empty text.
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

QString homePageBeforeSaving(const QString& text)
{
    if (text == QStringLiteral("/") || text == Http || text == Https)
        return QString();
    return text;
}

bool homePageAccepted(const QString& text)
{
    return text.size() <= 6 || text.startsWith(Http) || text.startsWith(Https);
}

QString homePageRefusal()
{
    return QStringLiteral("Error in homepage URL") + CrLf + QStringLiteral("\"http://\" is missing.");
}

int firstMissingForSending(const QString& path)
{
    for (int field = 0; field < FieldCount; ++field) {
        if (isRequiredForSending(field) && readKey(keyName(field), path).trimmed().isEmpty())
            return field;
    }
    return -1;
}

bool isRequiredForSending(int field)
{
    switch (field) {
    case FtpHost:
    case FtpUser:
    case PublicHtmlFolder:
    case NewsletterFolder:
    case CgiBinFolder:
    case HomePage:
    case PerlPath:
    case SendmailPath:
    case SenderAddress:
        return true;
    default:
        return false;
    }
}

int labelOfField(int field)
{
    // The labels are numbered by their place on the form, not by key.
    static constexpr int labels[FieldCount] = {0, 1, 2, 3, 4, 10, 9, 14, 11, 13, 12, 5, 7, 15, -1};
    // HomePage is field 8 but label 11, so fieldName looks up caption "153011".
    return field >= 0 && field < FieldCount ? labels[field] : -1;
}

QString fieldName(int field)
{
    const int label = labelOfField(field);
    if (label < 0)
        return LangText(QStringLiteral("Cap"), QStringLiteral("1526"));
    QString name = LangText(QStringLiteral("Cap"), QStringLiteral("1530%1").arg(label, 2, 10, QLatin1Char('0')));
    // Trimmed first, so that a blank after the colon cannot hide it.
    name = trimBlanks(name);
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

bool isAskedWhenBlank(int field)
{
    // Load fills three of these exceptions when they are empty; the password may stay blank.
    return field >= 0 && field < FieldCount && field != FtpPort && field != FtpPassword && field != BatchSize
        && field != Pause;
}

QList<int> blankAskedFields(const Values& values)
{
    QList<int> blank;
    for (int n = 0; n < FieldCount; ++n)
        if (isAskedWhenBlank(n) && trimBlanks(values.fields[n]).isEmpty())
            blank.append(n);
    return blank;
}

qint64 packSize(const QString& path)
{
    const QString text = readKey(keyName(BatchSize), path);
    const qint64 size = text.isEmpty() ? 0 : leadingInt64(text);
    // A size below 1 would make Packer close a batch after every address.
    return size < 1 ? 30 : size;
}

bool skipDuplicates(const QString& path)
{
    return leadingInt16(readKey(QStringLiteral("Db"), path)) == 1;
}

} // namespace netsettings
