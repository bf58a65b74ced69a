/*
 * Checks how PictureBox maps user-scale coordinates to pixels: text drawn at a user position lands
 * at the matching pixel column, conversions account for ScaleLeft and ScaleTop and for a negative
 * height, and the pixel and twip modes track the widget's size. Each test resizes its box before
 * setting the scale.
 */
#include "common/widgets/picture_box.h"

#include <QImage>
#include <gtest/gtest.h>

using common::PictureBox;

namespace {

// First column (from the left) that holds a pixel other than the background.
int firstInkColumn(const QImage& img, QColor background)
{
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (img.pixelColor(x, y) != background) {
                return x;
            }
        }
    }
    // An image holding only background gives -1, which fails the caller's lower-bound check.
    return -1;
}

} // namespace

TEST(PictureBox, TextLandsAtItsUserScalePositionAndTheScaleStays)
{
    PictureBox pic;
    pic.resize(300, 60);
    pic.setScaleWidth(10);
    pic.setScaleHeight(100);
    pic.Cls();
    // 300 px over a ScaleWidth of 10 is 30 px a unit, so x 5 falls at pixel 150; 60 px over 100 is
    // 0.6 px a unit, so y 50 falls at pixel 30. The check below expects this colour to show as
    // red.
    common::DrawTextAt(pic, "X", 5, 50, 0x0000FF);
    const QImage img = pic.image();
    const int x = firstInkColumn(img, Qt::white);
    EXPECT_GE(x, 150);
    EXPECT_LE(x, 152);
    EXPECT_EQ(pic.ScaleMode(), PictureBox::ScaleUser);
    EXPECT_EQ(pic.ScaleWidth(), 10);
    EXPECT_EQ(pic.ScaleHeight(), 100);
    EXPECT_EQ(pic.ScaleLeft(), 0);
    EXPECT_EQ(pic.ScaleTop(), 0);
    // Top-left anchored: nothing above the text's top at 30 pixels.
    for (int y = 0; y < 30; ++y) {
        for (int col = 0; col < img.width(); ++col) {
            ASSERT_EQ(img.pixelColor(col, y), QColor(Qt::white)) << col << "," << y;
        }
    }
    bool red = false;
    for (int y = 30; y < img.height() && !red; ++y) {
        for (int col = 150; col < 170 && !red; ++col) {
            red = img.pixelColor(col, y).red() > 200 && img.pixelColor(col, y).blue() < 100;
        }
    }
    EXPECT_TRUE(red);
}

TEST(PictureBox, ScaleConversionsTakeTheOriginIntoAccount)
{
    PictureBox pic;
    pic.resize(400, 200);
    pic.setScaleLeft(-100);
    pic.setScaleTop(50);
    pic.setScaleWidth(200);
    pic.setScaleHeight(-100); // y grows upwards
    // Each unit is 2 px across and -2 px down, so x 0 is (0 + 100) × 2 = 200 and y 0 is (0 − 50) ×
    // −2 = 100.
    EXPECT_EQ(pic.toPixel(QPointF(-100, 50)), QPointF(0, 0));
    EXPECT_EQ(pic.toPixel(QPointF(0, 0)), QPointF(200, 100));
    // 400 px is 200 units right of -100, which gives 100, and 200 px is 100 units below 50, which
    // gives -50.
    EXPECT_EQ(pic.toUser(QPointF(400, 200)), QPointF(100, -50));

    common::ScaleRect r{0, 0, 100, -50};
    common::ScaleRectToPixels(pic, r, PictureBox::ScalePixels);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 200);
}

TEST(PictureBox, PixelAndTwipScalesFollowTheSize)
{
    PictureBox pic;
    pic.resize(100, 50);
    pic.setScaleMode(PictureBox::ScalePixels);
    EXPECT_EQ(pic.ScaleWidth(), 100);
    pic.resize(120, 50);
    EXPECT_EQ(pic.ScaleWidth(), 120);
    pic.setScaleMode(PictureBox::ScaleTwips);
    EXPECT_DOUBLE_EQ(pic.ScaleWidth(), 120 * pic.twipsPerPixel());
    // A zero extent maps onto the origin rather than dividing by zero.
    pic.setScaleWidth(0);
    EXPECT_EQ(pic.toPixel(QPointF(5, 0)).x(), 0);
}
