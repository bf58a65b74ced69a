// FIR design by inverse transform, checked against a long-double direct transform of the same steps.
#include "device/support_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Each plane holds this many floats; every design below hands CalculateIFFT two planes laid end to
// end.
constexpr std::size_t plane = support::ifftPlaneSize;
constexpr long double windowTwoPi = 6.283185526L;  // the constant the design uses for its windows

using Gains = std::vector<double>;  // bins 0 (DC) to S/2 (Nyquist)

// Holds the stage count CalculateIFFT returns and the zeroed two-plane buffer it works on in
// place; p0 points at the first plane, p1 at index plane, where the second starts.
struct Design {
    std::int16_t stages = 0;
    std::vector<float> data = std::vector<float>(2 * plane, 0.0f);
    const float* p0() const { return data.data(); }
    const float* p1() const { return data.data() + plane; }
};

// Only the first gains.size() floats of the first plane carry gains, bins 0 to S/2; everything
// else stays zero unless a test fills it, and the return value is kept as the stage count.
Design design(int taps, int window, const Gains& gains)
{
    Design d;
    std::copy(gains.begin(), gains.end(), d.data.begin());
    d.stages = device::CalculateIFFT(std::int16_t(taps), std::int16_t(window), d.data.data());
    return d;
}

// The periodic impulse response of the mirrored spectrum: t[m] = (1/S)(G0 + (-1)^m G_H + 2 sum G_k cos(2 pi k m / S)).
std::vector<long double> impulseResponse(const Gains& gains, int size)
{
    // The cosine table is built once per size; because cos(2 pi k m / S) repeats with period S,
    // entry (k m) mod S serves every product.
    const long double twoPi = 2 * std::acos(-1.0L);
    std::vector<long double> cosines(size);
    for (int j = 0; j < size; ++j)
        cosines[j] = std::cos(twoPi * j / size);
    const int half = size / 2;
    std::vector<long double> t(size);
    for (int m = 0; m < size; ++m) {
        // DC and Nyquist bins appear once, the Nyquist bin with alternating sign; every other bin
        // appears twice in the mirrored spectrum, hence the factor 2. For gains {1, 0.5, 0.25} and
        // S = 4: t[0] = (1 + 0.25 + 1)/4 = 0.5625 and t[1] = (1 - 0.25 + 0)/4 = 0.1875.
        long double sum = gains[0] + (m % 2 ? -1.0L : 1.0L) * gains[half];
        for (int k = 1; k < half; ++k)
            sum += 2 * gains[k] * cosines[std::size_t(k) * m % size];
        t[m] = sum / size;
    }
    return t;
}

// Window 0 is Hamming, 1 Hann, 2 Blackman, and any other value leaves the tap unscaled; the angle
// steps by the design's constant over taps - 1, so tap k of 1024 taps uses k/1023 of it.
long double windowValue(int window, int k, int taps)
{
    const long double w = windowTwoPi / (taps - 1);
    switch (window) {
    case 0: return 0.54L - 0.46L * std::cos(k * w);
    case 1: return 0.5L - 0.5L * std::cos(k * w);
    case 2: return 0.42L - 0.5L * std::cos(k * w) + 0.08L * std::cos(2 * k * w);
    default: return 1.0L;
    }
}

// Smallest power of two not below taps: 4 stays 4, 5 gives 8, 246 gives 256.
int sizeFor(int taps)
{
    int size = 1;
    while (size < taps)
        size *= 2;
    return size;
}

// Fills bins 0 to size/2 inclusive, so size/2 + 1 values, passing the bin and the half-size so
// that one shape scales to every length.
Gains gainsOf(int size, const std::function<double(int, int)>& gain)
{
    Gains g(size / 2 + 1);
    for (int k = 0; k <= size / 2; ++k)
        g[k] = gain(k, size / 2);
    return g;
}

double peak(const std::vector<long double>& values)
{
    // Starting at 1 keeps the tolerance derived from this at 1e-6 or more, even for small
    // responses.
    long double m = 1;
    for (long double v : values)
        m = std::max(m, std::fabs(v));
    return double(m);
}

} // namespace

TEST(CalculateIFFT, UnitGainsGiveACentredImpulse)
{
    // With all gains 1 the response is a unit impulse at m = 0, placed at the centre tap 1024/2 -
    // 1 = 511; the Hann window peaks at 511.5, so tap 511 comes out just under 1. The last tap,
    // 1023, is expected to be zero.
    const Design d = design(1024, support::fwHann, Gains(513, 1.0));
    EXPECT_EQ(d.stages, 10);
    EXPECT_NEAR(d.p0()[511], 0.9999976, 5e-7);
    EXPECT_EQ(d.p0()[1023], 0.0f);
    for (int k = 0; k < 1024; ++k) {
        if (k != 511) {
            ASSERT_LT(std::fabs(d.p0()[k]), 1e-6) << "tap " << k;
        }
    }
}

TEST(CalculateIFFT, EqualiserLengthReadsOnlyItsBins)
{
    // 246 taps round up to 256 points, 8 stages and bins 0 to 128; the centre tap is 246/2 - 1 =
    // 122.
    const Design clean = design(246, support::fwHann, Gains(129, 1.0));
    EXPECT_EQ(clean.stages, 8);
    EXPECT_NEAR(clean.p0()[122], 0.99996, 5e-6);
    EXPECT_EQ(clean.p0()[245], 0.0f);

    // Whatever lies beyond bin 128 and in the second plane has no effect.
    Design noisy;
    // Every float of both planes is set to 7.25 before the 129 real bins are overwritten, so equal
    // first-plane results show that nothing else was read.
    std::fill(noisy.data.begin(), noisy.data.end(), 7.25f);
    std::fill(noisy.data.begin(), noisy.data.begin() + 129, 1.0f);
    EXPECT_EQ(device::CalculateIFFT(246, support::fwHann, noisy.data.data()), 8);
    EXPECT_TRUE(std::equal(clean.p0(), clean.p0() + 256, noisy.p0()));
}

