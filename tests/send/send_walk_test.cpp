#include "config/configure_device.h"
#include "config/stage_mapping.h"
#include "settings/defaults.h"
#include "tests/send/recording_senders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace config;
using namespace sendtest;

namespace {

class SendWalk : public ::testing::Test {
protected:
    std::unique_ptr<settings::ConfigModel> model = std::make_unique<settings::ConfigModel>();
    std::unique_ptr<DeviceState> dev = std::make_unique<DeviceState>();
    std::unique_ptr<DeviceShadow> old = std::make_unique<DeviceShadow>();
    DspLimits lim;
    RecordingSenders rec;
    ConfigUi ui;
    SendContext ctx{*model, lim, *dev, *old, rec, ui};
    settings::ConfigModel& m = *model;

    void SetUp() override
    {
        settings::InitSettings(m, lim);
        m.ProcEnabled = 1;
        fullConfiguration();
    }

    // A full configuration followed by one pass that settles what it left pending.
    std::vector<std::string> fullConfiguration(bool fit = true, bool bit9 = false)
    {
        ConfigureDevice(ctx, fit, bit9);
        std::vector<std::string> log = rec.takeLog();
        SendDeviceConfig(ctx, smChanges);
        rec.log.clear();
        return log;
    }

    // What an edit window does: mark every general stage changed, then the poll tick sends.
    std::vector<std::string> stageEdit()
    {
        FlagAllStagesChanged(*dev);
        return pass();
    }

    std::vector<std::string> pass()
    {
        RefreshCountdown() = 5;
        SendDeviceConfig(ctx, smChanges);
        EXPECT_EQ(RefreshCountdown(), 0);
        return rec.takeLog();
    }
};

} // namespace

TEST_F(SendWalk, NothingChangedSendsNothing)
{
    EXPECT_TRUE(pass().empty());
    EXPECT_TRUE(stageEdit().empty());
}

TEST_F(SendWalk, SingleSwitchEditsSendTheirCommands)
{
    m.AgcOn = 1;
    m.AgcRelease = 0;
    m.AgcMaxGain = 2;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(20, 728), cmd(19, 0xC2D8)}));

    // Mono runs the limiter linked (bit 14) whatever the stored stereo choice.
    m.LimiterOn = 1;
    m.LimiterLinked = 0;
    m.LimiterRelease = 1;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(4, 0xEFFF)}));

    // Input levels: an 8-bit field each, saturated rather than wrapped.
    m.InputLevelPos[0] = 100;
    m.InputLevelPos[1] = 300;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(0, 0x9000 | 100), cmd(1, 255)}));

    m.InputHpfOn = 1;
    m.OutputHpfOn = 0;
    std::vector<std::string> log = pass();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(startsWith(log[0], "42:"));
    EXPECT_EQ(log[1], cmd(5, 0x8FFF));
    EXPECT_EQ(log[2], cmd(6, 0xFFF));
    EXPECT_EQ(log[3], cmd(7, 0xFFF));

    // Processing off: only the switch word 5 (idle) and the AGC word without its switch.
    m.ProcEnabled = 0;
    log = stageEdit();
    EXPECT_NE(indexOf(log, cmd(5, 0xFFF)), -1);
    EXPECT_EQ(countPrefix(log, "6:") + countPrefix(log, "7:"), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), cmd(19, 0x4000 | 728));
}

