/*
 * Turns one exchange with the web server into a verdict and into words for the user.
 * ReadProbeAnswer takes the status and headers from the raw response, finds a first readable line
 * in the body, and then chooses the verdict from the status code, the body and the client's
 * result. realAnswer later joins the pieces kept in the answer.
 */
#include "transport/StartScriptProbe.h"

#include "transport/HttpResponse.h"

#include <QRegularExpression>

QString ProbeRequestBody()
{
    return QStringLiteral("v=0100");
}

ProbeAnswer ReadProbeAnswer(const QString& result, const QString& raw, const QString& body,
                            const QString& statusWord)
{
    ProbeAnswer answer;
    const QString response = httpresponse::withoutInterimResponses(raw);
    static const QRegularExpression statusLine(QStringLiteral("\\AHTTP/1\\.[01] ([0-9]{3})(?:[ \\r\\n]|\\z)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Without a match, status stays 0 and statusLine empty, which makes realAnswer fall back to
    // the client's text.
    const QRegularExpressionMatch m = statusLine.match(response);
    if (m.hasMatch())
        answer.status = m.captured(1).toInt();
    const qsizetype end = httpresponse::headerEnd(response);
    const QString headers = end < 0 ? response : response.left(end);
    if (m.hasMatch())
        answer.statusLine = headers.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')).trimmed();
    // The client gives no body for an error status: the response's own.
    const bool chunked = httpresponse::headerValue(headers, QStringLiteral("Transfer-Encoding"))
                             .contains(QLatin1String("chunked"), Qt::CaseInsensitive);
    // A body cut from the raw response is still in its transfer coding, which is why the loop
    // compares errorBody with body before it skips chunk sizes.
    const QString errorBody = body.isEmpty() && end >= 0 ? response.mid(end) : body;
    static const QRegularExpression chunkSize(QStringLiteral("\\A[0-9A-Fa-f]+(?:;.*)?\\z"));
    for (QString line : errorBody.split(QLatin1Char('\n'))) {
        // Markup aside: an error page's first line of text.
        line.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        line = line.trimmed();
        // In a raw chunked body a line such as "1f4" is a chunk length. In a decoded body "404"
        // matches the same pattern but may be real text, so it is kept.
        if (errorBody != body && chunked && chunkSize.match(line).hasMatch())
            continue;
        if (!line.isEmpty() && !line.startsWith(QLatin1String("<!"))) {
            answer.firstBodyLine = line.left(300);
            break;
        }
    }
    answer.text = result.trimmed();
    const QString tail = body.trimmed().right(300);
    // A failure text is kept and followed by the last 300 characters of the body. A result
    // starting with "1" is replaced by that tail, so it becomes empty when the body is.
    if (!tail.isEmpty() && !answer.text.startsWith(QLatin1Char('1')))
        answer.text += QStringLiteral("\r\n") + tail;
    else if (answer.text.startsWith(QLatin1Char('1')))
        answer.text = tail;

    // The start script's own lines: the server handed out the file.
    const bool scriptText
        = body.contains(QLatin1String("use VexSend;")) || body.contains(QLatin1String("VexSend->new("));
    // The order matters: a 200 whose body shows the script's source is ShownAsFile even if the
    // client reported "1 OK" and a status word was found.
    if (answer.status >= 300 && answer.status < 400) {
        answer.verdict = ProbeVerdict::Redirect;
        answer.target = httpresponse::headerValue(headers, QStringLiteral("Location"));
    } else if (answer.status == 405 || (answer.status >= 200 && answer.status < 300 && scriptText)) {
        // A file server refuses a POST (405) or sends the file: either way
        // the script is not run, and its text is there for the asking.
        answer.verdict = ProbeVerdict::ShownAsFile;
    } else if (answer.status == 403 || answer.status == 500) {
        answer.verdict = ProbeVerdict::Denied;
    } else if (result == QLatin1String("1 OK") && !statusWord.isEmpty()) {
        answer.verdict = ProbeVerdict::Script;
    }
    return answer;
}

QString ProbeAnswer::realAnswer() const
{
    if (statusLine.isEmpty())
        return text;
    return firstBodyLine.isEmpty() ? statusLine : statusLine + QStringLiteral("\r\n") + firstBodyLine;
}
