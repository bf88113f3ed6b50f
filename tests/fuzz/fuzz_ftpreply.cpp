// The FTP control-connection reply reader. The first byte picks the reader's
// limit, the next two where the rest (what the server sent) is cut into
// pieces. Every reply has the code its first line begins with (0 without
// one) and a multi-line reply ends at its own code; the same bytes whole, in
// pieces, and in pieces with the replies taken between them, give the same
// replies; the reader never holds more than its limit and refuses a longer
// stream at once; takeFtpReply over the bytes agrees with the reader.
// (A pure parser: no program folder, so the harness is not needed.)
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "transport/FtpReply.h"

#include <limits>

namespace {

QString describe(const FtpReply& r)
{
    return QString::number(r.code) + QLatin1Char(':') + r.lines.join(QStringLiteral("|"));
}

QStringList takeAll(FtpReplyReader& reader)
{
    QStringList out;
    FtpReply r;
    while (reader.take(r))
        out.append(describe(r));
    return out;
}

bool hasCode(const QString& line)
{
    return line.size() >= 3 && line[0] >= QLatin1Char('0') && line[0] <= QLatin1Char('9')
        && line[1] >= QLatin1Char('0') && line[1] <= QLatin1Char('9') && line[2] >= QLatin1Char('0')
        && line[2] <= QLatin1Char('9');
}

void checkReply(const FtpReply& r)
{
    QP_FUZZ_CHECK(!r.lines.isEmpty(), describe(r));
    const QString& first = r.lines.first();
    QP_FUZZ_CHECK(r.code == (hasCode(first) ? first.left(3).toInt() : 0), describe(r));
    for (const QString& line : r.lines)
        QP_FUZZ_CHECK(!line.contains(QLatin1Char('\n')), describe(r));
    const bool multi = hasCode(first) && first.size() >= 4 && first[3] == QLatin1Char('-');
    QP_FUZZ_CHECK(multi || r.lines.size() == 1, describe(r));
    if (!multi)
        return;
    const auto closes = [&](const QString& line) {
        return line.startsWith(first.left(3)) && (line.size() == 3 || line[3] == QLatin1Char(' '));
    };
    QP_FUZZ_CHECK(r.lines.size() >= 2 && closes(r.lines.last()), describe(r));
    for (qsizetype i = 1; i + 1 < r.lines.size(); ++i)
        QP_FUZZ_CHECK(!closes(r.lines[i]), describe(r));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const qsizetype limit = data[0] & 0x80 ? FtpReplyReader::DefaultLimit : 8 + (data[0] & 0x7F) * 8;
    const QByteArray stream(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const QList<QByteArray> pieces = qpfuzz::cutIntoPieces(stream, quint16(data[1] << 8 | data[2]));

    FtpReplyReader whole(limit);
    whole.append(stream);
    QP_FUZZ_CHECK(whole.heldBytes() <= limit, QString::number(whole.heldBytes()));
    // Nothing is taken, so the reader holds every byte: more than the limit
    // is refused, and only that.
    QP_FUZZ_CHECK(whole.tooLong() == (stream.size() > limit),
                  QStringLiteral("%1 bytes, limit %2").arg(stream.size()).arg(limit));
    QList<FtpReply> replies;
    for (FtpReply r; whole.take(r);) {
        checkReply(r);
        replies.append(r);
    }
    QStringList wholeSeen;
    for (const FtpReply& r : replies)
        wholeSeen.append(describe(r));

    FtpReplyReader cut(limit);
    for (const QByteArray& piece : pieces) {
        cut.append(piece);
        QP_FUZZ_CHECK(cut.heldBytes() <= limit, QString::number(cut.heldBytes()));
    }
    QP_FUZZ_CHECK(cut.tooLong() == whole.tooLong(), QStringLiteral("pieces changed the refusal"));
    const QStringList cutSeen = takeAll(cut);
    QP_FUZZ_CHECK(cutSeen == wholeSeen,
                  wholeSeen.join(QStringLiteral(" / ")) + QStringLiteral(" became ")
                      + cutSeen.join(QStringLiteral(" / ")));

    // Taken as they come: the reader holds less, so it refuses no sooner.
    FtpReplyReader taking(limit);
    QStringList takenSeen;
    for (const QByteArray& piece : pieces) {
        taking.append(piece);
        takenSeen += takeAll(taking);
    }
    if (!whole.tooLong()) {
        QP_FUZZ_CHECK(!taking.tooLong(), QStringLiteral("refused although the whole stream fits"));
        QP_FUZZ_CHECK(takenSeen == wholeSeen,
                      wholeSeen.join(QStringLiteral(" / ")) + QStringLiteral(" became ")
                          + takenSeen.join(QStringLiteral(" / ")));

        QByteArray buffer = stream;
        QStringList one;
        for (FtpReply r; takeFtpReply(buffer, r);)
            one.append(describe(r));
        QP_FUZZ_CHECK(one == wholeSeen,
                      wholeSeen.join(QStringLiteral(" / ")) + QStringLiteral(" by takeFtpReply: ")
                          + one.join(QStringLiteral(" / ")));
    }
    return 0;
}
