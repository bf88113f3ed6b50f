// set.inf: any file as a template's settings. The values a new letter takes
// from it are written into the letter's index and read back unchanged; the
// index stays one record per key.
#include "FuzzHarness.h"

#include "frame/RecordFiles.h"
#include "letters/TemplateValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    h.home().write(QStringLiteral("mod/fzset/set.inf"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    h.home().write(QStringLiteral("ltrs/L3/indx.i"), "\x05ID=L3\x05\r\n");
    h.begin();
    QP_FUZZ_CHECK(CheckDirNotCorrupt(h.home().file(QStringLiteral("mod/fzset"))) == 1,
                  QStringLiteral("set.inf not seen"));
    const auto values = templateIndexValues(QStringLiteral("fzset"), QStringLiteral("News"));
    SaveTemplateValuesInLetterIndex(QStringLiteral("L3"), QStringLiteral("fzset"), QStringLiteral("News"));
    for (const auto& [key, value] : values) {
        const QString back = LoadLetterIndexValue(QStringLiteral("L3"), key, QStringLiteral("fz"));
        QP_FUZZ_CHECK(back == records::cleanValue(value),
                      key + QStringLiteral(": \"") + value + QStringLiteral("\" read \"") + back
                          + QLatin1Char('"'));
    }
    h.end(0);
    return 0;
}
