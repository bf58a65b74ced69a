// Where a press in a text box lands before a given character.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// The middle of the pixels at which a press puts the caret before character pos.
inline QPoint CaretPoint(QLineEdit& box, int pos)
{
    const int y = box.height() / 2;
    std::vector<int> xs;
    for (int x = 0; x < box.width(); ++x)
        if (box.cursorPositionAt(QPoint(x, y)) == pos)
            xs.push_back(x);
    EXPECT_FALSE(xs.empty()) << "no pixel puts the caret at " << pos;
    return xs.empty() ? QPoint(0, y) : QPoint(xs[xs.size() / 2], y);
}

} // namespace testsupport
