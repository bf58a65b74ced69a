/*
 * Copies the shared settings model, device values, main-window state, refresh countdown, ASIF
 * trace range and control-loading flag when constructed, and assigns each back when destroyed, so
 * anything done in between leaves these values as they were.
 */
#include "analysis/report/report_state_guard.h"

#include "config/send_config.h"
#include "device/link_state.h"
#include "panels/fixed/param_row.h"

namespace analysis {

ReportStateGuard::ReportStateGuard()
    : model_(std::make_unique<settings::ConfigModel>(settings::Model())),
      device_(std::make_unique<config::DeviceState>(config::Device())),
      state_(master::State()),
      countdown_(config::RefreshCountdown()),
      asifTraceRange_(device::Status().AsifTraceRange),
      loadingControls_(panels::LoadingControls)
{
}

ReportStateGuard::~ReportStateGuard()
{
    settings::Model() = *model_;
    config::Device() = *device_;
    master::State() = state_;
    config::RefreshCountdown() = countdown_;
    device::Status().AsifTraceRange = asifTraceRange_;
    panels::LoadingControls = loadingControls_;
}

} // namespace analysis
