#pragma once
// A printer page in millimetres. Positions are measured from the top-left
// corner of the printable area; fonts are set by name, points, bold and
// italic, and a point is a point on paper. Text is measured and drawn as
// multi-line text: lines end at CR LF (a lone LF counts too), every line of a
// block starts at the block's left edge, the width of a text is that of its
// widest line and its height that of all its lines at the font's line
// spacing.
//
// PrinterSurface (in the windows library) paints on a QPrinter; tests use a
// recording surface with simple fixed metrics.
#include <QSize>
#include <QString>
#include <QStringList>

namespace platform {

struct PrintFont {
    QString name;
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const PrintFont&) const = default;
};

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    virtual void setFont(const PrintFont& font) = 0;
    virtual PrintFont font() const = 0;
    // Millimetres in the current font.
    virtual double textWidth(const QString& text) = 0;
    virtual double textHeight(const QString& text) = 0;
    virtual double lineHeight() = 0;

    // Size of the printable area in millimetres.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;

    // Drawing. False (and lastError() set) when it failed.
    virtual bool drawText(double left, double top, const QString& text) = 0;
    // The picture file scaled into the rectangle.
    virtual bool drawPicture(const QString& path, double left, double top, double width, double height) = 0;
    // Lines and unfilled boxes, `dots` printer dots wide (at least 1).
    virtual bool drawLine(double x1, double y1, double x2, double y2, int dots) = 0;
    virtual bool drawBox(double left, double top, double right, double bottom, int dots) = 0;

    virtual bool newPage() = 0;
    // Ends the document, so the pages go to the printer.
    virtual bool end() = 0;
    // Drops the document: the printer job is cancelled, a partial output
    // file is removed.
    virtual void abort() = 0;

    virtual QString lastError() const = 0;
};

// The lines of a text as the surface prints them.
QStringList printLines(const QString& text);

// The family that prints for a font name: "Arial" and "Times New Roman" print
// as Liberation Sans and Liberation Serif, which have the same metrics.
QString printFamily(const QString& name);

// The size of a picture file in pixels, from its header (BMP, JPEG, GIF, PNG
// and what else the image plugins read); an invalid size when it cannot be
// read.
QSize pictureSize(const QString& path);

// Whether the picture file can be printed: its size can be read, it is not
// too large to load, and its data decode. `error` tells why not.
bool checkPicture(const QString& path, QSize& size, QString& error);

} // namespace platform
