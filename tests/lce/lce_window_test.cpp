// The limiter/compressor/expander windows in the running program: opened from a stage's Config
// button over the main window connected to the simulated unit, edited through the boxes, the
// up-downs, the preset and the graph with the mouse, and the live monitor fed by the unit's level
// words.
#include "main/main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/picture_box.h"
#include "common/widgets/up_down.h"
#include "config/device_state.h"
#include "main/config_windows.h"
#include "panels/fixed/lce_panels.h"
#include "support/test_support.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

using master::StageKind;
using panels::LcePanel;

struct Values {
    int16_t L, C;
    float R, E;
    int16_t attack, release;
    bool operator==(const Values&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Values& v)
{
    return os << "L " << v.L << " C " << v.C << " R " << v.R << " E " << v.E << " attack " << v.attack << " release "
              << v.release;
}

Values valuesOf(panels::SlotKind kind, int row)
{
    const panels::LceElements e = panels::elementsOf(settings::Model(), kind, row);
    return {e.limitThresh, e.compThresh, e.compRatio, e.expRatio, e.attack, e.release};
}

void setValues(panels::SlotKind kind, int row, const Values& v)
{
    const panels::LceElements e = panels::elementsOf(settings::Model(), kind, row);
    e.limitThresh = v.L;
    e.compThresh = v.C;
    e.compRatio = v.R;
    e.expRatio = v.E;
    e.attack = v.attack;
    e.release = v.release;
}

Values generalValues(int s) { return valuesOf(panels::SlotKind::General, s); }
Values blockValues(int row) { return valuesOf(panels::SlotKind::Equaliser, row); }
void setGeneral(int s, const Values& v) { setValues(panels::SlotKind::General, s, v); }
void setBlock(int row, const Values& v) { setValues(panels::SlotKind::Equaliser, row, v); }

Values working(const LcePanel& w)
{
    const panels::lce::CurveValues& c = w.curveValues();
    return {c.L, c.C, c.R, c.E, static_cast<int16_t>(w.udAttack->Value()), static_cast<int16_t>(w.udRelease->Value())};
}

std::vector<std::string> boxTexts(const LcePanel& w)
{
    std::vector<std::string> out;
    for (const common::NumericBox* b :
         {w.txtLimitThresh, w.txtCompThresh, w.txtCompRatio, w.txtExpRatio, w.txtAttack, w.txtRelease})
        out.push_back(b->text().toStdString());
    return out;
}

QPoint pixelOf(const LcePanel& w, float x, float y) { return w.pbGraph->toPixel(QPointF(x, y)).toPoint(); }

// The graph's colour in the middle of the compression segment.
QColor segmentColour(const LcePanel& w)
{
    const panels::lce::TransferCurve p = panels::lce::CalcTransferCurve(w.curveValues());
    const QImage& image = w.pbGraph->image();
    const QPoint at = pixelOf(w, (p.x1 + p.x2) / 2.0f, (p.y1 + p.y2) / 2.0f) * image.devicePixelRatio();
    return image.pixelColor(at);
}

// A compressor/expander block as the unit receives it: attack and release as 32-bit words, then
// the limiting threshold, compression ratio, compression threshold and expansion ratio words,
// low byte first; the rest 0.
std::array<uint8_t, 96> lceBlock(uint32_t attack, uint32_t release, uint16_t limit, uint16_t ratio, uint16_t comp,
                                 uint16_t expansion)
{
    std::array<uint8_t, 96> b{};
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<uint8_t>(attack >> (8 * i));
        b[4 + i] = static_cast<uint8_t>(release >> (8 * i));
    }
    const uint16_t words[] = {limit, ratio, comp, expansion};
    for (int k = 0; k < 4; ++k) {
        b[8 + 2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
        b[9 + 2 * k] = static_cast<uint8_t>(words[k] >> 8);
    }
    return b;
}

class LceWindowTest : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    // The link's own clock: these tests wait for no time-out, and the quickened clock of the
    // fixture turns a reply delayed on a busy machine into a failed exchange.
    device::LibraryLinkPort realClock;

    void SetUp() override
    {
        MainFixture::SetUp();
        device::setPort(&realClock);
    }

    master::MasterControl& startWithWindows(bool withUnit)
    {
        if (withUnit)
            attachUnit();
        else
            mapCom1("/nonexistent/brimvalex-tty");
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        shown.clear();
        return *window;
    }

    void TearDown() override
    {
        windows.reset();
        MainFixture::TearDown();
    }

    // Clicks the Config button and runs body once the window is the active window; OK closes it
    // unless the body closed it. The test ticks the poll itself: the main window's own timer
    // would send the changes at moments of its choosing while the window waits for events.
    void whileOpen(common::GraphicButton* configButton, const std::function<void(LcePanel&)>& body)
    {
        window->tmrBargraph.stop();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QPointer<LcePanel> w = qobject_cast<LcePanel*>(windows->ActiveConfigForm());
            ASSERT_TRUE(w);
            if (!w->isActiveWindow())
                w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            body(*w);
            ran = true;
            if (w && w->isVisible())
                QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
        configButton->Click();
        EXPECT_TRUE(ran);
    }

    static void clearMarks()
    {
        config::Device().StageChanged.fill(0);
        config::Device().EqChanged.fill(0);
        config::RefreshCountdown() = 0;
    }

    static bool allStagesMarked()
    {
        for (int s = 1; s <= 6; ++s)
            if (config::Device().StageChanged[s] != -1)
                return false;
        return config::RefreshCountdown() == 5;
    }

    static bool nothingMarked()
    {
        for (int s = 1; s <= 6; ++s)
            if (config::Device().StageChanged[s] != 0)
                return false;
        return config::Device().EqChanged[1] == 0 && config::Device().EqChanged[2] == 0 &&
               config::RefreshCountdown() == 0;
    }

