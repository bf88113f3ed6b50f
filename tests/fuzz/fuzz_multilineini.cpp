// The multi-line settings files: ReadMultiLineIni/WriteMultiLineIni over any
// file. A written value (line breaks of every kind) reads back with CR LF
// breaks, every other key of the file keeps its value.
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "frame/MultiLineIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    QByteArray fileBytes, plan;
    qpfuzz::splitInput(data, size, fileBytes, plan);
    const QString path = h.home().file(QStringLiteral("data/fuzz.mli"));
    h.home().write(QStringLiteral("data/fuzz.mli"), fileBytes);
    h.begin();

    const QString text
        = qpfuzz::text(reinterpret_cast<const uint8_t*>(fileBytes.constData()), size_t(fileBytes.size()));
    const auto keys = qpfuzz::namedKeys(text);
    QStringList before;
    for (const auto& [section, key] : keys)
        before.append(ReadMultiLineIni(section, key, QStringLiteral("<none>"), 0, path));

    // Half the time a key the file already has (one with a name such as the
    // program gives its keys), so that replacing a value is fuzzed as well as
    // adding one.
    const auto named = qpfuzz::programNamedKeys(keys);
    const bool existing = !named.isEmpty() && (plan.isEmpty() || quint8(plan.at(0)) % 2 == 0);
    const qsizetype pick = existing && plan.size() > 1 ? quint8(plan.at(1)) % named.size() : 0;
    const QString section = existing ? named.at(pick).first : qpfuzz::nameFrom(plan, 0);
    const QString key = existing ? named.at(pick).second : qpfuzz::nameFrom(plan, 9);
    // A value with line breaks of every kind between plain lines.
    QString value;
    for (const QByteArray& part : plan.mid(18).split('\n')) {
        if (!value.isEmpty())
            value += part.size() % 3 == 0 ? QStringLiteral("\r\n")
                : part.size() % 3 == 1    ? QStringLiteral("\n")
                                          : QStringLiteral("\r");
        value += qpfuzz::plainValueFrom(part);
    }
    // The character 130 is how the file stores a line break: a value cannot
    // hold it as itself.
    value.remove(QChar(0x201A));
    WriteMultiLineIni(section, key, value, path);
    QString expected = value;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The reader trims blanks around the whole value.
    while (expected.startsWith(QLatin1Char(' ')))
        expected.remove(0, 1);
    while (expected.endsWith(QLatin1Char(' ')))
        expected.chop(1);
    const QString back = ReadMultiLineIni(section, key, QStringLiteral("<none>"), 0, path);
    QP_FUZZ_CHECK(back == expected,
                  section + QLatin1Char('/') + key + QStringLiteral(": wrote \"") + value
                      + QStringLiteral("\", read \"") + back + QLatin1Char('"'));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].first == section && keys[i].second == key)
            continue;
        const QString now
            = ReadMultiLineIni(keys[i].first, keys[i].second, QStringLiteral("<none>"), 0, path);
        QP_FUZZ_CHECK(now == before[i],
                      keys[i].first + QLatin1Char('/') + keys[i].second + QStringLiteral(" was \"")
                          + before[i] + QStringLiteral("\", is \"") + now + QLatin1Char('"'));
    }
    h.end(0);
    return 0;
}
