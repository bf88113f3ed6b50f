#pragma once
// Small helpers of the letters' windows: places in twips, the pictures of
// buttons and marks, and dialogs whose Escape is their Cancel.
#include "platform/Twips.h"

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QWidget;

// The letters' windows turn twips into pixels by the platform's rule.
using platform::px;

// Places a control at left, top, width and height given in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// A picture of the letters' artwork (":/letters/<name>.png"); a null pixmap
// when there is none of that name.
QPixmap letterPicture(const QString& name);

// A button picture with its own form for the disabled state.
QIcon buttonIcon(const QString& picture, const QString& disabledPicture = QString());
void setButtonPictures(QAbstractButton* button, const QString& picture,
                       const QString& disabledPicture = QString());

// A dialog whose Escape key runs its own Cancel and whose title-bar close box
// only closes (the two differ for some callers).
class LetterDialog : public QDialog {
    Q_OBJECT
public:
    explicit LetterDialog(QWidget* parent = nullptr);

protected:
    // What Cancel does; by default closes as rejected.
    virtual void cancel();
    // What the close box does; by default closes as rejected without Cancel.
    virtual void closeByBox();
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closing = false;
};
