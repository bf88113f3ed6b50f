/*
 * Works out the picker's long and short sides. Recommended sides come first, because set-up mode
 * copies them into the long sides; the short sides then follow from SideRatio. Spinner moves
 * change a long side only, so the short sides must be recomputed afterwards.
 */
#include "letters/MIPSizes.h"

#include "letters/PictureRequest.h"

#include <cmath>

qint32 roundHalfEven(double value)
{
    const double r = std::nearbyint(value); // the default rounding mode: halves to even
    // The clamp comes before the cast, since converting an out-of-range double to an integer is
    // undefined.
    return qint32(std::clamp(r, -2147483648.0, 2147483647.0));
}

void MIPSizes::setRecommendedMeasures(qint32 w, qint32 h)
{
    // L is the picture's longer side, so a small picture is never recommended larger than it is.
    const qint32 L = h < w ? w : h;
    for (int i = 0; i < 2; ++i) {
        const qint32 C = limitPickerSide(Configured[i]);
        if (L < C) {
            RecommendedSide[i] = L;
            HelpEnd[i] = QStringLiteral("070");
        } else {
            RecommendedSide[i] = C;
            HelpEnd[i] = i == 1 && !(h < w) ? QStringLiteral("065") : QStringLiteral("064");
        }
    }
}

void MIPSizes::makeRelativeSaveSizeValues(qint32 w, qint32 h, bool setUp)
{
    if (w <= 0 || h <= 0) {
        SideRatio = 1.0;
    } else if (h < w) {
        SideRatio = double(h) / w;
        if (setUp)
            Upright = 0;
    } else {
        // A square lands here too: ratio 1 and, in set-up mode, Upright 1.
        SideRatio = double(w) / h;
        if (setUp)
            Upright = 1;
    }
    for (int i = 0; i < 2; ++i) {
        if (setUp)
            LongSide[i] = RecommendedSide[i];
        LongSide[i] = limitPickerSide(LongSide[i]);
        // For 800 x 600 the ratio is 0.75, so a long side of 401 gives 300.75, rounded to 301.
        ShortSide[i] = roundHalfEven(LongSide[i] * SideRatio);
        // A side of a picture is never 0 while the other one is not.
        if (LongSide[i] >= 1 && ShortSide[i] < 1)
            ShortSide[i] = 1;
    }
}

void MIPSizes::spinnerWithAspect(int i, bool heightSpinner, qint32 v)
{
    const bool direct = heightSpinner ? Upright == 1 : Upright != 1;
    // A short side of 300 at ratio 0.75 gives a long side of 400.
    LongSide[i] = limitPickerSide(direct ? v : roundHalfEven(v / SideRatio));
}

QString proposedNetFormat(const QString& extension)
{
    return extension.toLower() == QLatin1String("gif") ? QStringLiteral("gif") : QStringLiteral("jpg");
}

QString proposedPrintFormat(const QString& extension)
{
    const QString e = extension.toLower();
    if (e == QLatin1String("gif"))
        return QStringLiteral("gif");
    if (e == QLatin1String("tif") || e == QLatin1String("tiff") || e == QLatin1String("psd")
        || e == QLatin1String("png") || e == QLatin1String("bmp"))
        return QStringLiteral("bmp");
    return QStringLiteral("jpg");
}
