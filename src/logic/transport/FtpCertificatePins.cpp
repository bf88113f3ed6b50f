#include "transport/FtpCertificatePins.h"

#include "frame/DivuDudezo.h"
#include "platform/Profile.h"

namespace {

const QString kSection = QStringLiteral("Certificates");
const QString kEncrypted = QStringLiteral("Encrypted");
const QString kTls = QStringLiteral("TLS");

QString keyOf(const QString& host)
{
    return host.trimmed().toLower();
}

// "host:port" (the port follows the last colon, so an IPv6 address needs no
// brackets, which would begin a section line).
QString keyOf(const QString& host, quint16 port)
{
    return keyOf(host) + QLatin1Char(':') + QString::number(port);
}

} // namespace

FtpCertificatePins::Check FtpCertificatePins::check(const QString& host, const QString& fingerprint,
                                                    QString* remembered) const
{
    const QString stored
        = platform::readProfileString(kSection, keyOf(host), QString(), m_path).value.trimmed();
    if (remembered)
        *remembered = stored;
    if (stored.isEmpty())
        return Check::First;
    return stored.compare(fingerprint.trimmed(), Qt::CaseInsensitive) == 0 ? Check::Same : Check::Changed;
}

bool FtpCertificatePins::remember(const QString& host, const QString& fingerprint) const
{
    return platform::writeProfileString(kSection, keyOf(host), fingerprint.trimmed(), m_path).status
        == platform::ProfileStatus::Ok;
}

bool FtpCertificatePins::spokeTls(const QString& host, quint16 port) const
{
    return platform::readProfileString(kEncrypted, keyOf(host, port), QString(), m_path)
               .value.trimmed()
               .compare(kTls, Qt::CaseInsensitive)
        == 0;
}

bool FtpCertificatePins::rememberTls(const QString& host, quint16 port) const
{
    if (spokeTls(host, port))
        return true;
    return platform::writeProfileString(kEncrypted, keyOf(host, port), kTls, m_path).status
        == platform::ProfileStatus::Ok;
}

QString FtpCertificatePins::defaultPath()
{
    return ProgramDir + QStringLiteral("/data/ftpcerts");
}
