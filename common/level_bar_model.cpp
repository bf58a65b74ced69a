/*
 * Holds the state of the level meter and the progress bar and turns it into a BarDrawing of
 * gradient lines and markers. The setters keep Value and the markers inside 0..Steps and MidPoint
 * inside 1..Steps, but ReadProperties takes stored values as they are, so drawing works with
 * whatever numbers it finds. The level meter first draws lines from BeginColor to MidColor. It
 * adds lines from MidColor to EndColor only when that first pass runs through all 256 lines, which
 * happens when Value is at least MidPoint. The progress bar draws one gradient of up to 256 lines.
 */
#include "common/level_bar_model.h"

#include <algorithm>
#include <cmath>

namespace common {

namespace {

// Applies the upper bound first and then the lower one, so a negative scale gives 0. With steps
// 100, v 150 gives 100 and v -3 gives 0.
int32_t clampToScale(int64_t v, int32_t steps)
{
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(v, steps), 0));
}

const char* const markerIndexText =
    "Invalid MarkerValue index.  Attempted to set a value to an index greater than the number of NumMarkers";

} // namespace

// Works on bits 0-7, 8-15 and 16-23 one at a time; the top byte of the result stays 0. Each
// channel moves from a's value toward b's by i/255 of the difference. With a 0x00FF00, b 0x00FFFF
// and i 128, the low byte goes from 0 to 128 and the others stay, giving 0x00FF80.
OleColor gradientColor(OleColor a, OleColor b, int i)
{
    OleColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int start = static_cast<int>((a >> shift) & 0xFF);
        const double delta = (static_cast<int>((b >> shift) & 0xFF) - start) / 255.0;
        // Rounds ties to even; the mask keeps the channel within its byte.
        const OleColor channel = static_cast<OleColor>(saturateToInt32(i * delta + start)) & 0xFF;
        result |= channel << shift;
    }
    return result;
}

// ---- LevelBarModel ----

LevelBarModel::LevelBarModel() = default;

void LevelBarModel::setNumMarkers(int16_t v)
{
    // Keeps at least one marker. Growing appends markers at 0, and shrinking drops the
    // highest-numbered ones; existing values are kept.
    markers_.resize(static_cast<size_t>(std::max<int16_t>(v, 1)), 0);
}

int32_t LevelBarModel::MarkerValue(int16_t marker) const
{
    if (marker < 1 || marker > NumMarkers()) {
        throw ControlError(1020, "LevelBar.MarkerValue (Get)", markerIndexText);
    }
    return markers_[static_cast<size_t>(marker - 1)];
}

void LevelBarModel::setMarkerValue(int32_t v, int16_t marker)
{
    // The value is clamped before the index is checked, but nothing is stored unless the index is
    // valid.
    const int32_t clamped = clampToScale(v, steps_);
    if (marker < 1 || marker > NumMarkers()) {
        throw ControlError(1021, "LevelBar.MarkerValue (Let)", markerIndexText);
    }
    markers_[static_cast<size_t>(marker - 1)] = clamped;
}

void LevelBarModel::ReadProperties(const PropertyBag& bag)
{
    // A default-constructed model supplies the fallback for each missing key, so the fallbacks
    // match the member initialisers.
    const LevelBarModel d;
    steps_ = bag.ReadLong("Steps", d.steps_);
    beginColor_ = bag.ReadColor("BeginColor", d.beginColor_);
    midColor_ = bag.ReadColor("MidColor", d.midColor_);
    endColor_ = bag.ReadColor("EndColor", d.endColor_);
    midPoint_ = bag.ReadLong("MidPoint", d.midPoint_);
    value_ = bag.ReadLong("Value", d.value_);
    borderStyle_ = bag.ReadLong("BorderStyle", d.borderStyle_);
    borderColor_ = bag.ReadColor("BorderColor", d.borderColor_);
    orientation_ = bag.ReadLong("Orientation", d.orientation_);
    backColor_ = bag.ReadColor("BackColor", d.backColor_);
    markerStyle_ = bag.ReadLong("MarkerStyle", d.markerStyle_);
    markerColor_ = bag.ReadColor("MarkerColor", d.markerColor_);
    markerWidth_ = bag.ReadLong("MarkerWidth", d.markerWidth_);
    // A stored count below 1 gives one marker. Keys run MarkerValue1..MarkerValueN, and each
    // missing one is 100.
    const int16_t count = std::max<int16_t>(bag.ReadInteger("NumMarkers", 1), 1);
    enabled_ = bag.ReadBoolean("Enabled", true);
    markers_.assign(static_cast<size_t>(count), 0);
    for (int16_t k = 1; k <= count; ++k) {
        markers_[static_cast<size_t>(k - 1)] = bag.ReadLong("MarkerValue" + std::to_string(k), 100);
    }
}

