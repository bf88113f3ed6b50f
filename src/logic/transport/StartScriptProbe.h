#pragma once
// What the web server makes of a request to the start script that mails
// nothing (a POST without a job code): the script answers it with a status
// word of its own. The send asks once before the upload (a redirect stops
// it, nothing uploaded) and once after it, before any mailing: only a
// script that answers as itself is sent the job code.
#include <QString>

enum class ProbeVerdict {
    Script,      // the start script ran and answered with its status word
    Denied,      // 403 or 500: the folder's access rule file may be the cause
    ShownAsFile, // the script's own text came back (or POST is not allowed on it): not run as CGI
    Redirect,    // any 3xx: the address leads elsewhere
    Other,       // no answer, or an answer of something else
};

struct ProbeAnswer {
    ProbeVerdict verdict = ProbeVerdict::Other;
    int status = 0; // the HTTP status code, 0 without a response
    QString target; // where a redirect points
    QString text;   // the answer in words (the client's result and the body's end)
    // The web server's own words, for the user: its status line ("HTTP/1.1
    // 500 Internal Server Error") and the first non-empty line of the body;
    // where there is no response, the client's result.
    QString statusLine, firstBodyLine;
    QString realAnswer() const;
};

// The request's form body: no job code, so the script mails nothing.
QString ProbeRequestBody();

// `result` is the client's result ("1 OK" or its failure text), `raw` the
// whole response, `body` its decoded body and `statusWord` the status word
// of the body (StatusWordOf), empty when it has none.
ProbeAnswer ReadProbeAnswer(const QString& result, const QString& raw, const QString& body,
                            const QString& statusWord);
