/*
 * Turns an accepted print dialog into a PDF job: the script decides first, then the copies are
 * settled, then the printer is set up with them.
 */
#include "common/PdfPrintAnswer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

namespace qptest {

void applyPdfAnswer(QPrinter* printer, const PdfAnswer& answer, int copies)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(answer.file);
    printer->setPageSize(QPageSize(answer.pageSize));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(answer.marginMm, answer.marginMm, answer.marginMm, answer.marginMm),
                            QPageLayout::Millimeter);
    // A count of 0 or less prints one copy.
    printer->setCopyCount(qMax(1, copies));
}

bool PdfPrompter::print(platform::PrintRequest& request)
{
    // Noted before the answer can overwrite it, and also when the dialog is then cancelled.
    m_presetCopies = request.copies;
    if (!ScriptedPrompter::print(request))
        return false;
    if (m_pdf.copies > 0)
        request.copies = m_pdf.copies;
    if (request.printer)
        applyPdfAnswer(request.printer, m_pdf, request.copies);
    return true;
}

} // namespace qptest