    static void type(common::NumericBox* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Ticks until done holds, each tick once the unit has answered what the last one asked: a
    // tick that reads a reply sends the next request at once, and ticks that follow faster than
    // the unit answers would count that request as failed.
    bool pollUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + Patience;
        while (!done() && std::chrono::steady_clock::now() < until) {
            tick();
            unit->waitIdle(std::chrono::seconds(10));
            if (device::Link().PendingTicks != 0)
                awaitPendingReply();
        }
        if (!done())
            ADD_FAILURE() << "link: Connected " << device::Link().Connected << ", PendingTicks "
                          << device::Link().PendingTicks << ", PollFailures " << device::Link().PollFailures
                          << ", countdown " << config::RefreshCountdown() << "; the unit got "
                          << ::testing::PrintToString(received()) << "; messages shown " << shown.size();
        return done();
    }

    // Ticks until the pending changes are sent and no poll is outstanding; what the unit got.
    std::vector<std::string> settle()
    {
        settleTicks();
        return received();
    }
};

// Load raises L to a higher C; activation alone stores all six and marks; box commits go through
// the up-downs and restore what they refuse; the next tick sends the stage's block.
TEST_F(LceWindowTest, BoxesAndUpDownsOfAGeneralStage)
{
    master::MasterControl& w = startWithWindows(true);
    settings::ConfigModel& m = settings::Model();
    w.cmbFilter[1]->setCurrentIndex(settings::ftCompressorExpander);
    ASSERT_EQ(m.StageType[1], settings::ftCompressorExpander);
    setGeneral(1, {-40, -20, 2.5f, 3.0f, 1, 50});
    settle();
    clearMarks();
    whileOpen(w.btnFilterConfig[1], [&](LcePanel& cw) {
        EXPECT_EQ(cw.objectName(), "CtlLCE");
        EXPECT_EQ(cw.windowTitle(), "Limiter/Compressor/Expander (Filter 1)");
        EXPECT_EQ(boxTexts(cw), (std::vector<std::string>{"-20", "-20", "2.5", "3", "1", "50"}));
        EXPECT_EQ(cw.udLimitThresh->Value(), -20);
        EXPECT_EQ(cw.udCompRatio->Value(), 25);
        // The activation stored the raised threshold.
        EXPECT_EQ(generalValues(1), (Values{-20, -20, 2.5f, 3.0f, 1, 50}));
        EXPECT_TRUE(allStagesMarked());
        tick();
        // Two packets, then the design command for block 1: (1 - 1) x 4096 + 9, the
        // compressor/expander's code 11 being sent as 9.
        const std::vector<std::string> sent = {"P0", "P1", "192:9"};
        EXPECT_EQ(received(), sent);
        // At 3200 Hz: attack 2147483647 / (3.2 x 1 ms) = 671088639.7, release / (3.2 x 50 ms) =
        // 13421772.8; each threshold 256 log2(32768 x 10^(-20/20)) + 0.5 = 2990.09, the compression
        // ratio 32768 / 2.5 = 13107.2, the expansion ratio 16 x 3.
        EXPECT_EQ(unit->synthesis(1).bytes, lceBlock(671088640, 13421773, 2990, 13107, 2990, 48));

        struct Case {
            common::NumericBox* box;
            const char* text;
            Values model;     // afterwards
            const char* shown;
            bool stored;
        };
        const Case cases[] = {
            {cw.txtCompThresh, "-30", {-20, -30, 2.5f, 3.0f, 1, 50}, "-30", true},
            {cw.txtCompThresh, "-95", {-20, -30, 2.5f, 3.0f, 1, 50}, "-30", false},
            {cw.txtCompThresh, "-10", {-20, -30, 2.5f, 3.0f, 1, 50}, "-30", false},  // above L
            {cw.txtLimitThresh, "5", {-20, -30, 2.5f, 3.0f, 1, 50}, "-20", false},
            {cw.txtLimitThresh, "-31", {-20, -30, 2.5f, 3.0f, 1, 50}, "-20", false},  // below C
            {cw.txtLimitThresh, "-12.5", {-12, -30, 2.5f, 3.0f, 1, 50}, "-12", true},
            {cw.txtCompRatio, "150", {-12, -30, 2.5f, 3.0f, 1, 50}, "2.5", false},
            // The box shows the ratio in tenths as it is stored, sent and reported.
            {cw.txtCompRatio, "2.34", {-12, -30, 2.3f, 3.0f, 1, 50}, "2.3", true},
            {cw.txtCompRatio, "2.31", {-12, -30, 2.3f, 3.0f, 1, 50}, "2.3", false},
            {cw.txtCompRatio, "1e30", {-12, -30, 2.3f, 3.0f, 1, 50}, "2.3", false},
            {cw.txtCompRatio, "abc", {-12, -30, 2.3f, 3.0f, 1, 50}, "2.3", false},
            {cw.txtExpRatio, "1.04", {-12, -30, 2.3f, 1.0f, 1, 50}, "1", true},
            {cw.txtExpRatio, "100", {-12, -30, 2.3f, 100.0f, 1, 50}, "100", true},
            {cw.txtAttack, "0", {-12, -30, 2.3f, 100.0f, 1, 50}, "1", false},
            {cw.txtAttack, "x", {-12, -30, 2.3f, 100.0f, 1, 50}, "1", false},
            {cw.txtAttack, "12.4", {-12, -30, 2.3f, 100.0f, 12, 50}, "12", true},
            {cw.txtRelease, "2001", {-12, -30, 2.3f, 100.0f, 12, 50}, "50", false},
            {cw.txtRelease, "2000", {-12, -30, 2.3f, 100.0f, 12, 2000}, "2000", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.box->objectName().toStdString() + " \"" + c.text + "\"");
            clearMarks();
            type(c.box, c.text);
            EXPECT_EQ(generalValues(1), c.model);
            EXPECT_EQ(working(cw), c.model);
            EXPECT_EQ(c.box->text().toStdString(), c.shown);
            EXPECT_EQ(allStagesMarked(), c.stored);
            if (!c.stored) {
                EXPECT_TRUE(nothingMarked());
            }
        }

        // The ratio boxes take four typed characters; text the window sets is never cut.
        cw.txtExpRatio->setText("100.25");
        EXPECT_EQ(cw.txtExpRatio->text(), "100.25");
        cw.txtExpRatio->selectAll();
        cw.txtExpRatio->del();
        QTest::keyClicks(cw.txtExpRatio, "12345");
        EXPECT_EQ(cw.txtExpRatio->text(), "1234");
        QTest::keyClick(cw.txtExpRatio, Qt::Key_Return);
        EXPECT_EQ(cw.txtExpRatio->text(), "100");
        EXPECT_EQ(generalValues(1).E, 100.0f);

        // The up arrow of the compression threshold at C = L goes up and at once back.
        type(cw.txtCompThresh, "-12");
        ASSERT_EQ(cw.curveValues().C, -12);
        clearMarks();
        QTest::mouseClick(cw.udCompThresh->findChild<QToolButton*>("up"), Qt::LeftButton);
        EXPECT_EQ(cw.udCompThresh->Value(), -12);
        EXPECT_EQ(generalValues(1).C, -12);
        EXPECT_TRUE(nothingMarked());
        // The limiting threshold's down arrow pushes nothing below C either.
        QTest::mouseClick(cw.udLimitThresh->findChild<QToolButton*>("down"), Qt::LeftButton);
        EXPECT_EQ(cw.udLimitThresh->Value(), -12);
        EXPECT_TRUE(nothingMarked());

        // A click on the bare window commits a pending box.
        cw.txtAttack->setFocus();
        cw.txtAttack->selectAll();
        QTest::keyClicks(cw.txtAttack, "33");
        QTest::mouseClick(&cw, Qt::LeftButton, {}, QPoint(5, cw.height() - 5));
        EXPECT_TRUE(cw.pbGraph->hasFocus());
        EXPECT_EQ(generalValues(1).attack, 33);

        // The preset.
        clearMarks();
        QTest::mouseClick(cw.btnDuzar, Qt::LeftButton);
        EXPECT_EQ(boxTexts(cw), (std::vector<std::string>{"0", "0", "1", "2", "1", "100"}));
        EXPECT_EQ(generalValues(1), (Values{0, 0, 1.0f, 2.0f, 1, 100}));
        EXPECT_TRUE(allStagesMarked());
        tick();
        EXPECT_EQ(received(), sent);
        // 0 dB thresholds are 15 x 256 = 3840; ratio 1 gives 32768 (0x8000 in 16 bits); expansion
        // 16 x 2; release 2147483647 / (3.2 x 100 ms) = 6710886.4.
        EXPECT_EQ(unit->synthesis(1).bytes, lceBlock(671088640, 6710886, 3840, 32768, 3840, 32));
    });
}

