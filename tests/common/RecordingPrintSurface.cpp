/*
 * Turns drawing calls into a list of operations that tests read back, with no device behind them.
 * Drawing, paging and ending first ask fails() whether a planned failure is due; if so they return
 * false and record nothing, else they append an Op with the current page and font. Aborting skips
 * that question. Text widths follow the font last set, so a layout must set its font before it
 * measures.
 */
#include "common/RecordingPrintSurface.h"

namespace qptest {

double RecordingPrintSurface::textWidth(const QString& text)
{
    ++m_measures;
    qsizetype widest = 0;
    for (const QString& line : platform::printLines(text))
        widest = qMax(widest, line.size());
    return widest * (m_font.bold ? kBoldCharWidth : kCharWidth);
}

double RecordingPrintSurface::textHeight(const QString& text)
{
    ++m_measures;
    return platform::printLines(text).size() * kLineHeight;
}

// Only the first plan of the kind that is not used up is looked at, so plans of one kind run one
// after the other. With after 2 and count 1, two calls pass and the third fails.
bool RecordingPrintSurface::fails(Kind kind)
{
    for (Plan& plan : m_plans) {
        if (plan.kind != kind || plan.count <= 0)
            continue;
        if (plan.after > 0) {
            --plan.after;
            return false;
        }
        --plan.count;
        m_error = QStringLiteral("planned failure");
        return true;
    }
    return false;
}

void RecordingPrintSurface::failNext(Kind kind, int after, int count)
{
    m_plans.append({kind, after, count});
}

bool RecordingPrintSurface::drawText(double left, double top, const QString& text)
{
    if (fails(Kind::Text))
        return false;
    const double w = textWidth(text);
    const double h = textHeight(text);
    // The two measurements just made are this method's own; taking them off leaves measures() with
    // the callers' calls alone.
    m_measures -= 2;
    m_ops.append({Kind::Text, m_page, QRectF(left, top, w, h), text, m_font, 0});
    return true;
}

bool RecordingPrintSurface::drawPicture(const QString& path, double left, double top, double width,
                                        double height)
{
    if (fails(Kind::Picture))
        return false;
    m_ops.append({Kind::Picture, m_page, QRectF(left, top, width, height), path, m_font, 0});
    return true;
}

bool RecordingPrintSurface::drawLine(double x1, double y1, double x2, double y2, int dots)
{
    if (fails(Kind::Line))
        return false;
    // A line drawn leftwards or upwards keeps its negative width or height: from x 50 to x 20
    // gives -30.
    m_ops.append({Kind::Line, m_page, QRectF(x1, y1, x2 - x1, y2 - y1), QString(), m_font, dots});
    return true;
}

bool RecordingPrintSurface::drawBox(double left, double top, double right, double bottom, int dots)
{
    if (fails(Kind::Box))
        return false;
    m_ops.append(
        {Kind::Box, m_page, QRectF(QPointF(left, top), QPointF(right, bottom)), QString(), m_font, dots});
    return true;
}

bool RecordingPrintSurface::newPage()
{
    if (fails(Kind::NewPage))
        return false;
    // Counted first, so the operation carries the number of the page it opens: 2 for the first
    // call.
    ++m_page;
    m_ops.append({Kind::NewPage, m_page, QRectF(), QString(), m_font, 0});
    return true;
}

bool RecordingPrintSurface::end()
{
    if (fails(Kind::End))
        return false;
    m_ended = true;
    m_ops.append({Kind::End, m_page, QRectF(), QString(), m_font, 0});
    return true;
}

void RecordingPrintSurface::abort()
{
    m_aborted = true;
    m_ops.append({Kind::Abort, m_page, QRectF(), QString(), m_font, 0});
}

QList<RecordingPrintSurface::Op> RecordingPrintSurface::ops(Kind kind) const
{
    QList<Op> result;
    for (const Op& op : m_ops)
        if (op.kind == kind)
            result.append(op);
    return result;
}

QList<RecordingPrintSurface::Op> RecordingPrintSurface::textsWith(const QString& part) const
{
    QList<Op> result;
    for (const Op& op : m_ops)
        if (op.kind == Kind::Text && op.text.contains(part))
            result.append(op);
    return result;
}

} // namespace qptest
