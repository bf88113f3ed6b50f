#pragma once
// The geometry of the template editor's preview page, in twips (15 twips to
// a pixel), computed in 32-bit numbers so that any header height works.
// Positions are relative to the page, except `pageTop` (relative to the white
// box that holds the page and the scroll bar).
#include <QRect>
#include <QtGlobal>

namespace templates {

struct PreviewLayout {
    qint32 pageLeft = 135;
    qint32 pageTop = 135;
    qint32 pageWidth = 9780;
    qint32 pageHeight = 2820;

    QRect header;       // the header picture at its own size (empty without one)
    QRect textFrame;    // lblBgr(0)
    QRect pictureFrame; // lblBgr(1)
    QRect articleImage; // imgArticleImage
    qint32 captionTop = 0, preambleTop = 0, bodyTop = 0, pictureTextTop = 0;
    qint32 textLeft = 180; // caption, preamble, body text samples
    qint32 pictureTextLeft = 0;
    QRect border[4]; // lineBorder(0) left, (1) top, (2) bottom, (3) right (15 wide lines)

    bool scrollVisible = false;
    qint32 scrollMaximum = 0;
};

constexpr qint32 kVisiblePageHeight = 2820;

// The layout for a header picture of `headerWidth` x `headerHeight` twips
// (0 x 0: no header), a picture width box holding `pictureWidthPixels`, and
// the scroll bar at `scrollValue` (ignored while the bar is hidden).
PreviewLayout layoutPreview(qint32 headerWidth, qint32 headerHeight, qint32 pictureWidthPixels,
                            qint32 scrollValue);

// The four click strips lblClickBorder(0) left, (1) right, (2) bottom and
// (3) top, 15 thick along the edges of a page of the given size.
void clickStrips(qint32 pageWidth, qint32 pageHeight, QRect strips[4]);

// The printer picture's shown size in twips for a picture of w x h twips in
// the 5440 x 780 box: fitted with its proportions, never enlarged.
QSize fitPrinterPicture(qint32 w, qint32 h);

} // namespace templates
