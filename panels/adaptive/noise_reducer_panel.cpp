/*
 * Window for a broadband noise-reduction stage: a reversed master-attenuation slider in percent,
 * an output-gain slider in dB, a smoothing toggle, a clear button and an output level meter. The
 * two numeric values live in the model's per-block arrays at slot()+6, and the toggle writes a
 * whole noise preset through StoreNoisePreset. LoadControls fills the controls and starts the 100
 * ms meter timer. Ctrl+N opens the noise-parameter dialog and then brings the toggle back in step
 * with the record.
 */
#include "panels/adaptive/noise_reducer_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QShortcut>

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
#include "panels/adaptive/adaptive_meter.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/fixed/level_meter.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"
#include "settings/config_model.h"
#include "settings/conversions.h"
#include "settings/noise_params.h"

namespace panels {

namespace {

constexpr QSize windowSize(6120, 4560);
// Attenuation word for 100 percent; the word is stored as a fraction of this value.
constexpr int16_t fullScale = 32767;
// The output gain words the slider spans: 0 dB to about 30 dB.
constexpr int16_t lowestGainWord = 16;
constexpr int16_t highestGainWord = 506;

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setGeometry(common::twipsRect(x, y, w, h));
    return f;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(common::twipsRect(x, y, w, 240));
    return l;
}

} // namespace

CtlNoiseReducer::CtlNoiseReducer(QWidget* parent)
    : ConfigWindow("CtlNoiseReducer", "Noise Reducer", SlotKind::Broadband, windowSize, parent)
{
    atten = addRow({.caption = "Master Attenuation Control",
                    .unit = "%",
                    .sliderName = "sldrAtten",
                    .boxName = "txtAtten",
                    .min = 0,
                    .max = 1,
                    .position = 0,
                    .arrowStep = 0.01,
                    .pageStep = 0.1,
                    .store = [this](double p) {
                        // Position 0 stores the full 32767 and position 1 stores 0; position 0.25
                        // gives 0.75 × 32767 = 24575.25, rounded to 24575.
                        attenuation() = common::roundToInt16(static_cast<float>(1 - p) * fullScale);
                    },
                    .text = [this] {
                        // The box text comes from the stored word, not from the slider, so it
                        // shows what was actually kept.
                        return integerText(static_cast<double>(attenuation()) / fullScale * 100);
                    },
                    .toPosition = [](double typed) { return std::optional<double>(1 - typed / 100); },
                    .verticalFrame = {2625, 2280}},
                   {120, 60});
    atten->setObjectName("fraInput");
    // Position 0, the full amount, at the top.
    atten->slider->setReverseScale(true);
    atten->box->setMaxLength(4);
    buildControls();
    buildOutput();
    placeButtons({2880, 4020}, {4560, 4020});

    // Ctrl+N works whichever control has the focus.
    auto* noiseParms = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(noiseParms, &QShortcut::activated, this, &CtlNoiseReducer::openNoiseParms);

    tmrBargraph.setObjectName("tmrBargraph");
    // The timer is only configured here; LoadControls starts it, so the meter runs only after the
    // controls are filled.
    tmrBargraph.setInterval(100);
    connect(&tmrBargraph, &QTimer::timeout, this, &CtlNoiseReducer::tmrBargraph_Timer);
}

void CtlNoiseReducer::buildControls()
{
    QGroupBox* controls = frame(this, "fraControls", "Filter Controls", 120, 2400, 2625, 1980);
    label(controls, "Noise Smoothing", 360, 300, 2000);
    btnActive = new common::GraphicButton(controls);
    btnActive->setObjectName("btnActive");
    btnActive->setStyle(common::GraphicButton::styleToggle);
    btnActive->setCaption("Active", QSize(twipsToPixels(1485), twipsToPixels(405)));
    btnActive->move(twipsToPixels(360), twipsToPixels(540));
    connect(btnActive, &common::GraphicButton::clicked, this, &CtlNoiseReducer::btnActive_Click);
    btnClear = addPushButton(controls, "btnClear", "Clear", {360, 1200, 1485, 405});
    connect(btnClear, &common::GraphicButton::clicked, this, &CtlNoiseReducer::btnClear_Click);
}

