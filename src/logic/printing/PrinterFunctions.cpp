#include "printing/PrinterFunctions.h"

#include "frame/Lang.h"
#include "platform/Prompter.h"

#include <cmath>

namespace printing {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString withoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString withoutBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

bool holdsNonBlank(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return true;
    return false;
}

// Appends a line to a wrapped text: a CR LF goes before it when the text
// holds anything but blanks.
void appendLine(QString& result, const QString& line)
{
    if (holdsNonBlank(result))
        result += kCrLf;
    result += line;
}

} // namespace

double roundEven(double value)
{
    return std::nearbyint(value);
}

PrinterFunctions::PrinterFunctions(platform::PrintSurface* surface)
    : m_surface(surface)
{
}

void PrinterFunctions::doYield()
{
    if (yield)
        yield();
}

void PrinterFunctions::fail(const QString& what)
{
    m_lastFailed = true;
    QString text = LangLong(QStringLiteral("275"));
    if (!what.isEmpty())
        text += kCrLf + what;
    platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None, QString(), QStringLiteral("275"));
}

double PrinterFunctions::lineWidth(const QString& line)
{
    return m_surface->textWidth(withoutLeadingBlanks(line));
}

int PrinterFunctions::heightOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    return static_cast<int>(roundEven(m_surface->textHeight(text)));
}

QList<PrinterFunctions::Range> PrinterFunctions::pieceRanges(const QString& text, qint32 width)
{
    QList<Range> ranges;
    if (text.size() <= 2) {
        ranges.append({0, text.size()});
        return ranges;
    }
    qsizetype start = 0;
    qsizetype length = 1; // a piece takes at least one character
    for (qsizetype i = 1; i < text.size(); ++i) {
        doYield();
        if (i == text.size() - 1) {
            // The last character joins the piece unmeasured.
            ++length;
            break;
        }
        if (m_surface->textWidth(text.mid(start, length + 1)) <= width) {
            ++length;
        } else {
            ranges.append({start, length});
            start = i;
            length = 1;
        }
    }
    ranges.append({start, length});
    return ranges;
}

QString PrinterFunctions::BreakLongWord(const QString& text, qint32 width)
{
    QString result;
    for (const Range& r : pieceRanges(text, width))
        appendLine(result, withoutBlanks(text.mid(r.start, r.length)));
    return result;
}

QString PrinterFunctions::WrapTextToWidth(const QString& text, qint16& width, qint16 cutWords)
{
    const bool automatic = width == -1;
    bool narrow = false;
    if (automatic) {
        if (CurrentPrintY > PictureBlockBottom) {
            width = WideTextWidth;
            WideColumnInUse = 1;
        } else {
            width = NarrowTextWidth;
            WideColumnInUse = 0;
            narrow = true;
        }
    }
    const QString work = text + QLatin1Char(' ');
    // A text without any blank (a long address) is always cut.
    const bool cut = cutWords != 0 || !text.contains(QLatin1Char(' '));
    const qsizetype limit = passLimit(work.size());
    qsizetype passes = 0;
    QString result;

    // Emits one line. False when the line goes to the wide column instead of
    // the narrow one: it is then set again from its start under the wide width.
    const auto emitLine = [&](QString line) {
        line = withoutBlanks(line);
        if (line.endsWith(kCrLf))
            line.chop(2); // the wrap supplies the line break
        if (line.startsWith(kCrLf) && holdsNonBlank(result))
            line.remove(0, 2);
        line = withoutBlanks(line);
        if (line.isEmpty())
            return true;
        if (automatic && narrow) {
            QString would = result;
            appendLine(would, line);
            const double bottom = roundEven(m_surface->textHeight(would) + CurrentPrintY);
            if (bottom > PictureBlockBottom || bottom > m_surface->pageHeight()) {
                narrow = false;
                WideColumnInUse = 1;
                width = WideTextWidth;
                return false;
            }
        }
        appendLine(result, line);
        return true;
    };

    qsizetype p = 0; // start of the current line in the work text
    for (;;) {
        qsizetype curEnd = -1; // the current line is work[p, curEnd)
        qsizetype from = p;    // start of the newest word
        qsizetype restartAt = -1;
        while (restartAt < 0) {
            if (from >= work.size()) {
                // No blank follows the current line: it is the last one.
                if (curEnd >= 0 && !emitLine(work.mid(p, curEnd - p))) {
                    restartAt = p;
                    continue;
                }
                return result;
            }
            if (++passes > limit) {
                platform::messageBox(QStringLiteral("Printer looping. Breaking."));
                return QString();
            }
            doYield();
            const qsizetype q = work.indexOf(QLatin1Char(' '), from);
            const QString newest = work.mid(from, q - from);
            if (m_surface->textWidth(newest) > width) {
                if (!cut) {
                    // The word stands uncut on a line of its own.
                    if (curEnd >= 0 && !emitLine(work.mid(p, curEnd - p))) {
                        restartAt = p;
                        continue;
                    }
                    if (!emitLine(newest)) {
                        restartAt = from;
                        continue;
                    }
                    p = q + 1;
                    curEnd = -1;
                    from = p;
                    continue;
                }
                // The word goes on after the current line and is cut where
                // the column ends; its last piece begins the next line.
                const QString joined = work.mid(p, q + 1 - p);
                const QList<Range> pieces = pieceRanges(joined, width);
                if (pieces.size() == 1) {
                    // Too short to cut (one character and its blank): it
                    // stands on a line of its own.
                    if (!emitLine(joined)) {
                        restartAt = p;
                        continue;
                    }
                    if (q + 1 >= work.size())
                        return result;
                    p = q + 1;
                    curEnd = -1;
                    from = p;
                    continue;
                }
                const bool lastWord = q + 1 >= work.size();
                const qsizetype emitted = lastWord ? pieces.size() : pieces.size() - 1;
                for (qsizetype k = 0; k < emitted; ++k) {
                    if (!emitLine(joined.mid(pieces[k].start, pieces[k].length))) {
                        restartAt = p + pieces[k].start;
                        break;
                    }
                }
                if (restartAt >= 0)
                    continue;
                if (lastWord)
                    return result;
                p += pieces.last().start;
                curEnd = -1;
                from = p;
                continue;
            }
            if (lineWidth(work.mid(p, q - p)) <= width) {
                curEnd = q;
                from = q + 1;
                continue;
            }
            // The candidate is too wide: the current line is done and the
            // newest word begins the next one.
            if (!emitLine(work.mid(p, curEnd - p))) {
                restartAt = p;
                continue;
            }
            p = curEnd + 1;
            curEnd = -1;
            from = p;
        }
        p = restartAt;
    }
}

