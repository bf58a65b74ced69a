// The coefficient display's layout: the size rules, the marker row and graph at every size, the
// value labels on the graph's edges and middle, the font steps, Hide Controls, maximise and
// restore; and its screenshots.
#include "coefdisp/coef_fixture.h"
#include "support/text_fit.h"

#include "support/event_wait.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using coeftest::CoefDisplayTest;

// The window measures 9135 units across and 6525 down at any size (its load size in twips). The
// graph ends 144 units above the marker row; the marker row stands 350 units above the control
// frames: at load the holder's top is 6525 - 645 - 1800 = 4080 (the button and holder frames'
// heights), the marker row's 3730 (the graph's top 240, its height 3346 and the gap).
constexpr double UnitsAcross = 9135;
constexpr double UnitsDown = 6525;
constexpr double GraphGap = 144;
constexpr double MarkerRowAboveFrames = 350;
// The holder frame, 7740 x 1800 twips, keeps its size on the screen.
constexpr QSize HolderSize(516, 120);

class CoefLayoutTest : public CoefDisplayTest {
protected:
    analysis::FrmCoeffDisp& shownWindow()
    {
        analysis::FrmCoeffDisp& w = makeWindow();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    // The value labels centred on the graph's top edge, middle and bottom edge; the graph ends the
    // gap above the marker row; the frames centred at the bottom, the marker row above them.
    static void expectLaidOut(analysis::FrmCoeffDisp& w, const std::string& where)
    {
        SCOPED_TRACE(where);
        const QRect graph = w.pbxCoef->geometry();
        for (int i = 0; i <= 2; ++i) {
            const double line = graph.y() + i * graph.height() / 2.0;
            const QRect label = w.lblAxis[i]->geometry();
            EXPECT_LE(std::abs(label.y() + label.height() / 2.0 - line), 1.0) << i;
            EXPECT_LE(std::abs(label.x() * 2 + label.width() - graph.x()), 1) << i;
        }
        const double ux = w.width() / UnitsAcross;
        const double uy = w.height() / UnitsDown;
        // The graph at 600, 240 and 8040 wide in the window's units.
        EXPECT_NEAR(graph.x(), 600 * ux, 1.0);
        EXPECT_NEAR(graph.y(), 240 * uy, 1.0);
        EXPECT_NEAR(graph.width(), 8040 * ux, 1.0);
        EXPECT_NEAR(w.txtMarkerTime->y() - (graph.y() + graph.height()), GraphGap * uy, 1.0);
        EXPECT_EQ(w.fraButtons->y() + w.fraButtons->height(), w.height());
        EXPECT_LE(std::abs(w.fraButtons->x() * 2 + w.fraButtons->width() - w.width()), 1);
        EXPECT_LE(std::abs(w.fraHolder->x() * 2 + w.fraHolder->width() - w.width()), 1);
        EXPECT_EQ(w.fraHolder->y() + w.fraHolder->height(), w.fraButtons->y());
        const QWidget* below = w.chkHideControls->isChecked() ? w.fraButtons : w.fraHolder;
        EXPECT_NEAR(below->y() - w.txtMarkerTime->y(), MarkerRowAboveFrames * uy, 1.0);
        EXPECT_EQ(w.fraHolder->size(), HolderSize);
    }
};

TEST_F(CoefLayoutTest, SizeRules)
{
    analysis::FrmCoeffDisp& w = shownWindow();
    const QSize load = w.size();
    EXPECT_EQ(load, QSize(609, 435));  // 9135 x 6525 twips
    expectLaidOut(w, "load size");
    struct Case {
        const char* what;
        QSize asked;
        QSize expected;
    };
    const Case cases[] = {
        {"smaller", load - QSize(100, 100), load},
        {"lower only", QSize(load.width(), load.height() - 50), load},
        {"narrower only", QSize(load.width() - 50, load.height()), load},
        {"wider only", QSize(load.width() + 200, load.height()), QSize(load.width() + 200, load.height())},
        // 8000 twips high at 9135 wide: 11200 wide.
        {"taller", QSize(load.width(), 533), QSize(746, 533)},
        {"back", load, load},
    };
    for (const Case& c : cases) {
        w.resize(c.asked);
        ASSERT_TRUE(testsupport::waitUntil([&] { return w.size() == c.expected; }))
            << "size " << w.width() << " x " << w.height();
        expectLaidOut(w, c.what);
    }
}

TEST_F(CoefLayoutTest, FontFollowsTheHeight)
{
    analysis::FrmCoeffDisp& w = shownWindow();
    const QSize load = w.size();
    struct Case {
        int height; // load height 435
        double points;
    };
    const Case cases[] = {{435, 8}, {543, 8}, {544, 10}, {870, 14}, {875, 18}, {1306, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        w.resize(load.width() * 4, c.height);
        ASSERT_TRUE(testsupport::waitUntil([&] { return w.height() == c.height; })) << w.height();
        for (QWidget* label : std::initializer_list<QWidget*>{w.lblMarker[2], w.lblAxis[1], w.lblTimeSpan[1], w.txtMarkerCoef,
                                                              w.lblMarkerValue, w.cmbZoom})
            EXPECT_EQ(label->font().pointSizeF(), c.points) << label->objectName().toStdString();
        EXPECT_EQ(w.lblMode->font().pointSizeF(), w.font().pointSizeF());
        expectLaidOut(w, "taller");
    }
}

TEST_F(CoefLayoutTest, HideControlsAndBack)
{
    analysis::FrmCoeffDisp& w = shownWindow();
    const QRect graph = w.pbxCoef->geometry();
    const QRect time = w.txtMarkerTime->geometry();
    const QRect bottomLabel = w.lblAxis[2]->geometry();
    QTest::mouseClick(w.chkHideControls, Qt::LeftButton);
    ASSERT_TRUE(w.chkHideControls->isChecked());
    EXPECT_TRUE(w.fraHolder->isHidden());
    EXPECT_EQ(w.pbxCoef->y(), graph.y());
    EXPECT_NEAR(w.pbxCoef->height() - graph.height(), w.fraHolder->height(), 1);
    expectLaidOut(w, "controls hidden");
    saveScreenshot(w, "FrmCoeffDisp_HideControls");
    QTest::mouseClick(w.chkHideControls, Qt::LeftButton);
    EXPECT_FALSE(w.fraHolder->isHidden());
    EXPECT_EQ(w.pbxCoef->geometry(), graph);
    EXPECT_EQ(w.txtMarkerTime->geometry(), time);
    EXPECT_EQ(w.lblAxis[2]->geometry(), bottomLabel);
}

TEST_F(CoefLayoutTest, MaximiseAndRestore)
{
    analysis::FrmCoeffDisp& w = shownWindow();
    const QSize load = w.size();
    const QRect graph = w.pbxCoef->geometry();
    setBuffer([](int i) { return static_cast<int32_t>(3000000 * std::sin(i / 40.0) * std::exp(-i / 300.0)); });
    w.showMaximized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.isMaximized() && w.width() > load.width(); }));
    expectLaidOut(w, "maximised");
    w.RedrawGraph();
    saveScreenshot(w, "FrmCoeffDisp_Maximized");
    w.showNormal();
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.size() == load; }))
        << "size " << w.width() << " x " << w.height();
    EXPECT_EQ(w.pbxCoef->geometry(), graph);
}

TEST_F(CoefLayoutTest, Screenshots)
{
    analysis::FrmCoeffDisp& w = shownWindow();
    // A low-pass filter's taps: a windowed sinc around the middle.
    setBuffer([](int i) {
        if (i >= 1024)
            return 0;
        const double t = (i - 511.5) / 9.0;
        const double window = 0.54 - 0.46 * std::cos(2 * M_PI * i / 1023.0);
        return static_cast<int32_t>(0.11 * 8388608 * std::sin(M_PI * t) / (M_PI * t) * window);
    });
    w.RedrawGraph();
    w.btnFindPeak->Click();
    QCoreApplication::processEvents();
    saveScreenshot(w, "FrmCoeffDisp");
    // Every text readable whole, nothing overlapping.
    const std::vector<std::string> problems = testsupport::textFitProblems(&w);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    w.cmbZoom->setCurrentIndex(4);
    w.cmbNumCoeffs->setCurrentIndex(3);
    typeAndEnter(w.txtMarkerCoef, "540");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.lblAxis[0]->text(), "+0.050");
    saveScreenshot(w, "FrmCoeffDisp_Zoom20x");
}

} // namespace
