/*
 * Builds and drives a slider-and-box pair in a captioned frame, and provides the commit helpers
 * that windows also call directly. A slider change runs the design's store, rewrites the box, runs
 * afterStore and touches the window. A box commit turns the typed text into a position, clamps it
 * to a range and sets the slider, which then takes that same change path. LoadingControls is set
 * while a LoadingGuard lives, and it makes guarded rows skip storing and touching. The gain-word
 * helpers map 16-bit gain words to dB slider positions through the settings conversions.
 */
#include "panels/fixed/param_row.h"

#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/panel_look.h"
#include "settings/conversions.h"

namespace panels {

namespace {
// Frame, box, label and slider geometry of a pair, in twips.
constexpr int frameWidth = 2625;
constexpr int frameHeight = 1095;
constexpr int boxLeft = 600;
constexpr int boxTop = 255;
constexpr int boxWidth = 795;
constexpr int boxHeight = 300;
constexpr int sliderLeft = 165;
constexpr int sliderTop = 660;
constexpr int sliderWidth = 2280;
constexpr int sliderHeight = 375;
} // namespace

QString integerText(double value)
{
    return QString::fromStdString(common::formatInteger(common::roundToInt16(value)));
}

Rate currentRate()
{
    Rate r;
    settings::GetSampleRateAndBandwidth(r.bandwidthHz, r.sampleRate);
    return r;
}

ParamRow::ParamRow(ConfigWindow* window, RowDesign design)
    : QGroupBox(design.caption, window), window_(window), design_(std::move(design))
{
    // A non-empty verticalFrame selects the vertical layout, and its size replaces the usual 2625
    // x 1095 twip frame.
    const bool vertical = !design_.verticalFrame.isEmpty();
    const QSize frame = vertical ? design_.verticalFrame : QSize(frameWidth, frameHeight);
    setFixedSize(twipsToPixels(frame.width()), twipsToPixels(frame.height()));
    // The vertical pair: the box where the horizontal one has it, the slider centred under it.
    const int left = vertical ? sliderLeft : boxLeft;

    box = new common::NumericBox(this);
    box->setObjectName(design_.boxName);
    box->setGeometry(twipsToPixels(left), twipsToPixels(boxTop), twipsToPixels(boxWidth), twipsToPixels(boxHeight));
    applyBoxLook(box);
    box->setText("1161.5");

    unit = new QLabel(design_.unit, this);
    // The label starts 90 twips right of the box, e.g. 600 + 795 + 90 = 1485 in the horizontal
    // frame, and is 2625 - 600 - 795 - 120 = 1110 twips wide.
    unit->setGeometry(twipsToPixels(left + boxWidth + 90), twipsToPixels(boxTop),
                      twipsToPixels(frame.width() - left - boxWidth - 120), twipsToPixels(boxHeight));
    unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    slider = new common::Slider(vertical ? Qt::Vertical : Qt::Horizontal, this);
    slider->setObjectName(design_.sliderName);
    // The slider's thickness is centred under the box, e.g. 165 + (795 - 375) / 2 = 375 twips from
    // the left; it runs from sliderTop to 120 twips above the frame's bottom.
    if (vertical)
        slider->setGeometry(twipsToPixels(left + (boxWidth - sliderHeight) / 2), twipsToPixels(sliderTop),
                            twipsToPixels(sliderHeight), twipsToPixels(frame.height() - sliderTop - 120));
    else
        slider->setGeometry(twipsToPixels(sliderLeft), twipsToPixels(sliderTop), twipsToPixels(sliderWidth),
                            twipsToPixels(sliderHeight));
    slider->setPositionMax(design_.max);
    slider->setPositionMin(design_.min);
    slider->setPosition(design_.position);
    slider->setKeyArrowStepSize(design_.arrowStep);
    slider->setKeyPageStepSize(design_.pageStep);

    connect(slider, &common::Slider::positionChanged, this, &ParamRow::positionChanged);
    connect(box, &common::NumericBox::commit, this, &ParamRow::commit);
    // After a commit the box shows committedText when the design has one, otherwise the usual
    // shownText.
    box->setStoredText([this] { return design_.committedText ? design_.committedText() : shownText(); });
}

// Without a text function the box shows the slider's position rounded to an integer by
// integerText.
QString ParamRow::shownText() const { return design_.text ? design_.text() : integerText(slider->Position()); }

void ParamRow::showText() { box->setText(shownText()); }

// Nonzero only while a LoadingGuard lives; positionChanged reads it only for guarded rows.
int16_t LoadingControls = 0;

void ParamRow::positionChanged(double position)
{
    // A guarded row changed during Load only refreshes its dependent texts: the model is not
    // written, the box is not rewritten and the window is not touched.
    if (design_.guarded && LoadingControls != 0) {
        if (design_.afterStore) {
            design_.afterStore();
        }
        return;
    }
    // The store comes first so that showText and afterStore, which may read the model, see the new
    // value; Touch comes last.
    design_.store(position);
    showText();
    if (design_.afterStore) {
        design_.afterStore();
    }
    window_->Touch();
}

void CommitInteger(const common::NumericBox& box, common::Slider& slider, double low, double high)
{
    // Text that is no integer gives nothing and leaves the slider alone. The bounds are rounded
    // before clamping, e.g. low 0.4 and high 9.6 clamp a typed 12 to 10.
    if (std::optional<int16_t> typed = box.integer()) {
        int16_t v = *typed;
        common::ClampInteger(v, common::roundToInt16(low), common::roundToInt16(high));
        // Setting the slider takes its change path, and that path does the storing.
        slider.setPosition(v);
    }
}

void CommitInteger(const common::NumericBox& box, common::Slider& slider)
{
    CommitInteger(box, slider, slider.PositionMin(), slider.PositionMax());
}

void CommitPosition(common::Slider& slider, std::optional<double> position)
{
    // NaN is turned away because it cannot be clamped to a place; an infinite value clamps to the
    // nearer end.
    if (position && !std::isnan(*position)) {
        double p = *position;
        common::ClampDouble(p, slider.PositionMin(), slider.PositionMax());
        slider.setPosition(p);
    }
}

void CommitPositionStoring(common::Slider& slider, std::optional<double> position,
                           const std::function<void(double position)>& change)
{
    if (!position || std::isnan(*position)) {
        return;
    }
    double p = *position;
    common::ClampDouble(p, slider.PositionMin(), slider.PositionMax());
    // The slider already stands at this position, so change is called directly to store the typed
    // value.
    if (p == slider.Position()) {
        change(p);
    } else {
        slider.setPosition(p);
    }
}

void ShowGainWord(common::Slider& slider, int16_t word)
{
    // A word of zero or below shows as the slider's minimum.
    const double db = word > 0 ? settings::Q4GainToDb(word) : slider.PositionMin();
    if (db >= slider.PositionMin() && db <= slider.PositionMax()) {
        slider.setPosition(db);
        return;
    }
    // The signal is blocked so that the slider rests at its nearer end without storing that end
    // over the word in the model.
    const QSignalBlocker quiet(slider);
    slider.setPosition(db > slider.PositionMax() ? slider.PositionMax() : slider.PositionMin());
}

void StepByGainWord(common::Slider& slider, double leastDb)
{
    // Each step converts the current position and the position n × leastDb away into words. If
    // that moves fewer than n words, the target becomes exactly n words away. The word is clamped
    // to 1..32767 and returned in dB, so the pointer always lands on a word.
    slider.setArrowSteps([leastDb](double position, int n) {
        const int now = settings::DbToQ4Gain(static_cast<float>(position));
        int word = settings::DbToQ4Gain(static_cast<float>(position + n * leastDb));
        if (n > 0 ? word < now + n : word > now + n)
            word = now + n;
        return static_cast<double>(settings::Q4GainToDb(static_cast<int16_t>(std::clamp(word, 1, 32767))));
    });
}

void ParamRow::commit()
{
    // One of three commits is used, chosen in this order: a formula (toPosition), an integer with
    // outside bounds (commitRange), or an integer on the slider's own range.
    if (design_.toPosition) {
        const std::optional<double> typed = box->number();
        const std::optional<double> position = typed ? design_.toPosition(*typed) : std::nullopt;
        if (design_.commitStoresUnmoved) {
            CommitPositionStoring(*slider, position, [this](double p) { positionChanged(p); });
        } else {
            CommitPosition(*slider, position);
        }
    } else if (design_.commitRange) {
        const auto [low, high] = design_.commitRange();
        CommitInteger(*box, *slider, low, high);
    } else {
        CommitInteger(*box, *slider);
    }
}

} // namespace panels
