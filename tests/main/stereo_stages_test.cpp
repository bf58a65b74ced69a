// The stage lists in the two stereo modes against the simulated unit: a type change refits the
// DSP stages only when the changed stage held extra ones, a Ref Canceller picked from the list
// takes the other channel as its reference, and a Linked compressor equaliser drives both blocks.
#include "main_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <optional>

namespace maintest {
namespace {

using master::MasterControl;

class StereoStages : public MainFixture {
protected:
    settings::ConfigModel& m = settings::Model();

    MasterControl& startConnected()
    {
        attachUnit();
        MasterControl& w = start();
        settleTicks();
        EXPECT_TRUE(shown.empty());
        return w;
    }

    // The model as given, fitted and sent; the trace then starts empty.
    void configure(int16_t mode, int16_t stages, const std::function<void()>& stageTypes)
    {
        m.ChannelConfig = mode;
        m.BandwidthIndex = 0;  // 1024 taps per DSP stage
        m.NumFilters = stages;
        for (int s = 1; s <= 6; ++s) {
            m.StageType[s] = settings::ftLowpass;
            m.StageActive[s] = 1;
        }
        stageTypes();
        config::ConfigureDevice(true);
        settleTicks();
        unit->clearTrace();
    }

    // The last value the unit received for a command since the trace was cleared.
    std::optional<int> sent(const std::vector<std::string>& frames, int command) const
    {
        const std::string prefix = std::to_string(command) + ":";
        std::optional<int> value;
        for (const std::string& f : frames)
            if (f.rfind(prefix, 0) == 0)
                value = std::stoi(f.substr(prefix.size()));
        return value;
    }

