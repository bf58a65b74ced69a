/*
 * Checks how AssignStageRouting, AssignEqRouting, TapPointCode and UpdateAnalyzerTapPoints turn a
 * ConfigModel into the source codes held in a DeviceState. Each test sets the channel
 * configuration, routes stages in order from stage 1, and compares block input, second-input, own
 * and tap codes. Order matters because a stage's input is the tap code the stage before it left.
 * In these expectations codes 0 and 1 are the two inputs, and block b gives output A as code 5 + b
 * (block 1 -> 6, block 4 -> 9). The fixture keeps the model and device on the heap and reaches
 * them through references, so a test can reset them by assignment.
 */
#include "config/device_state.h"
#include "config/routing.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

#include <memory>

using namespace config;
using namespace settings;

namespace {

struct Routing : ::testing::Test {
    // Declared before m and dev so the references below bind to objects that already exist, since
    // members initialise in declaration order.
    std::unique_ptr<ConfigModel> model = std::make_unique<ConfigModel>();
    std::unique_ptr<DeviceState> device = std::make_unique<DeviceState>();
    ConfigModel& m = *model;
    DeviceState& dev = *device;

    // Every stage active and processing on; AdaptiveFieldsAndOutputs calls this again after wiping
    // the model.
    void SetUp() override
    {
        m.StageActive.fill(1);
        m.ProcEnabled = 1;
    }
    // Routes stage s as the stage mapping does, in the current channel configuration.
    void route(int s, int16_t type)
    {
        const bool stereo = IsStereo(m.ChannelConfig);
        // Stereo puts stages 1..3 on odd blocks and 4..6 on even ones (stage 2 -> block 3, stage 4
        // -> block 2, stage 5 -> block 4), while mono uses the stage number; the last argument is
        // 1 in stereo.
        const int block = !stereo ? s : (s <= 3 ? 2 * s - 1 : 2 * (s - 3));
        AssignStageRouting(m, dev, s, block, type, stereo ? 1 : 0);
    }
};

TEST_F(Routing, MonoChainPassesABypassedStageOn)
{
    m.ChannelConfig = cmMono;
    // With stage 3 bypassed its block still reads stage 2's output 7, and its tap passes that 7
    // on, so stage 4 also reads 7 and emits 9 from block 4.
    m.StageActive[3] = 0;
    route(1, ftLowpass);
    route(2, ftLowpass);
    route(3, ftNotch);
    route(4, ftHighpass);
    const int16_t inputs[] = {0, 6, 7, 7};
    const int16_t taps[] = {6, 7, 7, 9};
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(dev.BlockInputCode[s], inputs[s - 1]) << "block " << s;
        EXPECT_EQ(dev.StageTapCode[s], taps[s - 1]) << "stage " << s;
    }
}

TEST_F(Routing, StereoRightChannelStartsFromInputTwo)
{
    // Stage 1 lies on block 1 and stage 4 on block 2, and block 2 starts from input 2 (code 1)
    // rather than from block 1's output.
    m.ChannelConfig = cmStereoIndependent;
    route(1, ftLowpass);
    route(4, ftSlot);
    route(5, ftMultipleNotch);
    EXPECT_EQ(dev.BlockInputCode[1], 0);
    EXPECT_EQ(dev.BlockInputCode[2], 1);
    EXPECT_EQ(dev.StageTapCode[4], 7);  // output A of block 2
    // Stage 5 on block 4 reads stage 4; a PC-designed block uses both inputs and output B.
    EXPECT_EQ(dev.BlockInputCode[4], 7);
    EXPECT_EQ(dev.BlockInput2Code[4], 7);
    // With output A of block 4 at 9, the B outputs in these cases run at 9 + block: block 4 -> 13,
    // block 3 -> 12, block 2 -> 11.
    EXPECT_EQ(dev.StageTapCode[5], 13);
}