// The words as the unit takes them: the limiter threshold is the Q15 level 32768 x 10^(-a / 20)
// for a = 10, 13, 16, 19 dB (the thresholds shown, -6 to -15 dB, less 4 dB), the AGC's maximum
// gain the factor 4096 x 10^(-g / 20) for g = 5 to 35 dB. Any other setting sends the first word.
TEST_F(SendWalk, LimiterThresholdsAndAgcMaximumGainsReachTheUnitAsTheirWords)
{
    const struct Threshold {
        int16_t setting;
        int word;
    } thresholds[] = {{3, 3677}, {2, 5193}, {1, 7336}, {0, 10362}, {5, 10362}};
    for (const Threshold& t : thresholds) {
        m.LimiterThreshold = t.setting;
        EXPECT_EQ(pass(), (std::vector<std::string>{cmd(8, t.word)})) << t.setting;
    }

    m.AgcOn = 1;
    m.AgcLinked = 1;
    m.AgcRelease = 0;
    pass();
    const struct Gain {
        int16_t setting;
        int code;
    } gains[] = {{6, 73}, {5, 130}, {4, 230}, {3, 410}, {2, 728}, {1, 1295}, {0, 2303}, {9, 2303}};
    for (const Gain& g : gains) {
        m.AgcMaxGain = g.setting;
        // The switch word (on, linked, release 0) carries the code in its low twelve bits.
        EXPECT_EQ(pass(), (std::vector<std::string>{cmd(20, g.code), cmd(19, 0xC000 | g.code)})) << g.setting;
    }
}

TEST_F(SendWalk, AnalyzerSettings)
{
    m.SpecSettings.trace2Gain = 40;
    m.SpecSettings.trace1Gain = -40;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(158, 12800), cmd(157, 1)}));
    m.SpecSettings.trace1Gain = 0;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(157, 128)}));
    m.SpecSettings.trace1Gain = 127; // beyond the 16-bit field: saturated
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(157, 65535)}));

    m.SpecSettings.averagesExp = 4;
    m.SpecSettings.averagerMode = 2;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(151, 4 * 257)}));
    EXPECT_EQ(m.SpecSettings.averagerMode, 0);
    m.SpecSettings.averagerMode = settings::avgExponential;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(151, 0x1414)}));

    m.SpecSettings.run = 0;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(150, 0x8080)}));
    m.SpecSettings.clearAverager = 1;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(150, 0x8080 + 0x4040)}));
    EXPECT_EQ(m.SpecSettings.clearAverager, 0);
}

TEST_F(SendWalk, DelaysSaturateAndTheShadowKeepsTheWholeValue)
{
    ASSERT_EQ(m.StageType[2], settings::ftOneChAdaptive);
    m.OneChPredSpan[5] = 8191;
    EXPECT_EQ(stageEdit(), (std::vector<std::string>{cmd(47, 4095)}));
    EXPECT_EQ(old->OldBlockDelay[5], 8191);
    m.OneChPredSpan[5] = 6000; // a 12-bit field: never wrapped to 1904
    EXPECT_EQ(stageEdit(), (std::vector<std::string>{cmd(47, 4095)}));

    // A value that an old-style marker would hide goes again after an invalidation.
    m.OneChPredSpan[2] = 9999;
    EXPECT_EQ(stageEdit(), (std::vector<std::string>{cmd(44, 9999)}));
    InvalidateDeviceShadow(*dev, *old);
    EXPECT_NE(indexOf(pass(), cmd(44, 9999)), -1);
}

TEST_F(SendWalk, ChannelSwapInStereoLinked)
{
    m.ChannelConfig = settings::cmStereoLinked;
    fullConfiguration(false);
    m.ChannelSwap = 1;
    EXPECT_EQ(dev->EqTapCode[1], 14);
    EXPECT_EQ(dev->EqTapCode[2], 15);
    const int switches = m.InputHpfOn << 15 | m.OutputHpfOn << 14 | 0xFFF;
    EXPECT_EQ(pass(), (std::vector<std::string>{cmd(42, 0xC1CF), cmd(5, switches), cmd(6, 0xFFF), cmd(7, 0xFFF)}));
    EXPECT_TRUE(pass().empty());
}

