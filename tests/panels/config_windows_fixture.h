// The main window connected to the simulated unit with the configuration windows installed: a
// stage's Config button opens its window, and edits are driven as the user makes them.
#pragma once

#include "main/main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "main/config_windows.h"
#include "panels/fixed/config_window.h"

#include <QTest>
#include <QTimer>
#include <functional>

namespace paneltest {

// A display window as the main window drives it.
struct FakeDisplay : master::DisplayWindow {
    bool shown = false;
    bool closeAndPrint = true;
    int filter = 0;
    bool run = false;
    void Initialize() override {}
    void HideAndStop() override { shown = false; }
    void ShowAndStart() override { shown = true; }
    void EnableCloseAndPrint(bool enabled) override { closeAndPrint = enabled; }
    void DisplayFilter(int stage) override { filter = stage; }
    void PressRun() override { run = true; }
};

class ConfigWindowsTest : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    FakeDisplay* analyser = nullptr;
    FakeDisplay* coefficients = nullptr;

    master::MasterControl& startWithWindows(bool withUnit, bool withDisplays = false)
    {
        if (withUnit)
            attachUnit();
        else
            mapCom1("/nonexistent/brimvalex-tty");
        if (withDisplays) {
            master::Hooks().makeSpecDisplay = [this](master::MasterControl&) {
                auto d = std::make_unique<FakeDisplay>();
                analyser = d.get();
                return std::unique_ptr<master::DisplayWindow>(std::move(d));
            };
            master::Hooks().makeCoeffDisplay = [this](master::MasterControl&) {
                auto d = std::make_unique<FakeDisplay>();
                coefficients = d.get();
                return std::unique_ptr<master::DisplayWindow>(std::move(d));
            };
        }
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

    // Clicks the slot's Config button and runs body while the window is open; OK closes it.
    void whileOpen(common::GraphicButton* configButton, const std::function<void(panels::ConfigWindow&)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            panels::ConfigWindow* w = windows->ActiveConfigForm();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->isModal());
            body(*w);
            ran = true;
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
        configButton->Click();
        EXPECT_TRUE(ran);
    }

    // Ticks until the pending changes are sent and no poll is outstanding; what the unit got.
    std::vector<std::string> settle()
    {
        settleTicks();
        return received();
    }

    static bool allStagesMarked()
    {
        for (int s = 1; s <= 6; ++s)
            if (config::Device().StageChanged[s] != -1)
                return false;
        return true;
    }
};

enum class Act { Type, TypeThenLeave, KeyRight, KeyLeft, MouseRight, MouseLeft };

struct Step {
    const char* row;  // sldr<row> / txt<row>
    Act act;
    const char* text;
    int16_t value;  // the row's model element afterwards
    const char* shown;
};

struct WindowCase {
    int16_t type;
    int code;  // the unit's design code
    const char* caption;
    std::function<int16_t(const char* row)> element;
    std::vector<Step> steps;
};

// The user acts on a box (typing and Enter, then a click into another box for TypeThenLeave) or
// on a slider (an arrow key, a click at one end).
inline void perform(panels::ConfigWindow& w, common::NumericBox* box, common::Slider* slider, Act a, const char* text)
{
    switch (a) {
    case Act::Type:
    case Act::TypeThenLeave:
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        if (a == Act::TypeThenLeave) {
            // A click into another box takes the focus: the first box, committed, commits nothing more.
            for (common::NumericBox* other : w.findChildren<common::NumericBox*>()) {
                if (other != box) {
                    QTest::mouseClick(other, Qt::LeftButton);
                    break;
                }
            }
            EXPECT_FALSE(box->hasFocus());
        }
        return;
    default: break;
    }
    ASSERT_NE(slider, nullptr);
    // The user presses on what the screen shows: the window has drawn the last step.
    slider->repaint();
    switch (a) {
    case Act::KeyRight: QTest::keyClick(slider, Qt::Key_Right); break;
    case Act::KeyLeft: QTest::keyClick(slider, Qt::Key_Left); break;
    case Act::MouseRight: QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2)); break;
    case Act::MouseLeft: QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2)); break;
    default: break;
    }
}

inline void act(panels::ConfigWindow& w, const Step& s)
{
    auto* slider = w.findChild<common::Slider*>(QString("sldr") + s.row);
    auto* box = w.findChild<common::NumericBox*>(QString("txt") + s.row);
    ASSERT_TRUE(slider && box) << s.row;
    perform(w, box, slider, s.act, s.text);
}

} // namespace paneltest
