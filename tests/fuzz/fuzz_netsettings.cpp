// The sending settings: kanet (with the protected password) and ism.def.
// kanet: any file loads (a password that does not open is empty, never a
// crash), saving what was loaded and loading again gives the same values.
// ism.def: any file reads; its text written and read again gives the same
// state.
#include "FuzzHarness.h"

#include "platform/Codec1252.h"
#include "sending/Crypt.h"
#include "sending/NetSettings.h"
#include "sending/SendWindowState.h"

namespace {

QString describe(const netsettings::Values& v)
{
    QStringList parts;
    for (const QString& f : v.fields)
        parts.append(f);
    return parts.join(QLatin1Char('|'))
        + QStringLiteral(" passive %1 skip %2").arg(v.passive).arg(v.skipDuplicates);
}

QString describe(const SendWindowState& s)
{
    return QStringList{s.letterId,
                       s.templateName,
                       s.edition,
                       QString::number(s.subscriberRegister),
                       QString::number(s.emailLists),
                       QString::number(s.quickList),
                       s.listFiles.join(QLatin1Char(',')),
                       s.quickEntries.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    h.begin();

    // The stored password alone: whatever it is, it decodes or is empty.
    const QString stored = qpfuzz::text(data, qMin<size_t>(size, 200));
    const QString opened = CryptDecode(stored);
    if (stored.startsWith(QStringLiteral("{QP1}")))
        QP_FUZZ_CHECK(opened.isEmpty() || CryptDecode(CryptEncode(opened)) == opened, opened);

    h.home().write(QStringLiteral("data/kanet"), bytes);
    const QString kanet = h.home().file(QStringLiteral("data/kanet"));
    const netsettings::Values first = netsettings::load(kanet);
    netsettings::save(first, kanet);
    const netsettings::Values again = netsettings::load(kanet);
    QP_FUZZ_CHECK(describe(first) == describe(again),
                  describe(first) + QStringLiteral(" became ") + describe(again));

    h.home().write(QStringLiteral("data/fuzz.ism"), bytes);
    const SendWindowState state = readIsm(h.home().file(QStringLiteral("data/fuzz.ism")));
    h.home().write(QStringLiteral("data/fuzz.ism"), platform::toCp1252(ismText(state)));
    const SendWindowState reread = readIsm(h.home().file(QStringLiteral("data/fuzz.ism")));
    QP_FUZZ_CHECK(describe(state) == describe(reread),
                  describe(state) + QStringLiteral(" became ") + describe(reread));
    h.end(2);
    return 0;
}