TEST_F(SendWalk, BandwidthChangeRestartsTheUnit)
{
    m.BandwidthIndex = 3;
    m.InputLevelPos[0] = 192;
    fullConfiguration();
    m.BandwidthIndex = 4;
    std::vector<std::string> log = fullConfiguration(false);
    const std::vector<std::string> restart = {cmd(85, 0x7FFF), cmd(86, 0x7FFF), cmd(0, 0xE0C0), cmd(89, 255),
                                              cmd(113, 255)};
    EXPECT_TRUE(containsRun(log, restart));
    const int at = indexOf(log, cmd(0, 0xE0C0));
    int modesAfter = 0;
    for (std::size_t i = at; i < log.size(); ++i)
        if ((startsWith(log[i], "85:") || startsWith(log[i], "86:")) && log[i] != cmd(85, 0x7FFF) &&
            log[i] != cmd(86, 0x7FFF))
            ++modesAfter;
    EXPECT_EQ(modesAfter, 2);
    EXPECT_EQ(countPrefix(log, "COEF"), 0); // the stages are adaptive: no program-designed taps

    // With status bit 9 set at 11 kHz the alternative rate code goes out.
    m.BandwidthIndex = 3;
    fullConfiguration(false);
    m.BandwidthIndex = 4;
    log = fullConfiguration(false, true);
    EXPECT_NE(indexOf(log, cmd(0, 0x50C0)), -1);
}

TEST_F(SendWalk, NotchEditSendsOnlyItsDesign)
{
    m.StageType[1] = settings::ftNotch;
    m.NotchFreq[1] = 1000;
    fullConfiguration();
    m.NotchFreq[1] = 1200;
    EXPECT_EQ(stageEdit(), (std::vector<std::string>{"SYN1"}));

    m.ChannelConfig = settings::cmStereoLinked;
    fullConfiguration(false);
    m.NotchFreq[1] = 1300;
    EXPECT_EQ(stageEdit(), (std::vector<std::string>{"SYN1", "SYN2"}));
}

// A clear request resizes the stage's block(s) (89), which empties them; a program-designed
// stage there is designed again in the same pass from its data, after the resize, even when no
// Build asked for it. In Linked block 1 carries both channels; a unit-designed stage has no taps.
TEST_F(SendWalk, AResizedProgramDesignedBlockIsDesignedInTheSamePass)
{
    struct Case {
        const char* what;
        int16_t channels;
        int16_t type;
        int resizeBits;
        std::vector<std::string> taps;
    };
    const Case cases[] = {
        {"Mono, Multiple Slot", settings::cmMono, settings::ftMultipleSlot, 128, {"COEF1/1024"}},
        {"Mono, Hi-Res Graphic", settings::cmMono, settings::ftHiResGraphic, 128, {"COEF1/1024"}},
        {"Linked, Multiple Notch", settings::cmStereoLinked, settings::ftMultipleNotch, 128 | 64, {"COEF1/1024"}},
        {"Independent, Spectral Inverse", settings::cmStereoIndependent, settings::ftSpectralInverse, 128,
         {"COEF1/1024"}},
        {"Mono, Lowpass", settings::cmMono, settings::ftLowpass, 128, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.ChannelConfig = c.channels;
        m.NumFilters = 1;
        for (int s = 1; s <= 6; ++s)
            m.StageType[s] = settings::ftLowpass;
        m.StageType[1] = c.type;
        m.MSlotFreq(1, 1) = 1000;
        m.MSlotWidth(1, 1) = 5;
        fullConfiguration();
        ASSERT_EQ(dev->BuildRequested[1], 0);

        m.AdaptClearRequest[1] = -1;
        const std::vector<std::string> log = stageEdit();
        const int resized = indexOf(log, cmd(89, c.resizeBits));
        ASSERT_NE(resized, -1);
        std::vector<std::string> taps;
        for (std::size_t i = static_cast<std::size_t>(resized); i < log.size(); ++i)
            if (startsWith(log[i], "COEF"))
                taps.push_back(log[i]);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(countPrefix(log, "COEF"), static_cast<int>(c.taps.size()));
    }
}

TEST_F(SendWalk, FullConfigurationsSendEverythingAgain)
{
    std::vector<std::string> first = fullConfiguration();
    std::vector<std::string> second = fullConfiguration();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front(), cmd(129, 0x70));
    for (int command : {51, 52, 53, 55, 74, 87, 88, 4, 8, 17, 18, 20, 19, 151, 150, 158, 157})
        EXPECT_EQ(countPrefix(first, std::to_string(command) + ":"), 1) << command;
    EXPECT_EQ(countPrefix(first, "BB"), 2);
    EXPECT_EQ(countPrefix(first, "EQ"), 2);
}

