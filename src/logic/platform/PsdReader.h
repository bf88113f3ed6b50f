#pragma once
// Reads the merged (composite) picture of a Photoshop file: version 1 only,
// depth 1, 8 or 16 bits, bitmap, greyscale, indexed, RGB or CMYK colours,
// raw or PackBits data. Layers are not read; extra channels (alpha, spot
// colours) are ignored. Every length in the file is checked against the file's
// size before it is used, and the picture's size against the limits before
// anything is allocated.
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace platform {

enum class PsdStatus {
    Ok,
    NotPsd,      // no "8BPS" signature
    Unsupported, // a PSD of a kind this reader does not read (version 2 included)
    TooLarge,    // the sides or the pixel count pass the limits
    Damaged,     // a length runs past the end of the file, bad packed data
};

struct PsdResult {
    PsdStatus status = PsdStatus::Ok;
    QSize size;   // from the header, when it could be read
    QString why;  // plain English detail for messages
    QImage image; // Format_RGB32 when status is Ok
};

// True when the device's next bytes are the Photoshop signature (does not move).
bool looksLikePsd(QIODevice* device);

// The header only: size and status (Ok when the header is readable and of a
// supported kind and within the limits).
PsdResult readPsdHeader(QIODevice* device);

// The whole merged picture. `maxSide` and `maxPixels` are the limits checked
// before allocation (beside the format's own limit of 30000 a side).
PsdResult readPsd(QIODevice* device, qint64 maxSide, qint64 maxPixels);

} // namespace platform
