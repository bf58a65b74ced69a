// The program's own button shows the keyboard focus as the platform's buttons do, so that Tab
// can be followed, whether or not its own colour lines are asked for.
#include "common/widgets/graphic_button.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(GraphicButtonFocus, TabShowsAFocusRectangleAndLeavingHidesIt)
{
    QWidget window;
    window.resize(300, 100);
    auto* first = new common::GraphicButton("First", 0, &window);
    first->move(10, 10);
    auto* second = new common::GraphicButton("Second", 0, &window);
    second->move(150, 10);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    const QImage unfocused = second->grab().toImage();

    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    const QImage focused = second->grab().toImage();
    EXPECT_NE(focused, unfocused);
    // The rectangle lies inside the face, clear of the edges the picture draws.
    EXPECT_EQ(focused.pixel(0, 0), unfocused.pixel(0, 0));

    QTest::keyClick(second, Qt::Key_Tab);
    ASSERT_FALSE(second->hasFocus());
    EXPECT_EQ(second->grab().toImage(), unfocused);
}

} // namespace
