#pragma once
// A label for a name a user chose (a letter, template or address list): the
// name can be long, so the label never asks its window for the room the whole
// name needs. It shows as much as fits, shortened in the middle with "…",
// and the whole name as its tool tip when shortened. text() stays the whole name.
#include <QLabel>

namespace platform {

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

} // namespace platform