TEST_F(Routing, MonoStageFourFollowsStageThree)
{
    m.ChannelConfig = cmMono;
    for (int s = 1; s <= 4; ++s)
        route(s, ftLowpass);
    // Block 4 reads stage 3's output A, code 8 from block 3.
    EXPECT_EQ(dev.BlockInputCode[4], 8);
}

TEST_F(Routing, AdaptiveFieldsAndOutputs)
{
    // input, own and input2 are the three input fields of the stage's block after routing; tap is
    // the stage's tap code.
    struct Case {
        const char* what;
        int16_t config;
        int stage;
        int16_t type;
        int16_t procOutput;
        int16_t delayChannel;
        int16_t secondChannel;
        bool active;
        int16_t input, own, input2, tap;
    };
    // The stages before the one under test are active Lowpasses (stage 1 ends in code 6).
    const Case cases[] = {
        {"1-Ch normal", cmMono, 3, ftOneChAdaptive, poNormal, 0, 0, true, 7, 4, 7, 8},
        {"1-Ch rejected", cmMono, 3, ftOneChAdaptive, poRejected, 0, 0, true, 7, 4, 7, 12},
        {"1-Ch bypassed", cmMono, 3, ftOneChAdaptive, poRejected, 0, 0, false, 7, 4, 7, 7},
        {"RC delayed input", cmMono, 2, ftRefCanceller, poNormal, dcInput, 0, true, 3, 1, 6, 7},
        {"RC delayed reference", cmMono, 2, ftRefCanceller, poRejected, dcReference, 0, true, 6, 3, 1, 11},
        {"RC bypassed", cmMono, 2, ftRefCanceller, poNormal, dcInput, 0, false, 3, 1, 6, 6},
        {"RC right channel", cmStereoLinked, 4, ftRefCanceller, poNormal, dcReference, 1, true, 1, 3, 0, 7},
        {"RC left channel", cmStereoLinked, 2, ftRefCanceller, poNormal, dcReference, 0, true, 6, 4, 1, 8},
        {"unknown type as RC", cmMono, 2, 42, poNormal, dcInput, 0, true, 3, 1, 6, 7},
    };
    // A 1-Ch Adaptive stage passes output A (8) normally, output B (12) when set to rejected, and
    // its input when bypassed. A Ref Canceller swaps the chain signal (6, stage 1's output) and
    // the other input (1) between input and input2 by its delay channel, and its tap is output A
    // or B by the proc output. An unknown type 42 routes like a Ref Canceller.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both objects are reset in place through the fixture's references, and SetUp's defaults
        // are restored, so no routing from an earlier case survives.
        m = ConfigModel{};
        dev = DeviceState{};
        SetUp();
        m.ChannelConfig = c.config;
        for (int s = 1; s < c.stage; ++s)
            route(s, ftLowpass);
        // Both the 1-Ch and the RC output settings are written, so each case sets whichever one
        // its type reads.
        m.OneChProcOutput[c.stage] = c.procOutput;
        m.RcProcOutput[c.stage] = c.procOutput;
        m.RcDelayChannel[c.stage] = c.delayChannel;
        m.RefSecondChannel[c.stage] = c.secondChannel;
        m.StageActive[c.stage] = c.active ? 1 : 0;
        route(c.stage, c.type);
        const bool stereo = IsStereo(c.config);
        // Same stage-to-block formula as route().
        const int block = !stereo ? c.stage : (c.stage <= 3 ? 2 * c.stage - 1 : 2 * (c.stage - 3));
        EXPECT_EQ(dev.BlockInputCode[block], c.input);
        EXPECT_EQ(dev.BlockOwnCode[block], c.own);
        EXPECT_EQ(dev.BlockInput2Code[block], c.input2);
        EXPECT_EQ(dev.StageTapCode[c.stage], c.tap);
    }
}

