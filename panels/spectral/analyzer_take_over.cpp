#include "panels/spectral/analyzer_take_over.h"

#include "config/analyzer.h"
#include "config/send_config.h"
#include "device/link_state.h"
#include "device/main_window_services.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/master_state.h"

#include <QEvent>
#include <QWidget>

namespace panels {

AnalyzerTakeOver::AnalyzerTakeOver(QWidget* window) : QObject(window) { window->installEventFilter(this); }

bool AnalyzerTakeOver::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show)
        everShown_ = true;
    return false;
}

settings::AnalyzerSettings& AnalyzerTakeOver::Take()
{
    settings::AnalyzerSettings& a = settings::Model().SpecSettings;
    if (!taken_) {
        if (MasterLink* master = MasterForm())
            master->SuspendAnalyzerRedraw();
        saved_ = a;
        savedDisplayMode_ = master::State().DisplayMode;
    }
    master::State().DisplayMode = 3;
    taken_ = true;
    return a;
}

void AnalyzerTakeOver::GiveBack()
{
    if (!taken_)
        return;
    taken_ = false;
    settings::AnalyzerSettings& a = settings::Model().SpecSettings;
    if (everShown_)
        config::CopyAnalyzerSettings(a, saved_);
    else
        a = saved_;
    a.clearAverager = 1;
    master::State().DisplayMode = savedDisplayMode_;
    if (MasterLink* master = MasterForm())
        master->ResumeAnalyzerRedraw();
    device::MainWindow().setStatusIconTag(device::Link().Connected ? "1" : "2");
    config::RefreshCountdown() = 5;
}

} // namespace panels
