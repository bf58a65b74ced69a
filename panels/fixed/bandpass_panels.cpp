/*
 * Implements the bandpass and bandstop windows as one BandpassPanel over four per-stage model
 * fields picked by the Variant's member pointers. Cutoff moves go through storeLower and
 * storeUpper, which keep the 10 Hz gap, and each store refreshes both slope boxes. The single
 * length slider stores N; each edge's box shows TransitionSlope of its edge frequency and the
 * stored N, and a typed slope goes back through LengthForSlope and CommitPosition onto that
 * slider. LoadControls loads the cutoffs under a LoadingGuard so stored values appear unchanged,
 * then sets the length slider's full range and refreshes the slopes.
 */
#include "panels/fixed/bandpass_panels.h"

#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "panels/fixed/cutoff_panels.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"

namespace panels {

namespace {

// Length slider range is 3..463; buildSlopeFrame sets a maximum of 100 and LoadControls raises it
// to this.
constexpr int16_t MaxTransitionLength = 463;
// The lower edge stays at least this far below the upper edge.
constexpr int16_t EdgeGap = 10;

} // namespace

BandpassPanel::BandpassPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, SlotKind::General, QSize(5820, 3210), parent), variant_(variant)
{
    // At position 0 the box shows "Out"; a typed value is limited to the slider minimum up to the
    // upper cutoff minus 10, and after a commit the number is shown even for 0.
    loRow = addRow({.caption = "Lower Cutoff Frequency",
                    .unit = "Hz",
                    .sliderName = "sldrLoCutoff",
                    .boxName = "txtLoCutoff",
                    .min = 0,
                    .max = 3000,
                    .position = 100,
                    .store = [this](double p) { storeLower(p); },
                    .text = [this] { return loRow->slider->Position() == 0 ? QString("Out") : integerText(loRow->slider->Position()); },
                    .commitRange = [this] { return std::pair{loRow->slider->PositionMin(), hiRow->slider->Position() - EdgeGap}; },
                    .committedText = [this] { return integerText(loRow->slider->Position()); },
                    .afterStore = [this] { showSlopes(); },
                    .guarded = true},
                   {90, 90});
    // A typed upper cutoff is limited from the lower slider's minimum plus 10 up to this slider's
    // maximum; the gap to the actual lower cutoff is enforced by storeUpper.
    hiRow = addRow({.caption = "Upper Cutoff Frequency",
                    .unit = "Hz",
                    .sliderName = "sldrHiCutoff",
                    .boxName = "txtHiCutoff",
                    .min = 0,
                    .max = 3000,
                    .position = 100,
                    .store = [this](double p) { storeUpper(p); },
                    .commitRange = [this] { return std::pair{loRow->slider->PositionMin() + EdgeGap, hiRow->slider->PositionMax()}; },
                    .afterStore = [this] { showSlopes(); },
                    .guarded = true},
                   {3030, 90});
    buildSlopeFrame();
    attenRow = addRow({.caption = "Stopband Attenuation",
                       .unit = "dB",
                       .sliderName = "sldrAtten",
                       .boxName = "txtAtten",
                       .min = 10,
                       .max = 60,
                       .position = 20,
                       .store = [this](double p) { element(variant_.atten) = common::roundToInt16(p); }},
                      {3030, 1290});
    placeButtons({3060, 2610}, {4680, 2610});
}

// The slope frame: one box per edge above the one slider of the shared length.
void BandpassPanel::buildSlopeFrame()
{
    auto* frame = new QGroupBox("Transition Slope", this);
    frame->setGeometry(twipsToPixels(90), twipsToPixels(1290), twipsToPixels(2625), twipsToPixels(1665));
    auto addBox = [&](const char* label, const char* name, int top) {
        auto* caption = new QLabel(label, frame);
        caption->setGeometry(twipsToPixels(120), twipsToPixels(top), twipsToPixels(540), twipsToPixels(300));
        auto* box = new common::NumericBox(frame);
        box->setObjectName(name);
        box->setGeometry(twipsToPixels(720), twipsToPixels(top), twipsToPixels(795), twipsToPixels(300));
        applyBoxLook(box);
        // This initial text stays only until LoadControls calls showSlopes.
        box->setText("1161.5");
        auto* unit = new QLabel("dB/Octave", frame);
        unit->setGeometry(twipsToPixels(1605), twipsToPixels(top), twipsToPixels(900), twipsToPixels(300));
        return box;
    };
    txtLoTransSlope = addBox("Lower:", "txtLoTransSlope", 300);
    txtHiTransSlope = addBox("Upper:", "txtHiTransSlope", 750);
    sldrTransSlope = new common::Slider(Qt::Horizontal, frame);
    sldrTransSlope->setObjectName("sldrTransSlope");
    sldrTransSlope->setGeometry(twipsToPixels(165), twipsToPixels(1230), twipsToPixels(2280), twipsToPixels(375));
    sldrTransSlope->setPositionMax(100);
    sldrTransSlope->setPositionMin(3);
    sldrTransSlope->setPosition(20);
    // Each slider move stores the length, refreshes both slopes and marks the stage.
    connect(sldrTransSlope, &common::Slider::positionChanged, this, &BandpassPanel::sldrTransSlope_Change);
    connect(txtLoTransSlope, &common::NumericBox::commit, this, [this] { commitSlope(Edge::Lower); });
    connect(txtHiTransSlope, &common::NumericBox::commit, this, [this] { commitSlope(Edge::Upper); });
}

