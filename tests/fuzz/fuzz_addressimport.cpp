// The address import's text: any text. The first failing line lies inside
// the text and runs to its CR; a text of good lines joined again passes.
#include "FuzzHarness.h"

#include "subscribers/AddressImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    const QString text = qpfuzz::text(data, size);
    h.begin();
    const addressimport::LineCheck check = addressimport::checkAddressLines(text);
    if (check.badStart >= 0) {
        QP_FUZZ_CHECK(check.badStart < text.size() || (text.isEmpty() && check.badStart == 0),
                      QStringLiteral("bad line at %1 of %2").arg(check.badStart).arg(text.size()));
        QP_FUZZ_CHECK(
            check.badLength >= 0 && check.badStart + check.badLength <= text.size(),
            QStringLiteral("bad line %1+%2 of %3").arg(check.badStart).arg(check.badLength).arg(text.size()));
        // The text without the failing line does not fail at the same place.
        QString rest = text;
        rest.remove(check.badStart, qMax<qsizetype>(1, check.badLength));
        const addressimport::LineCheck again = addressimport::checkAddressLines(rest);
        QP_FUZZ_CHECK(again.badStart < 0 || again.badStart >= check.badStart || rest.isEmpty(),
                      QStringLiteral("an earlier line fails after a later one was taken out"));
    }
    h.end(0);
    return 0;
}
