/*
 * Checks the DSP fit. LimitNumFilters, SetDspBudget and FitAdaptiveFilters run in that order on a
 * model built from each table row. The resulting filter count, taps per DSP stage, extra DSP
 * stages per block and adaptive limits are compared with the row. Further tests check the budget
 * at one bandwidth, the reset to one DSP stage each, and the warning text. They also check whether
 * a type change (TypeChangeMovesFit) or a new size (TryFit) would move the fit, without altering
 * the model or limits.
 */
#include "config/dsp_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace config;
using settings::ConfigModel;

namespace {

// Short names for the three stage types the tables use.
constexpr int16_t LP = settings::ftLowpass;
constexpr int16_t RC = settings::ftRefCanceller;
constexpr int16_t OC = settings::ftOneChAdaptive;

// A row has inputs (channel configuration, bandwidth index, filter count, and type and size per
// stage) and expected results. The results are the warning, filter count after the fit,
// MaxFilters, taps per DSP stage, extras per block, stage 1's adaptive taps and prediction span,
// and stage 6's adaptive taps.
struct Case {
    const char* name;
    int16_t channelConfig, bandwidth, numFilters;
    std::array<int16_t, 6> type;  // stages 1..6
    std::array<int16_t, 6> size;  // in the array of the stage's type (OneCh for other types)
    bool warn;
    int16_t numAfter, maxFilters, tapsPerStage;
    std::array<int16_t, 6> extra;  // ExtraDspStages 1..6
    int16_t adMaxTaps1, adMaxSpan1, adMaxTapsLast;
};

// Adaptive taps are taps per DSP stage × (1 + extras), and the span is 4096 × (1 + extras) − 1. At
// 752 taps per stage, 3000 taps need four DSP stages: 3008 taps and span 16383. In mono MaxFilters
// is 6 less the extras, so 1025 taps give 5. In stereo it is 3 less the pair's extras, so
// Independent's 2500 gives 3 − 2 = 1.
const Case cases[] = {
    {"mono 16k six stages", 0, 5, 6, {OC, OC, OC, OC, OC, OC}, {4, 4, 4, 4, 4, 4}, false, 2, 2, 480,
     {0, 0, 0, 0, 0, 0}, 480, 4095, 480},
    {"size equal to one stage", 0, 3, 1, {OC, LP, LP, LP, LP, LP}, {1024, 0, 0, 0, 0, 0}, false, 1, 6, 1024,
     {0, 0, 0, 0, 0, 0}, 1024, 4095, 1024},
    {"one tap more takes two", 0, 3, 1, {OC, LP, LP, LP, LP, LP}, {1025, 0, 0, 0, 0, 0}, false, 1, 5, 1024,
     {1, 0, 0, 0, 0, 0}, 2048, 8191, 1024},
    {"ref canceller of 10000 drops stage 2", 0, 3, 2, {RC, LP, LP, LP, LP, LP}, {10000, 0, 0, 0, 0, 0}, true, 1, 1,
     1024, {5, 0, 0, 0, 0, 0}, 6144, 24575, 1024},
    {"last stage loses its extras", 0, 3, 6, {LP, LP, LP, LP, LP, OC}, {0, 0, 0, 0, 0, 3000}, true, 6, 6, 1024,
     {0, 0, 0, 0, 0, 0}, 1024, 4095, 1024},
    {"later stages dropped before the first shrinks", 0, 3, 6, {OC, LP, LP, LP, LP, LP}, {6000, 0, 0, 0, 0, 0},
     true, 1, 1, 1024, {5, 0, 0, 0, 0, 0}, 6144, 24575, 1024},
    {"11 kHz budget", 0, 4, 1, {OC, LP, LP, LP, LP, LP}, {3000, 0, 0, 0, 0, 0}, false, 1, 3, 752,
     {3, 0, 0, 0, 0, 0}, 3008, 16383, 752},
    {"independent takes the larger side", 2, 3, 1, {OC, LP, LP, OC, LP, LP}, {1500, 0, 0, 2500, 0, 0}, false, 1, 1,
     1024, {2, 2, 0, 0, 0, 0}, 3072, 12287, 1024},
    {"linked reads the left side only", 1, 3, 1, {OC, LP, LP, OC, LP, LP}, {1500, 0, 0, 2500, 0, 0}, false, 1, 2,
     1024, {1, 1, 0, 0, 0, 0}, 2048, 8191, 1024},
    {"independent right adaptive behind a left lowpass", 2, 3, 1, {LP, LP, LP, OC, LP, LP}, {0, 0, 0, 3000, 0, 0},
     false, 1, 1, 1024, {2, 2, 0, 0, 0, 0}, 3072, 12287, 1024},
    {"independent right ref canceller uses its own array", 2, 3, 1, {OC, LP, LP, RC, LP, LP},
     {100, 0, 0, 2100, 0, 0}, false, 1, 1, 1024, {2, 2, 0, 0, 0, 0}, 3072, 12287, 1024},
    {"linked three stages, first too long", 1, 3, 3, {OC, LP, LP, OC, LP, LP}, {2000, 0, 0, 2000, 0, 0}, true, 2, 2,
     1024, {1, 1, 0, 0, 0, 0}, 2048, 8191, 1024},
    {"negative sizes count as 0", 0, 3, 1, {RC, LP, LP, LP, LP, LP}, {-5, 0, 0, 0, 0, 0}, false, 1, 6, 1024,
     {0, 0, 0, 0, 0, 0}, 1024, 4095, 1024},
};

// A model with these stage types and sizes (each in the array of its stage's type; the
// 1-channel array for other types).
std::unique_ptr<ConfigModel> modelWith(int16_t channelConfig, int16_t bandwidth, int16_t numFilters,
                                       const std::array<int16_t, 6>& type, const std::array<int16_t, 6>& size)
{
    auto m = std::make_unique<ConfigModel>();
    m->ChannelConfig = channelConfig;
    m->BandwidthIndex = bandwidth;
    m->NumFilters = numFilters;
    // Stages are 1-based. The size goes to RcFilterSize for a reference canceller, and to
    // OneChFilterSize for every other type, lowpass included.
    for (int s = 1; s <= 6; ++s) {
        m->StageType[s] = type[s - 1];
        (type[s - 1] == RC ? m->RcFilterSize : m->OneChFilterSize)[s] = size[s - 1];
    }
    return m;
}

} // namespace

