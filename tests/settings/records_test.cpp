/*
 * Checks the storage layer of the settings model. A value-initialised ConfigModel must be zero,
 * and its indexed arrays throw std::out_of_range outside their own bounds. Default DSP limits
 * start at the highest sample rate, and the fixed records serialise to little-endian bytes field
 * by field. ToBytes and ReadBytes are used as a pair, so each byte-layout test also round-trips
 * its record.
 */
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using namespace settings;

TEST(ConfigModel, ValueInitialisedIsAllZero)
{
    // Build the model over garbage so that any member that is not zeroed shows.
    auto storage = std::make_unique<std::byte[]>(sizeof(ConfigModel));
    std::memset(storage.get(), 0xAB, sizeof(ConfigModel));
    // Placement new over bytes set to 0xAB, so a member that value-initialisation failed to zero
    // would show up instead of happening to read as zero.
    auto* m = new (storage.get()) ConfigModel{};
    EXPECT_TRUE(m->SetupDescription.empty());
    EXPECT_TRUE(m->WorkingFolder.empty());
    const auto* bytes = reinterpret_cast<const unsigned char*>(m);
    // Only the bytes from ComPort to the end are checked byte by byte; the two strings are checked
    // through empty() instead.
    const std::size_t from = offsetof(ConfigModel, ComPort);
    EXPECT_TRUE(std::all_of(bytes + from, bytes + sizeof(ConfigModel), [](unsigned char b) { return b == 0; }));
    // Explicit destructor call pairing the placement new. The unique_ptr frees only the raw
    // storage.
    m->~ConfigModel();
}

TEST(ConfigModel, KeepsTheIndexRanges)
{
    ConfigModel& m = Model();
    // Each array keeps its own bounds: StageType accepts 1..6, SifCurve's second index 0..512,
    // MNotchFreq's second starts at 1, and AdaptiveCoefs covers 0..8191.
    EXPECT_NO_THROW(m.StageType[6]);
    EXPECT_THROW(m.StageType[0], std::out_of_range);
    EXPECT_NO_THROW(m.SifCurve(6, 512));
    EXPECT_THROW(m.SifCurve(6, 513), std::out_of_range);
    EXPECT_NO_THROW(m.MNotchFreq(1, 16));
    EXPECT_THROW(m.MNotchFreq(1, 0), std::out_of_range);
    EXPECT_NO_THROW(m.BlockParQ(10, 3));
    EXPECT_NO_THROW(m.AdaptiveCoefs[8191]);
    EXPECT_THROW(m.AdaptiveCoefs[8192], std::out_of_range);
    EXPECT_NO_THROW(m.InputLevelPos[0]);
    EXPECT_THROW(m.BlockAtten[9], std::out_of_range);
    EXPECT_NO_THROW(m.AsifCustomCurve(2, 460));
}

TEST(DspLimits, StartWithTheHighestSampleRate)
{
    const config::DspLimits lim{};
    EXPECT_EQ(lim.SampleRate, 36000.0f);
    EXPECT_EQ(lim.BandwidthHz, 0);
    EXPECT_EQ(lim.AdMaxTaps[6], 0);
    // Limits() hands back the same object on every call.
    EXPECT_EQ(&config::Limits(), &config::Limits());
}

TEST(RecordBytes, NoiseParamsAreLittleEndianFieldByField)
{
    NoiseParams p{};
    p.controlFlag = 1;
    // Four distinct bytes make the order visible: the least significant, 04, must land first, at
    // offset 4.
    p.minimizationBuffers = 0x01020304;
    p.signalAveraging = 1.0f;  // 0x3F800000
    p.noiseSubtractionFloor = -2.0f;  // 0xC0000000
    p.spare28[19] = 0x5A;
    const auto b = ToBytes(p);
    // controlFlag fills bytes 0..3, buffers 4..7, signalAveraging 8..11, the floor 24..27 and the
    // 20 spares 28..47, giving 48 bytes with no padding.
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[4], 0x04);
    EXPECT_EQ(b[7], 0x01);
    EXPECT_EQ(b[8], 0x00);
    EXPECT_EQ(b[11], 0x3F);
    EXPECT_EQ(b[10], 0x80);
    EXPECT_EQ(b[27], 0xC0);
    EXPECT_EQ(b[47], 0x5A);
    NoiseParams q{};
    ReadBytes(q, b);
    EXPECT_EQ(q, p);
}

TEST(RecordBytes, BroadbandDataAndAsifRoundTrip)
{
    auto bb = std::make_unique<BroadbandData>();
    bb->header.minimizationBuffers = 72;
    // Each i * 0.25 is exact in float, so the last entry is 131 * 0.25 = 32.75 with no rounding.
    for (long i = 0; i < NoiseEqValueCount; ++i)
        bb->noiseEqVals[i] = static_cast<float>(i) * 0.25f;
    bb->spare576[191] = 7;
    const auto bbBytes = ToBytes(*bb);
    EXPECT_EQ(bbBytes[4], 72);
    // noiseEqVals(131) = 32.75 = 0x42030000 at offset 48 + 4 * 131.
    EXPECT_EQ(bbBytes[48 + 4 * 131 + 3], 0x42);
    EXPECT_EQ(bbBytes[48 + 4 * 131 + 2], 0x03);
    // The last spare byte: a 48-byte header plus 132 * 4 = 576 bytes, then 192 spares ending at
    // byte 767.
    EXPECT_EQ(bbBytes[767], 7);
    auto bb2 = std::make_unique<BroadbandData>();
    ReadBytes(*bb2, bbBytes);
    EXPECT_EQ(*bb2, *bb);

    auto a = std::make_unique<AsifSettings>();
    a->alwaysOne = 1;
    a->nyquistHz = 3600;
    a->outputShape = 3;
    a->adaptRate = 0.5f;  // 0x3F000000
    a->shapingCurve[0] = 2.0f;  // 0x40000000
    a->solutionData[511] = 4.0f;  // 0x40800000
    a->tailValue = 1.0f;
    a->spare36[7] = 9;
    a->spare4180[43] = 0xEE;
    const auto ab = ToBytes(*a);
    // Offsets follow the field layout: Nyquist at 4, adaptRate ending at 15, spares from 36,
    // outputShape at 44, shapingCurve from 48, solutionData from 2112, tailValue ending at 4179
    // and the last spare at 4223.
    EXPECT_EQ(ab[4], 0x10);  // 3600 = 0x0E10
    EXPECT_EQ(ab[5], 0x0E);
    EXPECT_EQ(ab[15], 0x3F);
    EXPECT_EQ(ab[43], 9);
    EXPECT_EQ(ab[44], 3);
    EXPECT_EQ(ab[51], 0x40);
    EXPECT_EQ(ab[2112 + 4 * 511 + 3], 0x40);
    EXPECT_EQ(ab[2112 + 4 * 511 + 2], 0x80);
    EXPECT_EQ(ab[4179], 0x3F);
    EXPECT_EQ(ab[4223], 0xEE);
    auto a2 = std::make_unique<AsifSettings>();
    ReadBytes(*a2, ab);
    EXPECT_EQ(*a2, *a);
}
