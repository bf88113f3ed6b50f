#pragma once
// Text blocks on the print surface: a text is wrapped to a column by
// measuring it in its font, printed at its place, split where the page ends,
// and the lines that did not fit are handed back.
//
// The article printer tells the wrap where a block stands relative to the
// article's picture through five print variables. With them the wrap decides
// line by line whether a line goes into the narrow column beside the picture
// or into the wide column below it; a block switches at most once, from
// narrow to wide.
//
// Positions and sizes are millimetres; heights come back rounded to whole
// millimetres, a half going to the even neighbour.
#include "platform/PrintSurface.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace printing {

// The nearest whole number, a half going to the even neighbour.
double roundEven(double value);

class PrinterFunctions {
public:
    explicit PrinterFunctions(platform::PrintSurface* surface);

    platform::PrintSurface* surface() const { return m_surface; }
    void setSurface(platform::PrintSurface* surface) { m_surface = surface; }

    // The print variables, set by the article printer and read by the wrap.
    qint16 NarrowTextWidth = 0;    // column beside a picture
    qint16 WideTextWidth = 0;      // column below a picture or without one
    qint32 CurrentPrintY = 0;      // top of the block about to be printed
    qint32 PictureBlockBottom = 0; // below this y the lines go to the wide column
    qint16 WideColumnInUse = 0;    // 1 while the wrap sets wide lines

    // Called once per wrap pass, per character step of a cut and per line
    // break examined at a page end, so a window stays responsive.
    std::function<void()> yield;

    // Prints a block and returns the height of all of it, the lines handed
    // back included (0 after a failure, which shows "275" once).
    //  - width: -1 asks for the automatic narrow or wide choice; on return
    //    the width the wrap used last.
    //  - cutWords: 0 sets a word wider than the column uncut on a line of its
    //    own, any other value cuts it.
    //  - leftOver: the text is the rest of an earlier block, already wrapped,
    //    and is printed as it stands.
    //  - forceFirstLine: on a page where nothing else can be placed, a first
    //    line that does not fit is printed anyway (cut at the page end), so
    //    every page takes at least one line.
    //  - rest: out, the wrapped lines that did not fit; empty when all did and
    //    after a failure.
    int PrintTextBlock(const QString& text, const platform::PrintFont& font, qint32 left, qint32 top,
                       qint16& width, qint16 cutWords, QString& rest, bool leftOver = false,
                       bool forceFirstLine = false);

    // The height of the wrapped text in the font, without printing. Always
    // wraps; width as above.
    int MeasureTextBlock(const QString& text, const platform::PrintFont& font, qint16& width,
                         qint16 cutWords);

    // The text broken into lines at blanks, joined by CR LF, each line without
    // leading and trailing blanks. Line breaks inside the text stay. A text
    // without any blank is always cut. Width -1: automatic (see above).
    QString WrapTextToWidth(const QString& text, qint16& width, qint16 cutWords);

    // The text cut into pieces that fit the width, joined by CR LF; each piece
    // takes at least one character. The last character is added unmeasured (the
    // wrap passes its texts with a closing blank). A text of at most two
    // characters comes back unchanged.
    QString BreakLongWord(const QString& text, qint32 width);

    // The longest head of the text ending just before a line break whose height
    // is at most `room`, and the rest after that break. No head fits: the head
    // is empty and the rest is the whole text. Returns 0.
    qint16 SplitAtPageEnd(const QString& text, qint32 room, QString& head, QString& rest);

    // Whether the last PrintTextBlock drew anything, and whether it failed.
    bool lastBlockPrinted() const { return m_lastPrinted; }
    bool lastBlockFailed() const { return m_lastFailed; }

    // The current place: the left edge of blocks and the y below the last one.
    qint32 originX() const { return m_originX; }
    double currentY() const { return m_currentY; }
    void setCurrentY(double y) { m_currentY = y; }

    // Pass limit of one wrap: above anything a correct wrap needs.
    static qsizetype passLimit(qsizetype workLength) { return 4 * workLength + 16; }

private:
    struct Range {
        qsizetype start;
        qsizetype length;
    };
    QList<Range> pieceRanges(const QString& text, qint32 width);
    double lineWidth(const QString& line);
    int heightOf(const QString& text);
    void doYield();
    void fail(const QString& what);

    platform::PrintSurface* m_surface;
    qint32 m_originX = 0;
    double m_currentY = 0;
    bool m_lastPrinted = false;
    bool m_lastFailed = false;
};

} // namespace printing
