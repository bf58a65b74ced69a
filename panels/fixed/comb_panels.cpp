#include "panels/fixed/comb_panels.h"

#include <QGroupBox>
#include <QRadioButton>
#include <cmath>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "panels/fixed/param_row.h"

namespace panels {

namespace {

// The frequency slider holds DelayOrigin - D: D = 800 (lowest frequency) at its left end.
constexpr int16_t DelayOrigin = 800;
// The comb's limit slider counts in steps of this many Hz.
constexpr int16_t LimitStep = 25;

int16_t delayOf(double position) { return static_cast<int16_t>(DelayOrigin - common::roundToInt16(position)); }

} // namespace

CombPanel::CombPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, SlotKind::General, QSize(5865, 2955), parent), variant_(variant)
{
    freqRow = addRow({.caption = variant.frequencyCaption,
                      .unit = "Hz",
                      .sliderName = "sldrFreq",
                      .boxName = "txtFreq",
                      .min = 0,
                      .max = 795,
                      .position = 100,
                      .store = [this](double p) { storeFrequency(p); },
                      .text = [this] { return frequencyText(); },
                      .toPosition = [this](double hz) { return positionForFrequency(hz); }},
                     {120, 90});
    RowDesign limit{.caption = variant.limitCaption,
                    .unit = "Hz",
                    .sliderName = "sldrLimit",
                    .boxName = "txtLimit",
                    .min = double(variant.limitMin),
                    .max = 3000,
                    .position = 100,
                    .store = [this](double p) { storeLimit(p); }};
    if (variant.keepsFrequencyBelowLimit) {
        limit.text = [this] { return integerText(limitHz(limitRow->slider->Position())); };
        limit.toPosition = [this](double hz) { return positionForLimit(hz); };
    }
    limitRow = addRow(limit, {3030, 90});
    depthRow = addRow({.caption = variant.depthCaption,
                       .unit = "dB",
                       .sliderName = "sldrDepth",
                       .boxName = "txtDepth",
                       .min = 10,
                       .max = 60,
                       .position = variant.depthPosition,
                       .store = [this](double p) { element(&settings::ConfigModel::CombDepth) = common::roundToInt16(p); }},
                      {3030, 1290});
    buildHarmonics();
    placeButtons({3060, 2460}, {4680, 2460});
}

void CombPanel::buildHarmonics()
{
    auto* frame = new QGroupBox(variant_.harmonicsCaption, this);
    frame->setGeometry(twipsToPixels(120), twipsToPixels(1290), twipsToPixels(2625), twipsToPixels(1095));
    const char* captions[3] = {"All", "Odd", "Even"};
    for (int i = 0; i < 3; ++i) {
        optHarmonic[i] = new QRadioButton(captions[i], frame);
        optHarmonic[i]->setObjectName(QString("optHarmonic(%1)").arg(i));
        optHarmonic[i]->setGeometry(twipsToPixels(360), twipsToPixels(240 + 270 * i), twipsToPixels(1500), twipsToPixels(255));
        connect(optHarmonic[i], &QRadioButton::clicked, this, [this, i] { optHarmonic_Click(i); });
    }
}

int16_t CombPanel::limitHz(double position) const
{
    return static_cast<int16_t>(LimitStep * common::roundToInt16(position));
}

QString CombPanel::frequencyText() const
{
    const float hz = currentRate().sampleRate / float(element(&settings::ConfigModel::CombDelay));
    return QString::fromStdString(common::formatFixed(hz, 3));
}

// A frequency of 0 or below has no delay; it is refused like text that is not a number.
std::optional<double> CombPanel::positionForFrequency(double hz) const
{
    if (!(hz > 0)) {
        return std::nullopt;
    }
    return DelayOrigin - currentRate().sampleRate / hz;
}

// The typed Hz as a whole number, in steps of 25 Hz.
std::optional<double> CombPanel::positionForLimit(double hz) const
{
    if (!(std::fabs(hz) < 32767.5)) {
        return std::nullopt;
    }
    return common::roundEven(common::roundToInt16(hz) / double(LimitStep));
}

// The comb frequency may not exceed the notch limit: a frequency above it takes the highest
// delay position whose frequency does not, and stores through its own change.
void CombPanel::storeFrequency(double position)
{
    const int16_t d = delayOf(position);
    if (variant_.keepsFrequencyBelowLimit) {
        const float rate = currentRate().sampleRate;
        const int32_t limit = limitHz(limitRow->slider->Position());
        if (rate / float(d) > float(limit) && limit > 0) {
            const int32_t s = static_cast<int32_t>(rate);
            freqRow->slider->setPosition(DelayOrigin - (s + limit - 1) / limit);
            return;
        }
    }
    element(&settings::ConfigModel::CombDelay) = d;
}

// The notch limit may not fall below the whole part of the comb frequency: a lower limit is
// set back to the next step at or above it, and stores through its own change.
void CombPanel::storeLimit(double position)
{
    if (!variant_.keepsFrequencyBelowLimit) {
        element(&settings::ConfigModel::CombLimit) = common::roundToInt16(position);
        return;
    }
    const int32_t s = static_cast<int32_t>(currentRate().sampleRate);
    const int32_t f0 = s / delayOf(freqRow->slider->Position());
    const int16_t limit = limitHz(position);
    if (limit < f0) {
        limitRow->slider->setPosition((f0 + LimitStep - 1) / LimitStep);
        return;
    }
    element(&settings::ConfigModel::CombLimit) = limit;
}

void CombPanel::optHarmonic_Click(int index)
{
    element(&settings::ConfigModel::CombHarmonics) = static_cast<int16_t>(index);
    Touch();
}

void CombPanel::LoadControls()
{
    const Rate rate = currentRate();
    const int16_t storedLimit = element(&settings::ConfigModel::CombLimit);
    if (variant_.keepsFrequencyBelowLimit) {
        limitRow->slider->setPositionMax(rate.bandwidthHz / LimitStep);
        limitRow->slider->setPosition(storedLimit / LimitStep);
    } else {
        limitRow->slider->setPositionMax(rate.bandwidthHz);
        limitRow->slider->setPosition(storedLimit);
    }
    // A limit the slider cannot show (2510 from the inverse comb or a file) raises no event when
    // the position does not move: store what the window shows.
    storeLimit(limitRow->slider->Position());
    limitRow->showText();
    freqRow->slider->setPosition(DelayOrigin - element(&settings::ConfigModel::CombDelay));
    freqRow->showText();
    depthRow->slider->setPosition(element(&settings::ConfigModel::CombDepth));
    depthRow->showText();
    // The stored choice is stored again through its click, even when that button is already on.
    int16_t harmonics = element(&settings::ConfigModel::CombHarmonics);
    common::ClampInteger(harmonics, 0, 2);
    optHarmonic[harmonics]->setChecked(true);
    optHarmonic_Click(harmonics);
}

CtlComb::CtlComb(QWidget* parent)
    : CombPanel({"CtlComb", "Comb", "Comb Frequency", "Notch Limit", "Notch Depth", "Notch Harmonics", true, 4, 20},
                parent)
{
}

CtlSpcht::CtlSpcht(QWidget* parent)
    : CombPanel({"CtlSpcht", "Inverse Comb", "Fundamental Frequency", "Harmonic Limit", "Attenuation",
                 "Enhance Harmonics", false, 100, 10},
                parent)
{
}

} // namespace panels