TEST(DspFit, TableOfSizesAndChannelConfigurations)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = modelWith(c.channelConfig, c.bandwidth, c.numFilters, c.type, c.size);
        DspLimits lim;
        // The fit relies on the filter limit and budget set just before it, and returns whether
        // the warning is due.
        LimitNumFilters(*m, lim);
        SetDspBudget(m->BandwidthIndex, lim);
        EXPECT_EQ(FitAdaptiveFilters(*m, lim), c.warn);
        EXPECT_EQ(m->NumFilters, c.numAfter);
        EXPECT_EQ(lim.MaxFilters, c.maxFilters);
        EXPECT_EQ(lim.MaxTapsPerDspStage, c.tapsPerStage);
        for (int b = 1; b <= 6; ++b)
            EXPECT_EQ(lim.ExtraDspStages[b], c.extra[b - 1]) << "block " << b;
        EXPECT_EQ(lim.AdMaxTaps[1], c.adMaxTaps1);
        EXPECT_EQ(lim.AdMaxPredSpan[1], c.adMaxSpan1);
        EXPECT_EQ(lim.AdMaxTaps[6], c.adMaxTapsLast);
        for (int s = 1; s <= 6; ++s) {
            EXPECT_GE(m->RcFilterSize[s], 0);
            // After any fit each stage's fixed-tap limit equals the global one, and no reference
            // canceller size stays negative.
            EXPECT_EQ(lim.StageMaxTapsFixed[s], lim.MaxTapsFixed);
        }
        // In stereo the pair shares its extras, so stage 4's adaptive limit mirrors stage 1's.
        if (c.channelConfig != 0) {
            EXPECT_EQ(lim.AdMaxTaps[4], lim.AdMaxTaps[1]);
        }
    }
}

