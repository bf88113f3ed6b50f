#pragma once
// What the program remembers of the FTP servers' TLS, in a settings file of
// the program folder:
// - [Certificates]: for servers whose certificate does not verify
//   (self-signed, or made out to the hoster's machine name) the first
//   SHA-256 fingerprint seen, per host, so that a later different one is
//   noticed; one "host=fingerprint" line per host.
// - [Encrypted]: every host and port whose link was encrypted with a
//   certificate that verified or was pinned, so that a later link without
//   TLS (stripped by someone on the way, or a failed handshake) is not used
//   for the password without the user's word; one "host:port=TLS" line each.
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

    // Whether a link to `host` on `port` was encrypted before.
    bool spokeTls(const QString& host, quint16 port) const;
    // Remembers that it was; false when the file cannot be written.
    bool rememberTls(const QString& host, quint16 port) const;

    // <program folder>/data/ftpcerts
    static QString defaultPath();

private:
    QString m_path;
};
