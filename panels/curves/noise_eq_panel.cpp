/*
 * Builds the noise EQ window on top of BandSliderPanel: each band slider shows the stage's noise
 * reduction fraction upside down, and the window adds an output gain row, a noise smoothing
 * toggle, a clear button and an output meter. The output gain is read and written through the
 * model's BlockOutputGain at slot() + 6, the same block index the broadband meter reads for this
 * slot. LoadControls lets the base load the bands first, then reloads and resends the output gain,
 * which marks the stage, then sets the toggle from NoiseSmoothed. The meter polls every 100 ms
 * from construction on, and Ctrl+N opens the noise parameter window only once NoiseParmsWindow has
 * been filled in.
 */
#include "panels/curves/noise_eq_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QShortcut>
#include <algorithm>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/device_state.h"
#include "config/level_conversions.h"
#include "config/send_config.h"
#include "device/link_state.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/fixed/broadband_meter.h"
#include "panels/fixed/param_row.h"
#include "settings/config_model.h"
#include "settings/conversions.h"
#include "settings/indiv_settings.h"
#include "settings/noise_params.h"

namespace panels {

namespace {

// All geometry below is in twips; pixels() converts it when a widget is placed.
constexpr QSize windowSize(11145, 7950);
constexpr QRect inputFrame(120, 60, 10900, 4560);
constexpr QRect bandArea(240, 300, 10660, 4200);
constexpr QRect controlsFrame(120, 4740, 3000, 2400);
constexpr QRect outputFrame(5880, 4740, 5160, 2400);
constexpr QRect barPlace(3000, 600, 300, 1620);  // in the output frame
// The output gain words the slider spans: 0 dB to about 30 dB.
constexpr int16_t lowestGainWord = 16;
// The slider's top end in dB is Q4GainToDb of this word, used both for the row's max and when
// LoadOutputGain sets the range.
constexpr int16_t highestGainWord = 506;

// Each of the four values is converted on its own, so the pixel size is not derived from the
// converted corners.
QRect pixels(const QRect& twips)
{
    return {twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
            twipsToPixels(twips.height())};
}

// The group box is owned by parent; the object name lets it be found like the other named
// controls.
QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setGeometry(pixels(twips));
    return f;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& twips)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(pixels(twips));
    return l;
}

} // namespace

// A function-local static, so every caller reads and assigns the same std::function; it stays
// empty until something assigns it.
std::function<void(QWidget* owner)>& NoiseParmsWindow()
{
    static std::function<void(QWidget*)> open;
    return open;
}

CtlNoiseEq::CtlNoiseEq(QWidget* parent)
    : BandSliderPanel({"CtlNoiseEq", "Noise EQ", SlotKind::Broadband, windowSize, settings::istNoiseEq20Band, true,
                       "lblGain", "lblFreq", bandArea},
                      parent)
{
    // A sizable border, unlike the other configuration windows.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    // Clearing both limits is needed for the sizable border to actually resize the window.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // lower() puts the frame beneath its siblings, so it does not cover the band sliders the base
    // constructor has already made inside its area.
    frame(this, "fraInput", "Frequency Specific Noise Reduction", inputFrame)->lower();
    buildFilterControls();
    buildFilterOutput();
    placeButtons({7080, 7320}, {8760, 7320});

    // Ctrl+N works whichever control has the focus.
    auto* noiseParms = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(noiseParms, &QShortcut::activated, this, &CtlNoiseEq::openNoiseParms);

    // The timer runs from construction, not from showing, and keeps polling for as long as the
    // window exists.
    tmrBargraph.setObjectName("tmrBargraph");
    tmrBargraph.setInterval(100);
    connect(&tmrBargraph, &QTimer::timeout, this, &CtlNoiseEq::tmrBargraph_Timer);
    tmrBargraph.start();
}

void CtlNoiseEq::buildFilterControls()
{
    QGroupBox* controls = frame(this, "Frame6(0)", "Filter Controls", controlsFrame);
    label(controls, "Noise Smoothing", {360, 300, 2200, 210});
    btnActive = new common::GraphicButton(controls);
    btnActive->setObjectName("btnActive");
    btnActive->setStyle(common::GraphicButton::styleToggle);
    // Noise smoothing lights green, unlike the red active buttons.
    btnActive->setLampColor(QColor(0, 255, 0));
    btnActive->setCaption("Active", QSize(twipsToPixels(1485), twipsToPixels(405)));
    btnActive->move(twipsToPixels(360), twipsToPixels(540));
    connect(btnActive, &common::GraphicButton::clicked, this, &CtlNoiseEq::btnActive_Click);
    btnClear = new common::GraphicButton(controls);
    btnClear->setObjectName("btnClear");
    btnClear->setCaption("Clear", QSize(twipsToPixels(1485), twipsToPixels(405)));
    btnClear->move(twipsToPixels(360), twipsToPixels(1200));
    connect(btnClear, &common::GraphicButton::clicked, this, &CtlNoiseEq::btnClear_Click);
}

