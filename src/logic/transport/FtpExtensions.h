#pragma once
// The FTP client's steps beyond RFC 959: explicit TLS (RFC 4217) and the
// extended data commands for IPv6 (RFC 2428), as plain functions of replies.
#include "transport/FtpReply.h"

#include <QString>

// What a FEAT reply says about AUTH TLS.
enum class FtpTlsOffer {
    Listed,    // an AUTH feature that names TLS
    NotListed, // a feature list without it: the server has no explicit TLS
    Unknown,   // no feature list (FEAT refused or unknown): AUTH TLS is tried
};
FtpTlsOffer ftpTlsOffer(int featCode, const FtpReply& feat);

// What the reply to AUTH TLS means.
enum class FtpAuthOutcome {
    StartTls, // 234: the handshake follows
    Plain,    // refused or unknown: the server is used as it is
    Closing,  // 421: the server ends the connection
};
FtpAuthOutcome ftpAuthOutcome(int code);

// What the client learnt about the control connection's TLS.
struct FtpTlsState {
    bool encrypted = false;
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
