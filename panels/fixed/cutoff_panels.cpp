/*
 * Builds the lowpass and highpass configuration windows on one panel whose Variant chooses the
 * model arrays, window height and cutoff limits. Each slider stores its rounded position straight
 * into the slot's element of its array. The slope row stores the transition length, but its box
 * shows and accepts dB/octave through TransitionSlope and LengthForSlope. The slope depends on the
 * cutoff, so a cutoff change redraws the slope text.
 */
#include "panels/fixed/cutoff_panels.h"

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/slider.h"
#include "panels/fixed/param_row.h"

namespace panels {

namespace {

// The highest transition length; LoadControls sets it as the slope slider's maximum.
constexpr int16_t MaxTransitionLength = 463;

} // namespace

// With f = 1000, n = 20 and fs = 8000: 1000 * (39 * 37) / 24000 + 0.5 = 60.625 dB/octave.
double TransitionSlope(double f, double n, double fs) { return f * ((2 * n - 1) * 37) / (fs * 3) + 0.5; }

CutoffPanel::CutoffPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, SlotKind::General, QSize(5850, variant.windowHeight), parent),
      variant_(variant)
{
    cutoffRow = addRow({.caption = "Cutoff Frequency",
                        .unit = "Hz",
                        .sliderName = "sldrCutoff",
                        .boxName = "txtCutoff",
                        .min = 0,
                        .max = 3000,
                        .position = 100,
                        .store = [this](double p) { element(variant_.cutoff) = common::roundToInt16(p); },
                        .afterStore = [this] { slopeRow->showText(); }},
                       {210, 120});
    attenRow = addRow({.caption = "Stopband Attenuation",
                       .unit = "dB",
                       .sliderName = "sldrAtten",
                       .boxName = "txtAtten",
                       .min = 10,
                       .max = 60,
                       .position = 20,
                       .store = [this](double p) { element(variant_.atten) = common::roundToInt16(p); }},
                      {3030, 120});
    slopeRow = addRow({.caption = "Transition Slope",
                       .unit = "dB/Octave",
                       .sliderName = "sldrTransSlope",
                       .boxName = "txtTransSlope",
                       .min = 3,
                       .max = 100,
                       .position = 20,
                       .store = [this](double p) { element(variant_.length) = common::roundToInt16(p); },
                       .text = [this] { return slopeText(); },
                       .toPosition = [this](double slope) { return lengthForSlope(slope); }},
                      {210, 1350});
    placeButtons({3120, 1710}, {4740, 1710});
}

// The highpass divisor is 2 and the lowpass divisor 1, so a highpass cutoff of 1000 Hz gives an
// edge of 500 Hz.
double CutoffPanel::edgeFrequency() const { return cutoffRow->slider->Position() / variant_.edgeDivisor; }

// The slope of the stored length, which the unit designs from: a typed slope leaves the slider
// between two lengths.
QString CutoffPanel::slopeText() const
{
    const double slope = TransitionSlope(edgeFrequency(), element(variant_.length), currentRate().sampleRate);
    return QString::fromStdString(common::formatFixed(slope, 1));
}

// No length gives a slope at an edge of 0 Hz.
std::optional<double> LengthForSlope(double slope, double f, double fs)
{
    if (f == 0) {
        return std::nullopt;
    }
    // Undoes TransitionSlope: a slope of 60.625 at f = 1000 and fs = 8000 gives (60.125 * 24000 /
    // 37000 + 1) / 2 = 20.
    return ((slope - 0.5) * 3 * fs / (f * 37) + 1) / 2;
}

std::optional<double> CutoffPanel::lengthForSlope(double slope) const
{
    return LengthForSlope(slope, edgeFrequency(), currentRate().sampleRate);
}

void CutoffPanel::LoadControls()
{
    // The highpass cutoff tops out 100 Hz below the rate's bandwidth; the lowpass cutoff can reach
    // the bandwidth itself.
    cutoffRow->slider->setPositionMax(currentRate().bandwidthHz - variant_.cutoffBelowBandwidth);
    cutoffRow->slider->setPosition(element(variant_.cutoff));
    cutoffRow->showText();
    // The cutoff slider is set before the slope row because the slope text reads the cutoff
    // slider's position.
    slopeRow->slider->setPositionMax(MaxTransitionLength);
    slopeRow->slider->setPosition(element(variant_.length));
    slopeRow->showText();
    attenRow->slider->setPosition(element(variant_.atten));
    attenRow->showText();
}

CtlLPF::CtlLPF(QWidget* parent)
    : CutoffPanel({"CtlLPF", "Lowpass", 2625, 0, 1, &settings::ConfigModel::LpfCutoff,
                   &settings::ConfigModel::LpfLength, &settings::ConfigModel::LpfAtten},
                  parent)
{
}

CtlHPF::CtlHPF(QWidget* parent)
    : CutoffPanel({"CtlHPF", "Highpass", 2610, 100, 2, &settings::ConfigModel::HpfCutoff,
                   &settings::ConfigModel::HpfLength, &settings::ConfigModel::HpfAtten},
                  parent)
{
}

} // namespace panels
