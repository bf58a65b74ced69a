/*
 * Tests writing and reading adaptive filter coefficient files. One test writes a model's stage
 * settings and coefficients through ValueWriter and reads them back through ValueReader into a
 * fresh model. Another feeds the coefficient block reader hand-made texts covering end of file,
 * clamping, refusal and truncation. A third checks the names of backup files for each channel
 * configuration.
 */
#include "settings/adaptive_coefs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace settings;

namespace {

// Fills the first count coefficients with alternating signs and magnitudes i × 4099 mod 8388608,
// so neighbours differ: i = 0, 1, 2 give 0, -4099, 8198.
std::unique_ptr<ConfigModel> modelWithCoefficients(int count)
{
    auto m = std::make_unique<ConfigModel>();
    m->AdaptiveCoefCount = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i)
        m->AdaptiveCoefs[i] = (i % 2 ? -1 : 1) * (i * 4099 % 8388608);
    return m;
}

} // namespace

TEST(AdaptiveCoefs, CoefficientFileRecordsRoundTrip)
{
    auto m = modelWithCoefficients(8192);
    m->RcFilterSize[2] = 1000;
    m->RcMu[2] = 77;
    m->RcDelay[2] = 12;
    m->RcAutoNormalize[2] = 1;
    m->RcProcOutput[2] = 1;
    m->RcDelayChannel[2] = 1;
    m->OneChFilterSize[5] = 300;
    m->OneChPredSpan[5] = 40;

    // The same round trip runs for a reference-canceller stage (2) and a 1-channel adaptive stage
    // (5), each with the settings set above for its own stage.
    for (bool refCanceller : {true, false}) {
        const int16_t stage = refCanceller ? 2 : 5;
        ValueWriter out;
        ASSERT_TRUE(refCanceller ? WriteRefCancellerSettings(out, *m, stage) : Write1ChAdaptiveSettings(out, *m, stage));
        // The coefficient block is a marker line, a stage line and a count line, then one line per
        // value (the empty block below shows the first three). That accounts for 3 + 8192 lines
        // and leaves 6 for the stage's settings.
        EXPECT_EQ(out.lines(), 6 + 3 + 8192);
        auto back = std::make_unique<ConfigModel>();
        ValueReader in(out.bytes());
        ASSERT_TRUE(refCanceller ? ReadRefCancellerSettings(in, *back, stage) : Read1ChAdaptiveSettings(in, *back, stage));
        // The reader must consume exactly what the writer produced, with no lines left over.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back->AdaptiveCoefCount, 8192);
        EXPECT_EQ(back->AdaptiveCoefs, m->AdaptiveCoefs);
        if (refCanceller) {
            EXPECT_EQ(back->RcFilterSize, m->RcFilterSize);
            EXPECT_EQ(back->RcMu, m->RcMu);
            EXPECT_EQ(back->RcDelayChannel, m->RcDelayChannel);
        } else {
            EXPECT_EQ(back->OneChFilterSize, m->OneChFilterSize);
            EXPECT_EQ(back->OneChPredSpan, m->OneChPredSpan);
        }
    }
}

TEST(AdaptiveCoefs, CoefficientBlockLimitsAndEndOfFile)
{
    auto m = modelWithCoefficients(3);
    ValueWriter out;
    ASSERT_TRUE(WriteCoefficients(out, 4, 0, m->AdaptiveCoefs)); // nothing held: count 0, no values
    EXPECT_EQ(out.bytes(), "\"Coefficients\"\r\n4\r\n0\r\n");

    // Every case starts from stage 0 and count 3, so a reader that leaves them untouched shows. An
    // empty text gives stage 1 and count 0. A stage of 9 reads as 6 and a count of -4 as 0. A
    // count of 8193 is refused. Any cut block reads as count 0.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int16_t stage, count;
    } cases[] = {
        {"end of file", "", true, 1, 0},
        {"stage clamped, count negative", "\"Coefficients\"\r\n9\r\n-4\r\n", true, 6, 0},
        {"other marker", "\"Settings\"\r\n1\r\n0\r\n", false, 0, 0},
        {"too many", "\"Coefficients\"\r\n1\r\n8193\r\n", false, 1, 8193},
        {"not a number", "\"Coefficients\"\r\n1\r\n2\r\nabc\r\n", false, 1, 2},
        // A block the file ends inside is no block, whatever count the caller held.
        {"cut after the marker", "\"Coefficients\"\r\n", true, 1, 0},
        {"cut after the stage", "\"Coefficients\"\r\n2\r\n", true, 2, 0},
        {"cut after the count", "\"Coefficients\"\r\n2\r\n3\r\n", true, 2, 0},
        {"cut inside the values", "\"Coefficients\"\r\n2\r\n3\r\n5\r\n", true, 2, 0},
        {"whole", "\"Coefficients\"\r\n2\r\n3\r\n5\r\n6\r\n7\r\n", true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = modelWithCoefficients(3);
        int16_t stage = 0, count = 3;
        ValueReader in(c.text);
        EXPECT_EQ(ReadCoefficients(in, stage, count, target->AdaptiveCoefs), c.ok);
        // A refused block makes no promise about stage or count.
        if (!c.ok)
            continue;
        EXPECT_EQ(stage, c.stage);
        EXPECT_EQ(count, c.count);
    }
    // A cut block leaves the buffer as it was and says how far it got.
    auto target = modelWithCoefficients(3);
    // The copy lets the test prove that the cut read wrote none of its partial values.
    const auto before = target->AdaptiveCoefs;
    int16_t stage = 0, count = 3;
    CoefficientBlockExtent extent;
    ValueReader in("\"Coefficients\"\r\n2\r\n3\r\n5\r\n");
    // This overload also reports how far the block got: 3 values declared, 1 read, and the block
    // cut.
    ASSERT_TRUE(ReadCoefficients(in, stage, count, target->AdaptiveCoefs, extent));
    EXPECT_EQ(target->AdaptiveCoefs, before);
    EXPECT_EQ(extent.declared, 3);
    EXPECT_EQ(extent.values, 1);
    EXPECT_TRUE(extent.cut);
    EXPECT_TRUE(in.cutShort());
}

TEST(AdaptiveCoefs, BackupNames)
{
    // Mono keeps the stage number. Stereo Independent names stage 4 Right Filter 1. Stereo Linked
    // names stage 1 Left Filter 1.
    EXPECT_EQ(PreviousCoefFileName(cmMono, 2), "Previous Filter 2 Settings.cof");
    EXPECT_EQ(PreviousCoefFileName(cmStereoIndependent, 4), "Previous Right Filter 1 Settings.cof");
    EXPECT_EQ(PreviousCoefFileName(cmStereoLinked, 1), "Previous Left Filter 1 Settings.cof");
}
