// Saves pictures of every control in its states to screenshots/ beside the test program, so
// that their look can be checked by eye, and checks that each picture shows its state: texts
// whole, bars lit to their values.
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/picture_box.h"
#include "common/widgets/progress_bar.h"
#include "common/widgets/slider.h"
#include "common/widgets/up_down.h"
#include "support/test_support.h"
#include "support/text_fit.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lays the grabs side by side on the windows' grey and saves them.
void saveSheet(const QString& name, const std::vector<QPixmap>& shots)
{
    int w = 8;
    int h = 0;
    for (const QPixmap& s : shots) {
        w += s.width() + 8;
        h = std::max(h, s.height());
    }
    QImage sheet(w, h + 16, QImage::Format_RGB32);
    sheet.fill(QColor(192, 192, 192));
    QPainter p(&sheet);
    int x = 8;
    for (const QPixmap& s : shots) {
        p.drawPixmap(x, 8, s);
        x += s.width() + 8;
    }
    p.end();
    const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    ASSERT_TRUE(sheet.save(dir + "/" + name + ".png")) << name.toStdString();
}

class Screenshots : public testing::Test {
protected:
    Screenshots()
    {
        window.resize(600, 400);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Every text the controls show can be read whole.
    void expectReadable() const
    {
        const std::vector<std::string> problems = testsupport::textFitProblems(&window);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }

    QWidget window;
};

} // namespace

TEST_F(Screenshots, GraphicButtons)
{
    std::vector<QPixmap> shots;
    for (int32_t style : {0, 1}) {
        auto* b = new common::GraphicButton(style == 1 ? "Filter Active" : "OK", style, &window);
        b->setShowFocusRect(true);
        b->show();
        shots.push_back(b->grab());
        b->setValue(1);
        shots.push_back(b->grab());
        b->setFocus();
        EXPECT_TRUE(b->focusLinesVisible());
        shots.push_back(b->grab());
        b->setEnabled(false);
        shots.push_back(b->grab());
        EXPECT_EQ(b->shownState(), common::GraphicButton::StateDisabled);
        expectReadable();
        delete b;
    }
    saveSheet("graphic_button", shots);
}

namespace {

// A level bar's pixel lit by its gradient (green, yellow, red: no blue), not background or border.
bool levelLit(const QImage& shot, int x, int y)
{
    const QColor c = shot.pixelColor(x, y);
    return c.blue() < 32 && std::max(c.red(), c.green()) > 128;
}

// A progress bar's pixel lit by its gradient from white to blue, not background or border.
bool progressLit(const QImage& shot, int x, int y)
{
    const QColor c = shot.pixelColor(x, y);
    return c.blue() - c.red() >= 40;
}

} // namespace

// Each bar lights its share and no more: the pictures show the states they are made of.
TEST_F(Screenshots, LevelBars)
{
    std::vector<QPixmap> shots;
    struct State {
        int32_t value;
        int32_t midPoint;
        int32_t border;
        bool enabled;
        int litY;   // rows lit and dark (-1: none to look at), clear of the marker at 90 (row 27)
        int darkY;
    };
    // 267 rows lit from the bottom: value 75 lights from row 67 down, value 30 from row 187.
    for (const State s : {State{75, 50, 5, true, 80, 55}, State{100, 50, 5, true, 10, -1}, State{100, 70, 4, true, 10, -1},
                          State{30, 50, 1, true, 200, 175}, State{100, 50, 5, false, -1, 133}}) {
        SCOPED_TRACE(s.value);
        common::LevelBar bar(&window);
        bar.resize(23, 267);
        bar.setMidPoint(s.midPoint);
        bar.setValue(s.value);
        bar.setBorderStyle(s.border);
        bar.setMarkerValue(90);
        bar.setEnabled(s.enabled);
        bar.show();
        shots.push_back(bar.grab());
        const QImage shot = shots.back().toImage();
        if (s.litY >= 0) {
            EXPECT_TRUE(levelLit(shot, 11, s.litY));
            EXPECT_TRUE(levelLit(shot, 11, 255));
        }
        if (s.darkY >= 0)
            EXPECT_FALSE(levelLit(shot, 11, s.darkY));
        // The marker line (red) only while the meter is on.
        EXPECT_EQ(shot.pixelColor(11, 27) == QColor(255, 0, 0), s.enabled);
    }
    common::LevelBar across(&window);
    across.resize(348, 18);
    across.setOrientation(1);
    across.setBackColor(0x404040);
    across.setMidPoint(70);
    across.setNumMarkers(2);
    across.setMarkerWidth(1);
    across.setMarkerValue(60, 1);
    across.setMarkerValue(80, 2);
    across.setValue(85);
    across.show();
    shots.push_back(across.grab());
    // 348 columns from the left: lit to column 296, the markers at columns 209 and 278.
    const QImage shot = shots.back().toImage();
    EXPECT_TRUE(levelLit(shot, 10, 9));
    EXPECT_TRUE(levelLit(shot, 288, 9));
    EXPECT_EQ(shot.pixelColor(306, 9), QColor(64, 64, 64));
    EXPECT_EQ(shot.pixelColor(209, 9), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(278, 9), QColor(255, 0, 0));
    EXPECT_TRUE(levelLit(shot, 240, 9));
    saveSheet("level_bar", shots);
}