TEST_F(Routing, UnitDesignedBlockLeavesItsOtherFieldsAlone)
{
    m.ChannelConfig = cmMono;
    // Values no routing writes; they are still there afterwards, so a unit-designed type leaves
    // these two fields unwritten.
    dev.BlockOwnCode[2] = 21;
    dev.BlockInput2Code[2] = 17;
    route(1, ftLowpass);
    route(2, ftTriParametric);
    EXPECT_EQ(dev.BlockOwnCode[2], 21);
    EXPECT_EQ(dev.BlockInput2Code[2], 17);
}

TEST_F(Routing, EqualiserTaps)
{
    struct Case {
        int16_t config;
        int16_t eq1Active, eq2Active, procEnabled;
        int16_t input1, input2, tap1, tap2;
    };
    // Broadband outputs: 24 (stage 7) and 25 (stage 8).
    const Case cases[] = {
        {cmMono, 1, 0, 1, 24, 24, 14, 14},
        {cmMono, 0, 1, 1, 24, 24, 24, 24},
        {cmMono, 1, 1, 0, 24, 24, 0, 0},
        {cmStereoLinked, 1, 0, 1, 24, 25, 14, 15},
        {cmStereoLinked, 0, 1, 1, 24, 25, 24, 25},
        {cmStereoLinked, 1, 1, 0, 24, 25, 0, 1},
        {cmStereoIndependent, 1, 0, 1, 24, 25, 14, 25},
        {cmStereoIndependent, 0, 1, 1, 24, 25, 24, 15},
        {cmStereoIndependent, 0, 0, 0, 24, 25, 0, 1},
    };
    // In mono only equaliser 1 counts, and both taps follow it. In Stereo Linked equaliser 1
    // drives both channels (14 and 15), and in Stereo Independent each equaliser serves its own
    // channel. An inactive equaliser passes its input (24 or 25). With processing off the taps are
    // the raw inputs 0 and 1, both 0 in mono.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "config " << c.config << " eq " << c.eq1Active << c.eq2Active
                                        << " proc " << c.procEnabled);
        m.ChannelConfig = c.config;
        m.EqActive[1] = c.eq1Active;
        m.EqActive[2] = c.eq2Active;
        m.ProcEnabled = c.procEnabled;
        // The broadband stages' taps are preset because the equaliser inputs copy them.
        dev.StageTapCode[7] = 24;
        dev.StageTapCode[8] = 25;
        AssignEqRouting(m, dev);
        EXPECT_EQ(dev.EqInputCode[1], c.input1);
        EXPECT_EQ(dev.EqInputCode[2], c.input2);
        EXPECT_EQ(dev.EqTapCode[1], c.tap1);
        EXPECT_EQ(dev.EqTapCode[2], c.tap2);
    }
}

TEST_F(Routing, ChannelSwapLeavesTheCodesToTheUnit)
{
    // The unit swaps its inputs itself: left still starts from code 0, right from code 1.
    m.ChannelConfig = cmStereoLinked;
    m.EqActive[1] = 1;
    auto unswapped = std::make_unique<DeviceState>();
    // The first pass, with swap off, only records a copy of the whole device state; the second
    // pass, with swap on, must produce the identical state.
    for (int16_t swap : {0, 1}) {
        m.ChannelSwap = swap;
        dev = DeviceState{};
        for (int s : {1, 2, 4, 5})
            route(s, ftNotch);
        // The broadband taps are taken from the last routed left and right stages (blocks 3 and
        // 4), so equaliser 2's input becomes 9.
        dev.StageTapCode[7] = dev.StageTapCode[2];
        dev.StageTapCode[8] = dev.StageTapCode[5];
        AssignEqRouting(m, dev);
        if (swap) {
            EXPECT_TRUE(dev == *unswapped);
        }
        *unswapped = dev;
    }
    EXPECT_EQ(dev.BlockInputCode[1], 0);
    EXPECT_EQ(dev.BlockInputCode[2], 1);
    EXPECT_EQ(dev.EqInputCode[2], 9);  // stage 5's output A on block 4
    EXPECT_EQ(dev.EqTapCode[1], 14);
    EXPECT_EQ(dev.EqTapCode[2], 15);
}