void CtlNoiseReducer::buildOutput()
{
    QGroupBox* output = frame(this, "fraOutput", "Filter Output", 2880, 60, 3120, 3180);
    // The slider's upper end is the dB of gain word 506; its lower end is set in LoadControls from
    // word 16.
    filterGain = new ParamRow(this, {.caption = "Output Gain",
                                     .unit = "dB",
                                     .sliderName = "sldrFilterGain",
                                     .boxName = "txtFilterGain",
                                     .min = 0,
                                     .max = settings::Q4GainToDb(highestGainWord),
                                     .position = 0,
                                     .arrowStep = 1,
                                     .pageStep = 1,
                                     .store = [this](double p) {
                                         // The dB position is converted back to a gain word, so
                                         // the text shown afterwards reflects the stored word, not
                                         // the position.
                                         outputGain() = settings::DbToQ4Gain(static_cast<float>(p));
                                     },
                                     .text = [this] {
                                         return QString::fromStdString(
                                             common::formatFixed(settings::Q4GainToDb(outputGain()), 1));
                                     },
                                     .toPosition = [](double typed) { return std::optional<double>(typed); },
                                     .commitStoresUnmoved = true,
                                     .verticalFrame = {1500, 2760}});
    filterGain->setParent(output);
    filterGain->setObjectName("lblThreshold");
    filterGain->move(twipsToPixels(120), twipsToPixels(300));
    filterGain->show();
    auto* caption = label(output, "Output", 1800, 300, 900);
    caption->setObjectName("lblInput");
    lbOutput = addLevelMeter(output, "lbOutput", QRect(1920, 600, 240, 2400),
                             {"OL", "0", "-6", "-12", "-18", "-30", "-48", "-66"}, "lblThreshBargraph")
                   .bar;
}

// Both values are indexed at slot()+6 in the per-block arrays, so broadband slot 0 uses entry 6.
int16_t& CtlNoiseReducer::attenuation() const { return settings::Model().BlockAtten[slot() + 6]; }

int16_t& CtlNoiseReducer::outputGain() const { return settings::Model().BlockOutputGain[slot() + 6]; }

// Positions that move run their handlers, which store the values back and mark the slot. A gain
// word beyond the slider's range is kept, as the noise EQ keeps it, with the slider at its nearer end.
void CtlNoiseReducer::LoadControls()
{
    // Stored word 32767 puts the slider at position 0, the top; word 0 puts it at 1.
    atten->slider->setPosition(1 - static_cast<double>(attenuation()) / fullScale);
    atten->showText();
    common::Slider* gain = filterGain->slider;
    // The range is set on every load, before the word is shown, so the word is placed against the
    // dB values of 16 and 506.
    gain->setPositionMin(settings::Q4GainToDb(lowestGainWord));
    gain->setPositionMax(settings::Q4GainToDb(highestGainWord));
    ShowGainWord(*gain, outputGain());
    filterGain->showText();
    // The toggle shows 1 only while the slot holds the smoothed preset of the current bandwidth.
    btnActive->setValue(NoiseSmoothed(slot()) ? 1 : 0);
    tmrBargraph.start();
}

void CtlNoiseReducer::btnActive_Click()
{
    // Writes the whole preset selected by the toggle into the slot's record, then calls Touch.
    StoreNoisePreset(slot(), btnActive->Value() == 1);
    Touch();
}

void CtlNoiseReducer::btnClear_Click()
{
    // Sets the slot's clear request to -1 in the device state and the refresh countdown to 5; no
    // model value changes.
    config::Device().BroadbandClear[slot()] = -1;
    config::RefreshCountdown() = 5;
}

void CtlNoiseReducer::tmrBargraph_Timer()
{
    // The metered blocks depend on both the slot and the channel configuration. The unit's level
    // word is reduced over them, converted to dB and then to a bar position.
    const adaptive::MeterBlocks blocks = adaptive::BroadbandBlocks(slot(), settings::Model().ChannelConfig);
    const int32_t level = adaptive::MeterLevel(device::Status().BlockLevelWord, blocks);
    lbOutput->setValue(config::DbToBarPosition(config::LevelToDb(level)));
}

// The dialog may have switched the preset: the toggle follows the record, nothing is marked.
void CtlNoiseReducer::openNoiseParms()
{
    // Blocks until the modal dialog closes.
    ShowNoiseParms(this);
    btnActive->setValue(NoiseSmoothed(slot()) ? 1 : 0);
}

} // namespace panels
