// A report changes nothing: the windows it loads hidden store their values back, mark their slots
// changed, re-arm the refresh countdown, and the measuring windows take the analyser over. The
// guard keeps the model (the analyser settings with it), the device values and change marks, the
// countdown, the ASIF trace range and the main window's state (display mode, slot indexes) and puts
// them back.
#pragma once

#include "config/device_state.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"

#include <cstdint>
#include <memory>

namespace analysis {

class ReportStateGuard {
public:
    ReportStateGuard();
    ~ReportStateGuard();
    ReportStateGuard(const ReportStateGuard&) = delete;
    ReportStateGuard& operator=(const ReportStateGuard&) = delete;

private:
    // On the heap: the model and device values are about 200 KB.
    std::unique_ptr<settings::ConfigModel> model_;
    std::unique_ptr<config::DeviceState> device_;
    master::MasterState state_;
    int16_t countdown_;
    int16_t asifTraceRange_;
    int16_t loadingControls_;
};

} // namespace analysis
