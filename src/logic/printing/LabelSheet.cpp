/*
 * Fills a grid with subscriber addresses and prints it sheet by sheet. A run reads the rows in
 * order, puts each label text in the next position, and prints and empties the grid when it is
 * full or the subscribers end. Counting the printable labels beforehand uses the same row reader,
 * and each pass goes back to the first row itself, so they must follow one another, not overlap.
 */
#include "printing/LabelSheet.h"

#include "frame/TextBasics.h"

namespace printing {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void LabelGrid::reset(qint32 rows, qint32 columns)
{
    m_rows = QList<QStringList>(qMax(0, rows), QStringList(qMax(0, columns)));
}

// Empties the texts but keeps the grid's size, so the next sheet can be filled at once.
void LabelGrid::clear()
{
    for (QStringList& row : m_rows)
        for (QString& text : row)
            text.clear();
}

QString labelText(const SubscriberRow& row)
{
    QString text;
    for (const QString* field : {&row.Name, &row.A1, &row.A2, &row.A3, &row.A4})
        if (!field->isEmpty())
            text += *field + kCrLf;
    return text;
}

bool gridFits(const LabelSheetSpec& s, double pageWidth, double pageHeight)
{
    if (s.H < 1 || s.V < 1)
        return false;
    // Worked out in 64 bits so that large pitches cannot overflow. With X1 = 10, X2 = 70 and H = 3
    // the last column starts at 10 + 2 * 70 = 150; only this start is tested, not the label's own
    // width.
    const qint64 lastColumn = qint64(s.X1) + qint64(s.H - 1) * s.X2;
    const qint64 lastRow = qint64(s.Y1) + qint64(s.V - 1) * s.Y2;
    return s.X1 >= 0 && s.Y1 >= 0 && lastColumn < pageWidth && lastRow < pageHeight;
}

bool PrintLabelSheet(platform::PrintSurface& surface, const LabelGrid& grid, qint32 labelCount,
                     const LabelSheetSpec& spec)
{
    surface.setFont({spec.fontName.isEmpty() ? QStringLiteral("Arial") : spec.fontName,
                     double(spec.fontSize > 0 ? spec.fontSize : 8), spec.boldText == QLatin1String("True"),
                     false});
    qint32 printed = 0;
    qint64 top = spec.Y1;
    for (qint32 r = 1; r <= grid.rows(); ++r, top += spec.Y2) {
        qint64 left = spec.X1;
        for (qint32 c = 1; c <= grid.columns(); ++c, left += spec.X2) {
            QString text = grid.at(r, c);
            // An empty position is not counted, but the loop header still moves on by one pitch,
            // so later labels keep their places.
            if (text.isEmpty())
                continue;
            // The last line break goes, as no line follows it.
            if (text.endsWith(kCrLf))
                text.chop(2);
            if (!surface.drawText(double(left), double(top), text))
                return false;
            if (++printed == labelCount)
                return true;
        }
    }
    return true;
}

qint32 printableLabels(SubscriberRows& rows, qint32 count, bool leaveOutEMail)
{
    if (!rows.first())
        return -1;
    qint32 printable = 0;
    for (qint32 k = 1; k <= count; ++k) {
        SubscriberRow subscriber;
        if (!rows.next(subscriber))
            return -1;
        if (leaveOutEMail && !subscriber.EMail.isEmpty())
            continue;
        // A subscriber whose fields hold nothing but blanks gives no label.
        if (!trimBlanks(labelText(subscriber)).isEmpty())
            ++printable;
    }
    return printable;
}

bool printLabelRun(platform::PrintSurface& surface, SubscriberRows& rows, qint32 count,
                   const LabelSheetSpec& spec, bool leaveOutEMail, bool testSheet,
                   const std::function<void(qint32, qint32)>& progress, LabelRunResult& result)
{
    result = LabelRunResult();
    if (spec.H < 1 || spec.V < 1) {
        result.problem = QStringLiteral("no label grid");
        return false;
    }
    LabelGrid grid;
    grid.reset(spec.V, spec.H);
    qint32 row = 1;
    qint32 column = 1;
    qint32 onSheet = 0;
    bool done = false;

    // Prints the grid and makes it ready for the next sheet. The first sheet uses the page already
    // open, so a new page is asked for from the second on, and the totals grow only after the
    // sheet was drawn.
    const auto printSheet = [&]() {
        if (result.sheets > 0 && !surface.newPage()) {
            result.problem = surface.lastError();
            return false;
        }
        if (!PrintLabelSheet(surface, grid, onSheet, spec)) {
            result.problem = surface.lastError();
            return false;
        }
        ++result.sheets;
        result.labels += onSheet;
        if (testSheet) {
            // Ends the subscriber loop after this one sheet.
            done = true;
            return true;
        }
        grid.clear();
        onSheet = 0;
        row = 1;
        column = 1;
        return true;
    };

    if (!rows.first()) {
        result.problem = rows.error();
        return false;
    }
    for (qint32 k = 1; k <= count && !done; ++k) {
        if (progress)
            progress(k, count);
        SubscriberRow subscriber;
        if (!rows.next(subscriber)) {
            result.problem = rows.error().isEmpty() ? QStringLiteral("the subscriber database ended early")
                                                    : rows.error();
            return false;
        }
        // Someone left out takes no position, so the labels close up without gaps.
        if (leaveOutEMail && !subscriber.EMail.isEmpty()) {
            // The last subscriber is left out: a sheet begun is still printed.
            if (k == count && (row != 1 || column != 1) && !printSheet())
                return false;
            continue;
        }
        QString& text = grid.at(row, column);
        // A subscriber without any text still uses up a position, though it is not counted as a
        // label.
        text += labelText(subscriber);
        if (!trimBlanks(text).isEmpty())
            ++onSheet;
        if (++column > spec.H) {
            column = 1;
            ++row;
        }
        // On a grid of 3 across and 8 down, the 24th label moves row to 9 and prints the sheet;
        // with 30 subscribers the last 6 go out when k reaches count.
        if ((row > spec.V || k == count) && !printSheet())
            return false;
    }
    return true;
}

} // namespace printing