// Press, move and release on the graph with the mouse move the up-downs, boxes and model row.
TEST_F(LceWindowTest, DraggingTheCurve)
{
    master::MasterControl& w = startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.StageType[2] = settings::ftCompressorExpander;
    setGeneral(2, {-10, -40, 2.0f, 2.0f, 10, 200});
    whileOpen(w.btnFilterConfig[2], [&](LcePanel& cw) {
        // The compression segment, held near C, dragged to input -30 dB, output -20 dB.
        QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, 4200, 1100));
        EXPECT_EQ(cw.heldElement(), panels::lce::Grab::GrabCompSegNearC);
        EXPECT_EQ(segmentColour(cw), QColor(255, 255, 0));
        // The pointer lands on a whole pixel: the graph is 5235 x 5280 twips, 349 x 352 pixels for
        // 6000 x 6000 units, so (4200, 1200) is pixel (244, 70), which is (4194.8, 1193.2) again:
        // input -30.09 dB, output -19.89 dB. The slope from the knee at -10 dB is
        // -20.09 / -9.89 = 2.03: ratio 2.0.
        ASSERT_EQ(cw.pbGraph->size(), QSize(349, 352));
        const QPoint to = pixelOf(cw, 4200, 1200);
        ASSERT_EQ(to, QPoint(244, 70));
        QTest::mouseMove(cw.pbGraph, to);
        EXPECT_EQ(cw.udCompRatio->Value(), 20);
        EXPECT_EQ(cw.txtCompRatio->text(), "2");
        EXPECT_EQ(m.LceCompRatio[2], 2.0f);
        // The drag keeps the segment highlighted.
        EXPECT_EQ(segmentColour(cw), QColor(255, 255, 0));
        clearMarks();
        QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, 4200, 1200));
        EXPECT_EQ(cw.heldElement(), panels::lce::Grab::None);
        EXPECT_TRUE(allStagesMarked());

        // The limiting line dragged to the right: whole dB, truncated toward zero.
        EXPECT_EQ(segmentColour(cw), QColor(224, 224, 224));
        QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, 5400, 3000));
        EXPECT_EQ(cw.heldElement(), panels::lce::Grab::GrabLimitLine);
        // x 5010 is pixel 291, which is x 5002.9 again: 997 units left of 0 dB, -16.6 dB, so -16.
        const QPoint line = pixelOf(cw, 5010, 3000);
        ASSERT_EQ(line.x(), 291);
        QTest::mouseMove(cw.pbGraph, line);
        EXPECT_EQ(cw.curveValues().L, -16);
        EXPECT_EQ(cw.txtLimitThresh->text(), "-16");
        EXPECT_EQ(m.LceLimitThresh[2], -16);
        QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, line);

        // A right-button press holds nothing; its release still stores.
        const Values before = generalValues(2);
        QTest::mousePress(cw.pbGraph, Qt::RightButton, {}, pixelOf(cw, 5010, 3000));
        EXPECT_EQ(cw.heldElement(), panels::lce::Grab::None);
        clearMarks();
        QTest::mouseRelease(cw.pbGraph, Qt::RightButton, {}, pixelOf(cw, 3000, 3000));
        EXPECT_EQ(generalValues(2), before);
        EXPECT_TRUE(allStagesMarked());

        // Random drags never break C <= L nor leave a range; the release stores the working copy.
        std::mt19937 random(18);
        std::uniform_int_distribution<int> px(-20, cw.pbGraph->width() + 20);
        std::uniform_int_distribution<int> py(-20, cw.pbGraph->height() + 20);
        for (int round = 0; round < 60; ++round) {
            QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, QPoint(px(random), py(random)));
            for (int k = 0; k < 5; ++k) {
                QTest::mouseMove(cw.pbGraph, QPoint(px(random), py(random)));
                const Values v = working(cw);
                ASSERT_LE(v.C, v.L) << v;
                ASSERT_TRUE(v.C >= -90 && v.L <= 0 && v.R >= 1 && v.R <= 100 && v.E >= 1 && v.E <= 100) << v;
            }
            QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, QPoint(px(random), py(random)));
            ASSERT_EQ(generalValues(2), working(cw));
        }
    });
}

