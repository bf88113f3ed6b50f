#pragma once
// Address labels on sheets: a grid of labels, a number across and a number
// down, placed by the left margin X1, the column pitch X2, the top margin Y1
// and the row pitch Y2, in millimetres from the printable area's top-left
// corner. A run reads the subscribers one by one, fills the grid position by
// position and prints every full sheet, and the last one, on its own page.
#include "platform/PrintSurface.h"
#include "printing/SubscriberRows.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace printing {

struct LabelSheetSpec {
    qint32 H = 0; // labels across
    qint32 V = 0; // labels down
    qint32 X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    qint32 fontSize = 0; // points; 8 when not above 0
    QString fontName;    // "Arial" when empty
    QString boldText;    // "True" for bold
};

// The labels of the sheet being filled: V rows of H texts, each text its
// lines followed by CR LF; an empty text is an empty position.
class LabelGrid {
public:
    void reset(qint32 rows, qint32 columns);
    void clear();
    QString& at(qint32 row, qint32 column) { return m_rows[row - 1][column - 1]; }
    const QString& at(qint32 row, qint32 column) const { return m_rows[row - 1][column - 1]; }
    qint32 rows() const { return qint32(m_rows.size()); }
    qint32 columns() const { return m_rows.isEmpty() ? 0 : qint32(m_rows.first().size()); }

private:
    QList<QStringList> m_rows;
};

// Name, A1, A2, A3 and A4 that are not empty, each followed by CR LF. The
// e-mail address is never printed.
QString labelText(const SubscriberRow& row);

// Whether every column and row of the grid starts on the printable area.
bool gridFits(const LabelSheetSpec& spec, double pageWidth, double pageHeight);

// Prints the grid as one sheet on the surface's current page, row by row,
// stopping after `labelCount` labels. False when drawing failed.
bool PrintLabelSheet(platform::PrintSurface& surface, const LabelGrid& grid, qint32 labelCount,
                     const LabelSheetSpec& spec);

struct LabelRunResult {
    qint32 sheets = 0;
    qint32 labels = 0;
    QString problem; // what failed
};

// How many of the first `count` subscribers a run would print a label for
// (not left out for an e-mail address, and with a label text): 0 means a run
// would print empty sheets only. -1 when the subscribers cannot be read.
qint32 printableLabels(SubscriberRows& rows, qint32 count, bool leaveOutEMail);

// One run over the first `count` subscribers: all labels, or only the first
// sheet for a test sheet. `progress(k, count)` comes before each subscriber
// (the window draws its gauge and yields there). False when the run failed.
bool printLabelRun(platform::PrintSurface& surface, SubscriberRows& rows, qint32 count,
                   const LabelSheetSpec& spec, bool leaveOutEMail, bool testSheet,
                   const std::function<void(qint32, qint32)>& progress, LabelRunResult& result);

} // namespace printing
