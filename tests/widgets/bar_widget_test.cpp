/*
 * Tests LevelBar and ProgressBar by rendering each off screen with renderedImage and reading
 * single pixels at known coordinates. Most tests turn the border off, and some set the marker
 * style, before sampling, so that the sampled points fall on the bar's own colours. Each pixel
 * check therefore reads one colour at one place: the gradient ends, the lit share for a value, the
 * marker line, or the background. One test counts entries in the shared object registry to check
 * that each widget is listed only while it exists.
 */
#include "common/object_registry.h"
#include "common/widgets/control_support.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/progress_bar.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using common::LevelBar;
using common::ProgressBar;

// With no value set, the bar is expected to show its whole gradient: red 4 px below the top, green
// 4 px above the bottom of a 200 px bar, and red and green together at row 100.
TEST(LevelBar, FullScaleIsRedNearTheTopAndGreenAtTheBottom)
{
    LevelBar bar;
    bar.resize(30, 200);
    bar.setBorderStyle(0);
    bar.setMarkerStyle(5);
    const QImage img = bar.renderedImage();
    const QColor top = img.pixelColor(15, 4);
    const QColor bottom = img.pixelColor(15, 196);
    const QColor middle = img.pixelColor(15, 100);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.green(), 60);
    EXPECT_LT(bottom.red(), 60);
    EXPECT_GT(bottom.green(), 200);
    EXPECT_GT(middle.red(), 200); // yellow half way
    EXPECT_GT(middle.green(), 200);
}

TEST(LevelBar, ValueLightsItsShareAndDisabledShowsOnlyTheBackground)
{
    LevelBar bar;
    bar.resize(20, 100);
    bar.setBorderStyle(0);
    bar.setMarkerStyle(5);
    bar.setBackColor(0x404040);
    bar.setValue(30);
    QImage img = bar.renderedImage();
    // Value 30 on a 100 px bar lights only the bottom 30 rows (70 to 99), so row 50 shows the
    // background and row 90 the green end.
    EXPECT_EQ(img.pixelColor(10, 50), QColor(0x40, 0x40, 0x40)); // above 30 %: background
    EXPECT_GT(img.pixelColor(10, 90).green(), 200);

    // Disabled, every row must be the background colour; ASSERT stops at the first row that
    // differs and prints its y.
    bar.setEnabled(false);
    img = bar.renderedImage();
    for (int y = 0; y < 100; ++y) {
        ASSERT_EQ(img.pixelColor(10, y), QColor(0x40, 0x40, 0x40)) << y;
    }
}

TEST(LevelBar, MarkerLineSitsAtItsValue)
{
    LevelBar bar;
    bar.resize(20, 100);
    bar.setBorderStyle(0);
    bar.setValue(0);
    bar.setBackColor(0x000000);
    bar.setMarkerWidth(1);
    // Marker value 40 on a 100 px bar puts a 1 px red line at y = 100 - 40 = 60; row 55 stays
    // black because the value is 0 and nothing is lit.
    bar.setMarkerValue(40);
    const QImage img = bar.renderedImage();
    EXPECT_EQ(img.pixelColor(10, 60), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(10, 55), QColor(0, 0, 0));
}

TEST(LevelBar, SystemColoursAreTranslatedWhenAssigned)
{
    LevelBar bar;
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(common::toQColor(bar.BackColor()), face); // the default button-face background
    // This value is expected to be translated when assigned, to the palette's button-text colour,
    // while the next one matches no system colour and is stored unchanged.
    bar.setBeginColor(0x80000012);
    EXPECT_EQ(common::toQColor(bar.BeginColor()), QApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    bar.setBeginColor(0x80001234); // no such system colour: kept as it is
    EXPECT_EQ(bar.BeginColor(), 0x80001234u);
}

TEST(ProgressBar, QuarterFullLightsTheLeftQuarter)
{
    ProgressBar bar;
    bar.resize(256, 20);
    bar.setBorderStyle(0);
    bar.setBackColor(0x000000);
    // Value 100 of 400 steps is a quarter, 64 of 256 px, so x 60 is lit and x 70 already shows the
    // black background.
    bar.setSteps(400);
    bar.setValue(100);
    const QImage img = bar.renderedImage();
    EXPECT_GT(img.pixelColor(10, 10).red(), 200); // near white at the empty end
    EXPECT_EQ(img.pixelColor(200, 10), QColor(0, 0, 0));
    EXPECT_NE(img.pixelColor(60, 10), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(70, 10), QColor(0, 0, 0));
}

TEST(BarWidgets, RegisterWhileTheyLive)
{
    // Counts are compared against a baseline taken first, so entries left by other objects do not
    // affect the result.
    auto count = [](const std::string& name) {
        size_t n = 0;
        for (const auto& [id, entry] : common::objectRegistry().ObjectList) {
            n += entry == name ? 1 : 0;
        }
        return n;
    };
    const size_t meters = count("LevelBar");
    const size_t bars = count("ProgressBar");
    {
        LevelBar meter;
        ProgressBar bar;
        EXPECT_EQ(count("LevelBar"), meters + 1);
        EXPECT_EQ(count("ProgressBar"), bars + 1);
    }
    EXPECT_EQ(count("LevelBar"), meters);
    EXPECT_EQ(count("ProgressBar"), bars);
}

TEST(LevelBar, SizeChangeRedrawsAtTheNewSize)
{
    LevelBar bar;
    bar.resize(20, 100);
    EXPECT_EQ(bar.renderedImage().size(), QSize(20, 100));
    // After a resize the rendered image must take the new size; row 290 of 300, near the bottom,
    // still shows the green end.
    bar.resize(40, 300);
    const QImage img = bar.renderedImage();
    EXPECT_EQ(img.size(), QSize(40, 300));
    EXPECT_GT(img.pixelColor(20, 290).green(), 200);
}
