#pragma once
// The picture window: one article picture at its real size (1:1) under a
// one-line description such as "BMP - 1:1 - 1200 x 900". The path comes in
// DialogStringSlot; the window writes nothing.
#include "platform/PictureFile.h"

#include <QDialog>

class QLabel;
class QWidget;
namespace platform {
class PictureView;
}

class KaImageView : public QDialog {
    Q_OBJECT
public:
    explicit KaImageView(QWidget* parent = nullptr);

    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    platform::PictureView* imaView = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The description line of a loaded picture, or of one that could not be read.
QString imageViewLine(const QString& path, int width, int height);
QString imageViewErrorLine(const QString& path, const QString& reason);

// The language's code of the text that says why a picture could not be
// shown ("5097": no such file; "5098": not a picture the program reads),
// and that text followed by the file's name.
QString pictureFailureCode(const platform::LoadedPicture& result);
QString pictureFailureText(const QString& path, const platform::LoadedPicture& result);

// Shows the window modally for the picture named in DialogStringSlot.
void showImageView(QWidget* parent = nullptr);
