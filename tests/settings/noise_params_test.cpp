/*
 * Tests the noise-reduction parameter records and the broadband record built around them. The six
 * bandwidth presets are compared bit for bit. The smoothed preset is recognised at one bandwidth
 * or at any bandwidth. Limiting, copying and equality are checked, and the text form must
 * round-trip exactly. DefaultNoiseParams and SmoothedNoiseParams fill a record for a bandwidth
 * index from 0 to 5, and MatchNoiseParamsToBandwidth rewrites a record to another index's preset
 * of the same kind. InitBbData either fills the whole broadband record or throws before changing
 * it, and WriteNoiseParams and ReadNoiseParams share a one-value-per-line layout through
 * ValueWriter and ValueReader.
 */
#include "settings/app_error.h"
#include "settings/noise_params.h"
#include "settings/value_stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace settings;

namespace {

// Reinterprets the float's storage as its 32-bit pattern, so the expected preset values below can
// be written as exact hex patterns and compared to the last bit.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

} // namespace

// Each bandwidth index has its own buffer count and averaging value. The two presets share every
// other field and differ only in the averaging value.
TEST(NoiseParams, PresetsForEveryBandwidthBitForBit)
{
    struct Case {
        int16_t bandwidth;
        int32_t buffers;
        uint32_t off;
        uint32_t on;
    };
    // One row per bandwidth index: the minimization buffer count, then the bit patterns of
    // signalAveraging without and with smoothing.
    const Case cases[] = {
        {0, 14, 0x3F735415, 0x3F564E0E}, {1, 24, 0x3F7851EC, 0x3F66196A}, {2, 29, 0x3F799575, 0x3F6A39FC},
        {3, 36, 0x3F7ADAA4, 0x3F6E6D82}, {4, 48, 0x3F7C217A, 0x3F72B452}, {5, 72, 0x3F7D69FA, 0x3F770EC5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandwidth);
        NoiseParams off{};
        NoiseParams on{};
        // The spare bytes are filled with 0xFF before the preset is applied, so the zero check
        // below shows that DefaultNoiseParams clears them rather than leaving them as they were.
        off.spare28.fill(0xFF);
        DefaultNoiseParams(off, c.bandwidth);
        SmoothedNoiseParams(on, c.bandwidth);
        for (const NoiseParams* p : {&off, &on}) {
            EXPECT_EQ(p->controlFlag, 0);
            EXPECT_EQ(p->minimizationBuffers, c.buffers);
            // In both presets averageSpectrum carries exactly the value of signalAveraging.
            EXPECT_EQ(p->signalAveraging, p->averageSpectrum);
            EXPECT_EQ(p->noiseAverage, 0.0f);
            EXPECT_EQ(p->noiseEstCompensation, 0.7f);
            EXPECT_EQ(p->noiseSubtractionFloor, 1.0E-5f);
            EXPECT_EQ(p->spare28, (std::array<uint8_t, 20>{}));
        }
        EXPECT_EQ(bits(off.signalAveraging), c.off);
        EXPECT_EQ(bits(on.signalAveraging), c.on);
    }
}

TEST(NoiseParams, SmoothedPresetIsRecognisedExactlyOrAtSevenDigits)
{
    NoiseParams on2{};
    SmoothedNoiseParams(on2, 2);
    EXPECT_TRUE(IsSmoothedNoiseParams(on2, 2));
    // The same record is refused at index 3, whose preset has a different buffer count and
    // averaging value.
    EXPECT_FALSE(IsSmoothedNoiseParams(on2, 3));

    NoiseParams off2{};
    DefaultNoiseParams(off2, 2);
    EXPECT_FALSE(IsSmoothedNoiseParams(off2, 2));

    // A single nonzero spare byte, or a set control flag, is enough to stop a record counting as
    // the preset.
    NoiseParams spare = on2;
    spare.spare28[7] = 1;
    EXPECT_FALSE(IsSmoothedNoiseParams(spare, 2));

    NoiseParams flag = on2;
    flag.controlFlag = 1;
    EXPECT_FALSE(IsSmoothedNoiseParams(flag, 2));

    // A file written with 7 significant digits reads back a neighbouring float at 8 kHz.
    NoiseParams on3{};
    SmoothedNoiseParams(on3, 3);
    NoiseParams fromOldFile = on3;
    fromOldFile.signalAveraging = 0.9313585f;
    fromOldFile.averageSpectrum = 0.9313585f;
    // Guards the premise: the 7-digit value really is a different float from the preset, so the
    // match accepted below is a tolerance and not plain equality.
    ASSERT_NE(fromOldFile.signalAveraging, on3.signalAveraging);
    EXPECT_TRUE(IsSmoothedNoiseParams(fromOldFile, 3));
    // One unit in the 7th digit is another value.
    fromOldFile.signalAveraging = 0.9313586f;
    EXPECT_FALSE(IsSmoothedNoiseParams(fromOldFile, 3));
}

