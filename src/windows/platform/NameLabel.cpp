#include "platform/NameLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace platform {

namespace {
// Room a name label asks for at most: about 24 average characters.
constexpr int kHintCharacters = 24;
} // namespace

NameLabel::NameLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString NameLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize NameLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QMargins m = contentsMargins();
    const int width = std::min(fm.horizontalAdvance(text()), fm.averageCharWidth() * kHintCharacters);
    return QSize(width + m.left() + m.right(), fm.height() + m.top() + m.bottom());
}

QSize NameLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QMargins m = contentsMargins();
    return QSize(fm.horizontalAdvance(QStringLiteral("W\u2026W")) + m.left() + m.right(),
                 fm.height() + m.top() + m.bottom());
}

void NameLabel::paintEvent(QPaintEvent*)
{
    updateTip();
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void NameLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateTip();
}

bool NameLabel::event(QEvent* event)
{
    // A new text, font or frame: the tip follows what is shown.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::FontChange
        || event->type() == QEvent::Polish)
        updateTip();
    return QLabel::event(event);
}

void NameLabel::updateTip()
{
    setToolTip(shownText() == text() ? QString() : text());
}

} // namespace platform