// Every activation from another window of the program stores and marks; coming back from
// another program does not.
TEST_F(LceWindowTest, ActivationStoresAndMarks)
{
    master::MasterControl& w = startWithWindows(false);
    settings::Model().StageType[4] = settings::ftCompressorExpander;
    setGeneral(4, {-10, -40, 2.0f, 2.0f, 10, 200});
    whileOpen(w.btnFilterConfig[4], [&](LcePanel& cw) {
        EXPECT_TRUE(allStagesMarked());
        EXPECT_TRUE(cw.tmrLCE->isActive());
        clearMarks();
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&cw);
        ASSERT_TRUE(cw.isActiveWindow());
        EXPECT_TRUE(nothingMarked());
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(&cw);
        ASSERT_TRUE(cw.isActiveWindow());
        EXPECT_TRUE(allStagesMarked());
    });
}

// The coinciding lines: the first move picks the line by its side.
TEST_F(LceWindowTest, CoincidingThresholdsSplitByTheFirstMove)
{
    master::MasterControl& w = startWithWindows(false);
    settings::Model().StageType[3] = settings::ftCompressorExpander;
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left);
        setGeneral(3, {-30, -30, 2.0f, 2.0f, 10, 200});
        whileOpen(w.btnFilterConfig[3], [&](LcePanel& cw) {
            QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, 4250, 3000));
            EXPECT_EQ(cw.heldElement(), panels::lce::Grab::GrabBothThresholds);
            // Away from whole-dB boundaries, so that the pixel grid does not change the result.
            QTest::mouseMove(cw.pbGraph, pixelOf(cw, left ? 3970 : 4470, 3000));
            EXPECT_EQ(cw.heldElement(), left ? panels::lce::Grab::GrabCompLine : panels::lce::Grab::GrabLimitLine);
            EXPECT_EQ(generalValues(3).C, left ? -33 : -30);
            EXPECT_EQ(generalValues(3).L, left ? -30 : -25);
            QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, 4000, 3000));
        });
    }
}

