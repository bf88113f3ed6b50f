#pragma once
// A picture viewer control: shows one picture at a zoom step, with scroll bars
// when it is larger than the control; turns and flips the picture it holds and
// saves it resized in one of the save formats.
//
// Zoom steps 1 to 7 show the picture at 2^((step - 5) / 2) of its size (25 %
// to 200 %, 5 is 1:1); step 10 fits it into the control with its aspect kept.
// The control keeps a display copy at the shown size, so painting never
// scales the whole picture; above 1:1 only the visible part is scaled.
//
// A click on the picture reports a code: 0 for the right button, 1 for the
// left one.
#include "platform/PictureFile.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>

namespace platform {

class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kFitZoom = 10;

    explicit PictureView(QWidget* parent = nullptr);

    // Loads the file and shows it; false (and an empty control) when it
    // cannot be read: loadResult().message says why.
    bool load(const QString& path);
    // Takes a picture already in memory (path() then gives `path`).
    void setPicture(const QImage& picture, const QString& path = QString());
    void clear();

    QString path() const { return m_path; }
    bool hasPicture() const { return !m_picture.isNull(); }
    const LoadedPicture& loadResult() const { return m_load; }
    // The held picture's size, as turned.
    int pictureWidth() const { return m_picture.width(); }
    int pictureHeight() const { return m_picture.height(); }
    const QImage& picture() const { return m_picture; }

    // Steps 1 to 7 or kFitZoom; any other value counts as 5.
    void setZoom(int step);
    int zoom() const { return m_zoom; }
    // The scale the picture is shown at (for fit: as the control is now).
    double scale() const;
    // The display copy (null above 1:1, where the visible part is scaled).
    const QImage& displayCopy() const { return m_display; }

    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return m_background; }

    void turnRight();
    void turnLeft();
    void flipVertical();   // upside down
    void flipHorizontal(); // mirror

    // 1 to 100, higher is better; for later "jpg" saves.
    void setJpegQuality(int quality);
    int jpegQuality() const { return m_quality; }

    // Writes the picture, scaled smoothly to exactly width x height, to
    // `basePath` + "." + `format` ("jpg", "gif", "png", "bmp"). 1 on
    // success, 0 on failure (saveError() says why).
    int saveResized(const QString& basePath, const QString& format, int width, int height);
    QString saveError() const { return m_saveError; }

Q_SIGNALS:
    void clicked(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void pictureChanged();
    void refreshDisplay();
    QSize shownSize() const;

    QImage m_picture;
    QImage m_display;
    QString m_path;
    LoadedPicture m_load;
    QColor m_background = QColor(128, 128, 128);
    QString m_saveError;
    int m_zoom = 5;
    int m_quality = 90;
    double m_displayScale = 0;
};

} // namespace platform