// A lower edge closer than 10 Hz to the upper one is set back, with a beep.
void BandpassPanel::storeLower(double position)
{
    const int16_t a = common::roundToInt16(position);
    // Example: with the upper edge at 1000 Hz the limit is 990, so a lower edge of 995 is stored
    // as 990; the max with 0 keeps the limit from going negative.
    const int16_t limit = static_cast<int16_t>(std::max(element(variant_.upper) - EdgeGap, 0));
    if (a > limit) {
        element(variant_.lower) = limit;
        // The slider is moved back as well, so it matches what was stored.
        loRow->slider->setPosition(limit);
        Beep();
    } else {
        element(variant_.lower) = a;
    }
}

// An upper edge closer than 10 Hz to the lower one is raised, with a beep.
void BandpassPanel::storeUpper(double position)
{
    const int16_t a = common::roundToInt16(position);
    // Example: with the lower edge at 500 Hz the limit is 510, so an upper edge of 505 is stored
    // as 510.
    const int16_t limit = static_cast<int16_t>(element(variant_.lower) + EdgeGap);
    if (a < limit) {
        element(variant_.upper) = limit;
        hiRow->slider->setPosition(limit);
        Beep();
    } else {
        element(variant_.upper) = a;
    }
}

void BandpassPanel::sldrTransSlope_Change(double position)
{
    element(variant_.length) = common::roundToInt16(position);
    showSlopes();
    Touch();
}

// Both edges share the length: a slope typed for one edge changes the other edge's slope too.
void BandpassPanel::commitSlope(Edge edge)
{
    common::NumericBox* box = edge == Edge::Lower ? txtLoTransSlope : txtHiTransSlope;
    const std::optional<double> slope = box->number();
    // A box that holds no number passes nullopt on to CommitPosition instead of a length.
    CommitPosition(*sldrTransSlope,
                   slope ? LengthForSlope(*slope, edgeFrequency(edge), currentRate().sampleRate) : std::nullopt);
    // The box is rewritten from the stored length, so it shows the slope of a whole length rather
    // than the typed value.
    box->setText(slopeText(edge));
}

double BandpassPanel::edgeFrequency(Edge edge) const
{
    // The bandpass divides the lower cutoff by 2, the bandstop the upper one; the other edge uses
    // its cutoff as is.
    return edge == Edge::Lower ? loRow->slider->Position() / variant_.lowerDivisor
                               : hiRow->slider->Position() / variant_.upperDivisor;
}

// The slope of the stored length, which the unit designs from: a typed slope leaves the slider
// between two lengths.
QString BandpassPanel::slopeText(Edge edge) const
{
    const double slope = TransitionSlope(edgeFrequency(edge), element(variant_.length), currentRate().sampleRate);
    return QString::fromStdString(common::formatFixed(slope, 1));
}

void BandpassPanel::showSlopes()
{
    txtLoTransSlope->setText(slopeText(Edge::Lower));
    txtHiTransSlope->setText(slopeText(Edge::Upper));
}

// The cutoffs load under the guard: as stored, without the edge rule and without a store.
void BandpassPanel::LoadControls()
{
    const Rate rate = currentRate();
    {
        LoadingGuard guard;
        // The lower maximum stays 10 Hz under the bandwidth, so the upper edge always has room
        // above it.
        loRow->slider->setPositionMax(rate.bandwidthHz - EdgeGap);
        loRow->slider->setPosition(element(variant_.lower));
        loRow->showText();
        hiRow->slider->setPositionMax(rate.bandwidthHz);
        hiRow->slider->setPosition(element(variant_.upper));
        hiRow->showText();
    }
    // The length is loaded outside the guard, after both cutoffs, so the slopes are computed from
    // the loaded edges.
    sldrTransSlope->setPositionMax(MaxTransitionLength);
    sldrTransSlope->setPosition(element(variant_.length));
    showSlopes();
    attenRow->slider->setPosition(element(variant_.atten));
    attenRow->showText();
}

// Divisors 2 and 1 apply to the lower and upper edges respectively; the bandstop below swaps them.
CtlBPF::CtlBPF(QWidget* parent)
    : BandpassPanel({"CtlBPF", "Bandpass", 2, 1, &settings::ConfigModel::BpfLowerCutoff,
                     &settings::ConfigModel::BpfUpperCutoff, &settings::ConfigModel::BpfLength,
                     &settings::ConfigModel::BpfAtten},
                    parent)
{
}

CtlBSF::CtlBSF(QWidget* parent)
    : BandpassPanel({"CtlBSF", "Bandstop", 1, 2, &settings::ConfigModel::BsfLowerCutoff,
                     &settings::ConfigModel::BsfUpperCutoff, &settings::ConfigModel::BsfLength,
                     &settings::ConfigModel::BsfAtten},
                    parent)
{
}

} // namespace panels
