// SpecDisp: the Averager and Trace frames, which edit the analyser settings that the next poll
// tick sends to the unit.
#include "analysis/spec_disp.h"

#include "analysis/display_controls.h"
#include "analysis/rules/analyser_values.h"
#include "analysis/rules/signal_sources.h"
#include "analysis/spectrum_plot.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/analyzer.h"
#include "config/device_shadow.h"
#include "config/send_config.h"
#include "settings/config_model.h"
#include "settings/conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace analysis {

namespace {

settings::AnalyzerSettings& Spec() { return settings::Model().SpecSettings; }

void markForSend() { config::RefreshCountdown() = 5; }

} // namespace

void SpecDisp::Initialize()
{
    // The averaging command goes out again with the next update.
    config::Shadow().OldAveragesExp.reset();
    config::Shadow().OldAveragerMode.reset();
    // A window that borrows the analyser keeps the traces and Run it chose; the user's settings
    // meet this configuration when they come back.
    if (lentOut_) {
        configuredWhileLent_ = true;
        return;
    }
    const settings::ConfigModel& m = settings::Model();
    FillSignalLists();
    lblBandwidth->setText(QString::fromStdString(settings::GetSpectrumTopFreqText(m.BandwidthIndex)));
    for (int trace : {1, 2})
        KeepOrResetSignal(trace);
    // A new configuration measures afresh: nothing held or averaged before it stays on screen.
    if (!isLoading_)
        ClearAndRun();
    InitAverager();
    ShowAveragesAndTraceChecks();
    TraceViewChanged();
    ShowMarkerControls(true);
    // The marker keeps its line, whose frequency moved with the bandwidth.
    ShowMarkerFrequency();
}

void SpecDisp::FillSignalLists()
{
    const settings::ConfigModel& m = settings::Model();
    for (int trace : {1, 2})
        fillQuietly(traceControls(trace).signalSelect, SignalListItems(m.ChannelConfig, m.NumFilters, trace));
}

// The user's signal and gain stay while the lists still offer that signal; a signal the new
// configuration lacks gives way to the trace's first choice at 0 dB, as a new signal does (during
// the load too, where the signal change itself leaves the gain).
void SpecDisp::KeepOrResetSignal(int trace)
{
    const settings::ConfigModel& m = settings::Model();
    const TraceControls c = traceControls(trace);
    if (SignalOffered(m.ChannelConfig, m.NumFilters, sourceOf(trace))) {
        setIndexQuietly(c.signalSelect, GetTraceSelection(sourceOf(trace)));
        ShowGain(trace);
        return;
    }
    sourceOf(trace) = config::FirstTraceSource(trace, m.ChannelConfig);
    gainOf(trace) = 0;
    ShowGain(trace);
    setIndexQuietly(c.signalSelect, GetTraceSelection(sourceOf(trace)));
    cmbSignalSelect_Click(trace);
}

int16_t SpecDisp::GetTraceSelection(int16_t source) const
{
    const settings::ConfigModel& m = settings::Model();
    return analysis::GetTraceSelection(m.ChannelConfig, m.NumFilters, source);
}

void SpecDisp::cmbSignalSelect_Click(int trace)
{
    const TraceControls c = traceControls(trace);
    if (!isLoading_) {
        gainOf(trace) = 0;
        ShowGain(trace);
        ClearAndRun();
    }
    const settings::ConfigModel& m = settings::Model();
    sourceOf(trace) = SignalIndexToSource(m.ChannelConfig, m.NumFilters, c.signalSelect->currentIndex());
    markForSend();
}

void SpecDisp::InitAverager()
{
    fillQuietly(cmbAveragerMode, {"No Average", "Exponential", "Peak Hold"});
    SetAveragerMode(Spec().averagerMode);
}

void SpecDisp::SetAveragerMode(int16_t mode)
{
    mode = KnownAveragerMode(mode);
    setIndexQuietly(cmbAveragerMode, AveragerModeIndex(mode));
    Spec().averagerMode = mode;
    markForSend();
    cmbAveragerMode_Click();
}

int16_t SpecDisp::GetAveragerMode() const { return AveragerModeOfIndex(cmbAveragerMode->currentIndex()); }

void SpecDisp::cmbAveragerMode_Click()
{
    Spec().averagerMode = GetAveragerMode();
    UpdateAverageCountControls();
    markForSend();
}

