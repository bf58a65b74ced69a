// A fresh model, DSP limits, device state and shadow for each test of the device configuration.
#pragma once

#include "config/device_shadow.h"
#include "config/device_state.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <gtest/gtest.h>

#include <memory>

namespace configtest {

struct ConfigFixture : ::testing::Test {
    std::unique_ptr<settings::ConfigModel> model = std::make_unique<settings::ConfigModel>();
    std::unique_ptr<config::DspLimits> limits = std::make_unique<config::DspLimits>();
    std::unique_ptr<config::DeviceState> device = std::make_unique<config::DeviceState>();
    std::unique_ptr<config::DeviceShadow> shadow = std::make_unique<config::DeviceShadow>();
    settings::ConfigModel& m = *model;
    config::DspLimits& lim = *limits;
    config::DeviceState& dev = *device;
    config::DeviceShadow& old = *shadow;

    ConfigFixture() { reset(); }

    // Six active stages, processing on, the limits of a full configuration at 12 kHz.
    void reset()
    {
        m = settings::ConfigModel{};
        lim = config::DspLimits{};
        dev = config::DeviceState{};
        old = config::DeviceShadow{};
        m.NumFilters = 6;
        m.StageActive.fill(1);
        m.ProcEnabled = 1;
        m.BandwidthIndex = 1;
        lim.MaxTapsPerDspStage = 1024;
        lim.MaxTapsFixed = 1024;
        lim.StageMaxTapsFixed.fill(1024);
        lim.AdMaxTaps.fill(1024);
        lim.AdMaxPredSpan.fill(4095);
        for (int b = 1; b <= 10; ++b)
            lim.BlockLength[b] = b <= 8 ? 1024.0f : 246.0f;
        lim.SampleRate = 12000.0f;
        lim.BandwidthHz = 5400;
    }
};

} // namespace configtest