// A value typed without Enter, then a click on an arrow of its row: the arrows take no focus, so
// the press commits the box first (as a focus change would) and the arrow steps once from the
// typed value. The model gets typed +/- one step, the box shows it, and the unit gets the stage
// once. Every row of both windows, from L -10, C -40, R 2, E 2, attack 10, release 200; each
// case leaves its row where the next case finds it.
TEST_F(LceWindowTest, AnArrowStepsFromTheTypedValue)
{
    master::MasterControl& w = startWithWindows(true);
    settings::ConfigModel& m = settings::Model();
    w.cmbFilter[1]->setCurrentIndex(settings::ftCompressorExpander);
    ASSERT_EQ(m.StageType[1], settings::ftCompressorExpander);
    m.EqType[1] = settings::eqCompressorExpander;
    settle();
    using Box = common::NumericBox* LcePanel::*;
    using Arrows = common::UpDown* LcePanel::*;
    struct Case {
        Box box;
        Arrows upDown;
        const char* typed;
        const char* arrow;
        Values model;  // afterwards
        const char* shown;
    };
    const Case cases[] = {
        {&LcePanel::txtExpRatio, &LcePanel::udExpRatio, "3", "up", {-10, -40, 2.0f, 3.1f, 10, 200}, "3.1"},
        {&LcePanel::txtExpRatio, &LcePanel::udExpRatio, "3", "down", {-10, -40, 2.0f, 2.9f, 10, 200}, "2.9"},
        {&LcePanel::txtCompRatio, &LcePanel::udCompRatio, "4", "up", {-10, -40, 4.1f, 2.9f, 10, 200}, "4.1"},
        {&LcePanel::txtCompRatio, &LcePanel::udCompRatio, "4", "down", {-10, -40, 3.9f, 2.9f, 10, 200}, "3.9"},
        {&LcePanel::txtLimitThresh, &LcePanel::udLimitThresh, "-20", "up", {-19, -40, 3.9f, 2.9f, 10, 200}, "-19"},
        {&LcePanel::txtLimitThresh, &LcePanel::udLimitThresh, "-20", "down", {-21, -40, 3.9f, 2.9f, 10, 200}, "-21"},
        {&LcePanel::txtCompThresh, &LcePanel::udCompThresh, "-30", "up", {-21, -29, 3.9f, 2.9f, 10, 200}, "-29"},
        {&LcePanel::txtCompThresh, &LcePanel::udCompThresh, "-30", "down", {-21, -31, 3.9f, 2.9f, 10, 200}, "-31"},
        {&LcePanel::txtAttack, &LcePanel::udAttack, "20", "up", {-21, -31, 3.9f, 2.9f, 21, 200}, "21"},
        {&LcePanel::txtAttack, &LcePanel::udAttack, "20", "down", {-21, -31, 3.9f, 2.9f, 19, 200}, "19"},
        {&LcePanel::txtRelease, &LcePanel::udRelease, "500", "up", {-21, -31, 3.9f, 2.9f, 19, 501}, "501"},
        {&LcePanel::txtRelease, &LcePanel::udRelease, "500", "down", {-21, -31, 3.9f, 2.9f, 19, 499}, "499"},
    };
    struct Window {
        const char* name;
        common::GraphicButton* config;
        std::function<Values()> values;
        std::function<void(const Values&)> set;
        std::vector<std::string> sent;  // one pass of the poll tick for the slot, as for an edit ended by Enter
    };
    const Window windowsUnderTest[] = {
        {"CtlLCE", w.btnFilterConfig[1], [] { return generalValues(1); }, [](const Values& v) { setGeneral(1, v); },
         {"P0", "P1", "192:9"}},
        // Block 9's design command is (9 - 1) x 4096 + 9; the tick sends the equaliser's block
        // twice, as for any edit of it.
        {"CtlLCE_EQ", w.btnEqConfig[1], [] { return blockValues(9); }, [](const Values& v) { setBlock(9, v); },
         {"P0", "P1", "192:32777", "P0", "P1", "192:32777"}},
    };
    for (const Window& win : windowsUnderTest) {
        SCOPED_TRACE(win.name);
        win.set({-10, -40, 2.0f, 2.0f, 10, 200});
        whileOpen(win.config, [&](LcePanel& cw) {
            ASSERT_EQ(cw.objectName(), win.name);
            settle();  // what the activation stored
            for (const Case& c : cases) {
                common::NumericBox* box = cw.*c.box;
                SCOPED_TRACE(box->objectName().toStdString() + " \"" + c.typed + "\", " + c.arrow);
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClicks(box, c.typed);
                received();
                QTest::mouseClick((cw.*c.upDown)->findChild<QToolButton*>(c.arrow), Qt::LeftButton);
                EXPECT_EQ(win.values(), c.model);
                EXPECT_EQ(working(cw), c.model);
                EXPECT_EQ(box->text().toStdString(), c.shown);
                EXPECT_TRUE(box->hasFocus());
                EXPECT_EQ(settle(), win.sent);
                // Leaving the box afterwards commits nothing more.
                QTest::mouseClick(cw.txtRelease == box ? cw.txtAttack : cw.txtRelease, Qt::LeftButton);
                EXPECT_EQ(win.values(), c.model);
                EXPECT_EQ(settle(), std::vector<std::string>{});
            }
        });
    }
}

// A press on the graph takes the focus first, and a box it leaves commits a typed value, which
// redraws the curve; the press holds what the user saw under the pointer, the curve as last
// painted. Where the commit moved that element, a drag moves it by the pointer's travel from
// where it now stands; where nothing moved, the drag sets it from the pointer. From L -10, C -40,
// R 2, E 2 the drawn curve has its knees at (5400, 600) and (3600, 1500); the graph is 349 x 352
// pixels for 6000 x 6000 units, and a point lands on a whole pixel:
//  - (3600, 3300) is on the compression line; with -20 typed for C the new curve's expansion
//    segment passes there instead ((-40 + 20) x 2 - 15 = -55 dB, y 3300). Pressed at pixel 209
//    (x 3593.1) and dragged to pixel 231 (x 3971.3), the line at x 4800 travels 378.2 units to
//    5178.2, 821.8 units left of 0 dB: C = -(822 / 60) = -13, whole dB toward zero. Nothing
//    typed, the drag sets C from x 3971.3: -(2029 / 60) = -33.
//  - (5400, 480) is on the limiting line; with -5 typed for L the new compression segment passes
//    there ((-10 - 5) / 2 = -7.5, rounded to -8 dB, y 480). Pressed at pixel 314 (x 5398.3) and
//    dragged to pixel 291 (x 5002.9), the line at 5700 travels -395.4 units to 5304.6: L =
//    -(695 / 60) = -11. Nothing typed, L is set from x 5002.9: -(997 / 60) = -16.
//  - (4200, 1200) is on the compression segment ((-30 - 10) / 2 = -20 dB); with 4 typed for R the
//    new segment lies at -15 dB, y 900, out of reach. Pressed at pixel (244, 70), (4194.8,
//    1193.2), input -30.09 dB, where the new segment has output (-30.09 - 30) / 4 = -15.02 dB
//    (y 901.3), and dragged to pixel (279, 59), (4796.6, 1005.7): the point followed is
//    (4796.6, 713.8), input -20.06 dB and output -11.90 dB, a slope from the limiting knee of
//    -10.06 / -1.90 = 5.30: ratio 5.3. Nothing typed, the pointer itself, output -16.76 dB, gives
//    -10.06 / -6.76 = 1.49: ratio 1.5.
TEST_F(LceWindowTest, APressHoldsWhatWasDrawnUnderIt)
{
    using panels::lce::Grab;
    master::MasterControl& w = startWithWindows(false);
    settings::Model().StageType[2] = settings::ftCompressorExpander;
    const Values start{-10, -40, 2.0f, 2.0f, 10, 200};
    struct Case {
        const char* element;
        common::NumericBox* LcePanel::*box;
        const char* typed;  // or nullptr: the box has the focus, unedited
        QPointF press;
        Grab held;
        QPointF dragTo;
        Values pressed;  // after the press
        Values dragged;  // after the drag
    };
    const Case cases[] = {
        {"C line", &LcePanel::txtCompThresh, "-20", {3600, 3300}, Grab::GrabCompLine, {3970, 3300},
         {-10, -20, 2.0f, 2.0f, 10, 200}, {-10, -13, 2.0f, 2.0f, 10, 200}},
        {"C line", &LcePanel::txtCompThresh, nullptr, {3600, 3300}, Grab::GrabCompLine, {3970, 3300}, start,
         {-10, -33, 2.0f, 2.0f, 10, 200}},
        {"L line", &LcePanel::txtLimitThresh, "-5", {5400, 480}, Grab::GrabLimitLine, {5010, 480},
         {-5, -40, 2.0f, 2.0f, 10, 200}, {-11, -40, 2.0f, 2.0f, 10, 200}},
        {"L line", &LcePanel::txtLimitThresh, nullptr, {5400, 480}, Grab::GrabLimitLine, {5010, 480}, start,
         {-16, -40, 2.0f, 2.0f, 10, 200}},
        {"compression segment", &LcePanel::txtCompRatio, "4", {4200, 1200}, Grab::GrabCompSegNearC, {4800, 1000},
         {-10, -40, 4.0f, 2.0f, 10, 200}, {-10, -40, 5.3f, 2.0f, 10, 200}},
        {"compression segment", &LcePanel::txtCompRatio, nullptr, {4200, 1200}, Grab::GrabCompSegNearC, {4800, 1000},
         start, {-10, -40, 1.5f, 2.0f, 10, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + (c.typed ? std::string(", \"") + c.typed + "\" typed" : ", nothing typed"));
        setGeneral(2, start);
        whileOpen(w.btnFilterConfig[2], [&](LcePanel& cw) {
            QApplication::processEvents();  // the curve drawn on screen
            common::NumericBox* box = cw.*c.box;
            QTest::mouseClick(box, Qt::LeftButton);
            if (c.typed) {
                box->selectAll();
                QTest::keyClicks(box, c.typed);
            }
            QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, c.press.x(), c.press.y()));
            EXPECT_TRUE(cw.pbGraph->hasFocus());
            EXPECT_EQ(cw.heldElement(), c.held);
            EXPECT_EQ(generalValues(2), c.pressed);
            const QPoint to = pixelOf(cw, c.dragTo.x(), c.dragTo.y());
            QTest::mouseMove(cw.pbGraph, to);
            QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, to);
            EXPECT_EQ(generalValues(2), c.dragged);
            EXPECT_EQ(working(cw), c.dragged);
        });
    }
}

