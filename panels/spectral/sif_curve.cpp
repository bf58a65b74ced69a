#include "panels/spectral/sif_curve.h"

#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace panels {

namespace {

using WorkArray = std::array<float, SifLastBin + 1>;

// The minimum and maximum may be below 0 or above 460 only in a broken setup; the
// curve keeps its index rules by clamping them like the support library's MinMax.
int16_t minMax(int v, int16_t lo, int16_t hi)
{
    int16_t r = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    common::ClampInteger(r, lo, hi);
    return r;
}

// log2 in double, then single precision, as the curve's shapes are computed.
float log2Single(double x) { return static_cast<float>(common::Log2(x)); }

struct Band {
    int l, h;   // bins of the band's lower and upper lines
    int u, v;   // ramp ends
    float min, max;
};

// The trace as dB below the top, its edge lines replaced by their neighbours, and everything
// limited to the band's loudest and quietest levels.
void fillFromTrace(WorkArray& w, const SifTrace& trace, Band& band)
{
    for (int j = 0; j < SifLines; ++j)
        w[j + 1] = trace[j] * 0.1f;
    w[1] = w[2];
    w[0] = w[2];
    w[460] = w[459];
    band.min = band.max = w[band.l];
    for (int k = band.l; k <= band.h; ++k) {
        if (w[k] < band.min)
            band.min = w[k];
        else if (w[k] > band.max)
            band.max = w[k];
    }
    for (float& x : w) {
        if (x > band.max)
            x = band.max;
        else if (x < band.min)
            x = band.min;
    }
}

// Equalize Voice: ramps down to 40 dB below the band's quietest level outside the band.
void equalizeVoice(WorkArray& w, const Band& b)
{
    const float sLo = (w[b.l] - b.max + 40) / static_cast<float>(b.l - b.u);
    const float sHi = b.v > b.h ? (w[b.h] - b.max + 40) / static_cast<float>(b.v - b.h) : 0.0f;
    float v = w[b.l];
    for (int k = b.l; k >= b.u; --k) {
        w[k] = v;
        v = v - sLo;
    }
    v = v + sLo;
    for (int k = b.u; k >= 0; --k)
        w[k] = v;
    v = w[b.h];
    for (int k = b.h; k <= b.v; ++k) {
        w[k] = v;
        v = v - sHi;
    }
    v = v + sHi;
    for (int k = b.v; k <= SifLastBin; ++k)
        w[k] = v;
}

// Attack Noise: ramps up to the band's quietest level outside the band.
void attackNoise(WorkArray& w, const Band& b)
{
    const float sLo = (b.max - w[b.l]) / static_cast<float>(b.l - b.u);
    const float sHi = b.v > b.h ? (b.max - w[b.h]) / static_cast<float>(b.v - b.h) : 0.0f;
    float v = w[b.l];
    for (int k = b.l; k >= b.u; --k) {
        w[k] = v;
        v = v + sLo;
    }
    for (int k = b.u; k >= 0; --k)
        w[k] = b.max;
    v = w[b.h];
    for (int k = b.h; k <= b.v; ++k) {
        w[k] = v;
        v = v + sHi;
    }
    for (int k = b.v; k <= SifLastBin; ++k)
        w[k] = b.max;
}

void applyShape(WorkArray& w, int16_t shape, const SifWidening& wide, const SifCustomRow& custom)
{
    switch (shape) {
    case 1: // Pink: 3 dB per octave down above 100 Hz
        for (int k = wide.p; k <= SifLastBin; ++k)
            w[k] = w[k] - 3.0f * log2Single(static_cast<double>(k) / wide.p);
        break;
    case 2: { // Voice: 6 dB per octave down on both sides of 500 Hz
        const int e = wide.r500;
        for (int k = e; k <= SifLastBin; ++k)
            w[k] = w[k] - 6.0f * log2Single(static_cast<double>(k) / e);
        for (int k = e; k >= 1; --k)
            w[k] = w[k] - 6.0f * log2Single(static_cast<double>(e) / k);
        break;
    }
    case 3:
        for (int k = 1; k <= SifLastBin; ++k)
            w[k] = custom[k] + w[k];
        break;
    default:
        break;
    }
}

} // namespace

SifWidening SifWideningFor(float sampleRate, float blockLength)
{
    auto bins = [&](float hz) { return common::saturateToInt16(blockLength * hz / sampleRate); };
    return {bins(300.0f), bins(500.0f), bins(100.0f)};
}

std::optional<SifTrace> BuildSifCurve(const SifTrace& inputTraceY, const SifBuildSettings& s, const SifCustomRow& custom)
{
    const SifWidening wide = SifWideningFor(s.sampleRate, s.blockLength);
    auto usable = [](int16_t bins) { return bins >= 1 && bins <= SifLastBin; };
    if (s.lowerBin < 0 || s.upperBin < s.lowerBin + 10 || s.upperBin > 459 || !usable(wide.r300) ||
        !usable(wide.r500) || !usable(wide.p))
        return std::nullopt;
    Band band{};
    band.l = s.lowerBin + 1;
    band.h = s.upperBin + 1;
    band.u = minMax(band.l - wide.r300, 0, static_cast<int16_t>(band.l));
    band.v = minMax(band.h + wide.r500, static_cast<int16_t>(band.l), SifLastBin);

    WorkArray w{};
    fillFromTrace(w, inputTraceY, band);
    if (s.mode == 0)
        equalizeVoice(w, band);
    else
        attackNoise(w, band);
    applyShape(w, s.shape, wide, custom);

    // The maximum of the bins that are kept, so that the stored curve peaks at 0 dB.
    float m = w[1];
    for (int k = 1; k <= SifLastBin; ++k)
        if (w[k] > m)
            m = w[k];
    SifTrace curve{};
    for (int j = 0; j < SifLines; ++j)
        curve[j] = w[j + 1] - m;
    return curve;
}

SifTrace SifShapeTrace(std::span<const float, SifLines> curve, int16_t amountQ15)
{
    // -200 dB: far below the plot, yet a finite point to draw (and the same bound above).
    constexpr double lowestResponse = 1e-10;
    constexpr double highestResponse = 1e10;
    const double a = amountQ15 / 32767.0;
    SifTrace y{};
    for (int i = 0; i < SifLines; ++i) {
        const double g = std::pow(10.0, static_cast<double>(curve[i] / 20.0f));
        // Without amount the stage passes the signal whatever the curve holds (a NaN too).
        double r = a == 0 ? 1 : 1 - (1 - g) * a;
        if (!(r >= lowestResponse))
            r = lowestResponse;
        else if (r > highestResponse)
            r = highestResponse;
        y[i] = static_cast<float>(-20 * std::log10(r) / static_cast<double>(0.1f));
    }
    return y;
}

SifTrace SifShapeDb(std::span<const float, SifLines> curve, int16_t amountQ15)
{
    SifTrace levels = SifShapeTrace(curve, amountQ15);
    for (float& y : levels)
        y *= -0.1f;  // the trace's 10 units per dB below the top
    return levels;
}

double SifLineHz(int16_t line, float sampleRate) { return sampleRate / 1024.0 * (line + 1); }

int16_t SifLineForHz(int16_t hz, float sampleRate)
{
    int16_t line = common::saturateToInt16(hz / (sampleRate / 1024.0) - 1);
    common::ClampInteger(line, 0, 459);
    return line;
}

int16_t SifAveragesExpFor(int16_t typed)
{
    common::ClampInteger(typed, 1, 128);
    for (int16_t b = 7; b > 0; --b)
        if (0.75 * (1 << b) <= typed)
            return b;
    return 0;
}

} // namespace panels
