/*
 * Registers the frame_art resources on the first call, not again later.
 */
#include "frame/FrameArtwork.h"

#include <QtGlobal>

void InitFrameArtwork()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(frame_art);
        done = true;
    }
}