namespace {

// A link whose command waits while the user leaves a box: the edit the box commits lands during
// the wait of the first entry that starts with trigger, after the walk has read what it sends.
class EditDuringWait : public RecordingSenders {
public:
    std::string trigger;
    std::function<void()> edit;

    bool IssueCommand(int command, std::uint16_t value) override
    {
        RecordingSenders::IssueCommand(command, value);
        waited();
        return true;
    }
    void ConfigureEqStage(int slot, int type) override
    {
        RecordingSenders::ConfigureEqStage(slot, type);
        waited();
    }

private:
    void waited()
    {
        if (edit && startsWith(log.back(), trigger))
            std::exchange(edit, {})();
    }
};

} // namespace

TEST_F(SendWalk, AnEditLandingDuringACommandsWaitIsSentByTheNextPass)
{
    struct Case {
        const char* name;
        std::function<void()> change; // pending when the pass starts
        std::string trigger;
        std::function<void()> edit;   // committed during that entry's wait
        std::string first;            // sent by the pass, with the value read before the wait
        std::vector<std::string> next;
    };
    const Case cases[] = {
        {"left input level", [&] { m.InputLevelPos[0] = 110; }, "0:", [&] { m.InputLevelPos[0] = 120; },
         cmd(0, 0x9000 | 110), {cmd(0, 0x9000 | 120)}},
        {"right input level", [&] { m.InputLevelPos[1] = 110; }, "1:", [&] { m.InputLevelPos[1] = 120; },
         cmd(1, 110), {cmd(1, 120)}},
        // The left level has had its turn when the right one waits.
        {"left level while the right one waits", [&] { m.InputLevelPos[1] = 130; }, "1:",
         [&] { m.InputLevelPos[0] = 140; }, cmd(1, 130), {cmd(0, 0x9000 | 140)}},
        {"limiter threshold", [&] { m.LimiterThreshold = 1; }, "8:", [&] { m.LimiterThreshold = 3; }, cmd(8, 7336),
         {cmd(8, 3677)}},
        // The switch word after it carries the gain code read before the wait too.
        {"AGC maximum gain", [&] { m.AgcMaxGain = 2; }, "20:", [&] { m.AgcMaxGain = 4; }, cmd(19, 0xC000 | 728),
         {cmd(20, 230), cmd(19, 0xC000 | 230)}},
        {"analyser trace 1 gain", [&] { m.SpecSettings.trace1Gain = 20; }, "157:",
         [&] { m.SpecSettings.trace1Gain = 0; }, cmd(157, 1280), {cmd(157, 128)}},
        {"input high-pass cut-off", [&] { m.InputHpfCutoff = 150; }, "17:", [&] { m.InputHpfCutoff = 250; },
         cmd(17, 150), {cmd(17, 250), cmd(18, 1000)}},
        {"equaliser stage", [&] { dev->EqChanged[1] = -1; }, "EQ1/", [&] { dev->EqChanged[1] = -1; },
         "EQ1/" + std::to_string(m.EqType[1]), {"EQ1/" + std::to_string(m.EqType[1])}},
    };
    m.AgcOn = 1;
    m.AgcRelease = 0;
    m.OutputHpfCutoff = 1000;
    pass();
    EditDuringWait link;
    SendContext waiting{*model, lim, *dev, *old, link, ui};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        link.trigger = c.trigger;
        link.edit = [&] {
            c.edit();
            RefreshCountdown() = 5; // as the box's commit does
        };
        RefreshCountdown() = 5;
        SendDeviceConfig(waiting, smChanges);
        EXPECT_FALSE(link.edit) << "the entry never waited";
        EXPECT_NE(indexOf(link.takeLog(), c.first), -1) << c.first;
        EXPECT_EQ(RefreshCountdown(), 5) << "the edit is no longer pending";
        SendDeviceConfig(waiting, smChanges);
        EXPECT_EQ(link.takeLog(), c.next);
        EXPECT_EQ(RefreshCountdown(), 0);
    }
}

