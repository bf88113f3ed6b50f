// addrbook: any file. Its entries written as a book and read again come back
// the same; each is held by the book text.
#include "FuzzHarness.h"

#include "subscribers/AddressBookFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    h.home().write(QStringLiteral("data/addrbook"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    h.begin();
    bool ok = false;
    const QStringList entries = addressbook::readBook(QStringLiteral("fz"), &ok);
    QP_FUZZ_CHECK(ok, QStringLiteral("book unread"));
    QStringList clean;
    for (const QString& e : entries)
        if (!e.contains(QLatin1Char('\r')) && !e.contains(QLatin1Char('\n')))
            clean.append(e);
    const QString text = addressbook::bookText(clean);
    QP_FUZZ_CHECK(addressbook::entriesOf(text) == clean, text);
    for (const QString& e : clean)
        QP_FUZZ_CHECK(addressbook::bookHolds(text, e), e);
    addressbook::writeBook(clean, QStringLiteral("fz"));
    const QStringList back = addressbook::readBook(QStringLiteral("fz"), &ok);
    QP_FUZZ_CHECK(ok && back == clean,
                  QStringLiteral("%1 entries written, %2 read").arg(clean.size()).arg(back.size()));
    h.end(0);
    return 0;
}
