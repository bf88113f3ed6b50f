/*
 * Keeps what is known of each FTP server's TLS in a profile file with three sections: fingerprints
 * and verified marks per host, encryption per host and port. The object holds only the file's
 * path, so lookups go through read() and changes through write(), with keys built by keyOf(). An
 * empty value means that nothing is remembered. Because read() reports no failure, readable() has
 * to be asked first where an unreadable file must not pass for an empty one.
 */
#include "transport/FtpCertificatePins.h"

#include "frame/DivuDudezo.h"
#include "platform/Profile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Certificates");
const QString kEncrypted = QStringLiteral("Encrypted");
const QString kTls = QStringLiteral("TLS");
const QString kPlainSince = QStringLiteral("plain since");
const QString kVerifiedSection = QStringLiteral("Verified");
const QString kVerified = QStringLiteral("verified");

QString keyOf(const QString& host)
{
    // Reading and writing share this form, so " Server " and "server" name the same entry.
    return host.trimmed().toLower();
}

// "host:port" (the port follows the last colon, so an IPv6 address needs no
// brackets, which would begin a section line).
QString keyOf(const QString& host, quint16 port)
{
    return keyOf(host) + QLatin1Char(':') + QString::number(port);
}

} // namespace

QString FtpCertificatePins::read(const QString& section, const QString& key) const
{
    // The default is empty and the status is dropped, so a missing key and an empty value look
    // alike.
    return platform::readProfileString(section, key, QString(), m_path).value.trimmed();
}

bool FtpCertificatePins::write(const QString& section, const QString& key, const QString& value) const
{
    return platform::writeProfileString(section, key, value, m_path).status == platform::ProfileStatus::Ok;
}

FtpCertificatePins::Check FtpCertificatePins::check(const QString& host, const QString& fingerprint,
                                                    QString* remembered) const
{
    const QString stored = read(kSection, keyOf(host));
    if (remembered)
        *remembered = stored;
    if (stored.isEmpty())
        return Check::First;
    // Letter case is ignored, so the same hex digits in upper or lower case still count as Same.
    return stored.compare(fingerprint.trimmed(), Qt::CaseInsensitive) == 0 ? Check::Same : Check::Changed;
}

bool FtpCertificatePins::remember(const QString& host, const QString& fingerprint) const
{
    return write(kSection, keyOf(host), fingerprint.trimmed());
}

bool FtpCertificatePins::forget(const QString& host) const
{
    // Nothing stored counts as success without a write, so this can succeed even where the file
    // cannot be written.
    return read(kSection, keyOf(host)).isEmpty() || write(kSection, keyOf(host), QString());
}

bool FtpCertificatePins::spokeTls(const QString& host, quint16 port) const
{
    return read(kEncrypted, keyOf(host, port)).compare(kTls, Qt::CaseInsensitive) == 0;
}

bool FtpCertificatePins::rememberTls(const QString& host, quint16 port) const
{
    if (spokeTls(host, port))
        return true;
    // TLS and "plain since" share one key per host and port, so this write replaces an earlier
    // "plain since", and rememberPlainSince() replaces TLS in the same way.
    return write(kEncrypted, keyOf(host, port), kTls);
}

QString FtpCertificatePins::plainSince(const QString& host, quint16 port) const
{
    const QString value = read(kEncrypted, keyOf(host, port));
    if (!value.startsWith(kPlainSince, Qt::CaseInsensitive))
        return QString();
    return value.mid(kPlainSince.size()).trimmed();
}

bool FtpCertificatePins::rememberPlainSince(const QString& host, quint16 port, const QString& date) const
{
    return write(kEncrypted, keyOf(host, port), kPlainSince + QLatin1Char(' ') + date.trimmed());
}

bool FtpCertificatePins::verifiedBefore(const QString& host) const
{
    return read(kVerifiedSection, keyOf(host)).compare(kVerified, Qt::CaseInsensitive) == 0;
}

bool FtpCertificatePins::rememberVerified(const QString& host) const
{
    return verifiedBefore(host) || write(kVerifiedSection, keyOf(host), kVerified);
}

bool FtpCertificatePins::forgetVerified(const QString& host) const
{
    return !verifiedBefore(host) || write(kVerifiedSection, keyOf(host), QString());
}

bool FtpCertificatePins::readable(QString* why) const
{
    const QFileInfo info(m_path);
    // A missing file is fine, as nothing has been remembered yet. A link whose target is gone also
    // fails exists(), but it goes on and is reported as not a file.
    if (!info.exists() && !info.isSymLink())
        return true;
    QString reason;
    if (!info.isFile()) {
        reason = QStringLiteral("it is not a file");
    } else {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            char byte;
            // Opening can succeed where reading fails, so one byte is tried. An empty file gives 0
            // and passes; an error gives -1.
            if (file.read(&byte, 1) >= 0)
                return true;
        }
        reason = file.errorString();
    }
    if (why)
        *why = reason;
    return false;
}

QString FtpCertificatePins::defaultPath()
{
    return ProgramDir + QStringLiteral("/data/ftpcerts");
}
