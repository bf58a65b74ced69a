// What the coefficient display shows of a stage's taps: the first coefficient of the view, the
// marker's place in it, and the moves of both by span choice, typed entry, mouse and Find Peak;
// the readout texts; the taps as values.
#pragma once

#include "analysis/rules/coef_tables.h"
#include "common/indexed_array.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

using RawCoefficients = common::IndexedArray<int32_t, 0, MaxCoefficients - 1>;
using CoefValues = std::array<float, MaxCoefficients>;

// A raw 24-bit tap as a value: raw / 2^23.
float CoefValue(int32_t raw);
void ScaleCoefficients(const RawCoefficients& raw, CoefValues& values);

struct CoefView {
    int16_t graphStartCoef = 0; // first coefficient shown
    int16_t markerOffset = 0;   // the marker stands on graphStartCoef + markerOffset
    int32_t shown = 1;          // coefficients shown
    int32_t size = 1;           // filter size

    int32_t markerCoef() const { return graphStartCoef + markerOffset; }
    // The view centred on coefficient k as far as the filter allows (all of it when it fits),
    // with the marker on k.
    void CenterGraphOn(int32_t k);
    // The marker to coefficient k (clamped to the filter), the view centred on it.
    void PlaceMarker(int32_t k);
};

// A mouse press, move or release with the left button at x (in coefficients from the view's
// left edge). Past either edge the view scrolls by the overshoot and the marker stays at that
// edge. Returns whether the view scrolled; the view's marker is the new marker.
bool MoveMarkerByMouse(CoefView& view, float x);

// The coefficient of the largest magnitude among first .. first + count - 1 (the first of equal
// ones); coefficient 0 when none is above 0.
int32_t FindPeakCoef(const CoefValues& values, int32_t first, int32_t count);

// Coefficient k of a typed time in milliseconds, to the nearest coefficient; none when it does
// not fit 16 bits.
std::optional<int16_t> CoefOfTypedTime(double milliseconds, double sampleRate);

// Readouts: the time of coefficient k in ms ("0.000"), and a value ("0.0000").
std::string FormatCoefTime(int32_t k, double sampleRate);
std::string FormatMarkerValue(float value);

} // namespace analysis
