#pragma once
// The picture picker's sizes, without a window: the recommended long side of
// each target (never more than the picture's own), the short side that keeps
// the picture's aspect, which box shows which side, and what a spinner or a
// ticked aspect box does to them. Target 0 is the Internet picture, 1 the
// print picture. Sides are 0 .. 2990 pixels.
#include <QString>
#include <QtGlobal>

// Rounded to the nearest whole number, halves to the even one.
qint32 roundHalfEven(double value);

struct MIPSizes {
    qint32 Configured[2] = {0, 0}; // the request's NetPictureSide and PrintPictureSide
    qint32 RecommendedSide[2] = {0, 0};
    qint32 LongSide[2] = {0, 0};
    qint32 ShortSide[2] = {0, 0};
    double SideRatio = 1.0;
    qint16 Upright = 0;
    // The language code that ends each help label: "064", "065" or "070".
    QString HelpEnd[2] = {QStringLiteral("064"), QStringLiteral("064")};

    // A picture of w x h was loaded: the recommended sides and help endings.
    void setRecommendedMeasures(qint32 w, qint32 h);
    // Set-up mode takes the recommended sides as long sides and sets Upright;
    // keep mode only recomputes the short sides. Both targets always.
    void makeRelativeSaveSizeValues(qint32 w, qint32 h, bool setUp);
    // What the width and height boxes of target i show.
    qint32 shownWidth(int i) const { return Upright == 1 ? ShortSide[i] : LongSide[i]; }
    qint32 shownHeight(int i) const { return Upright == 1 ? LongSide[i] : ShortSide[i]; }
    // A spinner of target i moved to size v with the aspect box ticked: the
    // long side that keeps the aspect (call makeRelativeSaveSizeValues after).
    void spinnerWithAspect(int i, bool heightSpinner, qint32 v);
    // A 90-degree turn.
    void turn() { Upright = Upright == 1 ? 0 : 1; }
};

// The format the picker proposes for a loaded file's extension.
QString proposedNetFormat(const QString& extension);
QString proposedPrintFormat(const QString& extension);
