/*
 * Gives the letters' windows their shared parts: controls placed in twips, pictures read from the
 * built-in artwork and put on buttons, and a dialog base with two ways out. Escape reaches
 * cancel() through reject(), the title-bar box reaches closeByBox() through closeEvent(), and
 * m_closing keeps the second from running into the first.
 */
#include "letters/LetterForms.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QWidget>

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

// The pictures live in the static library's resources, which must be
// registered once by hand (outside any namespace).
static void initLetterArtwork()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(letters_art);
        done = true;
    }
}

QPixmap letterPicture(const QString& name)
{
    initLetterArtwork();
    const QString path = QStringLiteral(":/letters/") + name + QStringLiteral(".png");
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

QIcon buttonIcon(const QString& picture, const QString& disabledPicture)
{
    QIcon icon;
    const QPixmap normal = letterPicture(picture);
    // Without a normal picture the disabled one is not tried either, and the null icon tells
    // setButtonPictures to keep the button's icon size.
    if (normal.isNull())
        return icon;
    icon.addPixmap(normal, QIcon::Normal);
    const QPixmap disabled = disabledPicture.isEmpty() ? QPixmap() : letterPicture(disabledPicture);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

void setButtonPictures(QAbstractButton* button, const QString& picture, const QString& disabledPicture)
{
    const QIcon icon = buttonIcon(picture, disabledPicture);
    button->setIcon(icon);
    if (!icon.isNull()) {
        const QSize size = letterPicture(picture).size();
        button->setIconSize(size);
    }
}

LetterDialog::LetterDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void LetterDialog::cancel()
{
    done(QDialog::Rejected);
}

void LetterDialog::closeByBox()
{
    done(QDialog::Rejected);
}

void LetterDialog::reject()
{
    // Escape (and any other rejection but the close box) is the Cancel button.
    if (m_closing)
        return;
    cancel();
}

void LetterDialog::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Closing may call reject() or come back here; while the flag is set, neither runs cancel() or
    // closeByBox() a second time.
    m_closing = true;
    closeByBox();
    m_closing = false;
    event->accept();
}
