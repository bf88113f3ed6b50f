#pragma once
// Windows are designed in twips; on screen 15 twips make a pixel (1440 twips
// an inch at 96 dots an inch). Every window turns its twips into pixels here,
// by the one rule: to the nearest pixel (with 15 twips a pixel no value lies
// half-way), a negative value as its positive twin.
#include <QRect>

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((kTwipsPerPixel / 2 - twips) / kTwipsPerPixel);
}

// A place given in twips; each of its four numbers is turned on its own.
constexpr QRect px(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}
constexpr QRect px(const QRect& twips)
{
    return px(twips.x(), twips.y(), twips.width(), twips.height());
}

// Pixels to twips.
constexpr int twipsOf(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace platform