enum class Field { L, C, R, E };

// A value in the up-down's steps: whole dB for the thresholds, tenths for the ratios.
int stepsOf(const Values& v, Field f)
{
    switch (f) {
    case Field::L: return v.L;
    case Field::C: return v.C;
    case Field::R: return static_cast<int>(std::lround(v.R * 10));
    case Field::E: return static_cast<int>(std::lround(v.E * 10));
    }
    return 0;
}

// v with the field taken from other.
Values withField(Values v, Field f, const Values& other)
{
    switch (f) {
    case Field::L: v.L = other.L; break;
    case Field::C: v.C = other.C; break;
    case Field::R: v.R = other.R; break;
    case Field::E: v.E = other.E; break;
    }
    return v;
}

// A typed value that moves the drawn element, then a press on the element where it was drawn and
// a drag of one pixel either way: the typed value is stored at the press, and the drag moves it by
// at most one step (a pixel is about 0.29 dB on either axis). From L -10, C -60, R 2, E 2 the
// drawn curve has its knees at (5400, 600) and (2400, 2100):
//  - the compression line at x 2400, -50 typed for C (x 3000);
//  - the limiting line at x 5400, -5 typed for L (x 5700);
//  - the compression segment at input -50 dB, output -30 dB (3000, 1800), 2.5 typed for R (the
//    segment passes at -26 dB there); one pixel changes the slope from the knee by 0.04 to 0.06;
//  - the limiting segment at (5800, 600), -5 typed for L (y 300);
//  - the expansion segment at input -70 dB, output -55 dB (1800, 3300), 3 typed for E (-65 dB
//    there); one pixel changes the slope from the knee by 0.11 to 0.12.
// Set from the pointer itself, the first pixel down and right took each back near the drawn
// value: C -59, L -9, R 2.0, L -10, E 2.1.
TEST_F(LceWindowTest, ATypedValueTheFirstPixelOfADragKeeps)
{
    using panels::lce::Grab;
    master::MasterControl& w = startWithWindows(false);
    settings::Model().StageType[2] = settings::ftCompressorExpander;
    const Values start{-10, -60, 2.0f, 2.0f, 10, 200};
    struct Case {
        const char* element;
        common::NumericBox* LcePanel::*box;
        const char* typed;
        QPointF press;
        Grab held;
        Field field;
        Values pressed;  // after the press
    };
    const Case cases[] = {
        {"C line", &LcePanel::txtCompThresh, "-50", {2400, 3000}, Grab::GrabCompLine, Field::C,
         {-10, -50, 2.0f, 2.0f, 10, 200}},
        {"L line", &LcePanel::txtLimitThresh, "-5", {5400, 3000}, Grab::GrabLimitLine, Field::L,
         {-5, -60, 2.0f, 2.0f, 10, 200}},
        {"compression segment", &LcePanel::txtCompRatio, "2.5", {3000, 1800}, Grab::GrabCompSegNearC, Field::R,
         {-10, -60, 2.5f, 2.0f, 10, 200}},
        {"limiting segment", &LcePanel::txtLimitThresh, "-5", {5800, 600}, Grab::GrabLimitSegment, Field::L,
         {-5, -60, 2.0f, 2.0f, 10, 200}},
        {"expansion segment", &LcePanel::txtExpRatio, "3", {1800, 3300}, Grab::GrabExpSegLow, Field::E,
         {-10, -60, 2.0f, 3.0f, 10, 200}},
    };
    for (const Case& c : cases) {
        for (const QPoint pixel : {QPoint(1, 1), QPoint(-1, -1)}) {
            SCOPED_TRACE(std::string(c.element) + ", drag by (" + std::to_string(pixel.x()) + ", " +
                         std::to_string(pixel.y()) + ")");
            setGeneral(2, start);
            whileOpen(w.btnFilterConfig[2], [&](LcePanel& cw) {
                QApplication::processEvents();  // the curve drawn on screen
                common::NumericBox* box = cw.*c.box;
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClicks(box, c.typed);
                const QPoint press = pixelOf(cw, c.press.x(), c.press.y());
                QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, press);
                EXPECT_EQ(cw.heldElement(), c.held);
                EXPECT_EQ(generalValues(2), c.pressed);
                QTest::mouseMove(cw.pbGraph, press + pixel);
                const Values dragged = generalValues(2);
                QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, press + pixel);
                EXPECT_LE(std::abs(stepsOf(dragged, c.field) - stepsOf(c.pressed, c.field)), 1) << dragged;
                EXPECT_EQ(withField(dragged, c.field, c.pressed), c.pressed) << "nothing else moved";
                EXPECT_EQ(generalValues(2), dragged) << "the release stores what the drag set";
            });
        }
    }
}

