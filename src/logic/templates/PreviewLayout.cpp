/*
 * Works out the preview page from the header size, the picture width and the scroll position, by
 * arithmetic alone. layoutPreview goes from top to bottom: the header sets the top of the text
 * frame, the samples and the page height follow from that, and the page height decides the scroll
 * range.
 */
#include "templates/PreviewLayout.h"

#include "platform/Twips.h"

#include <algorithm>

namespace templates {

PreviewLayout layoutPreview(qint32 headerWidth, qint32 headerHeight, qint32 pictureWidthPixels,
                            qint32 scrollValue)
{
    PreviewLayout l;
    const bool hasHeader = headerHeight > 0;
    if (hasHeader)
        l.header = QRect(90, 90, headerWidth, headerHeight);
    const qint32 textTop = hasHeader ? 90 + headerHeight + 105 : 90;
    l.textFrame = QRect(90, textTop, 9600, 1305);
    const qint32 pictureTop = textTop + 60;

    const qint32 w = std::max<qint32>(0, pictureWidthPixels);
    const qint32 frameWidth = platform::twipsOf(w + 8);
    const qint32 imageWidth = platform::twipsOf(w);
    // Placed from the right edge, 60 inside the text frame. Width 300 gives a frame of 308 * 15 =
    // 4620, so the left is 90 + 9600 - 4620 - 60 = 5010.
    const qint32 frameLeft = l.textFrame.left() + l.textFrame.width() - frameWidth - 60;
    l.pictureFrame = QRect(frameLeft, pictureTop, frameWidth, 1185);
    l.articleImage = QRect(frameLeft + (frameWidth - imageWidth) / 2, pictureTop + 60, imageWidth, 705);
    l.pictureTextLeft = frameLeft + 60;

    l.captionTop = textTop + 90;
    l.preambleTop = textTop + 540;
    l.bodyTop = pictureTop + 855;
    l.pictureTextTop = pictureTop + 855;

    l.pageHeight = 1305 + textTop + 90;
    l.border[0] = QRect(0, 0, 15, l.pageHeight);
    l.border[1] = QRect(0, 0, l.pageWidth, 15);
    l.border[2] = QRect(0, l.pageHeight - 15, l.pageWidth, 15);
    // 9765 is the page width 9780 less the line's 15; change them together.
    l.border[3] = QRect(9765, 0, 15, l.pageHeight);

    // A header 1500 high gives textTop 1695, page height 3090 and scroll maximum 270.
    l.scrollVisible = l.pageHeight > kVisiblePageHeight;
    l.scrollMaximum = l.scrollVisible ? l.pageHeight - kVisiblePageHeight : 0;
    // A hidden bar puts the page back at the top.
    l.pageTop = 135 - (l.scrollVisible ? std::clamp<qint32>(scrollValue, 0, l.scrollMaximum) : 0);
    return l;
}

void clickStrips(qint32 pageWidth, qint32 pageHeight, QRect strips[4])
{
    // The order differs from PreviewLayout::border, where 1 is the top and 3 the right.
    strips[0] = QRect(0, 0, 15, pageHeight);
    strips[1] = QRect(pageWidth - 15, 0, 15, pageHeight);
    strips[2] = QRect(0, pageHeight - 15, pageWidth, 15);
    strips[3] = QRect(0, 0, pageWidth, 15);
}

QSize fitPrinterPicture(qint32 w, qint32 h)
{
    const double boxW = 5440, boxH = 780;
    if (w <= 0 || h <= 0)
        return QSize(0, 0);
    if (w > boxW || h > boxH) {
        // The tighter side decides: 10880 x 780 gives r = 0.5 and so 5440 x 390.
        const double r = std::min(boxW / w, boxH / h);
        return QSize(qint32(r * w + 0.5), qint32(r * h + 0.5));
    }
    return QSize(w, h);
}

} // namespace templates