TEST(DspFit, BudgetTableAndOneStageEach)
{
    DspLimits lim;
    // Bandwidth 5 gives 480 taps per DSP stage and 976 fixed taps. The extras set on block 3 show
    // that GiveOneDspStageEach clears them.
    SetDspBudget(5, lim);
    EXPECT_EQ(lim.MaxTapsPerDspStage, 480);
    EXPECT_EQ(lim.MaxTapsFixed, 976);
    lim.ExtraDspStages[3] = 2;
    GiveOneDspStageEach(lim);
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(lim.ExtraDspStages[s], 0);
        EXPECT_EQ(lim.AdMaxTaps[s], 480);
        EXPECT_EQ(lim.AdMaxPredSpan[s], 4095);
        EXPECT_EQ(lim.StageMaxTapsFixed[s], 976);
    }
    // The text is compared exactly, including the two spaces between the sentences.
    EXPECT_EQ(TooManyFiltersText(), "Specified adaptive filters do not fit within physical limits of Brimvale.  "
                                    "Filter sizes and/or Number DSP Stages will be adjusted for best fit.");
}

// A type change moves the fit only when the pair's extras (in mono the stage's) would differ: in
// Stereo Independent they belong to whichever channel needs more. 1024 taps per DSP stage.
TEST(DspFit, TypeChangeMovesTheFitOnlyWhenThePairsExtrasChange)
{
    struct TypeCase {
        const char* name;
        int16_t channelConfig;
        std::array<int16_t, 6> type;  // stages 1..6, with NumFilters 1
        std::array<int16_t, 6> size;  // in the array of the stage's type (OneCh for other types)
        int stage;
        int16_t newType;
        // When the changed stage is not already 1-channel adaptive, this size is written first, so
        // the stage has a size if it becomes one.
        int16_t newOneChSize;  // OneChFilterSize of the changed stage before the change
        bool moves;
    };
    // At 1024 taps per DSP stage, stage 1's 2048 taps need one extra. Changing stage 4 (512 taps)
    // to lowpass keeps the pair at one extra, so nothing moves. Making stage 4 adaptive with 3000
    // taps needs two extras and moves the fit. In Linked only the left stages count, so that same
    // change moves nothing.
    const TypeCase typeCases[] = {
        // Extras 1 from stage 1 (2048); stage 4's 512 needs none.
        {"independent, partner holds the extras", 2, {OC, LP, LP, RC, LP, LP}, {2048, 0, 0, 512, 0, 0}, 4, LP, 512,
         false},
        {"independent, the holder leaves", 2, {OC, LP, LP, RC, LP, LP}, {2048, 0, 0, 512, 0, 0}, 1, LP, 2048, true},
        {"independent, right holder, left changed", 2, {RC, LP, LP, OC, LP, LP}, {512, 0, 0, 2048, 0, 0}, 1, LP, 0,
         false},
        {"independent, partner grows past the holder", 2, {OC, LP, LP, LP, LP, LP}, {2048, 0, 0, 0, 0, 0}, 4, OC,
         3000, true},
        {"mono, holder leaves", 0, {OC, LP, LP, LP, LP, LP}, {2048, 0, 0, 0, 0, 0}, 1, LP, 2048, true},
        {"mono, one adaptive for another of the same size", 0, {RC, LP, LP, LP, LP, LP}, {2048, 0, 0, 0, 0, 0}, 1, OC,
         2048, false},
        {"linked, the hidden right stage does not count", 1, {OC, LP, LP, LP, LP, LP}, {2048, 0, 0, 0, 0, 0}, 4, OC,
         3000, false},
    };
    for (const TypeCase& c : typeCases) {
        SCOPED_TRACE(c.name);
        auto m = modelWith(c.channelConfig, 0, 1, c.type, c.size);
        DspLimits lim;
        if (c.type[c.stage - 1] != OC)
            m->OneChFilterSize[c.stage] = c.newOneChSize;
        LimitNumFilters(*m, lim);
        SetDspBudget(m->BandwidthIndex, lim);
        FitAdaptiveFilters(*m, lim);
        EXPECT_EQ(TypeChangeMovesFit(*m, lim, c.stage, c.newType), c.moves);
    }
}

