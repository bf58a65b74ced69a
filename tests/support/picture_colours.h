// What a control's picture is drawn in: its own colours (dark blue text, a navy pointer, a
// green-to-red bar) or only shades of grey, as a disabled control is.
#pragma once

#include <QImage>
#include <QWidget>

#include <algorithm>

namespace testsupport {

// Pixels of the control's picture with a clear hue; anti-aliased grey text on grey has none.
inline int colouredPixels(QWidget* w)
{
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40 ? 1 : 0;
        }
    return n;
}

} // namespace testsupport
