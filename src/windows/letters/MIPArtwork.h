#pragma once
// The pictures of the picture picker and the letter settings (zoom buttons,
// folder marks, target icons, the side drawing), built into the program.
#include <QPixmap>
#include <QString>

// The picture of that name ("zoom-in", "target0-on", "sides", ...).
QPixmap pictureArt(const QString& name);
