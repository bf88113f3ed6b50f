#include "platform/NameLabel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace platform {

namespace {
// Room a name label asks for at most: about 24 average characters.
constexpr int kHintCharacters = 24;
// The room a line edit keeps between its frame and its text.
constexpr int kFieldHorizontalMargin = 2;
constexpr int kFieldVerticalMargin = 1;
} // namespace

QString nameStart(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.elidedText(text, Qt::ElideRight, width);
}

NameLabel::NameLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString NameLabel::shownText() const
{
    return nameStart(fontMetrics(), text(), contentsRect().width());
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

NameField::NameField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, &NameField::updateTip);
    // Setting a name, even the same one again, puts the cursor at its end,
    // where a field with the focus would scroll: back to the start.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
        if (!m_byUser && now == int(text().size()) && now > 0 && !hasSelectedText())
            setCursorPosition(0);
    });
}

namespace {

// Marks the field's cursor as moved by the user while `handle` runs.
template <typename Handle> void asUser(bool& byUser, Handle handle)
{
    const bool before = byUser;
    byUser = true;
    handle();
    byUser = before;
}

} // namespace

void NameField::keyPressEvent(QKeyEvent* event)
{
    asUser(m_byUser, [&] { QLineEdit::keyPressEvent(event); });
}

void NameField::mousePressEvent(QMouseEvent* event)
{
    asUser(m_byUser, [&] { QLineEdit::mousePressEvent(event); });
}

void NameField::mouseMoveEvent(QMouseEvent* event)
{
    asUser(m_byUser, [&] { QLineEdit::mouseMoveEvent(event); });
}

void NameField::mouseDoubleClickEvent(QMouseEvent* event)
{
    asUser(m_byUser, [&] { QLineEdit::mouseDoubleClickEvent(event); });
}

QRect NameField::textRect() const
{
    // Where QLineEdit itself puts its line of text.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents
        = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const int height = fontMetrics().height();
    return QRect(contents.x() + kFieldHorizontalMargin, contents.y() + (contents.height() - height + 1) / 2,
                 contents.width() - 2 * kFieldHorizontalMargin, height);
}

QString NameField::shownText() const
{
    return nameStart(fontMetrics(), text(), textRect().width());
}

void NameField::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect line = textRect();
    painter.setClipRect(line.adjusted(-kFieldHorizontalMargin, -kFieldVerticalMargin, kFieldHorizontalMargin,
                                      kFieldVerticalMargin));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(line, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, shownText());
}

bool NameField::event(QEvent* event)
{
    // A new size, font or style: the tip follows what is shown.
    switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        updateTip();
        break;
    default:
        break;
    }
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::FocusIn) {
        // Reached by a key the line edit selects the whole name and scrolls
        // to its end: the same selection, scrolled to the start.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && hasSelectedText()
            && selectedText() == text())
            setSelection(int(text().size()), -int(text().size()));
        update();
    } else if (event->type() == QEvent::FocusOut) {
        update();
    }
    return handled;
}

void NameField::updateTip()
{
    setToolTip(shownText() == text() ? QString() : text());
}

} // namespace platform
