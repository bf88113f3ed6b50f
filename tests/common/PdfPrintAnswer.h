#pragma once
// A scripted prompter whose accepted print dialogs print to a PDF file: the
// answer sets the file, the page size, the margins and the copies, as a user
// would in the print dialog.
#include "common/ScriptedPrompter.h"

#include <QPageSize>

namespace qptest {

struct PdfAnswer {
    QString file;
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    double marginMm = 10;
    int copies = 0; // 0: keep the copies the program preset
};

class PdfPrompter : public ScriptedPrompter {
public:
    void setPdfAnswer(const PdfAnswer& answer) { m_pdf = answer; }
    bool print(platform::PrintRequest& request) override;
    // The copies the program preset in the last print dialog.
    int presetCopies() const { return m_presetCopies; }

private:
    PdfAnswer m_pdf;
    int m_presetCopies = 0;
};

// Sets up the printer for the answer (PDF output, portrait); used by the test
// prompter and by the print test driver.
void applyPdfAnswer(QPrinter* printer, const PdfAnswer& answer, int copies);

} // namespace qptest
