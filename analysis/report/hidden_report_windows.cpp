/*
 * Gives the report builder readers of program windows. The main window is read through one
 * WidgetReader made with this object. Each Open creates a new window, loads it hidden and reads it
 * through a WidgetReader; the window lives only as long as the returned reader. Configuration
 * windows are picked by stage kind and the model's type for the slot, and a class name that does
 * not match throws ReportReadError. While such a window lives, the panel kind's slot index holds
 * the requested slot.
 */
#include "analysis/report/hidden_report_windows.h"

#include "main/config_windows.h"
#include "main/master_control.h"
#include "main/section_dialogs.h"
#include "panels/fixed/config_window.h"
#include "settings/config_model.h"

#include <QWidget>

namespace analysis {

namespace {

// A configuration window loaded hidden for a slot; unloaded and released, and the slot index
// restored, when the report has read it.
class HiddenConfigWindow : public ControlReader {
public:
    // Members initialise in declaration order, so saved_ copies the index through the freshly
    // bound index_, and reader_ binds to the window after window_ has taken ownership of it.
    HiddenConfigWindow(std::unique_ptr<panels::ConfigWindow> window, panels::SlotKind kind, int16_t slot)
        : index_(panels::CurrentSlot(kind)), saved_(index_), window_(std::move(window)), reader_(*window_)
    {
        // The index is set before Load, so the load already sees the requested slot.
        index_ = slot;
        window_->Load();
    }
    // The window unloads and is released while the index still holds its slot; only then does the
    // old index come back.
    ~HiddenConfigWindow() override
    {
        window_->Unload();
        window_.reset();
        index_ = saved_;
    }

    std::string Text(const std::string& name) override { return reader_.Text(name); }
    int32_t Value(const std::string& name) override { return reader_.Value(name); }
    bool Visible(const std::string& name) override { return reader_.Visible(name); }

private:
    // Bound to the index that panels::CurrentSlot returns for the kind, so writes here change that
    // index itself.
    int16_t& index_;
    int16_t saved_;
    std::unique_ptr<panels::ConfigWindow> window_;
    WidgetReader reader_;
};

// A section dialog loaded on creation and read by name; unlike a configuration window it touches
// no slot index.
class HiddenSectionDialog : public ControlReader {
public:
    explicit HiddenSectionDialog(std::unique_ptr<master::SectionSetup> dialog)
        : dialog_(std::move(dialog)), reader_(*dialog_)
    {
        dialog_->Load();
    }
    std::string Text(const std::string& name) override { return reader_.Text(name); }
    int32_t Value(const std::string& name) override { return reader_.Value(name); }
    bool Visible(const std::string& name) override { return reader_.Visible(name); }

private:
    std::unique_ptr<master::SectionSetup> dialog_;
    WidgetReader reader_;
};
// The stage kind that creates a slot's window, paired with the panel kind whose slot index it
// uses.
struct SlotOf {
    master::StageKind stage;
    panels::SlotKind panel;
};

// Any kind other than Equaliser or Broadband gets the General pair.
SlotOf slotOf(ReportSlot kind)
{
    switch (kind) {
    case ReportSlot::Equaliser: return {master::StageKind::Equalizer, panels::SlotKind::Equaliser};
    case ReportSlot::Broadband: return {master::StageKind::Broadband, panels::SlotKind::Broadband};
    default: return {master::StageKind::General, panels::SlotKind::General};
    }
}

// The model's type for a slot, taken from the type array of its kind; slot is used as the array
// index as given.
int16_t typeOf(ReportSlot kind, int slot)
{
    const settings::ConfigModel& m = settings::Model();
    switch (kind) {
    case ReportSlot::Equaliser: return m.EqType[slot];
    case ReportSlot::Broadband: return m.BbType[slot];
    default: return m.StageType[slot];
    }
}

} // namespace

HiddenReportWindows::HiddenReportWindows(master::MasterControl& master) : master_(master), main_(master) {}

std::unique_ptr<ControlReader> HiddenReportWindows::Open(const std::string& windowClass, ReportSlot kind, int slot)
{
    // ReportSlot::None stands for the two section dialogs, which are named by class alone.
    if (kind == ReportSlot::None) {
        const bool limiter = windowClass == "LimiterSetup";
        if (!limiter && windowClass != "AGCSetup")
            throw ReportReadError("the program has no window " + windowClass);
        return std::make_unique<HiddenSectionDialog>(
            master::NewSectionDialog(limiter ? master::SectionDialog::Limiter : master::SectionDialog::Agc, &master_));
    }
    const SlotOf s = slotOf(kind);
    // The window comes from the stage and the model's present type, so a report asking for another
    // type's window fails the name check below.
    std::unique_ptr<panels::ConfigWindow> window = master::NewConfigWindow(s.stage, typeOf(kind, slot));
    // The section follows the model's type, so its window is the type's window.
    if (window->objectName().toStdString() != windowClass)
        throw ReportReadError("the program has no window " + windowClass);
    // The slot is narrowed to int16_t, the type of the panel slot index.
    return std::make_unique<HiddenConfigWindow>(std::move(window), s.panel, static_cast<int16_t>(slot));
}

bool HiddenReportWindows::AnalyserShown()
{
    // A display window counts as shown by its own flag, also while the main window hides.
    const master::DisplayWindow* analyser = master_.SpecDisplay();
    // The cast gives null for a missing analyser or one that is not a widget, and either counts as
    // not shown.
    const auto* widget = dynamic_cast<const QWidget*>(analyser);
    return widget && !widget->isHidden();
}

} // namespace analysis
