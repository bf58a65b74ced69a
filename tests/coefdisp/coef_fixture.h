// The coefficient display beside the real main window: either created directly over a main window
// that never loaded (fast, for the window's own rules), or through the main window's hook with
// the configuration windows and the simulated unit on COM1 (for what the poll asks of the unit).
#pragma once

#include "main/main_fixture.h"

#include "analysis/coef_graph.h"
#include "analysis/frm_coeff_disp.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "main/config_windows.h"
#include "panels/panel_fixture.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QTest>
#include <memory>

namespace coeftest {

class CoefDisplayTest : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    std::unique_ptr<analysis::FrmCoeffDisp> own; // a window made directly
    analysis::FrmCoeffDisp* coef = nullptr;

    void TearDown() override
    {
        own.reset();
        windows.reset();
        MainFixture::TearDown();
    }

    // Stages in use and their sizes, as a full configuration leaves them.
    static void configure(int16_t channelConfig, int16_t filters, std::vector<int32_t> sizes, float sampleRate = 24000.0f)
    {
        settings::Model().ChannelConfig = channelConfig;
        settings::Model().NumFilters = filters;
        for (int s = 1; s <= 6; ++s)
            config::Device().StageLastTap[s] = static_cast<int16_t>(s <= static_cast<int>(sizes.size()) ? sizes[s - 1] - 1 : 0);
        config::Limits().SampleRate = sampleRate;
    }

    // The window alone, over a main window that never loaded: mono, two stages of 1024 taps.
    analysis::FrmCoeffDisp& makeWindow()
    {
        settings::InitSettings(settings::Model(), config::Limits());
        configure(settings::cmMono, 2, {1024, 1024});
        create();
        own = std::make_unique<analysis::FrmCoeffDisp>(*window);
        coef = own.get();
        return *coef;
    }

    // The program started with the simulated unit; the main window made the display.
    master::MasterControl& startProgram()
    {
        attachUnit();
        master::Hooks().makeCoeffDisplay = [this](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
            auto d = std::make_unique<analysis::FrmCoeffDisp>(m);
            coef = d.get();
            return d;
        };
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        shown.clear();
        return *window;
    }

    // The buffer holds what the poll read of the stage shown, at the present bandwidth.
    static void markBufferRead()
    {
        device::Status().CoefRead =
            device::ReadOrigin{static_cast<int16_t>(master::State().CoefDisplayFilter + 1), settings::Model().BandwidthIndex};
    }

    // The raw taps of the stage shown, as the poll leaves them.
    static void setBuffer(const std::function<int32_t(int)>& raw)
    {
        for (int i = 0; i < analysis::MaxCoefficients; ++i)
            device::Status().CoefBuffer[i] = raw(i);
        markBufferRead();
    }

    static QStringList items(const QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    static void typeAndEnter(common::NumericBox* box, const QString& text) { paneltest::PanelFixture::typeAndEnter(box, text); }

    static void saveScreenshot(QWidget& w, const QString& name)
    {
        const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
        QDir().mkpath(dir);
        const QString file = dir + "/" + name + ".png";
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
};

} // namespace coeftest
