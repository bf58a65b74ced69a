// State and drawing arithmetic of the level meter and the progress bar, free of any toolkit.
// A model turns its properties into a list of lines in logical units along the bar's long axis;
// the widget maps them to pixels and paints them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "common/property_bag.h"

namespace common {

// 0x00BBGGRR; a value with the top bit set names a system colour.
using OleColor = uint32_t;

// A numbered run-time error raised by a control (number, source, description).
class ControlError : public RuntimeError {
public:
    ControlError(int number, std::string source, const std::string& description)
        : RuntimeError(number, description), source_(std::move(source))
    {
    }
    const std::string& source() const { return source_; }

private:
    std::string source_;
};

// Colour of line i (0..255) of a gradient from a to b over 255 steps.
OleColor gradientColor(OleColor a, OleColor b, int i);

// Bars: 0 vertical from the bottom, 1 horizontal from the left, 2 horizontal from the right,
// 3 vertical from the top; any other value behaves as 1.
inline bool isVerticalBar(int32_t orientation) { return orientation == 0 || orientation == 3; }
// Orientations 0 and 2 count their positions back from the far end of the extent.
inline bool isFlippedBar(int32_t orientation) { return orientation == 0 || orientation == 2; }

struct BarLine {
    double pos = 0;   // logical position along the long axis
    double width = 0; // pen width in logical units
    OleColor color = 0;
    bool operator==(const BarLine&) const = default;
};

struct BarMarker {
    double pos = 0;       // in value units (extent = Steps)
    int32_t width = 0;    // pen width in logical units
    int32_t style = 0;    // pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 6 inside frame
    OleColor color = 0;
};

// What one redraw paints on top of the background, before the border.
struct BarDrawing {
    int64_t extent = 0; // logical length of the long axis for the gradient lines; 0 = no gradient
    std::vector<BarLine> lines;
    int64_t markerExtent = 0; // logical length for the markers (Steps)
    std::vector<BarMarker> markers;
};

// Border styles drawn around the whole surface.
enum BarBorder : int32_t {
    BorderNone = 0,
    BorderBump = 1,
    BorderEtched = 2,
    BorderRaised = 3,
    BorderSingle = 4,
    BorderSunken = 5,
};

class LevelBarModel {
public:
    static constexpr int32_t markerNone = 5;

    LevelBarModel();

    int32_t Orientation() const { return orientation_; }
    void setOrientation(int32_t v) { orientation_ = v; }
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor v) { backColor_ = v; }

    int16_t NumMarkers() const { return static_cast<int16_t>(markers_.size()); }
    void setNumMarkers(int16_t v);
    // Marker 1 .. NumMarkers; another index raises error 1020 (read) or 1021 (assignment).
    int32_t MarkerValue(int16_t marker = 1) const;
    void setMarkerValue(int32_t v, int16_t marker = 1);

    int32_t MarkerStyle() const { return markerStyle_; }
    void setMarkerStyle(int32_t v) { markerStyle_ = v; }
    OleColor MarkerColor() const { return markerColor_; }
    void setMarkerColor(OleColor v) { markerColor_ = v; }
    int32_t MarkerWidth() const { return markerWidth_; }
    void setMarkerWidth(int32_t v) { markerWidth_ = v; }

    int32_t Steps() const { return steps_; }
    // Rescales MidPoint to keep its ratio, then clamps Value and marker 1 to the new scale.
    void setSteps(int32_t v);
    void Step(int32_t n);

    OleColor BeginColor() const { return beginColor_; }
    void setBeginColor(OleColor v) { beginColor_ = v; }
    OleColor MidColor() const { return midColor_; }
    void setMidColor(OleColor v) { midColor_ = v; }
    OleColor EndColor() const { return endColor_; }
    void setEndColor(OleColor v) { endColor_ = v; }

    int32_t MidPoint() const { return midPoint_; }
    void setMidPoint(int32_t v);
    int32_t Value() const { return value_; }
    void setValue(int32_t v);

    int32_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int32_t v) { borderStyle_ = v; }
    OleColor BorderColor() const { return borderColor_; }
    void setBorderColor(OleColor v) { borderColor_ = v; }

    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }

    // Stored properties are taken as they stand, without clamping (a marker count below 1
    // gives one marker). Colours come back untranslated.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    BarDrawing drawing() const;

private:
    bool drawLowerGradient(BarDrawing& d, int64_t L) const;
    bool drawUpperGradient(BarDrawing& d, int64_t L) const;

    int32_t steps_ = 100;
    OleColor beginColor_ = 0x00FF00;
    OleColor midColor_ = 0x00FFFF;
    OleColor endColor_ = 0x0000FF;
    int32_t midPoint_ = 50;
    int32_t value_ = 100;
    int32_t borderStyle_ = BorderSunken;
    OleColor borderColor_ = 0;
    int32_t orientation_ = 0;
    OleColor backColor_ = 0x8000000F;
    int32_t markerStyle_ = 0;
    OleColor markerColor_ = 0x0000FF;
    int32_t markerWidth_ = 3;
    std::vector<int32_t> markers_{100}; // marker k at index k - 1
    bool enabled_ = true;
};

class ProgressBarModel {
public:
    int32_t Orientation() const { return orientation_; }
    void setOrientation(int32_t v) { orientation_ = v; }
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor v) { backColor_ = v; }
    int32_t Steps() const { return steps_; }
    // Value is not clamped again: a bar whose Value lies above Steps shows full.
    void setSteps(int32_t v);
    void Step(int32_t n);
    OleColor FromColor() const { return fromColor_; }
    void setFromColor(OleColor v) { fromColor_ = v; }
    OleColor ToColor() const { return toColor_; }
    void setToColor(OleColor v) { toColor_ = v; }
    int32_t Value() const { return value_; }
    void setValue(int32_t v);
    int32_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int32_t v) { borderStyle_ = v; }
    OleColor BorderColor() const { return borderColor_; }
    void setBorderColor(OleColor v) { borderColor_ = v; }

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    BarDrawing drawing() const;

private:
    int32_t steps_ = 100;
    OleColor fromColor_ = 0xFFFFFF;
    OleColor toColor_ = 0xFF0000;
    int32_t value_ = 0;
    int32_t borderStyle_ = BorderSunken;
    OleColor borderColor_ = 0;
    int32_t orientation_ = 1;
    OleColor backColor_ = 0x8000000F;
};

} // namespace common
