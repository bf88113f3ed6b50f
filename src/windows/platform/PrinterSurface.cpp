/*
 * Draws text, pictures, lines and boxes on a QPrinter, taking positions and sizes in millimetres
 * and turning them into device dots. begin() opens the painter and works out the
 * dots-per-millimetre factor that measuring and drawing share, so it comes before them. setFont()
 * renews the font and its printer metrics together, so that measured widths agree with what is
 * drawn. After end() or abort() the painter is inactive, and the drawing methods return false with
 * an error text.
 */
#include "platform/PrinterSurface.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>

#include <optional>

namespace platform {

struct PrinterSurface::Private {
    QPrinter* printer = nullptr;
    QPainter painter;
    // Empty until setFont() first runs, which begin() also does; the measuring methods read it
    // unchecked, so one of the two must come first.
    std::optional<QFontMetricsF> metrics;
    QFont qfont;
    double dotsPerMm = 1;
    bool ended = false;
};

PrinterSurface::PrinterSurface(QPrinter* printer)
    : d(new Private)
{
    d->printer = printer;
    printer->setFullPage(false);
}

PrinterSurface::~PrinterSurface()
{
    // The printer belongs to the caller and must outlive this object, since an open painter is
    // still ended on it here.
    if (d->painter.isActive())
        d->painter.end();
    delete d;
}

bool PrinterSurface::begin()
{
    if (!d->painter.begin(d->printer)) {
        m_error = QStringLiteral("the printer could not be opened");
        return false;
    }
    // The resolution is in dots per inch and an inch is 25.4 mm: 600 dpi gives about 23.6 dots per
    // millimetre.
    d->dotsPerMm = d->printer->resolution() / 25.4;
    // Gives the painter a font that was chosen before begin(), when setFont() could only store it.
    setFont(m_font);
    return true;
}

bool PrinterSurface::isActive() const
{
    return d->painter.isActive();
}

void PrinterSurface::setFont(const PrintFont& font)
{
    m_font = font;
    QFont f(printFamily(font.name));
    // Qt rejects point sizes of zero or less, so these become 1.
    f.setPointSizeF(font.points > 0 ? font.points : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    d->qfont = f;
    d->metrics.emplace(f, d->printer);
    if (d->painter.isActive())
        d->painter.setFont(f);
}

double PrinterSurface::textWidth(const QString& text)
{
    double widest = 0;
    for (const QString& line : printLines(text))
        widest = qMax(widest, d->metrics->horizontalAdvance(line));
    return widest / d->dotsPerMm;
}

double PrinterSurface::textHeight(const QString& text)
{
    return printLines(text).size() * lineHeight();
}

double PrinterSurface::lineHeight()
{
    return d->metrics->lineSpacing() / d->dotsPerMm;
}

double PrinterSurface::pageWidth() const
{
    return d->printer->pageRect(QPrinter::Millimeter).width();
}

double PrinterSurface::pageHeight() const
{
    return d->printer->pageRect(QPrinter::Millimeter).height();
}

bool PrinterSurface::drawText(double left, double top, const QString& text)
{
    if (!d->painter.isActive()) {
        m_error = QStringLiteral("the print document is not open");
        return false;
    }
    const double k = d->dotsPerMm;
    // QPainter places text by its baseline, so the ascent is added to make top the upper edge of
    // the first line.
    double y = top * k + d->metrics->ascent();
    const double step = d->metrics->lineSpacing();
    for (const QString& line : printLines(text)) {
        if (!line.isEmpty())
            d->painter.drawText(QPointF(left * k, y), line);
        y += step;
    }
    return true;
}

bool PrinterSurface::drawPicture(const QString& path, double left, double top, double width, double height)
{
    if (!d->painter.isActive()) {
        m_error = QStringLiteral("the print document is not open");
        return false;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_error = path + QStringLiteral(": ") + reader.errorString();
        return false;
    }
    const double k = d->dotsPerMm;
    // The picture is stretched to fill the rectangle, whatever its own proportions.
    d->painter.drawImage(QRectF(left * k, top * k, width * k, height * k), image);
    return true;
}

bool PrinterSurface::drawLine(double x1, double y1, double x2, double y2, int dots)
{
    if (!d->painter.isActive()) {
        m_error = QStringLiteral("the print document is not open");
        return false;
    }
    const double k = d->dotsPerMm;
    // The width is in device dots, not millimetres.
    d->painter.setPen(QPen(Qt::black, qMax(1, dots)));
    d->painter.drawLine(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k));
    return true;
}

bool PrinterSurface::drawBox(double left, double top, double right, double bottom, int dots)
{
    if (!d->painter.isActive()) {
        m_error = QStringLiteral("the print document is not open");
        return false;
    }
    const double k = d->dotsPerMm;
    d->painter.setPen(QPen(Qt::black, qMax(1, dots)));
    d->painter.setBrush(Qt::NoBrush);
    d->painter.drawRect(QRectF(QPointF(left * k, top * k), QPointF(right * k, bottom * k)));
    return true;
}

bool PrinterSurface::newPage()
{
    if (!d->painter.isActive() || !d->printer->newPage()) {
        m_error = QStringLiteral("a new page could not be started");
        return false;
    }
    return true;
}

bool PrinterSurface::end()
{
    if (!d->painter.isActive()) {
        m_error = QStringLiteral("the print document is not open");
        return false;
    }
    if (!d->painter.end() || d->printer->printerState() == QPrinter::Error) {
        m_error = QStringLiteral("the document could not be finished");
        return false;
    }
    return true;
}

void PrinterSurface::abort()
{
    // Aborting comes first, because ending the painter on a running job would complete it.
    d->printer->abort();
    if (d->painter.isActive())
        d->painter.end();
    const QString file = d->printer->outputFileName();
    // When printing to a file, the partial output is removed.
    if (!file.isEmpty())
        QFile::remove(file);
}

} // namespace platform
