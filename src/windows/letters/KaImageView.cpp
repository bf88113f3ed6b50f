#include "letters/KaImageView.h"

#include "frame/DivuDudezo.h"
#include "frame/FormTools.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "platform/Modal.h"
#include "platform/PictureView.h"
#include "platform/Twips.h"

#include <QFileInfo>
#include <QLabel>
#include <QResizeEvent>

using platform::px;

QString imageViewLine(const QString& path, int width, int height)
{
    return GetExtension(path).toUpper() + QStringLiteral(" - 1:1 - ") + QString::number(width)
        + QStringLiteral(" x ") + QString::number(height);
}

QString imageViewErrorLine(const QString& path, const QString& reason)
{
    return GetExtension(path).toUpper() + QStringLiteral(" - ") + reason;
}

QString pictureFailureCode(const platform::LoadedPicture& result)
{
    return result.error == platform::PictureError::Missing ? QStringLiteral("5097") : QStringLiteral("5098");
}

QString pictureFailureText(const QString& path, const platform::LoadedPicture& result)
{
    return LangStr(pictureFailureCode(result)) + QLatin1Char(' ') + QFileInfo(path).fileName();
}

KaImageView::KaImageView(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("KaImageView"));
    setModal(true);
    resize(px(9885), px(6795));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(90), px(45) - 2, px(6225), px(240));
    imaView = new platform::PictureView(this);
    imaView->setObjectName(QStringLiteral("imaView"));

    CenterForm(this);
    SetFormIcon(this);
    imaView->setBackgroundColour(QColor(128, 128, 128));
    imaView->setZoom(5);
    const QString path = DialogStringSlot;
    if (imaView->load(path)) {
        Label1->setText(imageViewLine(path, imaView->pictureWidth(), imaView->pictureHeight()));
    } else {
        // Shown in the line, not in a box: the window is there to look at.
        Label1->setText(imageViewErrorLine(path, pictureFailureText(path, imaView->loadResult())));
    }
    Label1->adjustSize();
    setWindowTitle(LangText(QStringLiteral("Cap"), QStringLiteral("1390")));
}

void KaImageView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isMinimized())
        return;
    Picture1->setGeometry(0, 0, width(), px(240));
    // Under the description bar, 1 pixel from the bottom and 3 from the sides.
    imaView->setGeometry(px(45), px(270), std::max(0, width() - px(90)), std::max(0, height() - px(270) - 1));
}

void showImageView(QWidget* parent)
{
    KaImageView window(parent);
    platform::showModal(&window);
}