// A record made at any bandwidth becomes the 11 kHz preset of the same choice: 48 buffers and
// 0.97^0.5 (0x3F7C217A) without smoothing, 0.8988253^0.5 (0x3F72B452) with it.
TEST(NoiseParams, AnyBandwidthsPresetMatchesTheCurrentOne)
{
    // make builds the record. smoothed is the answer IsSmoothedNoiseParamsOfAnyBandwidth must
    // give, and it also decides which 11 kHz preset the record becomes.
    struct Case {
        const char* name;
        std::function<void(NoiseParams&)> make;
        bool smoothed;
    };
    // Each factory captures the bandwidth index by value, so the callback it returns stays usable
    // after the factory lambda has returned.
    const auto smoothedAt = [](int16_t bw) { return [bw](NoiseParams& p) { SmoothedNoiseParams(p, bw); }; };
    const auto defaultAt = [](int16_t bw) { return [bw](NoiseParams& p) { DefaultNoiseParams(p, bw); }; };
    const Case cases[] = {
        {"smoothed 3.2 kHz", smoothedAt(0), true},
        {"smoothed 5.4 kHz", smoothedAt(1), true},
        {"smoothed 6.5 kHz", smoothedAt(2), true},
        {"smoothed 8 kHz", smoothedAt(3), true},
        {"smoothed 11 kHz", smoothedAt(4), true},
        {"smoothed 16 kHz", smoothedAt(5), true},
        {"smoothed 8 kHz at 7 digits",
         [](NoiseParams& p) {
             // SetNoiseParams takes the fields in record order: flag, buffers, signalAveraging,
             // averageSpectrum, noiseAverage, compensation, floor.
             SetNoiseParams(p, 0, 36, 0.9313585f, 0.9313585f, 0.0f, 0.7f, 1.0E-5f);
         },
         true},
        {"default 3.2 kHz", defaultAt(0), false},
        {"default 16 kHz", defaultAt(5), false},
        {"smoothed 8 kHz with 17 buffers",
         [](NoiseParams& p) {
             SmoothedNoiseParams(p, 3);
             // No preset uses 17 buffers, so the record is not recognised and falls to the
             // unsmoothed 11 kHz preset.
             p.minimizationBuffers = 17;
         },
         false},
        {"smoothed 8 kHz with the flag set",
         [](NoiseParams& p) {
             SmoothedNoiseParams(p, 3);
             p.controlFlag = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseParams p{};
        c.make(p);
        EXPECT_EQ(IsSmoothedNoiseParamsOfAnyBandwidth(p), c.smoothed);
        // Index 4 is 11 kHz. Every case, recognised or not, must end with that index's complete
        // preset, with flag, buffers and every float rewritten.
        MatchNoiseParamsToBandwidth(p, 4);
        EXPECT_EQ(p.controlFlag, 0);
        EXPECT_EQ(p.minimizationBuffers, 48);
        EXPECT_EQ(bits(p.signalAveraging), c.smoothed ? 0x3F72B452u : 0x3F7C217Au);
        EXPECT_EQ(bits(p.averageSpectrum), c.smoothed ? 0x3F72B452u : 0x3F7C217Au);
        EXPECT_EQ(p.noiseAverage, 0.0f);
        EXPECT_EQ(p.noiseEstCompensation, 0.7f);
        EXPECT_EQ(p.noiseSubtractionFloor, 1.0E-5f);
    }
}

TEST(NoiseParams, LimitAndCopy)
{
    NoiseParams p{};
    SetNoiseParams(p, 2, 250, -1.0f, 2.0f, 0.5f, 0.7f, -0.5f);
    p.spare28[3] = 9;
    // Out-of-range fields are clamped: flag 2 becomes 1, 250 buffers become 100, -1 and -0.5 rise
    // to 0, and 2 drops to 1. In-range values such as 0.5 pass unchanged.
    LimitNoiseParams(p);
    EXPECT_EQ(p.controlFlag, 1);
    EXPECT_EQ(p.minimizationBuffers, 100);
    EXPECT_EQ(p.signalAveraging, 0.0f);
    EXPECT_EQ(p.averageSpectrum, 1.0f);
    EXPECT_EQ(p.noiseAverage, 0.5f);
    EXPECT_EQ(p.noiseSubtractionFloor, 0.0f);
    EXPECT_EQ(p.spare28[3], 9);  // the spare bytes are left alone

    NoiseParams q{};
    CopyNoiseParams(q, p);
    // NoiseParamsEqual also compares the spare bytes, so a change to the last spare byte is enough
    // to make the records unequal.
    EXPECT_TRUE(NoiseParamsEqual(q, p));
    q.spare28[19] = 1;
    EXPECT_FALSE(NoiseParamsEqual(q, p));
}

TEST(BroadbandData, InitCopiesCountValuesAndZeroesTheRest)
{
    NoiseParams params{};
    SmoothedNoiseParams(params, 4);
    // Bounds 0..131 give exactly the 132 values a broadband record holds, each offset by 0.5 so
    // that no value is zero.
    common::IndexedArray<float, 0, 131> values;
    for (long i = 0; i <= 131; ++i)
        values[i] = 0.5f + static_cast<float>(i);

    auto data = std::make_unique<BroadbandData>();
    // Invalidated first, so any entry InitBbData failed to write would still show 9999 instead of
    // a plausible value.
    InvalidateBbData(*data);
    InitBbData(*data, params, values, 132);
    EXPECT_EQ(data->header, params);
    EXPECT_EQ(data->noiseEqVals[0], 0.5f);
    EXPECT_EQ(data->noiseEqVals[131], 131.5f);

    // Spares set to 3 show that a second init clears them. Its count of 10 shows that entries 10
    // to 131 are zeroed rather than kept from the first init.
    data->spare576.fill(3);
    InitBbData(*data, params, values, 10);
    EXPECT_EQ(data->noiseEqVals[9], 9.5f);
    for (long i = 10; i <= 131; ++i)
        EXPECT_EQ(data->noiseEqVals[i], 0.0f);
    EXPECT_EQ(data->spare576, (std::array<uint8_t, 192>{}));
}

TEST(BroadbandData, BadBoundsRaiseTheApplicationErrorAndChangeNothing)
{
    NoiseParams params{};
    DefaultNoiseParams(params, 0);
    auto data = std::make_unique<BroadbandData>();
    InvalidateBbData(*data);
    // Copy of the invalidated record, compared after every failing call to show that nothing was
    // written before the bounds check failed.
    const BroadbandData before = *data;

    // Each array or count breaks one rule: a base other than 0, a count outside 0..132, an upper
    // bound above 131, or a count beyond the array's own length.
    common::IndexedArray<float, 1, 132> oneBased;
    common::IndexedArray<float, 0, 131> full;
    common::IndexedArray<float, 0, 140> tooLong;
    common::IndexedArray<float, 0, 9> ten;
    BroadbandData& d = *data;
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"values 1..132", [&] { InitBbData(d, params, oneBased, 132); }},
        {"count -1", [&] { InitBbData(d, params, full, -1); }},
        {"count 133", [&] { InitBbData(d, params, full, 133); }},
        {"values 0..140", [&] { InitBbData(d, params, tooLong, 10); }},
        {"count above the values given", [&] { InitBbData(d, params, ten, 11); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const ApplicationError& e) {
            // All five cases raise the same error number, source and message, so the error does
            // not say which bound was wrong.
            EXPECT_EQ(e.number(), 0x80040001u);
            EXPECT_EQ(e.source(), "InitBbData in modBroadBand");
            EXPECT_STREQ(e.what(), "Invalid noiseEqVals array bounds passed to InitBbData");
        }
        EXPECT_EQ(*data, before);
    }
}

TEST(BroadbandData, InvalidateMarksEveryField)
{
    auto data = std::make_unique<BroadbandData>();
    data->spare576.fill(5);
    InvalidateBbData(*data);
    // The control flag is set to 0, counts and floats including the curve values get 9999, and the
    // spare bytes get 0.
    EXPECT_EQ(data->header.controlFlag, 0);
    EXPECT_EQ(data->header.minimizationBuffers, 9999);
    EXPECT_EQ(data->header.noiseSubtractionFloor, 9999.0f);
    EXPECT_EQ(data->noiseEqVals[131], 9999.0f);
    EXPECT_EQ(data->spare576[0], 0);
}

TEST(NoiseParamsText, RoundTripsBitExactly)
{
    NoiseParams p{};
    SmoothedNoiseParams(p, 3);
    p.noiseAverage = 0.1f + 1e-8f;  // needs more than 7 digits
    // The smallest normal float, to check that values printed in exponent form also come back
    // exactly.
    p.noiseSubtractionFloor = 1.17549435e-38f;
    for (int i = 0; i < 20; ++i)
        p.spare28[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 13);
    ValueWriter w;
    WriteNoiseParams(w, p);
    // 27 lines: one for each of the 7 fields plus one for each of the 20 spare bytes.
    EXPECT_EQ(w.lines(), 27);

    ValueReader r(w.bytes());
    NoiseParams q{};
    ReadNoiseParams(r, q);
    // The reader must stop exactly at the end of what was written, and memcmp compares every byte,
    // spares included.
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

TEST(NoiseParamsText, CutShortKeepsTheFieldsWithoutALine)
{
    NoiseParams p{};
    SetNoiseParams(p, 1, 50, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    ValueWriter w;
    WriteNoiseParams(w, p);
    // The first five lines only.
    std::string bytes = w.bytes();
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i)
        at = bytes.find("\r\n", at) + 2;
    bytes.resize(at);

    NoiseParams q{};
    SetNoiseParams(q, 0, 9, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f);
    q.spare28.fill(7);
    ValueReader r(bytes);
    ReadNoiseParams(r, q);
    // Fields 1 to 5 come from the file. Compensation, floor and spares have no line, so they keep
    // q's earlier values instead of being reset.
    EXPECT_EQ(q.controlFlag, 1);
    EXPECT_EQ(q.minimizationBuffers, 50);
    EXPECT_EQ(q.noiseAverage, 0.3f);
    EXPECT_EQ(q.noiseEstCompensation, 0.9f);
    EXPECT_EQ(q.noiseSubtractionFloor, 0.9f);
    EXPECT_EQ(q.spare28[19], 7);
}
