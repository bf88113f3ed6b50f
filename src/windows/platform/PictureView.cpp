/*
 * Holds the picture at full size and derives from it a display copy for the current scale.
 * Loading, turning and flipping replace the held picture and go through pictureChanged, which
 * forces a new copy; zooming and resizing go straight to refreshDisplay, which rebuilds the copy
 * only when the scale differs and then sets the scroll ranges. Painting uses the copy, or the held
 * picture itself when there is none.
 */
#include "platform/PictureView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace platform {

PictureView::PictureView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("imaView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // paintEvent fills the background itself.
    viewport()->setAutoFillBackground(false);
}

bool PictureView::load(const QString& path)
{
    // m_load keeps the image as it was read, while turns and flips change only m_picture. The path
    // is stored even when loading fails.
    m_load = loadPicture(path);
    m_path = path;
    m_picture = m_load.image;
    pictureChanged();
    return m_load.ok();
}

void PictureView::setPicture(const QImage& picture, const QString& path)
{
    m_load = LoadedPicture();
    m_load.image = picture;
    m_load.headerSize = picture.size();
    m_picture = picture;
    m_path = path;
    pictureChanged();
}

void PictureView::clear()
{
    m_load = LoadedPicture();
    m_picture = QImage();
    m_path.clear();
    pictureChanged();
}

void PictureView::setZoom(int step)
{
    m_zoom = (step >= 1 && step <= 7) || step == kFitZoom ? step : 5;
    refreshDisplay();
}

// Step 3 gives 2^-1 = 0.5 and step 7 gives 2^1 = 2. Fit takes the smaller ratio: 800 x 600 in a
// 400 x 400 control gives min(0.5, 0.67) = 0.5; a small picture is enlarged. The area is
// contentsRect(), not the viewport, so a scroll bar coming or going does not alter the scale. The
// lower bound keeps the scale above zero when the control has no room.
double PictureView::scale() const
{
    if (m_zoom == kFitZoom) {
        if (m_picture.isNull())
            return 1.0;
        const QSize area = contentsRect().size();
        return std::max(
            1e-6,
            std::min(double(area.width()) / m_picture.width(), double(area.height()) / m_picture.height()));
    }
    return std::pow(2.0, (m_zoom - 5) / 2.0);
}

QSize PictureView::shownSize() const
{
    if (m_picture.isNull())
        return {};
    const double s = scale();
    // A very thin picture keeps at least one pixel: 3000 x 1 at 0.25 is shown as 750 x 1.
    return QSize(std::max(1, int(std::lround(m_picture.width() * s))),
                 std::max(1, int(std::lround(m_picture.height() * s))));
}

void PictureView::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    viewport()->update();
}

void PictureView::turnRight()
{
    if (m_picture.isNull())
        return;
    m_picture = m_picture.transformed(QTransform().rotate(90));
    pictureChanged();
}

void PictureView::turnLeft()
{
    if (m_picture.isNull())
        return;
    m_picture = m_picture.transformed(QTransform().rotate(-90));
    pictureChanged();
}

void PictureView::flipVertical()
{
    if (m_picture.isNull())
        return;
    m_picture = m_picture.mirrored(false, true);
    pictureChanged();
}

void PictureView::flipHorizontal()
{
    if (m_picture.isNull())
        return;
    m_picture = m_picture.mirrored(true, false);
    pictureChanged();
}

void PictureView::setJpegQuality(int quality)
{
    m_quality = std::clamp(quality, 1, 100);
}

int PictureView::saveResized(const QString& basePath, const QString& format, int width, int height)
{
    m_saveError.clear();
    if (m_picture.isNull()) {
        m_saveError = QStringLiteral("there is no picture");
        return 0;
    }
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
        m_saveError = QStringLiteral("%1 x %2 pixels is no size for a picture").arg(width).arg(height);
        return 0;
    }
    // Scaling starts from the held picture, not the display copy, so the zoom has no effect on the
    // saved file. At an equal size the pixels are not resampled.
    const QImage sized = m_picture.size() == QSize(width, height)
        ? m_picture
        : m_picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return savePicture(sized, basePath + QLatin1Char('.') + format, format, m_quality, &m_saveError) ? 1 : 0;
}

void PictureView::pictureChanged()
{
    // scale() never returns 0, so this makes refreshDisplay rebuild the copy even when the new
    // picture has the same scale as the old one.
    m_displayScale = 0;
    refreshDisplay();
}

void PictureView::refreshDisplay()
{
    const QSize shown = shownSize();
    const double s = m_picture.isNull() ? 0 : scale();
    if (s != m_displayScale || m_picture.isNull()) {
        m_displayScale = s;
        if (m_picture.isNull()) {
            m_display = QImage();
        } else if (shown == m_picture.size()) {
            m_display = m_picture;
        } else if (s < 1.0) {
            // A big reduction goes first to twice the shown size the fast
            // way, then smoothly: the same look at a fraction of the work.
            QImage source = m_picture;
            // With 4000 x 3000 shown at 500 x 375, both sides are more than four times larger, so
            // the fast step makes 1000 x 750 and the smooth one halves it.
            if (m_picture.width() > 4 * shown.width() && m_picture.height() > 4 * shown.height())
                source = m_picture.scaled(shown * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            m_display = source.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            m_display = QImage(); // above 1:1 the visible part is scaled when painted
        }
    }
    // A shown width of 1000 in a viewport of 400 gives a range of 0 to 600; a picture that fits
    // gives 0 to 0, which hides the bar.
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    viewport()->update();
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), m_background);
    if (m_picture.isNull())
        return;
    // left and top place the picture's corner in the viewport: 200 pixels in a width of 500 start
    // at 150, and a wider picture scrolled by 120 starts at -120.
    const QSize shown = shownSize();
    const QSize area = viewport()->size();
    // A picture smaller than the control stands in its middle.
    const int left
        = shown.width() < area.width() ? (area.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const int top = shown.height() < area.height() ? (area.height() - shown.height()) / 2
                                                   : -verticalScrollBar()->value();
    if (!m_display.isNull()) {
        p.drawImage(QPoint(left, top), m_display);
        return;
    }
    // Above 1:1: scale only the part that is visible.
    const double s = scale();
    const QRect visible = QRect(QPoint(left, top), shown).intersected(event->rect());
    if (visible.isEmpty())
        return;
    // The area to repaint is converted back to picture pixels, then widened to whole ones. The
    // target is computed from the widened part, so each pixel keeps its place whichever part is
    // repainted. At scale 2 with left = -101, a strip from 0 to 100 needs pixels 50.5 to 100.5;
    // pixels 50 to 101 are drawn from -1 to 101.
    const QRectF source((visible.left() - left) / s, (visible.top() - top) / s, visible.width() / s,
                        visible.height() / s);
    const QRect whole = source.toAlignedRect().intersected(m_picture.rect());
    const QRectF target(left + whole.left() * s, top + whole.top() * s, whole.width() * s,
                        whole.height() * s);
    p.drawImage(target, m_picture, whole);
}

// Also runs when a scroll bar changes the viewport's size; the scale is then unchanged and the
// display copy is kept.
void PictureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    refreshDisplay();
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT clicked(0);
    else if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(1);
}

void PictureView::scrollContentsBy(int, int)
{
    // paintEvent reads the scroll bar values itself, so a full repaint is enough to move the
    // picture.
    viewport()->update();
}

} // namespace platform
