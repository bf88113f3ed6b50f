#pragma once
// A look at the web server before a send: for an https address one TLS
// connection is opened, so that a certificate that does not verify is found
// before anything is uploaded.
#include <QString>

struct WebCertificateResult {
    bool refused = false; // the TLS handshake failed (the certificate did not verify)
    QString text;         // why, as the TLS layer says it
};

// Nothing to check (refused false) for an http address, an address that
// does not parse or a server that cannot be reached now: those show up in
// the send as today.
WebCertificateResult checkWebCertificate(const QString& url, int timeoutMs = 30000);
