#pragma once
// The progress gauge: a box that shows either a bar growing from its left edge
// or one line of status text. The label writer draws its progress with it and
// the transfer window its status line.
//
// A box is measured in twips (15 to a pixel) and keeps what was drawn into it,
// so a repaint shows the last bar or text again until the next call clears it.
// Colours are colour values with red in the lowest byte (&HBBGGRR).
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace gauge {

inline constexpr int kBlockWidth = 4; // twips
inline constexpr int kBlockPitch = 7; // twips from one block's left edge to the next

// The rectangles of a bar in box units. w is percent / 100 x the box width to
// the nearest whole number (a half goes to the even neighbour). Solid mode
// (block mode 0): one rectangle from (0, 0) to (w, height), of width 0 at 0 %
// and reaching past the right edge above 100 %. Block mode: n = w / 7 the same
// way, then blocks 0 to n, each 4 wide at x = 7 i; a negative n gives none.
QList<QRect> bars(int percent, int boxWidth, int boxHeight, int blockMode);

// A colour value (&HBBGGRR) as a colour, and back.
QColor colourOf(qint32 value);
qint32 valueOf(const QColor& colour);

} // namespace gauge

// A picture box for the gauge. Sizes and drawing positions are in twips.
class GaugeBox : public QWidget {
    Q_OBJECT
public:
    explicit GaugeBox(QWidget* parent = nullptr);

    // Size of the box in twips (the widget's size in pixels times 15).
    int widthTwips() const;
    int heightTwips() const;
    void setSizeTwips(int widthTwips, int heightTwips);

    QColor foreColour() const { return m_fore; }
    QColor fillColour() const { return m_fill; }
    QColor backColour() const { return m_back; }
    bool fillSolid() const { return m_fillSolid; }
    bool persistentDrawing() const { return m_persistent; }
    void setForeColour(const QColor& colour) { m_fore = colour; }
    void setFillColour(const QColor& colour) { m_fill = colour; }
    void setBackColour(const QColor& colour);
    void setFillSolid(bool solid) { m_fillSolid = solid; }
    void setPersistentDrawing(bool on) { m_persistent = on; }
    void setBorder(bool on);

    // Erases the box to its background colour; the drawing position returns
    // to (0, 0).
    void clear();
    void setDrawingPosition(int x, int y);
    // A rectangle in the fore colour, filled with the fill colour when the
    // fill style is solid.
    void drawRectangle(const QRect& twips);
    // The text as one output line at the drawing position (a CR LF inside it
    // starts a further line at the same x); the position then stands at the
    // left edge one text line lower.
    void printText(const QString& text);

    // What the box shows now, for tests and for repainting.
    const QList<QRect>& rectangles() const { return m_rects; }
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TextItem {
        QPoint at; // twips
        QString text;
        QColor colour;
    };
    struct RectItem {
        QRect rect; // twips
        QColor outline;
        QColor fill;
        bool filled;
    };
    QList<RectItem> m_rectItems;
    QList<QRect> m_rects;
    QList<TextItem> m_textItems;
    QPoint m_position;
    QColor m_fore = Qt::black;
    QColor m_fill = Qt::black;
    QColor m_back = Qt::white;
    bool m_fillSolid = false;
    bool m_persistent = false;
    bool m_border = false;
};

// Prepares a box: fore and fill colour, persistent drawing on, solid fill. 0.
qint16 GaugeInit(GaugeBox* box, qint32 colour);
// Clears the box and prints the text as one line from (x, y) in twips. 0.
qint16 GaugeText(const QString& text, qint32 x, qint32 y, GaugeBox* box);
// Clears the box and draws the bar for the percent (block mode 0 solid, any
// other value blocks). 0.
qint16 GaugeDraw(qint16 percent, GaugeBox* box, qint16 blockMode);