TEST(CalculateIFFT, QuarterBandLowPassIsSymmetricAndPassesDc)
{
    // Bins 0 to 128 of 512 pass, a quarter of the band. With tap 511 as the centre, taps 511 - i
    // and 511 + i must match for i up to 510, and the taps should sum to the gain at DC, which is
    // 1.
    const Design d = design(1024, support::fwHann, gainsOf(1024, [](int k, int) { return k <= 128 ? 1.0 : 0.0; }));
    EXPECT_EQ(d.stages, 10);
    for (int i = 1; i <= 510; ++i)
        ASSERT_NEAR(d.p0()[511 - i], d.p0()[511 + i], 1e-5) << i;
    EXPECT_NEAR(std::accumulate(d.p0(), d.p0() + 1024, 0.0), 1.0, 1e-5);
}

TEST(CalculateIFFT, FourTapsWithoutWindowAreTheResponseAroundItsCentre)
{
    // Window 3 applies no window; with 4 taps the centre is 4/2 - 1 = 1, so taps 0, 1 and 2 are
    // t[1], t[0] and t[1] from the formula above, and tap 3 is zero.
    const Design d = design(4, 3, {1.0, 0.5, 0.25});
    EXPECT_EQ(d.stages, 2);
    const float t0 = (1.0f + 2 * 0.5f + 0.25f) / 4;
    const float t1 = (1.0f - 0.25f) / 4;
    EXPECT_NEAR(d.p0()[0], t1, 1e-7);
    EXPECT_NEAR(d.p0()[1], t0, 1e-7);
    EXPECT_NEAR(d.p0()[2], t1, 1e-7);
    EXPECT_EQ(d.p0()[3], 0.0f);
}

TEST(CalculateIFFT, MatchesTheDirectTransform)
{
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> level(0.0, 2.0);
    struct Shape {
        const char* name;
        std::function<double(int, int)> gain;
    };
    const Shape shapes[] = {
        {"ones", [](int, int) { return 1.0; }},
        {"low-pass", [](int k, int half) { return k <= half / 4 ? 1.0 : 0.0; }},
        {"random", [&](int, int) { return level(random); }},
        {"+-30 dB", [](int k, int half) { return std::pow(10.0, 1.5 * std::sin(3.0 * M_PI * k / half)); }},
    };
    const int lengths[] = {4, 5, 6, 246, 512, 1024, 4096};
    const int windows[] = {0, 1, 2, 3};

    for (const int taps : lengths) {
        const int size = sizeFor(taps);
        const int stages = std::countr_zero(unsigned(size));
        // Centre tap: tap k is expected to be t[|k - h|] times the window. For 5 taps, h = 1 and
        // size 8, so taps 0 to 3 are t[1], t[0], t[1] and t[2], and tap 4 is zero.
        const int h = taps / 2 - 1;
        for (const Shape& shape : shapes) {
            const Gains gains = gainsOf(size, shape.gain);
            const std::vector<long double> t = impulseResponse(gains, size);
            // The bound scales with the largest response value, so the +-30 dB shape gets a
            // proportionate tolerance.
            const double tolerance = 1e-6 * peak(t);
            for (const int window : windows) {
                SCOPED_TRACE(testing::Message() << taps << " taps, " << shape.name << ", window " << window);
                const Design d = design(taps, window, gains);
                ASSERT_EQ(d.stages, stages);
                // Unwindowed taps stay in the plane the transform ended in.
                const bool inSecondPlane = window == 3 && stages % 2 == 1;
                // With window 3 and an odd stage count, such as 5 taps (3 stages) or 512 taps (9),
                // the taps are expected in the second plane; in every other case they are expected
                // in the first.
                const float* taps_ = inSecondPlane ? d.p1() : d.p0();
                for (int k = 0; k < taps - 1; ++k)
                    ASSERT_NEAR(taps_[k], double(t[std::abs(k - h)] * windowValue(window, k, taps)), tolerance)
                        << "tap " << k;
                EXPECT_EQ(taps_[taps - 1], 0.0f);
                // Beyond the taps the first plane keeps the transform, scaled or (odd stage counts) not.
                const int from = inSecondPlane ? 0 : taps;
                const double scale = stages % 2 == 1 ? size : 1;
                for (int i = from; i < size; ++i)
                    ASSERT_NEAR(d.p0()[i], double(t[i] * scale), tolerance * scale) << "element " << i;
            }
        }
    }
}

TEST(CalculateIFFT, LengthsOutsideTheRangeTouchNothing)
{
    std::vector<float> data(2 * plane);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = float(i % 97) * 0.5f;
    const std::vector<float> before = data;
    // Accepted lengths run from 4 to 4096; each length outside that range, the int16 extremes
    // included, must return 0 and change nothing.
    for (const std::int16_t taps : {-32768, -1, 0, 1, 2, 3, 4097, 8192, 32767}) {
        EXPECT_EQ(device::CalculateIFFT(taps, support::fwHann, data.data()), 0) << taps;
        EXPECT_EQ(data, before) << taps;
    }
    // A null buffer is refused with 0 as well.
    EXPECT_EQ(device::CalculateIFFT(1024, support::fwHann, nullptr), 0);
}
