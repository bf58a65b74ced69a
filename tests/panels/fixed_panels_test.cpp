// The lowpass, highpass, notch and slot windows against the model: what typed text, slider moves
// and loads store, what the boxes show, and what they mark.
#include "panel_fixture.h"

#include "common/object_registry.h"
#include "common/widgets/graphic_button.h"
#include "panels/fixed/band_panels.h"
#include "panels/fixed/cutoff_panels.h"
#include "panels/fixed/multiband_panels.h"
#include "support/slider_probe.h"

#include <QSignalSpy>

#include <functional>

namespace {

using paneltest::PanelFixture;
using settings::Model;

template <class W> std::unique_ptr<W> loaded()
{
    auto w = std::make_unique<W>();
    w->Load();
    return w;
}

struct FixedPanels : PanelFixture {};

// Typed text in a box, ended by Enter or by leaving the box: the model value and the text the
// box shows afterwards. Either commits once; Enter again or leaving afterwards commits nothing.
TEST_F(FixedPanels, TypedEntries)
{
    struct Case {
        const char* window;
        const char* box;
        const char* typed;
        std::function<int16_t()> value;
        int16_t expected;
        const char* shown;
        bool marks;
    };
    auto& m = Model();
    // The window on stage 2 at 1000 Hz, 20 dB (length 20, width 100), nothing marked.
    auto freshWindow = [&](const std::string& name) -> std::unique_ptr<panels::ConfigWindow> {
        resetModel(0);
        m.LpfCutoff[2] = m.HpfCutoff[2] = m.NotchFreq[2] = m.SlotFreq[2] = 1000;
        m.LpfAtten[2] = m.HpfAtten[2] = m.NotchDepth[2] = m.SlotAtten[2] = 20;
        m.LpfLength[2] = m.HpfLength[2] = 20;
        m.NotchWidth[2] = m.SlotWidth[2] = 100;
        std::unique_ptr<panels::ConfigWindow> w;
        if (name == "CtlLPF")
            w = loaded<panels::CtlLPF>();
        else if (name == "CtlHPF")
            w = loaded<panels::CtlHPF>();
        else if (name == "CtlNotch")
            w = loaded<panels::CtlNotch>();
        else
            w = loaded<panels::CtlSlot>();
        clearMarks();
        return w;
    };
    const Case cases[] = {
        {"CtlLPF", "txtAtten", "25", [&] { return m.LpfAtten[2]; }, 25, "25", true},
        {"CtlLPF", "txtAtten", "5", [&] { return m.LpfAtten[2]; }, 10, "10", true},
        {"CtlLPF", "txtAtten", "70", [&] { return m.LpfAtten[2]; }, 60, "60", true},
        {"CtlLPF", "txtAtten", "abc", [&] { return m.LpfAtten[2]; }, 20, "20", false},
        {"CtlLPF", "txtCutoff", "1012.5", [&] { return m.LpfCutoff[2]; }, 1012, "1012", true},
        {"CtlLPF", "txtCutoff", "1013.5", [&] { return m.LpfCutoff[2]; }, 1014, "1014", true},
        {"CtlLPF", "txtCutoff", "3200", [&] { return m.LpfCutoff[2]; }, 3200, "3200", true},
        {"CtlLPF", "txtCutoff", "99999", [&] { return m.LpfCutoff[2]; }, 1000, "1000", false},
        {"CtlLPF", "txtCutoff", "", [&] { return m.LpfCutoff[2]; }, 1000, "1000", false},
        {"CtlHPF", "txtCutoff", "3200", [&] { return m.HpfCutoff[2]; }, 3100, "3100", true},
        {"CtlHPF", "txtAtten", "13.5", [&] { return m.HpfAtten[2]; }, 14, "14", true},
        {"CtlHPF", "txtAtten", "12.5", [&] { return m.HpfAtten[2]; }, 12, "12", true},
        {"CtlNotch", "txtFreq", "5000", [&] { return m.NotchFreq[2]; }, 3200, "3200", true},
        {"CtlNotch", "txtFreq", "5", [&] { return m.NotchFreq[2]; }, 10, "10", true},
        {"CtlNotch", "txtFreq", "1e3x", [&] { return m.NotchFreq[2]; }, 1000, "1000", false},
        {"CtlNotch", "txtAtten", "45", [&] { return m.NotchDepth[2]; }, 45, "45", true},
        {"CtlSlot", "txtFreq", "1500.5", [&] { return m.SlotFreq[2]; }, 1500, "1500", true},
        {"CtlSlot", "txtAtten", "61", [&] { return m.SlotAtten[2]; }, 60, "60", true},
        {"CtlSlot", "txtAtten", "nan", [&] { return m.SlotAtten[2]; }, 20, "20", false},
    };
    for (const Case& c : cases) {
        for (const bool byEnter : {true, false}) {
            SCOPED_TRACE(std::string(c.window) + " " + c.box + " \"" + c.typed + "\"" + (byEnter ? " Enter" : " left"));
            const std::unique_ptr<panels::ConfigWindow> w = freshWindow(c.window);
            auto* box = child<common::NumericBox>(w.get(), c.box);
            QSignalSpy commits(box, &common::NumericBox::commit);
            if (byEnter) {
                typeAndEnter(box, c.typed);
            } else {
                typeOnly(box, c.typed);
                EXPECT_EQ(commits.count(), 0) << "committed before the box was left";
                focusOut(box);
            }
            EXPECT_EQ(commits.count(), 1);
            EXPECT_EQ(c.value(), c.expected);
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_EQ(c.marks ? allStagesMarked() : nothingMarked(), true);
            // The box shows what was stored; ending the edit again stores and marks nothing.
            clearMarks();
            if (byEnter) {
                focusOut(box);
            } else {
                QTest::keyClick(box, Qt::Key_Return);
            }
            EXPECT_EQ(commits.count(), 1);
            EXPECT_EQ(c.value(), c.expected);
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_TRUE(nothingMarked());
        }
    }
}

TEST_F(FixedPanels, SlopeTextAndTypedSlope)
{
    auto& m = Model();
    m.LpfCutoff[2] = m.HpfCutoff[2] = 1000;
    m.LpfLength[2] = m.HpfLength[2] = 20;
    auto hpf = loaded<panels::CtlHPF>();
    EXPECT_EQ(child<common::NumericBox>(hpf.get(), "txtTransSlope")->text(), "33.9");
    auto lpf = loaded<panels::CtlLPF>();
    auto* slope = child<common::NumericBox>(lpf.get(), "txtTransSlope");
    EXPECT_EQ(slope->text(), "67.3");

    struct Case {
        const char* typed;
        int16_t length;
        const char* shown;
    };
    const Case cases[] = {
        {"67.3", 20, "67.3"}, {"5000", 463, "1585.0"}, {"1", 3, "9.1"}, {"-40", 3, "9.1"}, {"x", 3, "9.1"},
        // A slope too steep for any length, even one whose length overflows, takes the longest.
        {"1e306", 463, "1585.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndEnter(slope, c.typed);
        EXPECT_EQ(m.LpfLength[2], c.length);
        EXPECT_EQ(slope->text(), c.shown);
    }

    // Moving the cutoff changes the slope text, not N.
    typeAndEnter(slope, "67.3");
    child<common::Slider>(lpf.get(), "sldrCutoff")->setPosition(2000);
    EXPECT_EQ(slope->text(), "134.1");
    EXPECT_EQ(m.LpfLength[2], 20);
}

TEST_F(FixedPanels, ZeroCutoffShowsHalfDbAndKeepsLength)
{
    auto& m = Model();
    m.HpfCutoff[2] = 0;
    m.HpfLength[2] = 50;
    auto w = loaded<panels::CtlHPF>();
    auto* slope = child<common::NumericBox>(w.get(), "txtTransSlope");
    EXPECT_EQ(slope->text(), "0.5");
    clearMarks();
    typeAndEnter(slope, "30");
    EXPECT_EQ(m.HpfLength[2], 50);
    EXPECT_EQ(slope->text(), "0.5");
    EXPECT_TRUE(nothingMarked());
}

TEST_F(FixedPanels, WidthTextAndTypedWidth)
{
    auto& m = Model();
    m.NotchWidth[2] = m.SlotWidth[2] = 100;
    auto slot = loaded<panels::CtlSlot>();
    EXPECT_EQ(child<common::NumericBox>(slot.get(), "txtWidth")->text(), "61.4");
    auto notch = loaded<panels::CtlNotch>();
    auto* width = child<common::NumericBox>(notch.get(), "txtWidth");
    EXPECT_EQ(width->text(), "107.4");

    struct Case {
        const char* typed;
        int16_t w;
        const char* shown;
    };
    const Case cases[] = {
        {"107.4", 101, "106.4"}, {"0", 463, "23.8"}, {"-5", 463, "23.8"}, {"0.3", 463, "23.8"},
        {"0.5", 463, "23.8"},    {"1e6", 3, "2700.5"}, {"abc", 3, "2700.5"}, {"nan", 3, "2700.5"},
        {"inf", 3, "2700.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndEnter(width, c.typed);
        EXPECT_EQ(m.NotchWidth[2], c.w);
        EXPECT_EQ(width->text(), c.shown);
    }
}

// Mouse and keyboard moves store, rewrite the box and mark; the width slider runs backwards.
TEST_F(FixedPanels, SliderMovesByMouseAndKeys)
{
    auto& m = Model();
    m.NotchFreq[2] = 1000;
    m.NotchWidth[2] = 100;
    auto w = loaded<panels::CtlNotch>();
    auto* freq = child<common::Slider>(w.get(), "sldrFreq");
    auto* width = child<common::Slider>(w.get(), "sldrWidth");

    clearMarks();
    QTest::keyClick(freq, Qt::Key_Right);
    EXPECT_EQ(m.NotchFreq[2], 1001);
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtFreq")->text(), "1001");
    EXPECT_TRUE(allStagesMarked());

    QTest::keyClick(width, Qt::Key_Right);  // wider band: W one less
    EXPECT_EQ(m.NotchWidth[2], 99);
    QTest::keyClick(width, Qt::Key_PageDown);
    EXPECT_EQ(m.NotchWidth[2], 100);

    QTest::mouseClick(freq, Qt::LeftButton, {}, QPoint(freq->width() - 1, freq->height() / 2));
    EXPECT_EQ(m.NotchFreq[2], 3200);
    QTest::mouseClick(width, Qt::LeftButton, {}, QPoint(0, width->height() / 2));
    EXPECT_EQ(m.NotchWidth[2], 463);
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtWidth")->text(), "23.8");
}

// At 16 kHz the frequency slider spans 15990 Hz on about 140 pixels, so its pointer's pixels
// stand for 1031 Hz as well as for 1000: a click that only gives the slider the focus keeps
// the 1000, marks nothing and so sends nothing.
TEST_F(FixedPanels, AClickOnThePointerKeepsTheFrequency)
{
    resetModel(5);
    auto& m = Model();
    m.NotchFreq[2] = 1000;
    auto w = loaded<panels::CtlNotch>();
    auto* freq = child<common::Slider>(w.get(), "sldrFreq");
    ASSERT_EQ(freq->PositionMax(), 16000);
    clearMarks();
    const double centre = testsupport::PointerAlong(*freq);
    ASSERT_GE(centre, 0);
    QTest::mouseClick(freq, Qt::LeftButton, {}, QPoint(static_cast<int>(centre), freq->height() / 2));
    EXPECT_EQ(freq->Position(), 1000);
    EXPECT_EQ(m.NotchFreq[2], 1000);
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtFreq")->text(), "1000");
    EXPECT_TRUE(nothingMarked());
}

// A value typed without Enter, then a press on the slider's pointer where it is drawn: the press
// first takes the focus, so the box commits and the pointer moves (not yet redrawn); the press
// then lands on the pointer the user saw and only grabs it. The typed value is stored once. The
// same after the window was minimized and restored, which shows its last picture unpainted.
TEST_F(FixedPanels, ATypedValueStaysWhenAPressOnThePointerTakesTheFocus)
{
    auto& m = Model();
    struct Case {
        const char* what;
        std::function<std::unique_ptr<panels::ConfigWindow>()> open;
        const char* box;
        const char* slider;
        const char* typed;
        std::function<int16_t()> value;
        int16_t stored;
        double position;
        const char* shown;
    };
    const Case cases[] = {
        // The frequency at 16 kHz: 2000 typed over 1000.
        {"notch frequency, horizontal",
         [&]() -> std::unique_ptr<panels::ConfigWindow> {
             resetModel(5);
             m.NotchFreq[2] = 1000;
             return loaded<panels::CtlNotch>();
         },
         "txtFreq", "sldrFreq", "2000", [&] { return m.NotchFreq[2]; }, 2000, 2000, "2000"},
        // The depth, 0 % at the bottom: 70 % typed over 40 % (13107); the slider holds 1 - 0.7.
        {"multiple notch depth, vertical and reversed",
         [&]() -> std::unique_ptr<panels::ConfigWindow> {
             resetModel(0);
             m.BlockAtten[2] = 13107;
             return loaded<panels::CtlMNotch>();
         },
         "txtAtten", "sldrAtten", "70", [&] { return m.BlockAtten[2]; }, 22937, 0.3, "70"},
    };
    for (const bool minimized : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (minimized ? ", minimized and restored" : ""));
            std::unique_ptr<panels::ConfigWindow> w = c.open();
            auto* box = child<common::NumericBox>(w.get(), c.box);
            auto* slider = child<common::Slider>(w.get(), c.slider);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            QApplication::processEvents();
            const double drawn = testsupport::PointerAlong(*slider);
            ASSERT_GE(drawn, 0);
            const int along = static_cast<int>(drawn);
            const QPoint at = slider->orientation() == Qt::Horizontal
                                  ? QPoint(along, slider->height() / 2)
                                  : QPoint(slider->width() / 2, slider->height() - 1 - along);
            if (minimized) {
                w->showMinimized();
                w->showNormal();
                if (!w->isActiveWindow())
                    QApplication::setActiveWindow(w.get());
                ASSERT_TRUE(w->isActiveWindow());
            }
            box->setFocus(Qt::TabFocusReason);
            typeOnly(box, c.typed);
            clearMarks();
            int moves = 0;
            int userMoves = 0;
            QObject::connect(slider, &common::Slider::positionChanged, [&moves](double) { ++moves; });
            QObject::connect(slider, &common::Slider::userChanged, [&userMoves](double) { ++userMoves; });
            slider->setFocus(Qt::MouseFocusReason);  // as a real press does before it arrives
            QTest::mousePress(slider, Qt::LeftButton, {}, at);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
            EXPECT_EQ(c.value(), c.stored);
            EXPECT_DOUBLE_EQ(slider->Position(), c.position);
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_EQ(moves, 1);
            EXPECT_EQ(userMoves, 0);
            EXPECT_TRUE(allStagesMarked());
            QApplication::processEvents();
            EXPECT_GT(testsupport::PointerAlong(*slider), drawn);  // right, or up
        }
    }
}

// A hidden load changes no value; it marks as soon as any slider leaves its design position.
TEST_F(FixedPanels, HiddenLoadKeepsValuesAndMarks)
{
    auto& m = Model();
    m.LpfCutoff[2] = 100;
    m.LpfLength[2] = 20;
    m.LpfAtten[2] = 20;
    clearMarks();
    loaded<panels::CtlLPF>()->Unload();
    EXPECT_TRUE(nothingMarked());

    m.LpfCutoff[2] = 1000;
    auto w = loaded<panels::CtlLPF>();
    EXPECT_TRUE(allStagesMarked());
    EXPECT_EQ(m.LpfCutoff[2], 1000);
    EXPECT_EQ(m.LpfLength[2], 20);
    EXPECT_EQ(m.LpfAtten[2], 20);
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtCutoff")->text(), "1000");
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtTransSlope")->text(), "67.3");
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtAtten")->text(), "20");
    EXPECT_FALSE(w->isVisible());

    // The notch window loads the width into its narrower range: a legal W stays as it was.
    m.NotchFreq[2] = 100;
    m.NotchWidth[2] = 463;
    m.NotchDepth[2] = 20;
    clearMarks();
    auto n = loaded<panels::CtlNotch>();
    EXPECT_EQ(m.NotchWidth[2], 463);
    EXPECT_TRUE(allStagesMarked());
    EXPECT_EQ(child<common::NumericBox>(n.get(), "txtWidth")->text(), "23.8");
}

// A load brings values that the current bandwidth or the window's range cannot take into range.
TEST_F(FixedPanels, LoadClampsToTheWindowsRanges)
{
    auto& m = Model();
    m.HpfCutoff[2] = 3200;
    m.HpfLength[2] = 511;
    m.NotchWidth[2] = 511;
    loaded<panels::CtlHPF>();
    EXPECT_EQ(m.HpfCutoff[2], 3100);
    EXPECT_EQ(m.HpfLength[2], 463);
    loaded<panels::CtlNotch>();
    EXPECT_EQ(m.NotchWidth[2], 463);

    // The frequency range and the width text follow the bandwidth.
    resetModel(5);
    m.NotchFreq[2] = 15000;
    m.NotchWidth[2] = 100;
    auto w = loaded<panels::CtlNotch>();
    EXPECT_EQ(child<common::Slider>(w.get(), "sldrFreq")->PositionMax(), 16000);
    EXPECT_EQ(child<common::NumericBox>(w.get(), "txtWidth")->text(), "535.2");
    EXPECT_EQ(m.NotchFreq[2], 15000);
}

TEST_F(FixedPanels, RegistersWhileItLives)
{
    auto count = [] {
        int n = 0;
        for (const auto& [id, name] : common::objectRegistry().ObjectList) {
            n += name == "CtlSlot";
        }
        return n;
    };
    {
        panels::CtlSlot w;
        EXPECT_EQ(count(), 1);
    }
    EXPECT_EQ(count(), 0);
}

} // namespace
