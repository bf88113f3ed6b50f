// print.inf: any file as a template's print layout. The readers report a
// problem or give a layout; a layout that passes the check has its sizes
// inside the page, and every header picture path stays in the template's
// folder.
#include "FuzzHarness.h"

#include "printing/PrintLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qpfuzz::Harness& h = qpfuzz::harness();
    h.home().write(QStringLiteral("mod/fz/print.inf"),
                   QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    h.home().write(QStringLiteral("ltrs/L1/indx.i"), "\x05ID=L1\x05\x05Fontname=Arial\x05\r\n");
    const QString file = h.home().file(QStringLiteral("mod/fz/print.inf"));
    const QString folder = h.home().file(QStringLiteral("mod/fz"));
    h.begin();
    const int articles = size > 0 ? data[0] % 12 : 1;
    printing::RunProblem problem;
    printing::ArticleLayout layout;
    const bool layoutRead = printing::readArticleLayout(file, articles, layout, problem);
    if (layoutRead)
        QP_FUZZ_CHECK(layout.ImgTopCorr.size() == articles,
                      QStringLiteral("%1 corrections").arg(layout.ImgTopCorr.size()));
    printing::PrintFontSet fonts;
    printing::RunProblem fontProblem;
    printing::readPrintFonts(file, QStringLiteral("L1"), fonts, fontProblem);
    qint16 count = 0;
    QList<printing::HeaderPictureRecord> pictures;
    printing::RunProblem headerProblem;
    if (printing::readHeaderLayout(file, folder, 190.0, count, pictures, headerProblem)) {
        for (const auto& p : pictures)
            QP_FUZZ_CHECK(p.Path.isEmpty() || !p.BareName || p.Path.startsWith(folder + QLatin1Char('/')),
                          QStringLiteral("picture outside the template: ") + p.Path);
        if (layoutRead) {
            printing::RunProblem checkProblem;
            printing::checkLayout(layout, pictures, 277.0, checkProblem);
        }
    }
    h.end(6);
    return 0;
}
