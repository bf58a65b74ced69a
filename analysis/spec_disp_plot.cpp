// SpecDisp: the redraw, the marker with its readouts, Find Peak and the overload flags.
#include "analysis/spec_disp.h"

#include "analysis/spectrum_plot.h"
#include "common/message_box.h"
#include "common/widgets/control_support.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "main/master_control.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <QCheckBox>
#include <QLabel>
#include <cstdio>
#include <exception>

namespace analysis {

namespace {

// Reads the trace choice from the model on each call, so callers see a change made since the last
// redraw.
int16_t traceSelect() { return settings::Model().SpecSettings.traceSelect; }

double sampleRate() { return config::Limits().SampleRate; }

// Maps each of the first SpectrumLines level bytes through LevelToPlotY into plot values.
void convert(const common::IndexedArray<uint8_t, 0, 512>& levels, TraceValues& values)
{
    for (int i = 0; i < SpectrumLines; ++i)
        values[static_cast<std::size_t>(i)] = LevelToPlotY(levels[i]);
}

// Labels are touched only when their text changes: a change lays out and repaints siblings.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

constexpr uint32_t OverloadColour = 0x0000FF; // red

// The plot's note: the shown traces' common note, or each one's under its name.
std::optional<std::string> plotNote(int16_t whichTrace, const device::DataAsShown& one, const device::DataAsShown& two)
{
    // There are three cases. If trace 2 is not shown, or both are shown with equal notes, the
    // result is trace 1's note, which may be empty. If only trace 2 is shown, the result is its
    // note. If both are shown with different notes, each present note goes on its own line after
    // its trace name, so a note x on trace 1 alone gives "Trace 1: x".
    const bool showOne = ShowsTrace1(whichTrace);
    const bool showTwo = ShowsTrace2(whichTrace);
    if (!showTwo || (showOne && one.note == two.note))
        return one.note;
    if (!showOne)
        return two.note;
    std::string note;
    for (const auto& [name, look] : {std::pair{"Trace 1: ", &one}, std::pair{"Trace 2: ", &two}})
        if (look->note)
            note += (note.empty() ? "" : "\n") + std::string(name) + *look->note;
    return note;
}

} // namespace

// The palette is left alone when both colours already match, so the per-tick ShowOverload call
// changes nothing while the overload state holds.
void SpecDisp::setTextColour(QLabel* label, uint32_t colour)
{
    const QColor c = common::toQColor(colour);
    QPalette pal = label->palette();
    if (pal.color(QPalette::WindowText) == c && pal.color(QPalette::Window) == Qt::black)
        return;
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Window, Qt::black);
    label->setPalette(pal);
}

// Trace 1 reads the first SpecTraceRead record and trace 2 the second. Each is described by that
// trace's source setting and the model's bandwidth index; ShowData returns whether it is drawn and
// what note it carries.
device::DataAsShown SpecDisp::TraceAsShown(int trace) const
{
    static constexpr device::DataNames Spectrum{"spectrum", "signal"};
    const settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    const device::ReadOrigin shown{trace == 1 ? s.trace1Source : s.trace2Source, settings::Model().BandwidthIndex};
    return device::ShowData(device::Status().SpecTraceRead[trace == 1 ? 0 : 1], shown, Spectrum);
}

// A trace that is not selected keeps the plot values it last had. Only selected traces are
// refreshed here.
void SpecDisp::DisplaySpectrum(int16_t whichTrace)
{
    SpectrumPlot::State& plot = pbxSpec->state();
    const device::StatusData& status = device::Status();
    const device::DataAsShown one = TraceAsShown(1);
    const device::DataAsShown two = TraceAsShown(2);
    plot.grid = chkGrid->isChecked();
    plot.stale = device::UnitDataStale();
    plot.note = plotNote(whichTrace, one, two);
    plot.showTrace1 = ShowsTrace1(whichTrace) && one.drawn;
    plot.showTrace2 = ShowsTrace2(whichTrace) && two.drawn;
    // A shown trace not drawn holds nothing for the readouts and Find Peak.
    if (plot.showTrace1)
        convert(status.SpecTrace1Data, plot.trace1);
    else if (ShowsTrace1(whichTrace))
        plot.trace1.fill(PlotFloor);
    if (plot.showTrace2)
        convert(status.SpecTrace2Data, plot.trace2);
    else if (ShowsTrace2(whichTrace))
        plot.trace2.fill(PlotFloor);
    // Passing CurrentMarkerLine means "stay on markerLine_", so the readouts are re-read from the
    // new values at the same line.
    MoveSpecMarker(CurrentMarkerLine);
    plot.legend1 = chkYellowTrace->isChecked();
    plot.legend2 = chkBlueTrace->isChecked();
    plot.legendPoints = legendFontSize_;
    pbxSpec->update();
}

void SpecDisp::ResetTraces()
{
    pbxSpec->state().trace1.fill(PlotFloor);
    pbxSpec->state().trace2.fill(PlotFloor);
}

void SpecDisp::tmrSpecDisp_Timer()
{
    // The tick does nothing while the window is hidden or minimized, even if the timer still runs.
    if (!isVisible() || isMinimized())
        return;
    // An exception from the redraw or from the overload flags goes to redrawFailed instead of out
    // of the timer slot.
    try {
        DisplaySpectrum(traceSelect());
        ShowOverload();
    } catch (const std::exception& e) {
        redrawFailed(e.what());
    }
}

