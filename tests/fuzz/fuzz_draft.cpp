// Drafts: any file read as a draft; the design read, written out as a draft
// and read again is the same design with the same picture names.
#include "FuzzHarness.h"

#include "platform/Codec1252.h"
#include "templates/DraftFile.h"

namespace {

// Flattens the compared fields into one string, which serves both as the equality test and as the
// failure message. A field missing here is not compared, so a new design field has to be added to
// be covered.
QString describe(const drafts::DraftValues& d)
{
    QStringList parts;
    for (qint32 c : d.design.colors)
        parts.append(QString::number(c));
    parts << QString::number(d.design.frameTransparent[0]) << QString::number(d.design.frameTransparent[1])
          << d.design.pictureWidth << QString::number(d.design.printerActive)
          << QString::number(d.design.imageLink) << QString::number(d.design.fontFamily);
    for (int i = 0; i < 4; ++i)
        parts << QString::number(d.design.bold[i]) << QString::number(d.design.italic[i]) << d.design.size[i];
    for (const QString& p : d.pictures)
        parts << p;
    return parts.join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    h.home().write(QStringLiteral("data/fuzz.drft"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    h.begin();
    // The input may be nonsense as a draft; only its being found is required. Whatever design this
    // first reading yields is the reference for the round trip.
    const drafts::DraftValues first = drafts::readDraft(h.home().file(QStringLiteral("data/fuzz.drft")));
    QP_FUZZ_CHECK(first.fileFound, QStringLiteral("draft not found"));
    // Written under a second name, so the second reading sees only what draftText() produced and
    // not the input. Text passes through Windows-1252 on the way, so that conversion is part of
    // the check.
    h.home().write(
        QStringLiteral("data/fuzz2.drft"),
        platform::toCp1252(drafts::draftText(first.design, QStringLiteral("fuzz2"), first.pictures)));
    const drafts::DraftValues again = drafts::readDraft(h.home().file(QStringLiteral("data/fuzz2.drft")));
    QP_FUZZ_CHECK(describe(first) == describe(again),
                  describe(first) + QStringLiteral(" became ") + describe(again));
    // Neither reading may show a box, even for a damaged draft.
    h.end(0);
    return 0;
}
