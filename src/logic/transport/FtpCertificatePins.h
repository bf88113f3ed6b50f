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
//   Where the user said the server no longer offers TLS, the line reads
//   "host:port=plain since <date>" until the server speaks TLS again.
// - [Verified]: the hosts whose certificate verified against an authority,
//   so that a later one that does not verify is asked about like a changed
//   pin; one "host=verified" line each.
// A file that exists but cannot be read is never taken as "nothing
// remembered": readable() says so, and the send stops.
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

    // Forgets the fingerprint of `host` (its certificate verifies now, or
    // the user accepted one that does not in place of a verified one).
    bool forget(const QString& host) const;

    // Whether a link to `host` on `port` was encrypted before (and the user
    // has not said since that the server no longer offers TLS).
    bool spokeTls(const QString& host, quint16 port) const;
    // Remembers that it was (ending a "plain since"); false when the file
    // cannot be written.
    bool rememberTls(const QString& host, quint16 port) const;
    // The date ("yyyy-MM-dd") since which the user takes `host` on `port`
    // to offer no TLS; empty when not.
    QString plainSince(const QString& host, quint16 port) const;
    bool rememberPlainSince(const QString& host, quint16 port, const QString& date) const;

    // Whether the certificate of `host` verified before.
    bool verifiedBefore(const QString& host) const;
    bool rememberVerified(const QString& host) const;
    bool forgetVerified(const QString& host) const;

    // False, with the reason, when the file exists but cannot be read.
    bool readable(QString* why = nullptr) const;

    // <program folder>/data/ftpcerts
    static QString defaultPath();

private:
    QString read(const QString& section, const QString& key) const;
    bool write(const QString& section, const QString& key, const QString& value) const;

    QString m_path;
};
