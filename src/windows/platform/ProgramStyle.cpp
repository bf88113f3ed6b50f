/*
 * Wraps the application's style so that a standard picture is loaded only when its icon is first
 * drawn or queried. standardIcon() returns at once with an icon whose engine remembers the base
 * style, the picture wanted and the layout direction. The engine's drawing and measuring methods
 * go through icon(), which asks the base style once and keeps the answer. pngPixmap() stands apart
 * and reads a file with the PNG reader alone.
 */
#include "platform/ProgramStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace platform {

namespace {

// A standard picture of a style, asked of the style when it is first drawn
// or measured. It answers as the style's own icon (made for the widget's
// layout direction) answers.
class StandardIconEngine : public QIconEngine {
public:
    StandardIconEngine(const QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_style(style)
        , m_which(which)
        , m_direction(direction)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("quillpost-standard"); }
    QIconEngine* clone() const override
    {
        // The copy takes over a picture already loaded, so it is not asked for again.
        auto* copy = new StandardIconEngine(m_style, m_which, m_direction);
        copy->m_icon = m_icon;
        copy->m_made = m_made;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!m_made) {
            // Set before asking, so that a null icon or a vanished style is remembered too and not
            // tried again.
            m_made = true;
            if (m_style) {
                QStyleOption option;
                option.direction = m_direction;
                m_icon = m_style->standardIcon(m_which, &option);
            }
        }
        return m_icon;
    }

    // Becomes null if the style is destroyed before the icon, which then stays empty unless
    // already loaded.
    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

QPixmap pngPixmap(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    // The option's direction wins, then the widget's, then the application's.
    const Qt::LayoutDirection direction = option ? option->direction
        : widget                                 ? widget->layoutDirection()
                                                 : QApplication::layoutDirection();
    // The QIcon owns the engine.
    return QIcon(new StandardIconEngine(baseStyle(), which, direction));
}

void installProgramStyle()
{
    if (dynamic_cast<ProgramStyle*>(QApplication::style()))
        return;
    // A fresh instance is made because the proxy takes ownership of its base, while setStyle()
    // deletes the application's old style.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ProgramStyle(base));
}

} // namespace platform
