// The analyser window's layout: the size rules, the marker row and plot at every size, the level
// labels on the grid lines, Hide Controls, maximise and restore; and its screenshots.
#include "analysis/analyser_fixture.h"

#include "analysis/spec_disp_geometry.h"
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
        const double uy = static_cast<double>(w.height()) / analysis::DesignHeight;
        EXPECT_NEAR(w.txtMarkerFreq->y() - (plot.y() + plot.height()), analysis::PlotGapAboveMarkerRow * uy, 1.0);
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

TEST_F(AnalyserLayoutTest, SizeRules)
{
    analysis::SpecDisp& w = shownWindow();
    const QSize load = w.size();
    expectLaidOut(w, "load size");
    struct Case {
        const char* what;
        QSize asked;
        QSize expected;
    };
    const Case cases[] = {
        {"smaller", load - QSize(100, 100), load},
        {"lower only", QSize(load.width(), load.height() - 50), load},
        {"wider only", QSize(load.width() + 200, load.height()), QSize(load.width() + 200, load.height())},
        {"taller", QSize(load.width(), load.height() + 200),
         QSize(load.width() * (load.height() + 200) / load.height(), load.height() + 200)},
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
    EXPECT_GT(w.pbxSpec->height(), plot.height() + w.fraHolder->height() / 2);
    EXPECT_EQ(w.pbxSpec->y(), plot.y());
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
