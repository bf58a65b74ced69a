// The analyser window beside the real main window: either created directly over a main window
// that never loaded (fast, for the window's own rules), or through the main window's hook with
// the configuration windows and the simulated unit on COM1 (for what reaches the unit).
#pragma once

#include "main/main_fixture.h"

#include "analysis/spec_disp.h"
#include "analysis/spectrum_plot.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "config/send_config.h"
#include "main/config_windows.h"
#include "panels/panel_fixture.h"

#include <QTest>
#include <memory>

namespace analysistest {

// Both traces as the poll leaves them: read from the sources the analyser shows, at the present
// bandwidth.
inline void tracesReadAsShown()
{
    const settings::ConfigModel& m = settings::Model();
    device::Status().SpecTraceRead = {device::ReadOrigin{m.SpecSettings.trace1Source, m.BandwidthIndex},
                                      device::ReadOrigin{m.SpecSettings.trace2Source, m.BandwidthIndex}};
}

class AnalyserTest : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    std::unique_ptr<analysis::SpecDisp> own;  // a window made directly
    analysis::SpecDisp* display = nullptr;

    void TearDown() override
    {
        own.reset();
        windows.reset();
        MainFixture::TearDown();
    }

    // The window alone, over a main window that never loaded: defaults at 3.2 kHz (7200 Hz).
    analysis::SpecDisp& makeWindow()
    {
        settings::InitSettings(settings::Model(), config::Limits());
        settings::Model().SpecSettings.traceSelect = settings::tcBoth;
        config::Limits().SampleRate = 7200.0f;
        create();
        own = std::make_unique<analysis::SpecDisp>(*window);
        display = own.get();
        return *display;
    }

    // The program started with the simulated unit; the main window made the analyser.
    master::MasterControl& startProgram()
    {
        attachUnit();
        master::Hooks().makeSpecDisplay = [this](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
            auto d = std::make_unique<analysis::SpecDisp>(m);
            display = d.get();
            return d;
        };
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        shown.clear();
        return *window;
    }

    // Ticks until the pending changes are sent and no poll is outstanding; what the unit got.
    std::vector<std::string> settle()
    {
        settleTicks();
        return received();
    }

    static void typeAndEnter(common::NumericBox* box, const QString& text) { paneltest::PanelFixture::typeAndEnter(box, text); }
    static void focusOut(common::NumericBox* box) { paneltest::PanelFixture::focusOut(box); }

    settings::AnalyzerSettings& analyser() { return settings::Model().SpecSettings; }
};

} // namespace analysistest