void LevelBarModel::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty("Steps", steps_, 100);
    bag.WriteProperty("BeginColor", beginColor_, 0x00FF00);
    bag.WriteProperty("MidColor", midColor_, 0x00FFFF);
    bag.WriteProperty("EndColor", endColor_, 0x0000FF);
    bag.WriteProperty("MidPoint", midPoint_, 50);
    bag.WriteProperty("Value", value_, 100);
    bag.WriteProperty("BorderStyle", borderStyle_, BorderSunken);
    bag.WriteProperty("BorderColor", borderColor_, 0);
    bag.WriteProperty("Orientation", orientation_, 0);
    bag.WriteProperty("BackColor", backColor_, 0x8000000F);
    bag.WriteProperty("MarkerStyle", markerStyle_, 0);
    bag.WriteProperty("MarkerColor", markerColor_, 0x0000FF);
    bag.WriteProperty("MarkerWidth", markerWidth_, 3);
    bag.WriteProperty("NumMarkers", NumMarkers(), 1);
    // Enabled is stored as -1 for true and 0 for false.
    bag.WriteProperty("Enabled", enabled_ ? -1 : 0, -1);
    for (size_t k = 0; k < markers_.size(); ++k) {
        bag.WriteProperty("MarkerValue" + std::to_string(k + 1), markers_[k], 100);
    }
}

// The ratio is taken before steps_ changes. Steps 100 with MidPoint 50 gives 0.5, so setSteps(200)
// moves MidPoint to 100. With Steps set to 0, setMidPoint then gives 1.
void LevelBarModel::setSteps(int32_t v)
{
    // A scale of 0 has no ratio to keep: fall back to the default half-way mid point.
    const double ratio = steps_ != 0 ? static_cast<double>(midPoint_) / steps_ : 0.5;
    steps_ = std::max(v, 0);
    setMidPoint(saturateToInt32(steps_ * ratio));
    setValue(value_);
    // Only marker 1 is re-clamped; markers 2 and up keep their values.
    setMarkerValue(markers_.front(), 1);
}

void LevelBarModel::Step(int32_t n)
{
    // The sum is formed in 64 bits and clamped to the 32-bit range before setValue clamps it to
    // 0..Steps. Value 90 with Steps 100 and Step(20) gives 100.
    setValue(static_cast<int32_t>(std::clamp<int64_t>(int64_t{value_} + n, INT32_MIN, INT32_MAX)));
}

void LevelBarModel::setMidPoint(int32_t v)
{
    // The upper bound is applied first and the floor of 1 wins, so Steps 0 gives a MidPoint of 1.
    midPoint_ = std::max(std::min(v, steps_), 1);
}

void LevelBarModel::setValue(int32_t v)
{
    value_ = clampToScale(v, steps_);
}

BarDrawing LevelBarModel::drawing() const
{
    BarDrawing d;
    // A disabled bar, or one with no steps, paints nothing: extent 0, no lines, no markers.
    if (!enabled_ || steps_ <= 0) {
        return d;
    }
    if (midPoint_ > 0) {
        // Stretches the extent so the 256 lower lines cover MidPoint's share of it. Steps 100 and
        // MidPoint 50 give L = 510, so the lower lines fill positions up to about 255.
        const int64_t L = saturateToInt32(static_cast<double>(int64_t{steps_} * 255) / midPoint_);
        if (L > 0) {
            d.extent = L;
            if (!drawLowerGradient(d, L)) {
                drawUpperGradient(d, L);
            }
        }
    }
    d.markerExtent = steps_;
    if (markerStyle_ != markerNone) {
        for (int32_t v : markers_) {
            // Orientations 0 and 2 count from the far end: with Steps 100, a marker at 30 sits at
            // 70.
            const double p = isFlippedBar(orientation_) ? std::abs(double(steps_) - v) : double(v);
            d.markers.push_back({p, markerWidth_, markerStyle_, markerColor_});
        }
    }
    return d;
}