// A failed redraw must not stack boxes under a running timer: it stops first, No runs it again,
// Yes leaves through the normal shut-down so that the settings are saved.
void SpecDisp::redrawFailed(const char* reason)
{
    std::fprintf(stderr, "tmrSpecDisp: %s\n", reason);
    tmrSpecDisp.stop();
    const int answer = common::MsgBox("Error, do you wish to stop?", common::vbYesNo | common::vbCritical, "tmrSpecDisp_Timer_Err");
    if (answer == common::vbYes) {
        master::MasterControl* master = &master_;
        // The call is queued, so the exit runs from the event loop after this handler and its
        // message box have returned.
        QMetaObject::invokeMethod(master, [master] { master->mnuExit_Click(); }, Qt::QueuedConnection);
        return;
    }
    // The timer restarts only if the window is still shown; otherwise ShowAndStart starts it
    // later.
    if (isVisible())
        tmrSpecDisp.start();
}

void SpecDisp::ShowOverload()
{
    // Each trace's flag comes from UnitStatusWord2 independently, and both the gain label text and
    // the readout colour follow it.
    const Overload ovl = OverloadOf(device::Status().UnitStatusWord2);
    setTextIfChanged(lblYellowOvl, ovl.trace1 ? "OVL" : "Gain");
    setTextIfChanged(lblBlueOvl, ovl.trace2 ? "OVL" : "Gain");
    setTextColour(lblTrace1Mag, ovl.trace1 ? OverloadColour : Trace1Colour);
    setTextColour(lblTrace2Mag, ovl.trace2 ? OverloadColour : Trace2Colour);
}

void SpecDisp::ShowMarkerControls(bool on)
{
    btnFindPeak->setEnabled(on);
    // Setting the button's Value keeps it in step when this is called from anywhere other than its
    // own click.
    btnMarker->setValue(on ? 1 : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMarker[0], lblMarker[1], lblMarker[2], txtMarkerFreq})
        w->setVisible(on);
    pbxSpec->state().marker = on;
    pbxSpec->update();
    ShowMagnitudeLabels(on);
}

void SpecDisp::ShowMagnitudeLabels(bool on)
{
    // A readout and its dB unit show only when the marker is on and that trace's Show Trace box is
    // checked.
    const bool one = on && chkYellowTrace->isChecked();
    const bool two = on && chkBlueTrace->isChecked();
    lblTrace1Mag->setVisible(one);
    lblMarker[3]->setVisible(one);
    lblTrace2Mag->setVisible(two);
    lblMarker[4]->setVisible(two);
}

void SpecDisp::MoveSpecMarker(int16_t line)
{
    // Any move is ignored while the marker is off or the window is minimized, as is any line
    // outside 0 to CurrentMarkerLine. A line equal to CurrentMarkerLine stands for the stored
    // markerLine_.
    if (btnMarker->Value() == 0 || isMinimized() || line < 0 || line > CurrentMarkerLine)
        return;
    if (line == CurrentMarkerLine)
        line = markerLine_;
    pbxSpec->state().markerLine = line;
    ShowMarkerMagnitudes(line);
    // markerLine_ is stored only after the line has passed the checks above.
    markerLine_ = line;
    pbxSpec->update();
}

void SpecDisp::ShowMarkerMagnitudes(int16_t line)
{
    // The readout of an unselected trace keeps its old text. A selected trace that is not drawn
    // shows an empty readout.
    const std::size_t i = static_cast<std::size_t>(line);
    const SpectrumPlot::State& plot = pbxSpec->state();
    // A trace not drawn has no value to read out.
    if (ShowsTrace1(traceSelect()))
        setTextIfChanged(lblTrace1Mag, plot.showTrace1 ? QString::fromStdString(DbReadout(plot.trace1.at(i))) : QString());
    if (ShowsTrace2(traceSelect()))
        setTextIfChanged(lblTrace2Mag, plot.showTrace2 ? QString::fromStdString(DbReadout(plot.trace2.at(i))) : QString());
}

void SpecDisp::ShowMarkerFrequency()
{
    txtMarkerFreq->setText(QString::fromStdString(MarkerFreqText(markerLine_, sampleRate())));
}

void SpecDisp::plot_Mouse(int16_t buttons, float x)
{
    if (btnMarker->Value() == 0)
        return;
    // Only a buttons value of exactly 1 moves the marker; any other value, including none,
    // restores the normal cursor.
    if (buttons != 1) {
        pbxSpec->unsetCursor();
        return;
    }
    pbxSpec->setCursor(Qt::CrossCursor);
    MoveSpecMarker(LineAtMouse(x));
    ShowMarkerFrequency();
}

void SpecDisp::txtMarkerFreq_Commit()
{
    // A box holding no number, or a frequency with no matching line, leaves the marker where it
    // was. The box is then rewritten from markerLine_, which replaces any rejected text.
    if (const std::optional<double> hz = txtMarkerFreq->number())
        if (const std::optional<int16_t> line = LineOfTypedFrequency(*hz, sampleRate()))
            MoveSpecMarker(*line);
    ShowMarkerFrequency();
}

void SpecDisp::btnFindPeak_Click()
{
    const SpectrumPlot::State& plot = pbxSpec->state();
    // The peak search runs over the plot's own values, so a trace that is shown but not drawn is
    // searched at PlotFloor.
    MoveSpecMarker(FindPeakLine(plot.trace1, plot.trace2, traceSelect()));
    ShowMarkerFrequency();
}

} // namespace analysis
