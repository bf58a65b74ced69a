// The analyser window's layout: the size rules, the marker row and plot at every size, the level
// labels on the grid lines, Hide Controls, maximise and restore; and its screenshots.
#include "analysis/analyser_fixture.h"

#include "support/test_support.h"
#include "support/text_fit.h"
#include "support/event_wait.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>

namespace {

using analysistest::AnalyserTest;

class AnalyserLayoutTest : public AnalyserTest {
protected:
    analysis::SpecDisp& shownWindow()
    {
        analysis::SpecDisp& w = makeWindow();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    // The level labels centred on the plot's top edge, its six grid lines and its bottom edge; the
    // plot ends the gap above the marker row; the buttons frame centred at the bottom.
    static void expectLaidOut(analysis::SpecDisp& w, const std::string& where)
    {
        SCOPED_TRACE(where);
        const QRect plot = w.pbxSpec->geometry();
        for (int i = 0; i <= 7; ++i) {
            const double line = plot.y() + i * plot.height() / 7.0;
            const QRect label = w.lblAxis[i]->geometry();
            EXPECT_LE(std::abs(label.y() + label.height() / 2.0 - line), 1.0) << i;
            EXPECT_LT(label.right(), plot.x()) << i;
        }
        // The window is 7575 units high at every size; the plot ends 46 of them above the marker row.
        EXPECT_NEAR(w.txtMarkerFreq->y() - (plot.y() + plot.height()), 46.0 * w.height() / 7575, 1.0);
        EXPECT_EQ(w.fraButtons->y() + w.fraButtons->height(), w.height());
        EXPECT_LE(std::abs(w.fraButtons->x() * 2 + w.fraButtons->width() - w.width()), 1);
        const QWidget* below = w.chkHideControls->isChecked() ? w.fraButtons : w.fraHolder;
        EXPECT_LE(w.txtMarkerFreq->y() + w.txtMarkerFreq->height(), below->y());
        EXPECT_GT(w.txtMarkerFreq->y() + w.txtMarkerFreq->height(), below->y() - 20);
    }

    static void saveScreenshot(QWidget& w, const QString& name)
    {
        const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
        QDir().mkpath(dir);
        const QString file = dir + "/" + name + ".png";
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
};

// At load the window is its design size, 7260 x 7575 twips = 484 x 505 pixels. The plot stands at
// 480, 120 twips (32, 8), 6450 twips (430) wide. The buttons frame (645 twips, 43 high) ends at the
// bottom, 462; the control frames (2985 twips, 199 high) above it, from 263; the marker row's text
// box 390 twips (26) above them, at 237; the plot ends 46 units (3.07 pixels) above that: at 234.
TEST_F(AnalyserLayoutTest, SizeRules)
{
    analysis::SpecDisp& w = shownWindow();
    const QSize load(484, 505);
    ASSERT_EQ(w.size(), load);
    EXPECT_EQ(w.pbxSpec->geometry(), QRect(32, 8, 430, 226));
    EXPECT_EQ(w.txtMarkerFreq->y(), 237);
    expectLaidOut(w, "load size");
    struct Case {
        const char* what;
        QSize asked;
        QSize expected;
    };
    // Taller than the design proportion widens the window: 484 x 705 / 505 = 675.7, whole pixels 675.
    const Case cases[] = {
        {"smaller", QSize(384, 405), load},
        {"lower only", QSize(484, 455), load},
        {"wider only", QSize(684, 505), QSize(684, 505)},
        {"taller", QSize(484, 705), QSize(675, 705)},
        {"back", load, load},
    };
    for (const Case& c : cases) {
        w.resize(c.asked);
        ASSERT_TRUE(testsupport::waitUntil([&] { return w.size() == c.expected; }))
            << "size " << w.width() << " x " << w.height();
        expectLaidOut(w, c.what);
    }
}

TEST_F(AnalyserLayoutTest, LegendFontFollowsTheHeight)
{
    analysis::SpecDisp& w = shownWindow();
    EXPECT_EQ(w.lblMarker[0]->font().pointSizeF(), 8.0);
    const QSize load = w.size();
    w.resize(load * 2.1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.size() == load * 2.1; }))
        << "size " << w.width() << " x " << w.height();
    EXPECT_EQ(w.lblMarker[0]->font().pointSizeF(), 18.0);
    EXPECT_EQ(w.lblAxis[3]->font().pointSizeF(), 18.0);
    EXPECT_EQ(w.pbxSpec->state().legendPoints, 18.0f);
    expectLaidOut(w, "twice the size");
}

TEST_F(AnalyserLayoutTest, HideControlsAndBack)
{
    analysis::SpecDisp& w = shownWindow();
    const QRect plot = w.pbxSpec->geometry();
    const QRect freq = w.txtMarkerFreq->geometry();
    const QRect axis = w.lblAxis[7]->geometry();
    QTest::mouseClick(w.chkHideControls, Qt::LeftButton);
    ASSERT_TRUE(w.chkHideControls->isChecked());
    EXPECT_TRUE(w.fraHolder->isHidden());
    // The marker row now sits 26 pixels above the buttons frame (462): at 436; the plot ends
    // 3.07 pixels above it, at 433.
    EXPECT_EQ(w.txtMarkerFreq->y(), 436);
    EXPECT_EQ(w.pbxSpec->geometry(), QRect(32, 8, 430, 425));
    expectLaidOut(w, "controls hidden");
    saveScreenshot(w, "SpecDisp_HideControls");
    QTest::mouseClick(w.chkHideControls, Qt::LeftButton);
    EXPECT_FALSE(w.fraHolder->isHidden());
    EXPECT_EQ(w.pbxSpec->geometry(), plot);
    EXPECT_EQ(w.txtMarkerFreq->geometry(), freq);
    EXPECT_EQ(w.lblAxis[7]->geometry(), axis);
}

TEST_F(AnalyserLayoutTest, MaximiseAndRestore)
{
    analysis::SpecDisp& w = shownWindow();
    const QSize load = w.size();
    const QRect plot = w.pbxSpec->geometry();
    w.showMaximized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.isMaximized() && w.width() > load.width(); }));
    expectLaidOut(w, "maximised");
    saveScreenshot(w, "SpecDisp_Maximized");
    w.showNormal();
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.size() == load; }))
        << "size " << w.width() << " x " << w.height();
    EXPECT_EQ(w.pbxSpec->geometry(), plot);
}

TEST_F(AnalyserLayoutTest, ScreenshotWithTwoTracesAndMarker)
{
    analysis::SpecDisp& w = shownWindow();
    auto& st = device::Status();
    for (int i = 0; i <= 512; ++i) {
        const int d1 = std::abs(i - 120);
        const int d2 = std::abs(i - 300);
        st.SpecTrace1Data[i] = static_cast<uint8_t>(std::max(60 + (i * 7) % 13, 180 - 6 * d1));
        st.SpecTrace2Data[i] = static_cast<uint8_t>(std::max(40 + (i * 5) % 11, 170 - 4 * d2));
    }
    analysistest::tracesReadAsShown();
    w.tmrSpecDisp_Timer();
    w.btnFindPeak->Click();
    EXPECT_EQ(w.GetSpecMarkerValue(), 120);
    QCoreApplication::processEvents();
    saveScreenshot(w, "SpecDisp");
    // Every text readable whole, nothing overlapping.
    const std::vector<std::string> problems = testsupport::textFitProblems(&w);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
