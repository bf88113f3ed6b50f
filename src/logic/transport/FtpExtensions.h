#pragma once
// The FTP client's steps beyond RFC 959: explicit TLS (RFC 4217) and the
// extended data commands for IPv6 (RFC 2428), as plain functions of replies.
#include "transport/FtpReply.h"

#include <QString>

// What a FEAT reply says about AUTH TLS. FEAT is a hint only: AUTH TLS is
// sent whatever it says (some servers speak TLS without listing it), but a
// server that lists it and then refuses it is not used without TLS.
enum class FtpTlsOffer {
    Listed,    // an AUTH feature that names TLS
    NotListed, // a feature list without it
    Unknown,   // no feature list (FEAT refused or unknown)
};
FtpTlsOffer ftpTlsOffer(int featCode, const FtpReply& feat);

// What the reply to AUTH TLS means.
enum class FtpAuthOutcome {
    StartTls, // 234: the handshake follows
    Refused,  // any other reply (500, 502, 504 "not implemented", vsftpd's
              // 530 before the login, 534...): no TLS on this server
    Closing,  // 421: the server ends the connection
};
FtpAuthOutcome ftpAuthOutcome(int code);

// Why a control connection has no TLS.
enum class FtpTlsMiss {
    None,                // encrypted, or not asked yet
    NotOffered,          // AUTH TLS refused by a server whose FEAT did not list it
    RefusedAfterListing, // AUTH TLS listed in FEAT, then refused: plain only on a host never seen with TLS
    HandshakeFailed,     // 234, and then the TLS handshake failed
};

// What the client learnt about the control connection's TLS.
struct FtpTlsState {
    quint16 port = 0; // the control connection's port (the host is passed beside)
    bool encrypted = false;
    FtpTlsMiss miss = FtpTlsMiss::None; // why not, when not encrypted
    QString refusal;                    // the server's reply to AUTH TLS when it refused it
    QString handshakeError;             // the TLS library's reason for a failed handshake
    bool verified = false;      // authorities and host name
    QString problem;            // why it did not verify
    QString fingerprint;        // SHA-256 of the server's certificate
    bool dataProtected = false; // PROT P accepted: data connections use TLS
};

// The port of a 229 reply line "229 text (<d><d><d>port<d>)": the delimiter
// is any printable character other than a digit, the address fields are
// empty. False (port untouched) for any other line and for port 0.
bool parseEpsvReply(const QString& line, quint16& port);

// The argument of EPRT, "|1|a.b.c.d|port|" or "|2|ipv6|port|"; a null text
// for anything but an address and a port above 0.
QString eprtArgument(const QString& address, quint16 port);
