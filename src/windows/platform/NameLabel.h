#pragma once
// Labels and one-line fields for a name a user chose (a letter, template or
// address list, a subject): the name can be long, so they never ask their
// window for the room the whole name needs. They show the name's start, cut
// at the end with "…" where it does not fit, and the whole name as the tool
// tip when cut. text() stays the whole name.
#include <QLabel>
#include <QLineEdit>

namespace platform {

// The start of `text` that fits `width` pixels in `metrics`, ended with "…"
// when the whole text does not fit.
QString nameStart(const QFontMetrics& metrics, const QString& text, int width);

class NameLabel : public QLabel {
public:
    explicit NameLabel(QWidget* parent = nullptr);

    // The text drawn for the label's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateTip();
};

// A read-only one-line field that shows a name. While it has the focus it is
// an ordinary line edit (the name can be selected and scrolled by the user; a
// name set by the program shows its start); otherwise it shows the name's
// start, wherever its cursor stands.
class NameField : public QLineEdit {
public:
    explicit NameField(QWidget* parent = nullptr);

    // The text drawn for the field's present width when it has no focus.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect textRect() const;
    void updateTip();

    // True while a key or the mouse moves the cursor: the user's place is kept.
    bool m_byUser = false;
};

} // namespace platform
