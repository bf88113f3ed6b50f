#pragma once
// The one way the program reads and writes picture files.
//
// Reading: JPEG, GIF (first frame), PNG, BMP, TIFF (first page) and Photoshop
// files (the merged picture). The format is taken from the content, not the
// name; a JPEG's EXIF orientation is applied. The header's size is checked
// before decoding, so a file that claims a huge picture is refused before any
// memory is taken. A loaded picture has 8 bits per channel (RGB32, or ARGB32
// when it has transparent parts).
//
// Writing: "jpg" (with a quality), "png", "bmp" (24-bit) and "gif" (one
// frame, see GifWriter.h). Transparent parts go on white for jpg, gif and
// bmp. The file is written to a temporary file and renamed, so a failed save
// never leaves a broken file behind.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

// A side above this, or more pixels than kMaxPicturePixels, is refused.
inline constexpr qint64 kMaxPictureSide = 32767;
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

enum class PictureError {
    None,
    Missing,     // no such file (or it is a folder)
    Damaged,     // damaged or not a picture
    TooLarge,    // the size passes the limits
    Unsupported, // a Photoshop file of a kind that is not read
};

struct LoadedPicture {
    QImage image;      // null when the load failed
    QByteArray format; // "jpeg", "png", "gif", "bmp", "tiff", "psd"
    QSize headerSize;  // as the file claims, when it could be read
    PictureError error = PictureError::None;
    QString message; // fixed English text naming the file and why; empty when loaded
    bool ok() const { return error == PictureError::None; }
};

LoadedPicture loadPicture(const QString& path);

// The size the file's header claims, without decoding (invalid when unknown).
QSize pictureHeaderSize(const QString& path);

// Writes `picture` to `path` in `format` ("jpg", "png", "bmp", "gif"; case
// ignored). `quality` 1 to 100 is used for jpg. False and `error` set when
// nothing was written.
bool savePicture(const QImage& picture, const QString& path, const QString& format, int quality,
                 QString* error = nullptr);

// True for the four names savePicture knows.
bool isSaveFormat(const QString& format);

} // namespace platform
