#include "transport/FtpCertificatePins.h"

#include "frame/DivuDudezo.h"
#include "platform/Profile.h"

namespace {

const QString kSection = QStringLiteral("Certificates");

QString keyOf(const QString& host)
{
    return host.trimmed().toLower();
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

QString FtpCertificatePins::defaultPath()
{
    return ProgramDir + QStringLiteral("/data/ftpcerts");
}
