/*
 * Runs a whole letter: it wires the text, header and article objects to one surface, checks the
 * layout, then paints the copies. The engine is prepared once and its results serve every copy.
 */
#include "printing/LetterPrint.h"

#include "printing/ArticleEngine.h"
#include "printing/PageHeader.h"
#include "printing/PrinterFunctions.h"

namespace printing {

bool printLetter(platform::PrintSurface& surface, const LetterPrintJob& job, RunProblem& problem)
{
    PrinterFunctions text(&surface);
    text.yield = job.yield;
    PageHeader header(&surface);
    ArticleEngine engine(text, header);
    engine.modelName = job.modelName;
    engine.letterId = job.letterId;
    engine.articleIds = job.articleIds;
    engine.editionText = job.editionText;
    engine.ProgressPrefix = job.ProgressPrefix;
    engine.progress = job.progress;
    engine.yield = job.yield;

    // Everything the layout says is read and checked before the first page.
    qint16 count = 0;
    QList<HeaderPictureRecord> pictures;
    // The order matters: checkLayout needs engine.layout, which prepare fills, and the first
    // failure stops the rest.
    if (!readHeaderLayout(printLayoutFile(job.modelName), printerFolder(job.modelName), surface.pageWidth(),
                          count, pictures, problem)
        || !engine.prepare(problem) || !checkLayout(engine.layout, pictures, surface.pageHeight(), problem))
        return false;

    // A count below 1 still paints one copy. The first uses the page already open, so 3 copies ask
    // for a new page here twice.
    for (int copy = 1; copy <= qMax(1, job.paintedCopies); ++copy) {
        if (copy > 1 && !surface.newPage()) {
            problem.what = surface.lastError();
            return false;
        }
        if (!header.PrintHeader(job.modelName, job.letterId, problem) || !engine.PrintArticle(problem))
            return false;
    }
    return true;
}

} // namespace printing
