// The stage lists in the two stereo modes against the simulated unit: a type change refits the
// DSP stages only when the fit of the changed stage's pair changes, a Ref Canceller picked from
// the list takes the other channel as its reference, a program-designed type is designed at once
// (in Mono too), and a Linked equaliser drives both blocks from equaliser 1's values and switch.
#include "main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "config/stage_mapping.h"
#include "support/test_support.h"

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

// The three mode bits of block b (1..6) in its block-mode word: 85 holds blocks 1..5 (block 1
// in bits 14..12), 86 block 6 in bits 14..12.
constexpr int modeField(int block) { return block <= 5 ? 7 << (3 * (5 - block)) : 7 << 12; }

TEST_F(StereoStages, TypeChangeRefitsOnlyWhenThePairsFitChanges)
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
        // The pair's extras belong to its partner stage, which keeps needing them: the fit does not
        // change, so only the changed stage's own block is cleared.
        {"Independent, stage 1 oversized, its partner stage 4 changed", settings::cmStereoIndependent, 4, 1,
         {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, 2, true, resizeBit(2), 1 << 13 | 1 << 10},
        {"Independent, stage 4 oversized, its partner stage 1 changed", settings::cmStereoIndependent, 1, 4,
         {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, 2, true, resizeBit(1), 1 << 13 | 1 << 10},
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
        const std::optional<int> modes85 = unit->lastValue(85), modes86 = unit->lastValue(86);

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
        if (c.resize != 255) {
            // Only the resized blocks may come back in another mode.
            int mask85 = 0, mask86 = 0;
            for (int b = 1; b <= 6; ++b)
                if (c.resize & resizeBit(b))
                    (b <= 5 ? mask85 : mask86) |= modeField(b);
            ASSERT_TRUE(modes85 && modes86);
            EXPECT_EQ(unit->lastValue(85).value_or(-1) & ~mask85, *modes85 & ~mask85);
            EXPECT_EQ(unit->lastValue(86).value_or(-1) & ~mask86, *modes86 & ~mask86);
        }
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

// The designs the unit received for a block, in order: the code and the two staged packets that
// each command 192 to the block committed.
std::vector<std::string> designsOf(const std::vector<unitsim::TraceEntry>& trace, int block)
{
    std::string staged[2];
    std::vector<std::string> out;
    for (const unitsim::TraceEntry& e : trace) {
        if (e.dir != unitsim::TraceEntry::Dir::In || !e.checksumOk)
            continue;
        if (e.kind == unitsim::TraceEntry::Kind::Packet && (e.packet == 0 || e.packet == 1))
            staged[e.packet] = e.bytes.substr(4, 48);
        else if (e.kind == unitsim::TraceEntry::Kind::Command && e.command == 192 && e.value / 4096 + 1 == block)
            out.push_back(std::to_string(e.value % 4096) + ":" + staged[0] + staged[1]);
    }
    return out;
}

std::string designText(const unitsim::SynthesisBlock& b)
{
    return std::to_string(b.code) + ":" + std::string(b.bytes.begin(), b.bytes.end());
}

// A compressor equaliser 1 reaching Stereo Linked by a mode change or a setup load: block 10 is
// designed only from row 9's values, also when row 9 holds the shortest attack and release.
TEST_F(StereoStages, LinkedCompressorRowsFollowEqualiserOne)
{
    MasterControl& w = startConnected();
    enum class Way { FromMono, FromIndependent, SetupLoad };
    struct Case {
        const char* what;
        Way way;
        int16_t attack, release;  // row 9
    };
    const Case cases[] = {
        {"Mono to Linked, 1/50 ms", Way::FromMono, 1, 50},
        {"Mono to Linked, 10/300 ms", Way::FromMono, 10, 300},
        {"Independent to Linked, 1/50 ms", Way::FromIndependent, 1, 50},
        {"Independent to Linked, 10/300 ms", Way::FromIndependent, 10, 300},
        {"setup load in Linked, 1/50 ms", Way::SetupLoad, 1, 50},
        {"setup load in Linked, 10/300 ms", Way::SetupLoad, 10, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int16_t before = c.way == Way::FromMono ? settings::cmMono
                             : c.way == Way::FromIndependent ? settings::cmStereoIndependent
                                                              : settings::cmStereoLinked;
        auto rows = [&] {
            m.EqType[1] = settings::eqCompressorExpander;
            m.EqActive[1] = 1;
            m.BlockCompThresh[9] = -20;
            m.BlockLimitThresh[9] = -3;
            m.BlockCompRatio[9] = 4.0f;
            m.BlockExpRatio[9] = 2.0f;
            m.BlockAttack[9] = c.attack;
            m.BlockRelease[9] = c.release;
            // Row 10's own values, as a former mode or an older file left them.
            m.BlockCompThresh[10] = -40;
            m.BlockLimitThresh[10] = -10;
            m.BlockCompRatio[10] = 1.5f;
            m.BlockExpRatio[10] = 1.0f;
            m.BlockAttack[10] = 20;
            m.BlockRelease[10] = 300;
        };
        testsupport::TempDir folder;
        const std::string setup = (folder / "linked.jvx").string();
        if (c.way == Way::SetupLoad) {
            configure(settings::cmMono, 1, [] {});
            m.ChannelConfig = settings::cmStereoLinked;
            rows();
            ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
            m.ChannelConfig = settings::cmMono;
            m.EqType[1] = settings::eqGraphic20Band;
            config::ConfigureDevice(true);
            settleTicks();
            unit->clearTrace();
            ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
            config::ConfigureDevice(true);
        } else {
            configure(before, 1, rows);
            w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
        }
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        const std::vector<std::string> right = designsOf(unit->trace(), 10);
        const std::string left = designText(unit->synthesis(9));
        ASSERT_TRUE(unit->synthesis(9).set);
        ASSERT_FALSE(right.empty());
        for (std::size_t i = 0; i < right.size(); ++i)
            EXPECT_EQ(right[i], left) << "design " << i + 1 << " of " << right.size();
        EXPECT_EQ(designText(unit->synthesis(10)), left);
        EXPECT_EQ(m.BlockAttack[10], c.attack);
        EXPECT_EQ(m.BlockRelease[10], c.release);
        EXPECT_EQ(m.BlockCompThresh[10], -20);
        EXPECT_EQ(m.BlockLimitThresh[10], -3);
        EXPECT_EQ(m.BlockCompRatio[10], 4.0f);
        EXPECT_EQ(m.BlockExpRatio[10], 2.0f);
    }
    EXPECT_TRUE(shown.empty());
}

// A setup that changes an equaliser's type: every design the pass sends for its block already
// has the new type's code on the wire (8 the 20-band graphic; 9 the parametric and the
// compressor, which the unit takes under the parametric code), never the former type's.
TEST_F(StereoStages, AnEqualiserTypeFromASetupIsDesignedAsThatTypeOnly)
{
    startConnected();
    struct Case {
        const char* what;
        int16_t channels;
        int16_t from, to;
        int code;
    };
    const Case cases[] = {
        {"mono, graphic to compressor", settings::cmMono, settings::eqGraphic20Band, settings::eqCompressorExpander, 9},
        {"mono, compressor to graphic", settings::cmMono, settings::eqCompressorExpander, settings::eqGraphic20Band, 8},
        {"Independent, parametric to graphic", settings::cmStereoIndependent, settings::eqDualParametric,
         settings::eqGraphic20Band, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        const std::string setup = (folder / "eq.jvx").string();
        configure(c.channels, 1, [&] {
            m.EqType[1] = c.to;
            m.EqActive[1] = 1;
        });
        ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
        m.EqType[1] = c.from;
        config::ConfigureDevice(true);
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        unit->clearTrace();

        ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
        config::ConfigureDevice(true);
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        const std::vector<std::string> designs = designsOf(unit->trace(), 9);
        ASSERT_FALSE(designs.empty());
        for (std::size_t i = 0; i < designs.size(); ++i)
            EXPECT_EQ(designs[i].substr(0, designs[i].find(':')), std::to_string(c.code))
                << "design " << i + 1 << " of " << designs.size();
        EXPECT_EQ(unit->synthesis(9).code, c.code);
    }
    EXPECT_TRUE(shown.empty());
}

// A stage given a program-designed type in the list is designed from its reset data by the next
// tick: 64 packets of 16 taps, committed as groups 0..3 of block 1 and, in Linked, 4096..4099 of
// block 2, the same as a Save and Open of that setup sends. Every band out is all-pass: the
// design buffer is all zeros, so every tap is 0.
TEST_F(StereoStages, AProgramDesignedTypeFromTheListIsDesignedAtOnce)
{
    MasterControl& w = startConnected();
    struct Case {
        const char* what;
        int16_t channels;
        int16_t type;
        bool zeroTaps;
    };
    const Case cases[] = {
        {"mono, Hi-Res Graphic", settings::cmMono, settings::ftHiResGraphic, false},
        {"mono, Multiple Notch", settings::cmMono, settings::ftMultipleNotch, true},
        {"mono, Multiple Slot", settings::cmMono, settings::ftMultipleSlot, true},
        {"mono, Spectral Inverse", settings::cmMono, settings::ftSpectralInverse, false},
        {"Linked, Hi-Res Graphic", settings::cmStereoLinked, settings::ftHiResGraphic, false},
        {"Linked, Multiple Notch", settings::cmStereoLinked, settings::ftMultipleNotch, true},
        {"Linked, Multiple Slot", settings::cmStereoLinked, settings::ftMultipleSlot, true},
        {"Linked, Spectral Inverse", settings::cmStereoLinked, settings::ftSpectralInverse, false},
    };
    const std::vector<int32_t> stale(1024, 4321);  // what the blocks held before
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool linked = c.channels == settings::cmStereoLinked;
        const std::vector<int> commits =
            linked ? std::vector<int>{0, 1, 2, 3, 4096, 4097, 4098, 4099} : std::vector<int>{0, 1, 2, 3};
        configure(c.channels, 1, [&] {
            for (int s = 1; s <= 6; ++s) {
                m.MNotchFreq(s, 3) = 1000;
                m.MNotchWidth(s, 3) = 5;
                m.MSlotFreq(s, 7) = 500;
                m.MSlotWidth(s, 7) = 9;
                m.SifCurve(s, 40) = -20;
                m.HiResCurve(s, 40) = -20;
            }
        });
        unit->setCoefficients(1, stale);
        unit->setCoefficients(2, stale);

        w.cmbFilter[1]->setCurrentIndex(c.type);
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        const std::vector<std::string> frames = sendtest::wire(unit->trace());
        // Not by a full configuration, which clears the broadband filters too.
        EXPECT_FALSE(sent(frames, 113).has_value());
        const TapDownloads changed = tapDownloadsOf(unit->trace());
        EXPECT_EQ(changed.packets.size(), 64u);
        EXPECT_EQ(changed.commits, commits);
        const std::vector<int32_t> left = unit->coefficients(1);
        const std::vector<int32_t> heldLeft(left.begin(), left.begin() + 1024);
        if (c.zeroTaps) {
            EXPECT_EQ(heldLeft, std::vector<int32_t>(1024, 0));
        }
        EXPECT_NE(heldLeft, stale);
        const std::vector<int32_t> right = unit->coefficients(2);
        EXPECT_EQ(std::vector<int32_t>(right.begin(), right.begin() + 1024), linked ? heldLeft : stale);

        testsupport::TempDir folder;
        const std::string setup = (folder / "designed.jvx").string();
        ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
        unit->setCoefficients(1, stale);
        unit->setCoefficients(2, stale);
        unit->clearTrace();
        ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
        config::ConfigureDevice(true);
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        const TapDownloads opened = tapDownloadsOf(unit->trace());
        EXPECT_EQ(opened.commits, commits);
        EXPECT_TRUE(opened.packets == changed.packets);
        const std::vector<int32_t> reopened = unit->coefficients(1);
        EXPECT_EQ(std::vector<int32_t>(reopened.begin(), reopened.begin() + 1024), heldLeft);
    }
    EXPECT_TRUE(shown.empty());
}

// In Stereo Linked the equaliser switch reaches equaliser 2, so that after Independent the right
// equaliser runs as the left: 42 carries equaliser 1's tap code in bits 9..5 and equaliser 2's in
// bits 4..0, the output 14 or 15 of an active equaliser, else its input (the broadband outputs 6
// and 7): 6 x 32 + 7 = 0x00C7 with both off, 14 x 32 + 15 = 0x01CF with both on.
TEST_F(StereoStages, TheLinkedEqualiserSwitchReachesEqualiserTwo)
{
    MasterControl& w = startConnected();
    struct Case {
        const char* what;
        int16_t before, after;
        int word;
    };
    const Case cases[] = {
        {"switched off", 1, 0, 0x00C7},
        {"switched on", 0, 1, 0x01CF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(settings::cmStereoLinked, 1, [&] {
            m.EqActive[1] = c.before;
            m.EqActive[2] = c.before;
        });
        ASSERT_TRUE(w.btnEqActive[1]->isEnabled());
        ASSERT_EQ(w.btnEqActive[1]->Value(), c.before);
        w.btnEqActive[1]->Click();
        settleTicks();
        EXPECT_EQ(m.EqActive[1], c.after);
        EXPECT_EQ(m.EqActive[2], c.after);

        w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
        settleTicks();
        EXPECT_EQ(m.EqActive[2], c.after);
        EXPECT_EQ(w.btnEqActive[2]->Value(), c.after);
        EXPECT_EQ(unit->lastValue(42), c.word);
    }
    EXPECT_TRUE(shown.empty());
}

// Design word 1 of a unit-designed block (the cutoff of a lowpass or highpass), bytes 0 and 1.
int designWord1(const unitsim::SynthesisBlock& block) { return block.bytes[0] | (block.bytes[1] << 8); }

// A change made in Stereo Linked and switched to Independent before any tick carried it (offline,
// or online at once): the right channel starts from the left's values, in the model, in its
// buttons and lists and on the unit. One stage, Lowpass at 1000 Hz (highpass 900 Hz), equalisers
// and broadband stages off, so 42 holds 6 x 32 + 7 = 0x00C7 (stage outputs 6 and 7). A bypassed
// stage passes its input on (0 and 1: 0x0001); active equalisers put out 14 and 15 (0x01CF),
// active broadband stages 24 and 25 (0x0319). Block 2 is designed as block 1 (code 1 lowpass,
// 2 highpass) and broadband slot 2 holds slot 1's record.
TEST_F(StereoStages, ALinkedChangeReachesTheRightChannelOnTheSwitchToIndependent)
{
    MasterControl& w = startConnected();
    struct Case {
        const char* what;
        std::function<void()> edit;  // in Linked
        int16_t eqActive, stageActive, stageType, cutoff, bbActive, bbType;
        int word42;
    };
    const Case changes[] = {
        {"EQ Active on", [&] { w.btnEqActive[1]->Click(); }, 1, 1, settings::ftLowpass, 1000, 0,
         settings::bbNoiseReducer, 0x01CF},
        {"stage Active off", [&] { w.btnFilterActive[1]->Click(); }, 0, 0, settings::ftLowpass, 1000, 0,
         settings::bbNoiseReducer, 0x0001},
        {"stage cutoff from its window",
         [&] {
             m.LpfCutoff[1] = 1200;
             config::FlagAllStagesChanged(config::Device());
             config::RefreshCountdown() = 5;
         },
         0, 1, settings::ftLowpass, 1200, 0, settings::bbNoiseReducer, 0x00C7},
        {"stage type Highpass", [&] { w.cmbFilter[1]->setCurrentIndex(settings::ftHighpass); }, 0, 1,
         settings::ftHighpass, 900, 0, settings::bbNoiseReducer, 0x00C7},
        {"broadband Active on", [&] { w.btnBroadbandActive[1]->Click(); }, 0, 1, settings::ftLowpass, 1000, 1,
         settings::bbNoiseReducer, 0x0319},
        {"broadband type Noise EQ", [&] { w.cmbBroadband[1]->setCurrentIndex(settings::bbNoiseEq); }, 0, 1,
         settings::ftLowpass, 1000, 0, settings::bbNoiseEq, 0x00C7},
    };
    for (const bool online : {false, true}) {
        for (const Case& c : changes) {
            SCOPED_TRACE(std::string(online ? "online, " : "offline, ") + c.what);
            configure(settings::cmStereoLinked, 1, [&] {
                m.LpfCutoff[1] = 1000;
                m.HpfCutoff[1] = 900;
                for (int n = 1; n <= 2; ++n) {
                    m.EqType[n] = settings::eqGraphic20Band;
                    m.EqActive[n] = 0;
                    m.BbType[n] = settings::bbNoiseReducer;
                    m.BbActive[n] = 0;
                    for (int k = 0; k <= 19; ++k)
                        m.NoiseEqReduction(n, k) = 0.5f;
                }
            });
            ASSERT_EQ(unit->lastValue(42).value_or(-1) & 0x7FFF, 0x00C7);
            if (!online) {
                w.mnuDisconnect->trigger();
                ASSERT_EQ(device::Link().Connected, 0);
            }

            c.edit();
            w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
            ASSERT_EQ(m.ChannelConfig, settings::cmStereoIndependent);

            EXPECT_EQ(m.EqActive[2], c.eqActive);
            EXPECT_EQ(m.StageActive[4], c.stageActive);
            EXPECT_EQ(m.StageType[4], c.stageType);
            EXPECT_EQ(m.StageType[4] == settings::ftLowpass ? m.LpfCutoff[4] : m.HpfCutoff[4], c.cutoff);
            EXPECT_EQ(m.BbActive[2], c.bbActive);
            EXPECT_EQ(m.BbType[2], c.bbType);
            EXPECT_EQ(m.NoiseEqReduction(2, 0), c.bbType == settings::bbNoiseEq ? 0.0f : 0.5f);
            EXPECT_EQ(w.btnEqActive[2]->Value(), c.eqActive);
            EXPECT_EQ(w.btnFilterActive[4]->Value(), c.stageActive);
            EXPECT_EQ(w.cmbFilter[4]->currentIndex(), c.stageType);
            EXPECT_EQ(w.btnBroadbandActive[2]->Value(), c.bbActive);
            EXPECT_EQ(w.cmbBroadband[2]->currentIndex(), c.bbType);
            // The left channel keeps the change.
            EXPECT_EQ(m.EqActive[1], c.eqActive);
            EXPECT_EQ(m.StageActive[1], c.stageActive);
            EXPECT_EQ(m.StageType[1], c.stageType);
            EXPECT_EQ(m.BbActive[1], c.bbActive);
            EXPECT_EQ(m.BbType[1], c.bbType);

            if (!online) {
                w.mnuConnect->trigger();
                ASSERT_NE(device::Link().Connected, 0);
            }
            settleTicks();
            unit->waitIdle(std::chrono::seconds(10));
            EXPECT_EQ(unit->lastValue(42), c.word42);
            const int code = c.stageType == settings::ftLowpass ? 1 : 2;
            for (int block : {1, 2}) {
                EXPECT_EQ(unit->synthesis(block).code, code) << "block " << block;
                EXPECT_EQ(designWord1(unit->synthesis(block)), c.cutoff) << "block " << block;
            }
            EXPECT_TRUE(unit->record(2) == unit->record(1));
        }
    }
    EXPECT_TRUE(shown.empty());
}

// A load in Stereo Linked after a Spectral Graphic equaliser, whose blocks carry no design code:
// each equaliser block is designed once, block 9 first (192 = block - 1 times 4096 plus the
// code: 8 the 20-band graphic, 9 the parametric and the compressor).
TEST_F(StereoStages, ALoadInLinkedDesignsEachEqualiserBlockOnce)
{
    startConnected();
    struct Case {
        const char* what;
        int16_t to;
        std::vector<int> designs;
    };
    const Case cases[] = {
        {"compressor", settings::eqCompressorExpander, {32777, 36873}},
        {"parametric", settings::eqDualParametric, {32777, 36873}},
        {"graphic", settings::eqGraphic20Band, {32776, 36872}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        const std::string setup = (folder / "linked.jvx").string();
        configure(settings::cmStereoLinked, 1, [&] {
            m.EqType[1] = c.to;
            m.EqActive[1] = 1;
        });
        ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
        m.EqType[1] = settings::eqSpectralGraphic;
        config::ConfigureDevice(true);
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        unit->clearTrace();

        ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
        config::ConfigureDevice(true);
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        std::vector<int> designs;
        for (const std::string& f : sendtest::wire(unit->trace()))
            if (f.rfind("192:", 0) == 0 && std::stoi(f.substr(4)) >= 8 * 4096)
                designs.push_back(std::stoi(f.substr(4)));
        EXPECT_EQ(designs, c.designs);
        EXPECT_EQ(designText(unit->synthesis(10)), designText(unit->synthesis(9)));
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace maintest
