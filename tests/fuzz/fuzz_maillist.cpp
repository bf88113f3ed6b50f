// .mlst address lists: any text. Its addresses and name written out as a list
// and read again come back the same, with the right count; the folder
// reader takes any file.
#include "FuzzHarness.h"

#include "subscribers/MailListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    const QString text = qpfuzz::text(data, size);
    h.begin();
    const QStringList addresses = maillists::addressesOf(text);
    for (const QString& a : addresses)
        QP_FUZZ_CHECK(!a.isEmpty() && !a.contains(maillists::AddressEnd), a);
    const QString name = maillists::nameOf(text);
    (void)maillists::countOf(text);
    (void)maillists::displayNameOf(text);

    // Addresses as a list can store them: no marks, no line breaks.
    QStringList clean;
    for (QString a : addresses) {
        a.remove(maillists::NameMark);
        a.remove(maillists::CountMark);
        a.remove(QLatin1Char('\r'));
        a.remove(QLatin1Char('\n'));
        if (!a.isEmpty())
            clean.append(a);
    }
    const QString written = maillists::listText(clean, name);
    QP_FUZZ_CHECK(maillists::addressesOf(written) == clean, written);
    bool found = false;
    QP_FUZZ_CHECK(maillists::nameOf(written, &found) == maillists::storableName(name) && found, written);
    QP_FUZZ_CHECK(maillists::countOf(written) == clean.size(), written);

    h.home().write(QStringLiteral("mlst/1A.mlst"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)maillists::readMailLists(h.home().file(QStringLiteral("mlst")), QStringLiteral("fz"));
    h.end(2);
    return 0;
}
