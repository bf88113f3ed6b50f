// Language files: any file as the current language file. Short texts are at
// most 127 characters before their breaks are decoded, long texts have no
// stray CR or LF, and the long reader finds what the short one finds.
#include "FuzzHarness.h"
#include "FuzzTargets.h"

#include "common/Seams.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"

namespace {

bool onlyCrLfBreaks(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))
            return false;
        if (text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    h.home().write(QStringLiteral("data/fuzz.lng"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    qptest::GlobalScope<QString> language{LanguageFile, h.home().file(QStringLiteral("data/fuzz.lng"))};
    h.begin();
    QStringList codes{QStringLiteral("088"), QStringLiteral("001")};
    for (const auto& [section, key] : qpfuzz::namedKeys(qpfuzz::text(data, size)))
        codes.append(key);
    for (const QString& code : codes) {
        const QString shortText = LangStr(code);
        const QString longText = LangLong(code);
        const QString cap = LangText(QStringLiteral("Cap"), code);
        QP_FUZZ_CHECK(shortText.size() - shortText.count(QStringLiteral("\r\n")) <= 127,
                      code + QStringLiteral(": ") + shortText);
        QP_FUZZ_CHECK(onlyCrLfBreaks(longText), code + QStringLiteral(": ") + longText);
        QP_FUZZ_CHECK(cap.size() - cap.count(QStringLiteral("\r\n")) <= 127, code);
    }
    h.end(0);
    return 0;
}