bool LevelBarModel::drawLowerGradient(BarDrawing& d, int64_t L) const
{
    // Each line stands for ratio value units, and the pen is at least 1 unit wide.
    const double ratio = midPoint_ / 255.0;
    const double w = saturateToInt32(std::max(ratio, 1.0));
    for (int i = 0; i <= 255; ++i) {
        // Stops at the first line past Value. Value 0 draws nothing. The true result tells
        // drawing() to skip the upper gradient.
        if (i * ratio > value_ || value_ == 0) {
            return true;
        }
        // A flipped bar counts back from L (L 510, i 0 gives 510); otherwise line i sits at i - 1.
        const double p = isFlippedBar(orientation_) ? std::abs(double(L - i)) : double(i - 1);
        d.lines.push_back({p, w, gradientColor(beginColor_, midColor_, i)});
    }
    return false;
}

bool LevelBarModel::drawUpperGradient(BarDrawing& d, int64_t L) const
{
    const double o = saturateToInt32(L - L * (static_cast<double>(midPoint_) / steps_));
    const double C = o / 255.0;
    const double ratio = static_cast<double>(int64_t{steps_} - midPoint_) / 255.0;
    const double w = saturateToInt32(std::max(ratio, 1.0));
    for (int i = 0; i <= 255; ++i) {
        // Compares against Value - MidPoint, because this gradient begins at MidPoint.
        if (i * ratio > double(value_) - midPoint_ || value_ == 0) {
            return true;
        }
        const double p = isFlippedBar(orientation_) ? saturateToInt32(std::abs(o - C * i))
                                                    : saturateToInt32(C * i + (L - o));
        d.lines.push_back({p, w, gradientColor(midColor_, endColor_, i)});
    }
    return false;
}

// ---- ProgressBarModel ----

void ProgressBarModel::ReadProperties(const PropertyBag& bag)
{
    const ProgressBarModel d;
    steps_ = bag.ReadLong("Steps", d.steps_);
    fromColor_ = bag.ReadColor("FromColor", d.fromColor_);
    toColor_ = bag.ReadColor("ToColor", d.toColor_);
    value_ = bag.ReadLong("Value", d.value_);
    borderStyle_ = bag.ReadLong("BorderStyle", d.borderStyle_);
    borderColor_ = bag.ReadColor("BorderColor", d.borderColor_);
    orientation_ = bag.ReadLong("Orientation", d.orientation_);
    backColor_ = bag.ReadColor("BackColor", d.backColor_);
}

void ProgressBarModel::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty("Steps", steps_, 100);
    bag.WriteProperty("FromColor", fromColor_, 0xFFFFFF);
    bag.WriteProperty("ToColor", toColor_, 0xFF0000);
    bag.WriteProperty("Value", value_, 0);
    bag.WriteProperty("BorderStyle", borderStyle_, BorderSunken);
    bag.WriteProperty("BorderColor", borderColor_, 0);
    bag.WriteProperty("Orientation", orientation_, 1);
    bag.WriteProperty("BackColor", backColor_, 0x8000000F);
}

void ProgressBarModel::setSteps(int32_t v)
{
    steps_ = std::max(v, 0);
}

void ProgressBarModel::Step(int32_t n)
{
    setValue(static_cast<int32_t>(std::clamp<int64_t>(int64_t{value_} + n, INT32_MIN, INT32_MAX)));
}

void ProgressBarModel::setValue(int32_t v)
{
    value_ = clampToScale(v, steps_);
}

BarDrawing ProgressBarModel::drawing() const
{
    BarDrawing d;
    d.extent = 255;
    const double ratio = std::max(steps_, 1) / 255.0;
    for (int i = 0; i <= 255; ++i) {
        if (i * ratio > value_ || value_ == 0) {
            break;
        }
        // A flipped bar counts back from 256; the pen is always 3 units wide.
        const double p = isFlippedBar(orientation_) ? std::abs(256.0 - i) : double(i - 1);
        d.lines.push_back({p, 3, gradientColor(fromColor_, toColor_, i)});
    }
    return d;
}

} // namespace common