    std::vector<int> extras() const
    {
        std::vector<int> out;
        for (int b = 1; b <= 6; ++b)
            out.push_back(config::Limits().ExtraDspStages[b]);
        return out;
    }
};

// Bit of device block b in the resize command.
constexpr int resizeBit(int block) { return 1 << (8 - block); }

TEST_F(StereoStages, TypeChangeRefitsOnlyWhenTheChangedStageWasOversized)
{
    MasterControl& w = startConnected();
    struct Case {
        const char* what;
        int16_t mode;
        int changed;            // stage whose list goes to Lowpass
        int oversized;          // stage holding a 2048-tap 1-Ch Adaptive filter
        std::vector<int> extrasBefore, extrasAfter;
        int16_t maxFiltersAfter;
        bool labelAfter;
        int resize;             // 89 after the change: 255 for a full configuration
        int extrasWord;         // 87 as the unit holds it afterwards
    };
    const std::vector<int> none{0, 0, 0, 0, 0, 0};
    // In stereo the fit keeps a pair's extra DSP stages on its left block 2p - 1, mirrored on 2p.
    const Case cases[] = {
        {"Linked, left stage 2 oversized, changed", settings::cmStereoLinked, 2, 2, {0, 0, 1, 1, 0, 0}, none, 3,
         false, 255, 0},
        {"Independent, right stage 5 oversized, changed", settings::cmStereoIndependent, 5, 5, {0, 0, 1, 1, 0, 0},
         none, 3, false, 255, 0},
        // A one-stage Ref Canceller beside an oversized stage: only its own block (and in Linked its
        // copy's) is resized; no adaptive filter elsewhere is cleared.
        {"Linked, stage 1 oversized, stage 2 changed", settings::cmStereoLinked, 2, 1, {1, 1, 0, 0, 0, 0},
         {1, 1, 0, 0, 0, 0}, 2, true, resizeBit(3) | resizeBit(4), 1 << 13 | 1 << 10},
        {"Independent, stage 2 oversized, stage 4 changed", settings::cmStereoIndependent, 4, 2,
         {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, 2, true, resizeBit(2), 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(c.mode, 2, [&] {
            m.StageType[c.oversized] = settings::ftOneChAdaptive;
            m.OneChFilterSize[c.oversized] = 2048;
            if (c.changed != c.oversized) {
                m.StageType[c.changed] = settings::ftRefCanceller;
                m.RcFilterSize[c.changed] = 512;
            }
        });
        ASSERT_EQ(extras(), c.extrasBefore);
        ASSERT_EQ(config::Limits().MaxFilters, 2);
        ASSERT_FALSE(w.lblOversizeFilters[0]->isHidden());

        w.cmbFilter[c.changed]->setCurrentIndex(settings::ftLowpass);
        if (config::RefreshCountdown() != 0)
            tick();
        settleTicks();
        const std::vector<std::string> frames = received();

        EXPECT_EQ(m.StageType[c.changed], settings::ftLowpass);
        EXPECT_EQ(extras(), c.extrasAfter);
        EXPECT_EQ(config::Limits().MaxFilters, c.maxFiltersAfter);
        EXPECT_EQ(w.optNumFilters[2]->isEnabled(), c.maxFiltersAfter >= 3);
        EXPECT_EQ(!w.lblOversizeFilters[0]->isHidden(), c.labelAfter);
        EXPECT_EQ(!w.lblOversizeFilters[1]->isHidden(), c.labelAfter);
        EXPECT_EQ(sent(frames, 89), c.resize) << ::testing::PrintToString(frames);
        // The broadband filters are cleared only by a full configuration.
        EXPECT_EQ(sent(frames, 113).has_value(), c.resize == 255);
        // The unit holds the extras the model holds.
        EXPECT_EQ(unit->lastValue(87), c.extrasWord);
    }
    EXPECT_TRUE(shown.empty());
}

// A Ref Canceller chosen from the list for the first right-channel stage, its window never opened,
// takes the left input as its reference: 33 carries block 2's own code 3, the reference 0 and the
// right input 1 (3 x 1024 + 0 x 32 + 1).
TEST_F(StereoStages, RightChannelRefCancellerFromTheListTakesTheLeftInput)
{
    MasterControl& w = startConnected();
    configure(settings::cmStereoIndependent, 1, [&] {
        m.RefSecondChannel[4] = 0;  // as a fresh program holds it
        m.RcDelayChannel[4] = settings::dcInput;
        m.RcProcOutput[4] = settings::poNormal;
        m.RcFilterSize[4] = 256;
    });
    w.cmbFilter[4]->setCurrentIndex(settings::ftRefCanceller);
    ASSERT_EQ(config::RefreshCountdown(), 5);
    tick();
    settleTicks();
    EXPECT_EQ(sent(received(), 33), 3073);
    EXPECT_EQ(unit->lastValue(33), 3073);
    EXPECT_TRUE(shown.empty());
}

// In Stereo Linked, Compressor/Expander chosen for equaliser 1 puts its values into block 10 too,
// before any window opens.
TEST_F(StereoStages, LinkedCompressorEqualiserDrivesBothBlocks)
{
    MasterControl& w = startConnected();
    configure(settings::cmStereoLinked, 1, [] {});
    m.BlockCompThresh[9] = -20;
    m.BlockLimitThresh[9] = -3;
    m.BlockCompRatio[9] = 4.0f;
    m.BlockExpRatio[9] = 2.0f;
    m.BlockAttack[9] = 10;
    m.BlockRelease[9] = 300;
    m.BlockCompThresh[10] = -40;
    m.BlockLimitThresh[10] = -1;
    m.BlockCompRatio[10] = 1.5f;
    m.BlockExpRatio[10] = 1.0f;
    m.BlockAttack[10] = 50;
    m.BlockRelease[10] = 200;

    w.cmbEq[1]->setCurrentIndex(settings::eqCompressorExpander);
    tick();
    settleTicks();
    EXPECT_EQ(m.EqType[2], settings::eqCompressorExpander);
    EXPECT_EQ(m.BlockCompThresh[10], -20);
    EXPECT_EQ(m.BlockLimitThresh[10], -3);
    EXPECT_EQ(m.BlockCompRatio[10], 4.0f);
    EXPECT_EQ(m.BlockExpRatio[10], 2.0f);
    EXPECT_EQ(m.BlockAttack[10], 10);
    EXPECT_EQ(m.BlockRelease[10], 300);
    const unitsim::SynthesisBlock left = unit->synthesis(9);
    const unitsim::SynthesisBlock right = unit->synthesis(10);
    ASSERT_TRUE(left.set);
    ASSERT_TRUE(right.set);
    EXPECT_EQ(right.code, left.code);
    EXPECT_EQ(right.bytes, left.bytes);

    // In Stereo Independent each equaliser keeps its own values.
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    settleTicks();
    m.BlockCompThresh[10] = -40;
    w.cmbEq[1]->setCurrentIndex(settings::eqGraphic20Band);
    w.cmbEq[1]->setCurrentIndex(settings::eqCompressorExpander);
    EXPECT_EQ(m.BlockCompThresh[10], -40);
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace maintest
