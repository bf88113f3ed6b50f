#pragma once
// One print run of a letter on a print surface that the caller has opened:
// the layout is read and checked before anything is painted, then each copy
// gets the first page's header and the articles. Copies that the printer
// cannot make itself are painted one after the other, each from page 1.
#include "printing/PrintLayout.h"

#include <QStringList>
#include <functional>

namespace printing {

struct LetterPrintJob {
    QString modelName;
    QString letterId;
    QStringList articleIds;
    QString editionText;
    int paintedCopies = 1; // copies to paint (1 when the printer makes the copies)
    QString ProgressPrefix;
    std::function<void(const QString&)> progress;
    std::function<void()> yield; // after each progress caption and inside the wrap
};

// False with the problem when the run failed; the caller then aborts the job
// and shows "275" with problem.what unless problem.shown.
bool printLetter(platform::PrintSurface& surface, const LetterPrintJob& job, RunProblem& problem);

} // namespace printing
