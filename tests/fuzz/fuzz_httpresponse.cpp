// The HTTP response reader. The first byte picks the reader's limit, the
// next two where the rest (what the server sent) is cut into pieces. Whole
// or in pieces (and with bytes still coming after the response has ended),
// the outcome is the same: result, status line, headers, body, and the bytes
// kept. A response with a Content-Length (any number of digits) is "1 OK"
// only when it ended there, with a body of exactly that length, and never
// when the length is too big to be real; "1 OK" needs a three-digit 2xx
// code, and a 204 has no body. One it has not ended keeps every byte.
// It never keeps more than its limit.
// (A pure parser: no program folder, so the harness is not needed.)
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "platform/Codec1252.h"
#include "transport/HttpResponse.h"

namespace {

QString describe(const HttpResponseReader& r)
{
    const HttpResponseReader::Outcome o = r.outcome();
    return QStringLiteral("[%1|%2|%3|%4|%5|%6 bytes]")
        .arg(o.result, o.statusLine, o.headerBlock, o.body)
        .arg(r.complete() ? QStringLiteral("ended") : QStringLiteral("open"))
        .arg(r.received().size());
}

constexpr qint64 kHuge = -2;

// The length a final response announces for itself: -1 when it frames its
// body otherwise (a transfer coding, no length or no plain number, no body
// at all); kHuge for a number of more than 18 digits after its leading zeros
// (more than any response can be). Any number of digits is a length.
qint64 announcedLength(const QString& headerBlock)
{
    const int code = httpresponse::statusCode(headerBlock);
    if (code < 0 || code == 204 || code == 304
        || !httpresponse::headerValue(headerBlock, QStringLiteral("Transfer-Encoding")).isNull())
        return -1;
    const QString value = httpresponse::headerValue(headerBlock, QStringLiteral("Content-Length"));
    if (value.isEmpty())
        return -1;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    qsizetype zeros = 0;
    while (zeros + 1 < value.size() && value[zeros] == QLatin1Char('0'))
        ++zeros;
    if (value.size() - zeros > 18)
        return kHuge;
    return value.mid(zeros).toLongLong();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const qsizetype limit = data[0] & 0x80 ? HttpResponseReader::DefaultLimit : 16 + (data[0] & 0x7F) * 16;
    const QByteArray stream(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const QList<QByteArray> pieces = qpfuzz::cutIntoPieces(stream, quint16(data[1] << 8 | data[2]));

    HttpResponseReader whole(limit);
    whole.append(stream);
    const QString seen = describe(whole);
    QP_FUZZ_CHECK(whole.received().size() <= limit, seen);

    // In pieces, as the socket delivers them, up to the end of the response
    // (where the connection stops reading).
    HttpResponseReader cut(limit);
    qsizetype fed = 0;
    for (const QByteArray& piece : pieces) {
        if (cut.complete())
            break;
        cut.append(piece);
        fed += piece.size();
        QP_FUZZ_CHECK(cut.received().size() <= limit, describe(cut));
    }
    QP_FUZZ_CHECK(describe(cut) == seen, seen + QStringLiteral(" in pieces ") + describe(cut));
    QP_FUZZ_CHECK(cut.tooLong() == whole.tooLong(), seen);
    // Once it has ended, what comes after changes nothing.
    if (cut.complete()) {
        cut.append(stream.mid(fed));
        cut.append(stream);
        QP_FUZZ_CHECK(describe(cut) == seen, seen + QStringLiteral(" after more bytes ") + describe(cut));
    }

    const HttpResponseReader::Outcome o = whole.outcome();
    if (whole.tooLong()) {
        QP_FUZZ_CHECK(stream.size() > limit && whole.received().isEmpty(), seen);
        QP_FUZZ_CHECK(o.result == QLatin1String("0 Invalid HTTP Response"), seen);
        return 0;
    }
    if (!whole.complete()) // open until the close: every byte counts
        QP_FUZZ_CHECK(whole.received() == stream, seen);
    else
        QP_FUZZ_CHECK(stream.startsWith(whole.received()), seen);
    // The final response is what is left after the interim ones.
    const QString raw = platform::fromCp1252(whole.received());
    QP_FUZZ_CHECK(httpresponse::withoutInterimResponses(raw) == whole.finalResponse(), seen);

    const qint64 length = announcedLength(o.headerBlock);
    QP_FUZZ_CHECK(!(o.result == QLatin1String("1 OK") && length == kHuge), seen);
    if (o.result == QLatin1String("1 OK") && length >= 0)
        QP_FUZZ_CHECK(whole.complete() && o.body.size() == length,
                      seen + QStringLiteral(" announced %1").arg(length));
    // A status code is three digits: "1 OK" needs one of 2xx.
    if (o.result == QLatin1String("1 OK")) {
        const int code = httpresponse::statusCode(o.statusLine);
        QP_FUZZ_CHECK(code >= 200 && code <= 299, seen);
        // 204 and 304 have no body; 1xx never are the final response.
        if (code == 204)
            QP_FUZZ_CHECK(o.body.isEmpty() && whole.complete(), seen);
    }
    return 0;
}
