// Window geometry is written in twips, as the forms were designed (15 twips to a pixel at the
// design's 96 dots per inch), and turned into pixels here only.
#pragma once

#include <QRect>
#include <string_view>

namespace master {

inline constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

// One control's place in its parent, in twips.
struct TwipsPlace {
    std::string_view name;
    int left, top, width, height;

    QRect pixels() const
    {
        return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    }
};

} // namespace master
