#pragma once

#include <QRect>
#include <QSize>

// Window layouts are given in twips. At 96 dots per inch a logical pixel is 15 twips; Qt's own
// high-DPI scaling takes it from there.
namespace Twips {

constexpr int kPerPixel = 15;

constexpr int toPixels(int twips) {
    return twips >= 0 ? (twips + kPerPixel / 2) / kPerPixel
                      : -((-twips + kPerPixel / 2) / kPerPixel);
}
inline QRect rect(int left, int top, int width, int height) {
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
inline QSize size(int width, int height) {
    return QSize(toPixels(width), toPixels(height));
}

}  // namespace Twips