TEST_F(Screenshots, ProgressBars)
{
    std::vector<QPixmap> shots;
    struct State {
        int32_t value;
        int litX;   // columns lit and dark (-1: none to look at)
        int darkX;
    };
    // 300 columns for 400 steps: 100 lights to column 75, 250 to column 188.
    for (const State s : {State{0, -1, 150}, State{100, 60, 90}, State{250, 175, 200}, State{400, 290, -1}}) {
        SCOPED_TRACE(s.value);
        common::ProgressBar bar(&window);
        bar.resize(300, 22);
        bar.setSteps(400);
        bar.setValue(s.value);
        bar.show();
        shots.push_back(bar.grab());
        const QImage shot = shots.back().toImage();
        if (s.litX >= 0)
            EXPECT_TRUE(progressLit(shot, s.litX, 11));
        if (s.darkX >= 0)
            EXPECT_FALSE(progressLit(shot, s.darkX, 11));
    }
    common::ProgressBar upright(&window);
    upright.resize(22, 120);
    upright.setOrientation(0);
    upright.setValue(60);
    upright.show();
    shots.push_back(upright.grab());
    // 120 rows lit from the bottom: 60 of 100 lights from row 48 down.
    const QImage shot = shots.back().toImage();
    EXPECT_TRUE(progressLit(shot, 11, 60));
    EXPECT_FALSE(progressLit(shot, 11, 38));
    saveSheet("progress_bar", shots);
}

TEST_F(Screenshots, SlidersUpDownsBoxesAndPictures)
{
    std::vector<QPixmap> shots;
    common::Slider across(Qt::Horizontal, &window);
    across.resize(200, 24);
    across.setPositionMax(100);
    across.setPosition(30);
    across.show();
    shots.push_back(across.grab());
    across.setFocus();
    across.setPointerColor(0xC0C0C0);
    shots.push_back(across.grab());
    common::Slider upright(Qt::Vertical, &window);
    upright.resize(24, 150);
    upright.setPositionMax(40);
    upright.setPosition(30);
    upright.show();
    shots.push_back(upright.grab());

    common::UpDown ud(&window);
    ud.resize(16, 22);
    ud.show();
    shots.push_back(ud.grab());
    common::NumericBox box(&window);
    box.setText("1161.5");
    box.setAlignment(Qt::AlignCenter);
    box.resize(60, 22);
    box.show();
    shots.push_back(box.grab());

    common::PictureBox pic(&window);
    pic.resize(200, 100);
    pic.setScaleWidth(6000);
    pic.setScaleHeight(6000);
    pic.Cls();
    {
        QPainter p(&pic.image());
        p.setTransform(pic.userToPixel());
        p.setPen(QPen(Qt::blue, 0));
        p.drawLine(QPointF(0, 6000), QPointF(6000, 0));
    }
    common::DrawTextAt(pic, "-40 dB", 300, 300, 0x000080);
    pic.show();
    shots.push_back(pic.grab());
    expectReadable();
    saveSheet("inputs", shots);
}
