#pragma once
// The font the windows are measured for: DejaVu Sans at 9 points (Debian's
// fonts-dejavu-core, which scripts/install-deps.sh installs for the program).
// The windows place their controls at fixed sizes; a desktop's own font (a
// wider family or a larger size) would cut their texts, so the program's
// texts are shown in this one on every desktop.
#include <QFont>
#include <QString>

namespace platform {

inline const QString kWindowFontFamily = QStringLiteral("DejaVu Sans");
constexpr int kWindowFontPoints = 9;

// The application font in that family and size (installWindowSides calls it).
void installWindowFont();

// True when the windows' font is the one they are measured for: the family
// is installed and the application font resolves to it.
bool windowFontIsMeasured();

} // namespace platform
