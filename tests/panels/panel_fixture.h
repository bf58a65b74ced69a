// A fresh model at its defaults for every panel test, the current stage 2, the flags and the
// countdown cleared, and helpers that type into a box and find a window's controls by name.
#pragma once

#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/device_state.h"
#include "settings/dsp_limits.h"
#include "panels/fixed/config_window.h"
#include "config/send_config.h"
#include "settings/config_model.h"
#include "settings/defaults.h"

#include "support/test_support.h"
#include "support/event_wait.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFocusEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace paneltest {

struct PanelFixture : ::testing::Test {
    PanelFixture() { resetModel(0); }

    // Defaults at the bandwidth, nothing marked, countdown 0, stage 2 current.
    static void resetModel(int16_t bandwidthIndex)
    {
        settings::Model() = *std::make_unique<settings::ConfigModel>();
        settings::Model().BandwidthIndex = bandwidthIndex;
        config::DspLimits lim{};
        const int16_t hz[] = {3200, 5400, 6500, 8000, 10500, 16000};
        lim.BandwidthHz = hz[bandwidthIndex];
        settings::InitSettings(settings::Model(), lim);
        settings::Model().BandwidthIndex = bandwidthIndex;
        clearMarks();
        panels::CurrentSlot(panels::SlotKind::General) = 2;
    }

    static void clearMarks()
    {
        config::Device().StageChanged.fill(0);
        config::Device().EqChanged.fill(0);
        config::Device().BroadbandChanged.fill(0);
        config::RefreshCountdown() = 0;
    }

    static bool allStagesMarked()
    {
        for (int s = 1; s <= 6; ++s) {
            if (config::Device().StageChanged[s] != -1) {
                return false;
            }
        }
        return config::RefreshCountdown() == 5;
    }

    static bool nothingMarked()
    {
        for (int s = 1; s <= 6; ++s) {
            if (config::Device().StageChanged[s] != 0) {
                return false;
            }
        }
        return config::RefreshCountdown() == 0;
    }

    template <class T> static T* child(QWidget* window, const char* name)
    {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A window loaded hidden, as the main window's recompute and the report builder load it.
    template <class W> static std::unique_ptr<W> loaded()
    {
        auto w = std::make_unique<W>();
        w->Load();
        return w;
    }

    // Shows a loaded window, saves its picture as screenshots/panel_<name>.png beside the tests,
    // checks that its texts can be read, and unloads it; a shown window deletes itself.
    static void saveScreenshot(QPointer<panels::ConfigWindow> w)
    {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        testsupport::saveReadableScreenshot(*w, "panel_" + w->objectName());
        w->Unload();
        ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
    }

    // Types text into the box as the user would, over what it showed.
    static void typeOnly(common::NumericBox* box, const QString& text)
    {
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }

    // Types text into the box as the user would and presses Enter.
    static void typeAndEnter(common::NumericBox* box, const QString& text)
    {
        typeOnly(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The box loses the focus to another control of its window.
    static void focusOut(common::NumericBox* box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }
};

} // namespace paneltest