qint16 PrinterFunctions::SplitAtPageEnd(const QString& text, qint32 room, QString& head, QString& rest)
{
    // The places where a line break begins; a head grows with each one, so
    // the longest head that fits is found by halving.
    QList<qsizetype> breaks;
    for (qsizetype at = text.indexOf(kCrLf); at >= 0; at = text.indexOf(kCrLf, at + 2))
        breaks.append(at);
    qsizetype lo = 0;
    qsizetype hi = breaks.size() - 1;
    qsizetype best = -1;
    while (lo <= hi) {
        doYield();
        const qsizetype mid = (lo + hi) / 2;
        if (heightOf(text.left(breaks[mid])) <= room) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (best < 0) {
        head.clear();
        rest = text;
    } else {
        head = text.left(breaks[best]);
        rest = text.mid(breaks[best] + 2);
    }
    return 0;
}

int PrinterFunctions::MeasureTextBlock(const QString& text, const platform::PrintFont& font, qint16& width,
                                       qint16 cutWords)
{
    m_surface->setFont(font);
    return heightOf(WrapTextToWidth(text, width, cutWords));
}

int PrinterFunctions::PrintTextBlock(const QString& text, const platform::PrintFont& font, qint32 left,
                                     qint32 top, qint16& width, qint16 cutWords, QString& rest, bool leftOver,
                                     bool forceFirstLine)
{
    m_lastPrinted = false;
    m_lastFailed = false;
    m_surface->setFont(font);
    QString wrapped = text;
    if (!leftOver && (width == -1 || m_surface->textWidth(text) > width))
        wrapped = WrapTextToWidth(text, width, cutWords);
    if (left != -1)
        m_originX = left;
    if (top != -1)
        m_currentY = top;
    rest.clear();
    if (wrapped.isEmpty())
        return 0;

    const int h = heightOf(wrapped);
    QString toPrint = wrapped;
    if (m_surface->pageHeight() < m_currentY + h) {
        const qint32 room = static_cast<qint32>(roundEven(m_surface->pageHeight() - m_currentY));
        QString head;
        SplitAtPageEnd(wrapped, room, head, rest);
        if (head.isEmpty() && forceFirstLine) {
            // Nothing else can go on this page: the first line prints anyway.
            const qsizetype at = wrapped.indexOf(kCrLf);
            head = at < 0 ? wrapped : wrapped.left(at);
            rest = at < 0 ? QString() : wrapped.mid(at + 2);
        }
        toPrint = head;
    }
    if (!toPrint.isEmpty()) {
        if (!m_surface->drawText(m_originX, m_currentY, toPrint)) {
            rest.clear();
            fail(m_surface->lastError());
            return 0;
        }
        m_lastPrinted = true;
        m_currentY += m_surface->textHeight(toPrint);
    }
    return h;
}

} // namespace printing
