// d.id: any file as the list of subscriber IDs. An ID handed out was not on
// the list before and is on it after; "Cancel" leaves the file as it was.
#include "FuzzHarness.h"

#include "frame/FileIds.h"
#include "subscribers/SubscriberIds.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    h.home().write(QStringLiteral("data/d.id"), bytes);
    h.begin();
    subscriberids::resetRunState();
    // The candidate: a short text from the input, else an ID of the clock.
    QString candidate = qpfuzz::text(data, qMin<size_t>(size, 6)).remove(QChar(5));
    candidate.remove(QLatin1Char('\r'));
    candidate.remove(QLatin1Char('\n'));
    if (candidate.isEmpty())
        candidate = MakeFileIDUnchecked(0);
    const QString id = MakeSureIDFreeAndSaveInIDFile(candidate, [](const QString&) { return false; });
    const QString file = SubscriberIdFile();
    const QByteArray after = h.home().read(QStringLiteral("data/d.id"));
    if (id == QStringLiteral("Cancel")) {
        QP_FUZZ_CHECK(after == bytes, QStringLiteral("d.id changed by a cancelled ID"));
    } else {
        const QString before = qpfuzz::text(data, size);
        const QString marked = QChar(5) + id + QChar(5);
        QP_FUZZ_CHECK(!id.isEmpty() && !before.contains(marked),
                      QStringLiteral("taken ID handed out: ") + id);
        QP_FUZZ_CHECK(qpfuzz::text(reinterpret_cast<const uint8_t*>(after.constData()), size_t(after.size()))
                          .contains(marked),
                      QStringLiteral("ID not stored: ") + id);
    }
    h.end(2);
    return 0;
}