// A stage's new size (a recalled record) moves the fit only when its pair's extras would differ;
// a size the budget cannot give leaves them as they are and is over budget. 1024 taps per DSP
// stage; the stages hold the sizes of the last fit, then the stage takes its new size.
TEST(DspFit, ANewSizeMovesTheFitOnlyWhenThePairsExtrasChange)
{
    struct SizeCase {
        const char* name;
        int16_t channelConfig;
        int16_t numFilters;
        std::array<int16_t, 6> type;  // stages 1..6
        std::array<int16_t, 6> size;  // in the array of the stage's type
        int stage;
        int16_t newSize;
        bool moves;
        bool overBudget;
    };
    // Stage 2 at 512 taps needs no extra. 1024 taps still fit one DSP stage, but 1025 need one
    // extra and move the fit. With six filters there is no DSP stage free, so stage 6 at 2048 taps
    // is over budget and moves nothing.
    const SizeCase sizeCases[] = {
        {"mono, the same size", 0, 2, {RC, OC, LP, LP, LP, LP}, {256, 512, 0, 0, 0, 0}, 2, 512, false, false},
        {"mono, smaller", 0, 2, {RC, OC, LP, LP, LP, LP}, {256, 512, 0, 0, 0, 0}, 2, 256, false, false},
        {"mono, a whole DSP stage", 0, 2, {RC, OC, LP, LP, LP, LP}, {256, 512, 0, 0, 0, 0}, 2, 1024, false, false},
        {"mono, one tap past it", 0, 2, {RC, OC, LP, LP, LP, LP}, {256, 512, 0, 0, 0, 0}, 2, 1025, true, false},
        {"mono, back to one DSP stage", 0, 2, {RC, OC, LP, LP, LP, LP}, {256, 2048, 0, 0, 0, 0}, 2, 1024, true, false},
        {"mono, last stage, none free", 0, 6, {RC, LP, LP, LP, LP, OC}, {256, 0, 0, 0, 0, 512}, 6, 2048, false, true},
        {"independent, within the pair's extras", 2, 1, {RC, LP, LP, OC, LP, LP}, {2048, 0, 0, 512, 0, 0}, 4, 1500,
         false, false},
        {"independent, past the pair's extras", 2, 1, {RC, LP, LP, OC, LP, LP}, {2048, 0, 0, 512, 0, 0}, 4, 3000,
         true, false},
        {"independent, the holder shrinks", 2, 1, {RC, LP, LP, OC, LP, LP}, {2048, 0, 0, 512, 0, 0}, 1, 1024, true,
         false},
    };
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(c.name);
        auto m = modelWith(c.channelConfig, 0, c.numFilters, c.type, c.size);
        DspLimits lim;
        LimitNumFilters(*m, lim);
        SetDspBudget(m->BandwidthIndex, lim);
        // Each row must fit without a warning, so every trial starts from a settled fit.
        ASSERT_FALSE(FitAdaptiveFilters(*m, lim));
        (c.type[c.stage - 1] == RC ? m->RcFilterSize : m->OneChFilterSize)[c.stage] = c.newSize;
        // The copy lets the test confirm that TryFit only reports a result and leaves the limits
        // as they were.
        const DspLimits before = lim;
        const FitTrial trial = TryFit(*m, lim, c.stage);
        EXPECT_EQ(trial.moves, c.moves);
        EXPECT_EQ(trial.overBudget, c.overBudget);
        EXPECT_EQ(m->NumFilters, c.numFilters) << "the model stays";
        EXPECT_EQ(lim.ExtraDspStages[c.stage], before.ExtraDspStages[c.stage]) << "the limits stay";
    }
}
