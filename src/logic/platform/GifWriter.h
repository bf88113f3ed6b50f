#pragma once
// Writes a picture as a one-frame GIF89a through giflib. A picture with at
// most 256 colours keeps them exactly; more colours are reduced to 256 by
// giflib's quantizer. Transparent parts are put on white first.
#include <QString>

class QImage;
class QIODevice;

namespace platform {

// True when written; `error` (optional) says why not.
bool writeGif(const QImage& picture, QIODevice* device, QString* error = nullptr);

} // namespace platform