void CtlNoiseEq::buildFilterOutput()
{
    QGroupBox* output = frame(this, "Frame6(5)", "Filter Output", outputFrame);
    // The row is built with this window as parent and moved into the output frame afterwards; its
    // store turns the dB position into a gain word and writes it straight into the model.
    filterGain = new ParamRow(this, {.caption = "Output Gain",
                                     .unit = "dB",
                                     .sliderName = "sldrFilterGain",
                                     .boxName = "txtFilterGain",
                                     .min = 0,
                                     .max = settings::Q4GainToDb(highestGainWord),
                                     .position = 0,
                                     .arrowStep = 0.1,
                                     .pageStep = 1,
                                     .store = [this](double p) { outputGain() = settings::DbToQ4Gain(static_cast<float>(p)); },
                                     .text = [this] { return GetOutputGainText(); },
                                     .toPosition = [](double typed) { return std::optional<double>(typed); },
                                     .commitStoresUnmoved = true,
                                     .guarded = true,
                                     .verticalFrame = {1500, 1980}});
    // The slider's step is set from the gain word by StepByGainWord after the row exists.
    StepByGainWord(*filterGain->slider);
    filterGain->setParent(output);
    filterGain->move(twipsToPixels(120), twipsToPixels(300));
    filterGain->show();

    label(output, "Output", {barPlace.x() - 120, 330, 700, 210});
    lbOutput = AddBroadbandMeter(output, barPlace);
}

// Returns a reference into the model, so an assignment through it changes the stage's stored gain
// word directly.
int16_t& CtlNoiseEq::outputGain() const { return settings::Model().BlockOutputGain[slot() + 6]; }

QString CtlNoiseEq::GetOutputGainText() const
{
    return QString::fromStdString(common::formatFixed(settings::Q4GainToDb(outputGain()), 1));
}

// Position is 1 minus the reduction: a stored reduction of 0.25 shows at position 0.75, and a full
// reduction of 1 shows at 0.
double CtlNoiseEq::bandPosition(int band) const { return 1 - settings::Model().NoiseEqReduction(slot(), band); }

void CtlNoiseEq::storeBand(int band, double position)
{
    settings::Model().NoiseEqReduction(slot(), band) = static_cast<float>(1 - position);
}

QString CtlNoiseEq::frequencyText(int band) const
{
    const double fs = settings::GetSampleRateHz(settings::Model().BandwidthIndex);
    // Band centre in Hz: at fs = 8000, band 0 gives 2.75 × 8000 / 256 = 85.9 and shows 86, band 1
    // gives 8.75 × 8000 / 256 = 273.4 and shows 273.
    return QString::fromStdString(common::formatInteger(common::roundToInt16((2.75 + 6 * band) * fs / 256)));
}

void CtlNoiseEq::LoadControls()
{
    // The base loads the band sliders first; the gain and toggle that follow belong to this window
    // only.
    BandSliderPanel::LoadControls();
    LoadOutputGain();
    btnActive->setValue(NoiseSmoothed(slot()) ? 1 : 0);
}

// Every load resends the stage through its output gain. The word read goes back as it was: a word
// outside the slider's range from a setup survives, while the slider shows the nearer end.
void CtlNoiseEq::LoadOutputGain()
{
    // The word is read before the slider is touched, since setting the range or position can move
    // the slider away from it.
    const int16_t word = outputGain();
    {
        // The guard keeps the range and position changes from storing into the model.
        LoadingGuard guard;
        common::Slider* s = filterGain->slider;
        s->setPositionMin(settings::Q4GainToDb(lowestGainWord));
        s->setPositionMax(settings::Q4GainToDb(highestGainWord));
        s->setPosition(settings::Q4GainToDb(word));
    }
    // Writing the saved word back keeps the model's value unchanged even when the slider had to
    // clamp it.
    outputGain() = word;
    filterGain->showText();
    // Touch here marks the stage, which is why afterRecall does nothing for this window.
    Touch();
}

// Either preset replaces the whole record, also values set in the noise filter parameter window.
void CtlNoiseEq::btnActive_Click()
{
    // The toggle's value picks the preset: 1 stores the smoothing preset, anything else the other
    // one.
    StoreNoisePreset(slot(), btnActive->Value() == 1);
    Touch();
}

void CtlNoiseEq::btnClear_Click()
{
    // Sets the slot's clear word to -1 and the refresh countdown to 5; there is no Touch, so the
    // stage is not marked.
    config::Device().BroadbandClear[slot()] = -1;
    config::RefreshCountdown() = 5;
}

void CtlNoiseEq::tmrBargraph_Timer() { lbOutput->setValue(BroadbandMeterPosition(slot())); }

// The dialog may have switched the preset: the toggle follows the record, nothing is marked.
void CtlNoiseEq::openNoiseParms()
{
    // With no opener installed the shortcut does nothing.
    if (!NoiseParmsWindow())
        return;
    NoiseParmsWindow()(this);
    // Runs after the dialog closes, so the toggle reflects any preset the dialog stored.
    btnActive->setValue(NoiseSmoothed(slot()) ? 1 : 0);
}

} // namespace panels
