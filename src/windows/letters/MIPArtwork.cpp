/*
 * Loads named PNG pictures from linked-in resources, which are registered once, before the first
 * lookup.
 */
#include "letters/MIPArtwork.h"

static void initPictureArtwork()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(pictures_art);
        done = true;
    }
}

QPixmap pictureArt(const QString& name)
{
    initPictureArtwork();
    return QPixmap(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
}
