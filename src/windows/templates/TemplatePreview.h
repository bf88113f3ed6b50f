#pragma once
// The template editor's preview page (picBgr): one widget that paints the
// design from the values it is given - page colour, background tiles, header
// picture, text and picture frames, sample picture, the four text samples in
// Arial and the border lines - with the geometry of layoutPreview(). Each
// element has the name of the control it stands for ("lblTCol(3)",
// "lblClickBorder(2)", ...); a click goes to the topmost element under it.
#include "templates/PreviewLayout.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

class TemplatePreview : public QWidget {
    Q_OBJECT
public:
    explicit TemplatePreview(QWidget* parent = nullptr);

    // What is drawn.
    QColor pageColor = Qt::white;
    QColor borderColor = Qt::black;
    QColor frameColor[2] = {QColor(0xff, 0xff, 0xc0), QColor(0xe0, 0xe0, 0xe0)};
    bool frameTransparent[2] = {false, false};
    QColor sampleColor[4] = {Qt::black, Qt::black, Qt::black, Qt::black};
    QFont sampleFont[4];
    QString sampleText[4];
    QImage header;          // imgHeaderPic: shown at its own size; null: no header
    QImage backgroundImage; // imgBgr: the hidden holder of the tile
    bool tilesPainted = false;
    QImage articleImage;  // imgArticleImage, stretched to its box
    QRect clickBorder[4]; // lblClickBorder 0-3 in twips; laid once (MakeClickBorder)

    // Lays the elements out (ResizeLetter and SetPictureFrame) and repaints.
    void applyLayout(const templates::PreviewLayout& layout);
    const templates::PreviewLayout& previewLayout() const { return m_layout; }

    // The element names from the topmost down, and their rectangles in pixels
    // on the page (an empty rectangle for an element not shown).
    static QStringList elementNames();
    QRect elementRect(const QString& name) const;
    // The topmost element at a point of the page; "picBgr" for the page itself.
    QString elementAt(const QPoint& point) const;

Q_SIGNALS:
    void elementClicked(const QString& name);
    void elementDoubleClicked(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect sampleRect(int i) const;
    templates::PreviewLayout m_layout;
};
