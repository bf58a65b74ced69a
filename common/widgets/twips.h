// Window geometry is written in twips, as the forms were designed (15 twips to a pixel at the
// design's 96 dots per inch), and turned into pixels here only.
#pragma once

#include <QRect>

namespace common {

inline constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace common
