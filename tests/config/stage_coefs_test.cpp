/*
 * Tests the in-program design of the four PC-designed stage types. FillDesignBuffer writes a
 * per-bin response into plane 0 of the device's IFFT buffer, and BuildDeviceStages turns that
 * response into block taps. The tests check bin placement (CentreBin rounding, band widths, curve
 * offsets) and that other types are refused. They also check that built taps match a Hann-windowed
 * cosine series computed here by referenceTaps. Further cases cover when a design is redone, the
 * linked right block, and a missing support library, which gives one error line and zeroed taps.
 */
#include "config/stage_coefs.h"
#include "config/stage_mapping.h"
#include "config/onboard_design.h"
#include "config_fixture.h"
#include "device/support_binding.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace config;
using namespace settings;

namespace {

using Plane = std::vector<float>;  // bins 0..4095 of plane 0

struct StageCoefs : configtest::ConfigFixture {
    // Writes band i of stage 1 into either the slot or the notch tables; the other pair is left
    // alone.
    void setBand(bool slot, int i, int16_t hz, int16_t width)
    {
        (slot ? m.MSlotFreq : m.MNotchFreq)(1, i) = hz;
        (slot ? m.MSlotWidth : m.MNotchWidth)(1, i) = width;
    }
    Plane plane0() const
    {
        // Copies plane 0 out so a test can compare it after later calls change the buffer.
        Plane p(IfftPlaneSize);
        for (int k = 0; k < IfftPlaneSize; ++k)
            p[k] = dev.IfftBuffer(0, k);
        return p;
    }
};

Plane filled(float value)
{
    return Plane(IfftPlaneSize, value);
}

void expectPlane(const Plane& actual, const Plane& expected, double tolerance = 0.0)
{
    // ASSERT_NEAR stops at the first bad bin, so a failure reports one bin; the default tolerance
    // of 0 demands exact equality.
    for (int k = 0; k < IfftPlaneSize; ++k)
        ASSERT_NEAR(actual[k], expected[k], tolerance) << "bin " << k;
}

// 1024 Hann-windowed taps of the linear-phase filter whose gain per bin 0..512 is `bins`,
// centred on tap 511, computed directly from the cosine series.
std::vector<double> referenceTaps(const Plane& bins)
{
    // t[n] is the real inverse DFT of a spectrum symmetric about bin 512. Bins 0 and 512 appear
    // once, with bin 512 alternating in sign because cos(pi n) is plus or minus 1, and bins 1..511
    // appear twice.
    constexpr int S = 1024, H = 512, centre = 511;
    std::vector<double> t(H);
    for (int n = 0; n < H; ++n) {
        double sum = bins[0] + bins[H] * std::cos(std::numbers::pi * n);
        for (int k = 1; k < H; ++k)
            sum += 2.0 * bins[k] * std::cos(2.0 * std::numbers::pi * k * n / S);
        t[n] = sum / S;
    }
    std::vector<double> taps(S, 0.0);
    // t is mirrored about tap 511: taps 511..1022 take t[0..511] and taps 510..0 take t[1..511].
    // Tap 1023 is the only tap not written and is zeroed below.
    for (int i = 0; i < H; ++i)
        taps[centre + i] = t[i];
    for (int i = 1; i <= centre; ++i)
        taps[centre - i] = t[i];
    taps[S - 1] = 0.0;
    // Hann weighting over denominator S - 1 = 1023.
    for (int k = 0; k < S; ++k)
        taps[k] *= 0.5 - 0.5 * std::cos(k * 6.283185526 / (S - 1));
    return taps;
}

TEST_F(StageCoefs, CentreBinRoundsTiesToEven)
{
    EXPECT_EQ(CentreBin(1000, 1024.0f, 12000.0f), 86);  // 85.33 + 0.5
    EXPECT_EQ(CentreBin(225, 1024.0f, 7200.0f), 32);    // 32.5
    // 117 x 1024 / 12000 = 9.98, and + 0.5 gives 10.48 -> 10; 128 gives 10.92 + 0.5 = 11.42 -> 11.
    EXPECT_EQ(CentreBin(117, 1024.0f, 12000.0f), 10);
    EXPECT_EQ(CentreBin(128, 1024.0f, 12000.0f), 11);
}

TEST_F(StageCoefs, MultipleNotchAndSlotBuffers)
{
    struct Band {
        int16_t hz, width;
    };
    struct Case {
        const char* what;
        bool slot;
        float sampleRate;
        std::vector<Band> bands;
        int lo, hi;  // the marked bins, or lo > hi for none
    };
    // An odd width w marks the centre and w / 2 bins either side: 86 plus or minus 2, and 32 plus
    // or minus 1. Width 4 marks 8..12 on centre 10 but 10..12 on centre 11. At 10 Hz the centre is
    // 0.85 + 0.5 -> 1, and width 9 would reach bin -3, so the range stops at bin 0.
    const Case cases[] = {
        {"1000 Hz width 5", false, 12000.0f, {{1000, 5}}, 84, 88},
        {"225 Hz width 3", false, 7200.0f, {{225, 3}}, 31, 33},
        {"width 4 on an even centre", false, 12000.0f, {{117, 4}}, 8, 12},
        {"width 4 on an odd centre", false, 12000.0f, {{128, 4}}, 10, 12},
        {"cut at bin 0", false, 12000.0f, {{10, 9}}, 0, 5},
        {"all bands off", false, 12000.0f, {}, 1, 0},
        {"one slot", true, 12000.0f, {{1000, 5}}, 84, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        m.StageType[1] = c.slot ? ftMultipleSlot : ftMultipleNotch;
        lim.SampleRate = c.sampleRate;
        dev.IfftBuffer.fill(0.25f);  // stale values of an earlier design
        for (std::size_t i = 0; i < c.bands.size(); ++i)
            setBand(c.slot, static_cast<int>(i) + 1, c.bands[i].hz, c.bands[i].width);
        ASSERT_TRUE(FillDesignBuffer(m, lim, dev, 1));
        // Across the whole plane a notch buffer holds 1 in its marked bins and 0 elsewhere; a slot
        // buffer holds the reverse.
        Plane expected = filled(c.slot ? 1.0f : 0.0f);
        for (int k = c.lo; k <= c.hi; ++k)
            expected[k] = c.slot ? 0.0f : 1.0f;
        expectPlane(plane0(), expected);
    }
}

TEST_F(StageCoefs, MultipleSlotWithEveryBandOffPassesEverything)
{
    m.StageType[1] = ftMultipleSlot;
    setBand(true, 3, 0, 9);  // a width without a frequency is off
    ASSERT_TRUE(FillDesignBuffer(m, lim, dev, 1));
    Plane expected = filled(1.0f);
    // With no band on, bins 0..1023 hold 0 and every bin from 1024 on holds 1.
    std::fill(expected.begin(), expected.begin() + 1024, 0.0f);
    expectPlane(plane0(), expected);
}

// The buffer holds 1 - g: 0 dB -> 0, -6.0206 dB (g = 1/2) -> 0.5, -20 dB (g = 0.1) -> 0.9,
// -40 dB -> 0.99, -60 dB -> 0.999, -3.0103 dB (g = 0.70711) -> 0.29289.
TEST_F(StageCoefs, SpectralInverseLineGoesToTheNextBin)
{
    m.StageType[1] = ftSpectralInverse;
    // The whole curve is zeroed so only the lines set below differ from 0 dB.
    m.SifCurve.fill(0.0f);
    m.SifCurve(1, 0) = -20.0f;
    m.SifCurve(1, 1) = -6.0206f;
    m.SifCurve(1, 2) = -40.0f;
    m.SifCurve(1, 458) = -3.0103f;
    m.SifCurve(1, 459) = -60.0f;
    m.SifCurve(1, 460) = -20.0f;  // beyond the last line: not used
    ASSERT_TRUE(FillDesignBuffer(m, lim, dev, 1));
    Plane expected = filled(1.0f);
    std::fill(expected.begin(), expected.begin() + 461, 0.0f);
    expected[0] = 0.9f;  // bin 0 repeats bin 1
    expected[1] = 0.9f;
    expected[2] = 0.5f;
    expected[3] = 0.99f;
    expected[459] = 0.29289f;
    expected[460] = 0.999f;
    // Expected values such as 0.29289 are rounded, hence the tolerance.
    expectPlane(plane0(), expected, 1e-5);

    // A flat 0 dB curve passes everything it covers.
    m.SifCurve.fill(0.0f);
    ASSERT_TRUE(FillDesignBuffer(m, lim, dev, 1));
    expected = filled(1.0f);
    std::fill(expected.begin(), expected.begin() + 461, 0.0f);
    expectPlane(plane0(), expected);
}

TEST_F(StageCoefs, HiResPointGoesToItsOwnBin)
{
    m.StageType[1] = ftHiResGraphic;
    m.HiResCurve.fill(0.0f);
    m.HiResCurve(1, 0) = -20.0f;
    m.HiResCurve(1, 1) = -6.0206f;
    m.HiResCurve(1, 229) = -3.0103f;
    m.HiResCurve(1, 459) = -40.0f;
    m.HiResCurve(1, 460) = -20.0f;  // beyond the last point: not used
    ASSERT_TRUE(FillDesignBuffer(m, lim, dev, 1));
    Plane expected = filled(1.0f);
    // Point k goes to bin k for points 0..459, so bins 0..459 are written and bins from 460 hold
    // 1.
    std::fill(expected.begin(), expected.begin() + 460, 0.0f);
    expected[0] = 0.9f;
    expected[1] = 0.5f;
    expected[229] = 0.29289f;
    expected[459] = 0.99f;
    expectPlane(plane0(), expected, 1e-5);
}

TEST_F(StageCoefs, OtherTypesAreNotDesigned)
{
    // A preset of 0.5 shows that a refused type leaves the buffer untouched.
    dev.IfftBuffer.fill(0.5f);
    for (int16_t type : {ftRefCanceller, ftLowpass, ftNotch, ftGraphic20Band, ftCompressorExpander}) {
        m.StageType[1] = type;
        EXPECT_FALSE(FillDesignBuffer(m, lim, dev, 1)) << "type " << type;
    }
    expectPlane(plane0(), filled(0.5f));
}

TEST_F(StageCoefs, DesignedTapsMatchADirectComputation)
{
    for (int16_t type : {ftMultipleNotch, ftMultipleSlot, ftSpectralInverse, ftHiResGraphic}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        reset();
        // Every other stage is Lowpass, so stage 2 is the only one with a PC design.
        m.StageType.fill(ftLowpass);
        m.StageType[2] = type;
        // Band, slot and curve data are all set whatever the type, so each of the four types gets
        // a non-trivial response; the comma operator writes both fields of a band on one line.
        m.MNotchFreq(2, 1) = 1000, m.MNotchWidth(2, 1) = 5;
        m.MNotchFreq(2, 2) = 2500, m.MNotchWidth(2, 2) = 21;
        m.MSlotFreq(2, 1) = 700, m.MSlotWidth(2, 1) = 11;
        for (int k = 0; k <= 512; ++k) {
            m.SifCurve(2, k) = -0.05f * static_cast<float>(k % 300);
            m.HiResCurve(2, k) = k < 200 ? -12.0f : -3.0f;
        }
        ASSERT_TRUE(FillDesignBuffer(m, lim, dev, 2));
        // The expected taps come from the buffer FillDesignBuffer just wrote; the build below
        // designs stage 2 again from the same model.
        const std::vector<double> reference = referenceTaps(plane0());

        // -1 marks the request. The build consumes it (back to 0) and marks the block's taps for
        // sending (CoefsPending -1).
        dev.BuildRequested[2] = -1;
        FlagAllStagesChanged(dev);
        BuildDeviceStages(m, lim, dev, old);
        EXPECT_EQ(dev.CoefsPending[2], -1);
        EXPECT_EQ(dev.BuildRequested[2], 0);
        // Matches referenceTaps, which leaves tap 1023 at 0.
        EXPECT_EQ(dev.BlockCoefs(2, 1023), 0.0f);
        for (int k = 0; k < GeneralTaps; ++k)
            ASSERT_NEAR(dev.BlockCoefs(2, k), reference[k], 1e-6) << "tap " << k;
    }
}

// A notch covering bins 0..512 asks for 1 in every bin: the inverse transform of a flat response
// is one tap of 1 at the centre (511), weighted by the Hann window there,
// 0.5 - 0.5 cos(511 x 6.283185526 / 1023) = 0.9999976; every other tap is 0.
// At 12000 Hz, 3000 Hz is bin 3000 x 1024 / 12000 + 0.5 = 256.5 -> 256 (ties to even); width 1025
// reaches 512 bins either side.
TEST_F(StageCoefs, FlatResponseGivesOneCentreTap)
{
    // Mono, so stage 2 is block 2.
    m.StageType.fill(ftLowpass);
    m.StageType[2] = ftMultipleNotch;
    lim.SampleRate = 12000.0f;
    m.MNotchFreq(2, 1) = 3000, m.MNotchWidth(2, 1) = 1025;
    dev.BuildRequested[2] = -1;
    FlagAllStagesChanged(dev);
    BuildDeviceStages(m, lim, dev, old);
    ASSERT_EQ(dev.CoefsPending[2], -1);
    for (int k = 0; k < GeneralTaps; ++k)
        ASSERT_NEAR(dev.BlockCoefs(2, k), k == 511 ? 0.9999976 : 0.0, 1e-6) << "tap " << k;
}

TEST_F(StageCoefs, RebuildWithoutRequestKeepsTheTaps)
{
    m.StageType.fill(ftLowpass);
    m.StageType[1] = ftHiResGraphic;
    // The first build designs because of the request. The second build has a new curve but no
    // request, so it must leave CoefsPending at 0 and the taps as they were.
    dev.BuildRequested[1] = -1;
    FlagAllStagesChanged(dev);
    BuildDeviceStages(m, lim, dev, old);
    ASSERT_EQ(dev.CoefsPending[1], -1);
    const auto designed = dev.BlockCoefs;

    m.HiResCurve.fill(-20.0f);
    FlagAllStagesChanged(dev);
    BuildDeviceStages(m, lim, dev, old);
    EXPECT_EQ(dev.CoefsPending[1], 0);
    EXPECT_EQ(dev.BlockCoefs, designed);

    // A request on a type the unit designs is consumed without a design.
    m.StageType[3] = ftNotch;
    dev.BuildRequested[3] = -1;
    FlagAllStagesChanged(dev);
    BuildDeviceStages(m, lim, dev, old);
    EXPECT_EQ(dev.BuildRequested[3], 0);
    EXPECT_EQ(dev.CoefsPending[3], 0);
    EXPECT_EQ(dev.BlockCoefs, designed);
}

TEST_F(StageCoefs, StereoLinkedDesignsTheLeftBlockOnly)
{
    // With NumFilters 3 in Stereo Linked, stage 1 is block 1 and its copy, stage 4, is block 2.
    m.ChannelConfig = cmStereoLinked;
    m.NumFilters = 3;
    m.StageType.fill(ftLowpass);
    m.StageType[1] = ftMultipleNotch;
    m.MNotchFreq(1, 1) = 1000, m.MNotchWidth(1, 1) = 5;
    dev.BuildRequested[1] = -1;
    FlagAllStagesChanged(dev);
    BuildDeviceStages(m, lim, dev, old);
    // The link copies the type to stage 4, yet only block 1 gets taps: block 2's centre tap stays
    // 0 and nothing is pending for it.
    EXPECT_EQ(m.StageType[4], ftMultipleNotch);
    EXPECT_EQ(dev.CoefsPending[1], -1);
    EXPECT_EQ(dev.CoefsPending[2], 0);
    EXPECT_NE(dev.BlockCoefs(1, 511), 0.0f);
    EXPECT_EQ(dev.BlockCoefs(2, 511), 0.0f);
}

// Without the support library a design has no taps: nothing is left from an earlier design and
// nothing is marked for sending, and one line on standard error names the block.
TEST_F(StageCoefs, WithoutTheLibraryADesignHasNoTaps)
{
    // The program's folder holds no library while the test runs.
    struct NoLibrary {
        // folder is built before previous, so the empty folder exists before setProgramFolder
        // points at it. The destructor restores the previous folder function even when an
        // assertion ends the test early.
        testsupport::TempDir folder;
        device::ProgramFolderFn previous = device::setProgramFolder([this] { return folder.path(); });
        ~NoLibrary() { device::setProgramFolder(previous); }
    } noLibrary;
    struct Case {
        const char* what;
        int block, taps;
        std::function<bool()> design;  // false when the transform could not be had
    };
    const Case cases[] = {
        {"Multiple Notch stage", 1, GeneralTaps,
         [&] {
             m.StageType[1] = ftMultipleNotch;
             m.MNotchFreq(1, 1) = 1000, m.MNotchWidth(1, 1) = 5;
             dev.BuildRequested[1] = -1;
             SynthesizeStageCoefs(m, lim, dev, 1, 1);
             // The request is consumed even though no taps could be made.
             EXPECT_EQ(dev.BuildRequested[1], 0);
             return dev.CoefsPending[1] != 0;
         }},
        {"Hi-Res stage", 1, GeneralTaps,
         [&] {
             m.StageType[1] = ftHiResGraphic;
             dev.BuildRequested[1] = -1;
             SynthesizeStageCoefs(m, lim, dev, 1, 1);
             return dev.CoefsPending[1] != 0;
         }},
        {"Spectral Graphic equaliser", 9, 256, [&] { return DesignSpectralGraphic(m, dev, lim, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // Every tap is set to 0.5 and CoefsPending[1] is set, so the checks below show that the
        // failed design clears them.
        for (int k = 0; k < c.taps; ++k)
            dev.BlockCoefs(c.block, k) = 0.5f;  // an earlier design
        dev.CoefsPending[1] = -1;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.design());
        const std::string errors = testing::internal::GetCapturedStderr();
        // Exactly one newline may appear in the captured text, and rfind at position 0 tests that
        // the text starts with the block's prefix.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("Block " + std::to_string(c.block) + " has no filter: ", 0), 0u) << errors;
        for (int k = 0; k < c.taps; ++k)
            ASSERT_EQ(dev.BlockCoefs(c.block, k), 0.0f) << "tap " << k;
    }
}

} // namespace