namespace {

// A link on which the unit does not take a broadband clear (113), as when it is away.
class ClearRefused : public RecordingSenders {
public:
    bool IssueCommand(int command, std::uint16_t value) override
    {
        RecordingSenders::IssueCommand(command, value);
        return command != 113;
    }
};

} // namespace

// A broadband clear changes what the unit holds, never the model's solution (a clear the user
// asks for clears that when asked): taken, the unit holds the cleared solution, which is the copy
// of a cleared slot and must be given again to a slot with another copy; refused with the link
// closed, the unit must be given the copy. No clear is asked again.
TEST_F(SendWalk, ABroadbandClearTellsWhatTheUnitHolds)
{
    using settings::UnitHolds;
    struct Case {
        const char* name;
        bool took;
        bool fullPass;  // the full configuration's own 113:255 carries the clear
        bool asked;     // the user's clear, which left the model's solution cleared
        UnitHolds holds;
    };
    const Case cases[] = {
        {"asked, taken by a pass", true, false, true, UnitHolds::same},
        {"asked, taken by a full configuration", true, true, true, UnitHolds::same},
        {"asked, refused", false, false, true, UnitHolds::empty},
        {"asked, refused in a full configuration", false, true, true, UnitHolds::empty},
        {"a frozen solution, taken by a full configuration", true, true, false, UnitHolds::empty},
        {"a frozen solution, refused in a full configuration", false, true, false, UnitHolds::newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRefused refusing;
        SendContext sending{m, lim, *dev, *old, c.took ? static_cast<ConfigSenders&>(rec) : refusing, ui};
        m.BbType[1] = settings::bbAsif;
        m.Asif[1].solutionData.fill(c.asked ? 0.0f : 0.5f);
        m.SlotUnit[1] = {UnitHolds::newer, 0};
        dev->BroadbandClear[1] = c.asked ? -1 : 0;
        if (c.fullPass)
            ConfigureDevice(sending, false, false);
        else
            SendDeviceConfig(sending, smChanges);
        const std::vector<std::string> log = c.took ? rec.takeLog() : refusing.takeLog();
        EXPECT_NE(indexOf(log, cmd(113, c.fullPass ? 255 : 1)), -1);
        EXPECT_EQ(dev->BroadbandClear[1], 0);
        EXPECT_EQ(m.Asif[1].solutionData[0], c.asked ? 0.0f : 0.5f);
        EXPECT_EQ(m.Asif[1].solutionData[511], c.asked ? 0.0f : 0.5f);
        EXPECT_EQ(m.SlotUnit[1].holds, c.holds);
    }
}

// The link is told of every pass step that may change what a broadband slot's filter is (its
// record or its clear sent, a new rate, a full configuration), and of nothing else.
TEST_F(SendWalk, StepsThatMayChangeABroadbandFilterAreToldToTheLink)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<int> told;  // 0: both slots
    };
    const Case cases[] = {
        {"a general stage's edit", [&] { FlagAllStagesChanged(*dev); }, {}},
        {"slot 2's record", [&] { dev->BroadbandChanged[2] = -1; }, {2}},
        {"slot 1's clear", [&] { dev->BroadbandClear[1] = -1; }, {1}},
        {"both cleared", [&] { dev->BroadbandClear.fill(-1); }, {1, 2}},
        {"a new rate", [&] { m.BandwidthIndex = 2; }, {0}},
        {"a full configuration", [&] { ConfigureDevice(ctx, true, false); }, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        rec.filtersChanging.clear();
        c.change();
        pass();
        EXPECT_EQ(rec.filtersChanging, c.told) << c.name;
    }
}
