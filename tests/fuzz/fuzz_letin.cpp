// let.in: any file read as the program's settings; the font correction is an
// index 0 to 5, and saving the values and reading again gives the same values.
#include "FuzzHarness.h"

#include "frame/ProgramSettings.h"

namespace {

QString describe(const ProgramSettingsValues& v)
{
    return QStringLiteral("col %1 wrap %2 no %3 font %4 fly %5 play %6 u1 \"%7\" u2 \"%8\" text \"%9\"")
        .arg(v.helpColor)
        .arg(v.wrap)
        .arg(v.noCancelText)
        .arg(v.fontCorrection)
        .arg(v.noFly)
        .arg(v.noPlay)
        .arg(v.userSound[0], v.userSound[1], v.unsubscribeText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    h.home().write(QStringLiteral("data/fuzz_let.in"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString path = h.home().file(QStringLiteral("data/fuzz_let.in"));
    h.begin();
    const ProgramSettingsValues first = LoadProgramSettings(path);
    QP_FUZZ_CHECK(first.fontCorrection >= 0 && first.fontCorrection <= 5, describe(first));
    SaveProgramSettings(first, path);
    const ProgramSettingsValues again = LoadProgramSettings(path);
    QP_FUZZ_CHECK(describe(first) == describe(again),
                  describe(first) + QStringLiteral(" became ") + describe(again));
    h.end(0);
    return 0;
}