TEST_F(Routing, AnalyserTapPoints)
{
    // Distinct stage taps 101..108 show which stage each source reads.
    for (int i = 1; i <= 8; ++i)
        dev.StageTapCode[i] = static_cast<int16_t>(100 + i);
    dev.EqTapCode[1] = 14;
    dev.EqTapCode[2] = 1;
    const struct {
        int16_t source, code;
    } cases[] = {{0, 0}, {1, 1}, {2, 14}, {3, 1}, {4, 30}, {5, 31}, {6, 101}, {11, 106},
                 {12, 107}, {13, 108}, {14, 30}, {20, 30}, {-1, 30}};
    // Sources 0 and 1 give the inputs, 2 and 3 the equaliser taps, 4 and 5 codes 30 and 31, and
    // 6..13 stage taps 1..8. Anything else, including a negative source, falls back to 30.
    for (const auto& c : cases)
        EXPECT_EQ(TapPointCode(dev, c.source), c.code) << "source " << c.source;

    // ssBroadband1 reads stage 7's tap (107) and ssLineOutput2 code 31; UpdateAnalyzerTapPoints
    // writes both back into the model's spectrum settings.
    m.SpecSettings.trace1Source = ssBroadband1;
    m.SpecSettings.trace2Source = ssLineOutput2;
    UpdateAnalyzerTapPoints(m, dev);
    EXPECT_EQ(m.SpecSettings.trace1TapCode, 107);
    EXPECT_EQ(m.SpecSettings.trace2TapCode, 31);
}

} // namespace

// The reference of a Ref Canceller is the other channel's input, by where the stage lies: a
// stored flag that its window never set (the stage picked from the list) does not count.
TEST_F(Routing, ReferenceCancellerTakesTheOtherChannelsInput)
{
    struct Case {
        int16_t config;
        int stage;
        int16_t storedFlag;
        int16_t reference;  // input code: 0 left (channel 1), 1 right (channel 2)
    };
    // Mono always takes input 2 (code 1). In either stereo mode, stage 1 on the left takes 1 and
    // stage 4 on the right takes 0, whatever the stored flag.
    const Case cases[] = {
        {cmMono, 1, 0, 1},           {cmMono, 1, 1, 1},           {cmMono, 4, 0, 1},
        {cmMono, 4, 1, 1},           {cmStereoLinked, 1, 0, 1},   {cmStereoLinked, 1, 1, 1},
        {cmStereoLinked, 4, 0, 0},   {cmStereoLinked, 4, 1, 0},   {cmStereoIndependent, 1, 0, 1},
        {cmStereoIndependent, 1, 1, 1}, {cmStereoIndependent, 4, 0, 0}, {cmStereoIndependent, 4, 1, 0},
    };
    for (const Case& c : cases) {
        for (const int16_t delayed : {dcInput, dcReference}) {
            SCOPED_TRACE(::testing::Message() << "config " << c.config << " stage " << c.stage << " flag "
                                              << c.storedFlag << " delayed " << delayed);
            m.ChannelConfig = c.config;
            m.RefSecondChannel[c.stage] = c.storedFlag;
            m.RcDelayChannel[c.stage] = delayed;
            // Earlier stages are routed first, so the stage under test has a chain input from
            // them.
            for (int s = 1; s < c.stage; ++s)
                route(s, ftLowpass);
            route(c.stage, ftRefCanceller);
            const bool stereo = IsStereo(c.config);
            const int block = !stereo ? c.stage : (c.stage <= 3 ? 2 * c.stage - 1 : 2 * (c.stage - 3));
            // Delayed input: the reference is the second field; delayed reference: the third.
            EXPECT_EQ(delayed == dcInput ? dev.BlockOwnCode[block] : dev.BlockInput2Code[block], c.reference);
        }
    }
}