// The monitor shows the stage's block: bars, markers, gain text and line, operating point.
TEST_F(LceWindowTest, MonitorShowsTheLevelWord)
{
    master::MasterControl& w = startWithWindows(true);
    w.cmbFilter[1]->setCurrentIndex(settings::ftCompressorExpander);
    setGeneral(1, {-10, -40, 2.0f, 2.0f, 10, 200});
    settle();
    whileOpen(w.btnFilterConfig[1], [&](LcePanel& cw) {
        struct Case {
            uint16_t word;
            int input, output;
            const char* gain;
            int16_t gainY;
        };
        const Case cases[] = {
            {0xF878, 100, 94, "-6.0 dB", 96},
            {0x0578, 100, 104, "3.8 dB", 86},
            {0, 10, 10, "0.0 dB", 90},
            {120, 100, 100, "0.0 dB", 90},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.word);
            unitsim::UnitStatus st = unit->status();
            st.blockLevel.fill(0x0101);
            st.blockLevel[0] = c.word;
            unit->setStatus(st);
            ASSERT_TRUE(pollUntil([&] { return device::Status().BlockLevelWord[1] == c.word; }));
            cw.tmrLCE_Timer();
            EXPECT_EQ(cw.lbInput->Value(), c.input);
            EXPECT_EQ(cw.lbOutput->Value(), std::min(c.output, 100));
            EXPECT_EQ(cw.lbInput->MarkerValue(1), 90);
            EXPECT_EQ(cw.lbInput->MarkerValue(2), 60);
            EXPECT_EQ(cw.lbOutput->MarkerValue(1), 90);
            EXPECT_EQ(cw.lbOutput->MarkerValue(2), 75);  // the curve at C: -25 dB
            EXPECT_EQ(cw.lblLceGain->text().toStdString(), c.gain);
            EXPECT_EQ(cw.LastGainY(), c.gainY);
            const QImage gain = cw.pbGainGraph->image();
            const QPoint at = cw.pbGainGraph->toPixel(QPointF(160, c.gainY)).toPoint() * gain.devicePixelRatio();
            EXPECT_EQ(QColor(gain.pixel(at)), QColor(0xFF, 0x5F, 0x09));
            EXPECT_TRUE(cw.shpDancingMarker->isVisible());
        }
        // Level word 120: the operating point sits at the top right corner.
        const QRect marker = cw.shpDancingMarker->geometry();
        EXPECT_NEAR(marker.center().x(), cw.pbGraph->width(), 2);
        EXPECT_NEAR(marker.center().y(), 0, 2);

        // Without the unit: empty bars, no gain, no operating point.
        device::Link().Connected = 0;
        cw.tmrLCE_Timer();
        EXPECT_EQ(cw.lbInput->Value(), 0);
        EXPECT_EQ(cw.lbOutput->Value(), 0);
        EXPECT_EQ(cw.lblLceGain->text(), "0.0 dB");
        EXPECT_EQ(cw.LastGainY(), 90);
        EXPECT_FALSE(cw.shpDancingMarker->isVisible());
        device::Link().Connected = -1;
    });
}

// The block a stage's monitor reads in each channel configuration.
TEST_F(LceWindowTest, MonitoredBlocks)
{
    startWithWindows(false);
    struct Case {
        bool equaliser;
        int16_t slot;
        int16_t config;
        int block;
    };
    const Case cases[] = {
        {false, 5, settings::cmMono, 5},
        {false, 2, settings::cmStereoLinked, 3},
        {false, 5, settings::cmStereoIndependent, 4},
        {true, 2, settings::cmStereoIndependent, 10},
    };
    device::Link().Connected = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        settings::Model().ChannelConfig = c.config;
        for (int b = 1; b <= 10; ++b)
            device::Status().BlockLevelWord[b] = b == c.block ? 0x0878 : 0;
        std::unique_ptr<LcePanel> w;
        if (c.equaliser) {
            master::State().CurrentEq = c.slot;
            w = std::make_unique<panels::CtlLCE_EQ>();
        } else {
            master::State().CurrentStage = c.slot;
            w = std::make_unique<panels::CtlLCE>();
        }
        w->Load();
        w->tmrLCE_Timer();
        EXPECT_NEAR(w->levels().LceGainDb, 6.0206, 1e-3);
        w->Unload();
    }
    device::Link().Connected = 0;
}

