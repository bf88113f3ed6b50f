/*
 * Paints a sample page and tells which element of it lies under the mouse. Positions are kept in
 * twips in m_layout and clickBorder and turned into pixels with px() at each use. Painting and hit
 * testing share sampleRect() and the same layout, so a text sample is clicked where it is drawn.
 * The public fields are read afresh on each paint, but setting one does not repaint by itself;
 * applyLayout() does.
 */
#include "templates/TemplatePreview.h"

#include "platform/Twips.h"
#include <QMouseEvent>
#include <QPainter>

using platform::px;

TemplatePreview::TemplatePreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picBgr"));
    // Qt does not erase the background of a widget with this attribute, so paintEvent() has to
    // cover the whole rectangle itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const double sizes[4] = {18, 14.25, 11.25, 9.75};
    for (int i = 0; i < 4; ++i) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(sizes[i]);
        f.setBold(i < 2);
        sampleFont[i] = f;
    }
    // The page as designed, 9780 x 2820, until the editor lays it out.
    applyLayout(templates::PreviewLayout());
}

void TemplatePreview::applyLayout(const templates::PreviewLayout& layout)
{
    m_layout = layout;
    setGeometry(px(layout.pageLeft, layout.pageTop, layout.pageWidth, layout.pageHeight));
    // The explicit update is needed because setGeometry() with an unchanged rectangle causes no
    // repaint, although positions inside the page may differ.
    update();
}

// The order is a rule: elementAt() takes the first hit, so the groups run opposite to the painting
// order in paintEvent(). A change to one needs the same change in the other.
QStringList TemplatePreview::elementNames()
{
    return {QStringLiteral("lblClickBorder(0)"),
            QStringLiteral("lblClickBorder(1)"),
            QStringLiteral("lblClickBorder(2)"),
            QStringLiteral("lblClickBorder(3)"),
            QStringLiteral("lblTCol(0)"),
            QStringLiteral("lblTCol(1)"),
            QStringLiteral("lblTCol(2)"),
            QStringLiteral("lblTCol(3)"),
            QStringLiteral("imgArticleImage"),
            QStringLiteral("lblBgr(1)"),
            QStringLiteral("lblBgr(0)"),
            QStringLiteral("imgHeaderPic"),
            QStringLiteral("picBgr")};
}

QRect TemplatePreview::sampleRect(int i) const
{
    // Samples are labels that size themselves to their text; the font's point
    // size turns into pixels at 20 twips a point.
    QFont f = sampleFont[i];
    // If kTwipsPerPixel is 15, 18 points make 360 twips and so 24 pixels. The lower bound of 1 is
    // there because Qt requires a pixel size above zero. paintEvent() repeats this formula and
    // must match it, or the text would not fit its rectangle.
    f.setPixelSize(qMax(1, qRound(f.pointSizeF() * 20.0 / platform::kTwipsPerPixel)));
    const QFontMetrics metrics(f);
    const int left = px(i == 3 ? m_layout.pictureTextLeft : m_layout.textLeft);
    const int tops[4]
        = {m_layout.captionTop, m_layout.preambleTop, m_layout.bodyTop, m_layout.pictureTextTop};
    return QRect(left, px(tops[i]), metrics.horizontalAdvance(sampleText[i]) + 2, metrics.height());
}

QRect TemplatePreview::elementRect(const QString& name) const
{
    for (int i = 0; i < 4; ++i) {
        if (name == QStringLiteral("lblClickBorder(%1)").arg(i))
            return px(clickBorder[i]);
        if (name == QStringLiteral("lblTCol(%1)").arg(i))
            return sampleRect(i);
    }
    if (name == QLatin1String("imgArticleImage"))
        return px(m_layout.articleImage);
    if (name == QLatin1String("lblBgr(0)"))
        return px(m_layout.textFrame);
    if (name == QLatin1String("lblBgr(1)"))
        return px(m_layout.pictureFrame);
    // The header takes the size of its picture, not that of the layout box. Without a picture the
    // rectangle is empty, contains no point, and clicks fall through to what lies below.
    if (name == QLatin1String("imgHeaderPic"))
        return header.isNull() ? QRect() : QRect(px(m_layout.header).topLeft(), header.size());
    if (name == QLatin1String("picBgr"))
        return rect();
    return QRect();
}

// The page itself comes last and covers the whole widget, so the result is empty only for a point
// outside it.
QString TemplatePreview::elementAt(const QPoint& point) const
{
    for (const QString& name : elementNames()) {
        if (elementRect(name).contains(point))
            return name;
    }
    return QString();
}

void TemplatePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), pageColor);
    if (tilesPainted && !backgroundImage.isNull())
        p.drawTiledPixmap(rect(), QPixmap::fromImage(backgroundImage));
    if (!header.isNull())
        p.drawImage(px(m_layout.header).topLeft(), header);
    if (!frameTransparent[0])
        p.fillRect(px(m_layout.textFrame), frameColor[0]);
    if (!frameTransparent[1])
        p.fillRect(px(m_layout.pictureFrame), frameColor[1]);
    if (!articleImage.isNull() && m_layout.articleImage.width() > 0)
        p.drawImage(px(m_layout.articleImage), articleImage);
    for (int i = 0; i < 4; ++i) {
        QFont f = sampleFont[i];
        f.setPixelSize(qMax(1, qRound(f.pointSizeF() * 20.0 / platform::kTwipsPerPixel)));
        p.setFont(f);
        p.setPen(sampleColor[i]);
        p.drawText(sampleRect(i), Qt::AlignLeft | Qt::AlignTop, sampleText[i]);
    }
    // The visible lines come from the layout; the clickBorder areas are for hit testing only and
    // are not drawn.
    for (const QRect& line : m_layout.border)
        p.fillRect(px(line), borderColor);
}

void TemplatePreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QString name = elementAt(event->position().toPoint());
        if (!name.isEmpty())
            Q_EMIT elementClicked(name);
    }
}

// Qt sends an ordinary press before the double click, so a receiver gets elementClicked first and
// then elementDoubleClicked.
void TemplatePreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QString name = elementAt(event->position().toPoint());
        if (!name.isEmpty())
            Q_EMIT elementDoubleClicked(name);
    }
}
