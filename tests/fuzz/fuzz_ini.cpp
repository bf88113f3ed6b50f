// The profile functions: ReadIni/WriteIni over any file. A written value
// reads back (cut to 127 characters), every other key keeps its value.
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "frame/IniFiles.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    QByteArray fileBytes, plan;
    qpfuzz::splitInput(data, size, fileBytes, plan);
    const QString path = h.home().file(QStringLiteral("data/fuzz.ini"));
    h.home().write(QStringLiteral("data/fuzz.ini"), fileBytes);
    h.begin();

    const QString text
        = qpfuzz::text(reinterpret_cast<const uint8_t*>(fileBytes.constData()), size_t(fileBytes.size()));
    const auto keys = qpfuzz::namedKeys(text);
    QStringList before;
    for (const auto& [section, key] : keys)
        before.append(ReadIni(section, key, QStringLiteral("<none>"), path));

    // Half the time a key the file already has (one with a name such as the
    // program gives its keys), so that replacing a value is fuzzed as well as
    // adding one.
    const auto named = qpfuzz::programNamedKeys(keys);
    const bool existing = !named.isEmpty() && (plan.isEmpty() || quint8(plan.at(0)) % 2 == 0);
    const qsizetype pick = existing && plan.size() > 1 ? quint8(plan.at(1)) % named.size() : 0;
    const QString section = existing ? named.at(pick).first : qpfuzz::nameFrom(plan, 0);
    const QString key = existing ? named.at(pick).second : qpfuzz::nameFrom(plan, 9);
    const QString value = qpfuzz::plainValueFrom(plan.mid(18));
    const qint16 written = WriteIni(section, key, value, path);
    QP_FUZZ_CHECK(written != 0, QStringLiteral("write refused"));
    const QString back = ReadIni(section, key, QStringLiteral("<none>"), path);
    QP_FUZZ_CHECK(back == value.left(127),
                  section + QLatin1Char('/') + key + QStringLiteral(": wrote \"") + value
                      + QStringLiteral("\", read \"") + back + QLatin1Char('"'));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].first.compare(section, Qt::CaseInsensitive) == 0
            && keys[i].second.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        const QString now = ReadIni(keys[i].first, keys[i].second, QStringLiteral("<none>"), path);
        QP_FUZZ_CHECK(now == before[i],
                      keys[i].first + QLatin1Char('/') + keys[i].second + QStringLiteral(" was \"")
                          + before[i] + QStringLiteral("\", is \"") + now + QLatin1Char('"'));
    }
    h.end(0);
    return 0;
}