// The equaliser window asks for the equaliser data while it is active, and stops asking when it
// closes by OK or its close box; in Stereo Linked equaliser 1 stores both rows.
TEST_F(LceWindowTest, EqualiserWindow)
{
    master::MasterControl& w = startWithWindows(true);
    settings::ConfigModel& m = settings::Model();
    m.EqType[1] = settings::eqCompressorExpander;
    m.EqType[2] = settings::eqCompressorExpander;
    w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
    settle();
    setBlock(9, {-20, -40, 3.0f, 2.0f, 5, 300});
    setBlock(10, {-1, -2, 1.0f, 1.0f, 1, 50});
    const int before = unit->commandCount(234);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        whileOpen(w.btnEqConfig[1], [&](LcePanel& cw) {
            EXPECT_EQ(cw.objectName(), "CtlLCE_EQ");
            EXPECT_EQ(master::State().EqLceMonitor, -1);
            EXPECT_EQ(blockValues(10), blockValues(9));
            clearMarks();
            const int16_t attack = closeBox ? 8 : 7;
            type(cw.txtAttack, QString::number(attack));
            EXPECT_EQ(blockValues(9).attack, attack);
            EXPECT_EQ(blockValues(10), blockValues(9));
            EXPECT_EQ(config::Device().EqChanged[1], -1);
            EXPECT_EQ(config::Device().EqChanged[2], 0);
            for (int s = 1; s <= 6; ++s)
                EXPECT_EQ(config::Device().StageChanged[s], 0);
            const int asked = unit->commandCount(234);
            EXPECT_TRUE(pollUntil([&] { return unit->commandCount(234) > asked; }));
            if (closeBox)
                cw.close();
        });
        EXPECT_EQ(master::State().EqLceMonitor, 0);
        settle();
        // The polls go on, for the bar graph only.
        const int after = unit->commandCount(234);
        const int bars = unit->commandCount(232);
        EXPECT_TRUE(pollUntil([&] { return unit->commandCount(232) >= bars + 3; }));
        EXPECT_EQ(unit->commandCount(234), after);
    }
    EXPECT_GT(unit->commandCount(234), before);
}

// In Stereo Linked the general stage's window writes only its own stage; the right channel's copy
// is the device configuration's.
TEST_F(LceWindowTest, StereoLinkedGeneralStageWritesOnlyItsOwnElements)
{
    master::MasterControl& w = startWithWindows(true);
    w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
    w.cmbFilter[2]->setCurrentIndex(settings::ftCompressorExpander);
    settle();
    setGeneral(2, {-20, -40, 3.0f, 2.0f, 5, 300});
    setGeneral(5, {-1, -2, 1.0f, 1.0f, 1, 50});
    whileOpen(w.btnFilterConfig[2], [&](LcePanel& cw) {
        EXPECT_EQ(cw.objectName(), "CtlLCE");
        type(cw.txtCompThresh, "-30");
        type(cw.txtCompRatio, "4");
        type(cw.txtAttack, "9");
        EXPECT_EQ(generalValues(2), (Values{-20, -30, 4.0f, 2.0f, 9, 300}));
        EXPECT_EQ(generalValues(5), (Values{-1, -2, 1.0f, 1.0f, 1, 50}));
        EXPECT_TRUE(allStagesMarked());
    });
    EXPECT_EQ(generalValues(5), (Values{-1, -2, 1.0f, 1.0f, 1, 50}));
}

// A hidden load neither draws nor touches the equaliser poll switch, and stores only when the
// attack or release time differ from the up-downs' design values.
TEST_F(LceWindowTest, HiddenLoad)
{
    startWithWindows(false);
    master::State().CurrentEq = 2;
    master::State().EqLceMonitor = -1;
    struct Case {
        Values model;
        Values after;
        bool stored;
    };
    const Case cases[] = {
        {{-40, -20, 2.0f, 2.0f, 1, 50}, {-40, -20, 2.0f, 2.0f, 1, 50}, false},
        {{-40, -20, 2.0f, 2.0f, 2, 50}, {-20, -20, 2.0f, 2.0f, 2, 50}, true},
        {{-40, -20, 2.0f, 2.0f, 1, 51}, {-20, -20, 2.0f, 2.0f, 1, 51}, true},
        // Out of range values are clamped, and stored with the release.
        {{5, -100, 200.0f, 0.5f, 0, 3000}, {0, -90, 100.0f, 1.0f, 1, 2000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.model));
        setBlock(10, c.model);
        clearMarks();
        panels::CtlLCE_EQ hidden;
        hidden.Load();
        hidden.Unload();
        EXPECT_EQ(blockValues(10), c.after);
        EXPECT_EQ(config::Device().EqChanged[2] == -1 && config::RefreshCountdown() == 5, c.stored);
        EXPECT_EQ(master::State().EqLceMonitor, -1);
        const QImage graph = hidden.pbGraph->image();
        for (int y = 0; y < graph.height(); y += 7)
            for (int x = 0; x < graph.width(); x += 7)
                ASSERT_EQ(graph.pixel(x, y), qRgb(0, 0, 0));
        EXPECT_FALSE(hidden.tmrLCE->isActive());
    }
}

// Pictures of both windows with a curve and a held element.
TEST_F(LceWindowTest, Screenshots)
{
    master::MasterControl& w = startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.StageType[1] = settings::ftCompressorExpander;
    m.EqType[1] = settings::eqCompressorExpander;
    setGeneral(1, {-10, -40, 2.0f, 2.0f, 10, 200});
    setBlock(9, {-20, -50, 4.0f, 3.0f, 10, 200});
    auto shoot = [&](LcePanel& cw, QPointF press) {
        cw.tmrLCE_Timer();
        QTest::mousePress(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, press.x(), press.y()));
        EXPECT_NE(cw.heldElement(), panels::lce::Grab::None);
        testsupport::saveReadableScreenshot(cw, "panel_" + cw.objectName());
        QTest::mouseRelease(cw.pbGraph, Qt::LeftButton, {}, pixelOf(cw, press.x(), press.y()));
    };
    whileOpen(w.btnFilterConfig[1], [&](LcePanel& cw) { shoot(cw, {4500, 1050}); });
    whileOpen(w.btnEqConfig[1], [&](LcePanel& cw) { shoot(cw, {2400, 3450}); });
}

} // namespace
