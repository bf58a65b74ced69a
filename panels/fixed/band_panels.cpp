/*
 * Implements the notch and slot windows as one BandPanel that reads and writes three per-stage
 * fields of the model, chosen by the member pointers in its Variant, for frequency, width and
 * attenuation. The frequency and attenuation rows store rounded slider positions directly, while
 * the width row stores 4096 minus the position and shows and accepts widths in Hz through
 * BandWidthHz and WidthParameter. LoadControls narrows the slider ranges to the current rate and
 * the design range before showing the stored values.
 */
#include "panels/fixed/band_panels.h"

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/slider.h"
#include "panels/fixed/param_row.h"

namespace panels {

namespace {

// The width slider holds WidthOrigin - W on WidthPositionMin..WidthPositionMax (W = 463..3).
constexpr double WidthOrigin = 4096;
// Positions 3633..4093 map to W = 463..3, the range the header gives for the unit's width
// parameter.
constexpr double WidthPositionMin = 3633;
constexpr double WidthPositionMax = 4093;

} // namespace

// Example with fs = 8000 and k = 3: W = 463 gives 24000 / 928 + 0.5 = 26.4 Hz, and W = 3 gives
// 24000 / 8 + 0.5 = 3000.5 Hz.
double BandWidthHz(double w, double fs, double k) { return fs * k / (2 * w + 2) + 0.5; }

// Widths below 1 Hz are taken as 1 Hz: the narrowest band the unit makes is wider, so they all
// give the narrowest band (and 0.5 Hz divides by zero).
double WidthParameter(double widthHz, double fs, double k)
{
    if (widthHz < 1) {
        widthHz = 1;
    }
    // The result is a fractional W; positionForWidth subtracts it from 4096 to get a slider
    // position.
    return (fs * k / (widthHz - 0.5) - 1) / 2;
}

BandPanel::BandPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, SlotKind::General, QSize(5850, 2625), parent), variant_(variant)
{
    // The 10..795 Hz range only holds until LoadControls sets the maximum to the current rate's
    // bandwidth.
    freqRow = addRow({.caption = variant.frequencyCaption,
                      .unit = "Hz",
                      .sliderName = "sldrFreq",
                      .boxName = "txtFreq",
                      .min = 10,
                      .max = 795,
                      .position = 100,
                      .store = [this](double p) { element(variant_.frequency) = common::roundToInt16(p); },
                      .text = [this] { return integerText(element(variant_.frequency)); }},
                     {180, 90});
    attenRow = addRow({.caption = variant.attenCaption,
                       .unit = "dB",
                       .sliderName = "sldrAtten",
                       .boxName = "txtAtten",
                       .min = 10,
                       .max = 60,
                       .position = 20,
                       .store = [this](double p) { element(variant_.atten) = common::roundToInt16(p); }},
                      {3060, 90});
    // The 0..4096 range is only a placeholder; LoadControls narrows it to the design range.
    widthRow = addRow({.caption = variant.widthCaption,
                       .unit = "Hz",
                       .sliderName = "sldrWidth",
                       .boxName = "txtWidth",
                       .min = 0,
                       .max = 4096,
                       .position = 100,
                       .store = [this](double p) {
                           // The stored W is 4096 minus the rounded position: position 3900 stores
                           // W = 196.
                           element(variant_.width) = static_cast<int16_t>(WidthOrigin - common::roundToInt16(p));
                       },
                       .text = [this] { return widthText(); },
                       .toPosition = [this](double width) { return positionForWidth(width); }},
                      {180, 1380});
    placeButtons({3180, variant.buttonsTop}, {4800, variant.buttonsTop});
}

QString BandPanel::widthText() const
{
    // The text comes from the stored W, not from the slider, so it shows exactly what the unit
    // will design from.
    const double hz = BandWidthHz(element(variant_.width), currentRate().sampleRate, variant_.widthFactor);
    return QString::fromStdString(common::formatFixed(hz, 1));
}

std::optional<double> BandPanel::positionForWidth(double width) const
{
    return WidthOrigin - WidthParameter(width, currentRate().sampleRate, variant_.widthFactor);
}

void BandPanel::LoadControls()
{
    // The frequency limit follows the current sample rate's bandwidth each time the window loads.
    freqRow->slider->setPositionMax(currentRate().bandwidthHz);
    freqRow->slider->setPosition(element(variant_.frequency));
    freqRow->showText();
    // Position before range: the design range holds every stored W.
    widthRow->slider->setPosition(WidthOrigin - element(variant_.width));
    widthRow->slider->setPositionMin(WidthPositionMin);
    widthRow->slider->setPositionMax(WidthPositionMax);
    widthRow->showText();
    attenRow->slider->setPosition(element(variant_.atten));
    attenRow->showText();
}

// The notch uses k = 3; the slot below uses k = 1.709, so the same W gives a narrower slot than
// notch.
CtlNotch::CtlNotch(QWidget* parent)
    : BandPanel({"CtlNotch", "Notch", "Notch Frequency", "Notch Width", "Notch Depth", 1740, 3.0,
                 &settings::ConfigModel::NotchFreq, &settings::ConfigModel::NotchWidth,
                 &settings::ConfigModel::NotchDepth},
                parent)
{
}

CtlSlot::CtlSlot(QWidget* parent)
    : BandPanel({"CtlSlot", "Slot", "Slot Frequency", "Slot Width", "Stopband Attenuation", 1770, 1.709,
                 &settings::ConfigModel::SlotFreq, &settings::ConfigModel::SlotWidth,
                 &settings::ConfigModel::SlotAtten},
                parent)
{
}

} // namespace panels
