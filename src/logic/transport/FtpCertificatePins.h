#pragma once
// The certificates of FTP servers whose certificate does not verify
// (self-signed, or made out to the hoster's machine name): the first SHA-256
// fingerprint seen is remembered per host, so that a later different one is
// noticed. Kept in a settings file of the program folder, section
// [Certificates], one "host=fingerprint" line per host.
#include <QString>

class FtpCertificatePins {
public:
    explicit FtpCertificatePins(const QString& path)
        : m_path(path)
    {
    }

    enum class Check {
        First,   // nothing remembered for the host yet
        Same,    // the remembered fingerprint
        Changed, // another one is remembered (see remembered())
    };
    // Compares `fingerprint` with the one remembered for `host` (host names
    // without regard to case); `remembered` receives the stored one.
    Check check(const QString& host, const QString& fingerprint, QString* remembered = nullptr) const;
    // Remembers `fingerprint` for `host`; false when the file cannot be written.
    bool remember(const QString& host, const QString& fingerprint) const;

    // <program folder>/data/ftpcerts
    static QString defaultPath();

private:
    QString m_path;
};