void SpecDisp::UpdateAverageCountControls()
{
    const bool shown = Spec().averagerMode == settings::avgExponential;
    for (QWidget* w : std::initializer_list<QWidget*>{lblNumAverages, btnMinus, txtAverages, btnPlus})
        w->setVisible(shown);
}

void SpecDisp::ShowAveragesText() { txtAverages->setText(QString::fromStdString(config::PowerOfTwoText(Spec().averagesExp))); }

void SpecDisp::btnPlusMinus_Click(int step)
{
    Spec().averagesExp = static_cast<int16_t>(std::clamp(Spec().averagesExp + step, 0, int{MaxAveragesExp}));
    ShowAveragesText();
    markForSend();
}

void SpecDisp::txtAverages_Commit()
{
    const std::optional<double> typed = txtAverages->number();
    const std::optional<int16_t> exp = typed ? AveragesExpFromCount(*typed) : std::nullopt;
    if (exp) {
        Spec().averagesExp = *exp;
        markForSend();
    }
    ShowAveragesText();
}

void SpecDisp::sldrGain_Change(int trace)
{
    const TraceControls c = traceControls(trace);
    gainOf(trace) = static_cast<int16_t>(common::roundEven(c.gain->Position()));
    c.gainText->setText(QString::number(gainOf(trace)));
    markForSend();
}

// The slider's range does not reach every stored gain: it is moved without storing its
// position, and the box shows the stored gain.
void SpecDisp::ShowGain(int trace)
{
    const TraceControls c = traceControls(trace);
    {
        const QSignalBlocker quiet(c.gain);
        c.gain->setPosition(gainOf(trace));
    }
    c.gainText->setText(QString::number(gainOf(trace)));
}

void SpecDisp::txtGain_Commit(int trace)
{
    const TraceControls c = traceControls(trace);
    const std::optional<double> typed = c.gainText->number();
    // Stored here: a slider already at the typed value raises no change.
    if (const std::optional<int16_t> gain = typed ? TraceGainFromTyped(*typed) : std::nullopt) {
        gainOf(trace) = *gain;
        markForSend();
    }
    ShowGain(trace);
}

void SpecDisp::chkTrace_Click(int trace)
{
    if (!chkYellowTrace->isChecked() && !chkBlueTrace->isChecked())
        traceControls(trace).show->setChecked(true);
    TraceViewChanged();
}

// Sets the boxes only: their click handling does not run.
void SpecDisp::ShowTraceChecks(int16_t choice)
{
    chkYellowTrace->setChecked(choice == settings::tcBoth || choice == settings::tcTrace1);
    chkBlueTrace->setChecked(choice != settings::tcTrace1);
}

// The averages box and the trace boxes show the model, clamped as the load clamps it.
void SpecDisp::ShowAveragesAndTraceChecks()
{
    settings::AnalyzerSettings& s = Spec();
    common::ClampInteger(s.averagesExp, 0, MaxAveragesExp);
    ShowAveragesText();
    common::ClampInteger(s.traceSelect, settings::tcTrace2, settings::tcBoth);
    ShowTraceChecks(s.traceSelect);
}

void SpecDisp::TraceViewChanged()
{
    if (isLoading_)
        return;
    const bool one = chkYellowTrace->isChecked();
    const bool two = chkBlueTrace->isChecked();
    Spec().traceSelect = one && two ? settings::tcBoth : one ? settings::tcTrace1 : settings::tcTrace2;
    // Minimised, only the drawing waits: the poll asks for the traces the boxes show.
    if (!isMinimized()) {
        ResetTraces();
        DisplaySpectrum(Spec().traceSelect);
    }
    ShowMagnitudeLabels(btnMarker->Value() != 0);
}

void SpecDisp::btnRun_Click()
{
    Spec().run = btnRun->Value() != 0 ? 1 : 0;
    markForSend();
}

void SpecDisp::ClearAndRun()
{
    Spec().clearAverager = 1;
    btnRun->setValue(1);
    btnRun_Click();
}

void SpecDisp::btnClear_Click()
{
    Spec().clearAverager = 1;
    markForSend();
}

void SpecDisp::RestoreRunAndAverager()
{
    btnRun->setValue(Spec().run == 1 ? 1 : 0);
    SetAveragerMode(Spec().averagerMode);
}

} // namespace analysis
