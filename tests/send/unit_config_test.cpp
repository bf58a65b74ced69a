/*
 * Drives the program's configuration code against the simulated unit and compares what the unit
 * received, frame for frame, with hand-built lists in the wire's "command:value" and "P<number>"
 * form. The full configuration of the default model is written out once. A later one differs only
 * at the placeholder for the onboard designs and in one analyser value. Because received() empties
 * the trace, each comparison sees only the frames since the previous call. Single edits must send
 * exactly their frames, and the pass after them nothing.
 */
#include "config/configure_device.h"
#include "config/onboard_design.h"
#include "config/stage_mapping.h"
#include "device/synthesis_block.h"
#include "tests/send/unit_fixture.h"

#include <algorithm>
#include <functional>

using namespace sendtest;

namespace {

void add(std::vector<std::string>& v, int command, int value) { v.push_back(std::to_string(command) + ":" + std::to_string(value)); }

// Packets 0 and 1 of a parameter block and the synthesis command.
void synth(std::vector<std::string>& v, int block, int code)
{
    v.push_back("P0");
    v.push_back("P1");
    // The value is (block − 1) × 4096 + design code, so block 9 with code 8 gives 32776 and block
    // 10 gives 36872.
    add(v, 192, (block - 1) * 4096 + code);
}

// The first full configuration of the default model, in the order of the walk.
std::vector<std::string> firstFullConfiguration()
{
    std::vector<std::string> v;
    add(v, 129, 0x70);
    for (int c : {51, 52, 53})
        add(v, c, 0x0303);
    add(v, 55, 0xF5F5);
    // Each slot's twelve packets go out one at a time, each followed by command 102 with (slot −
    // 1) × 4096 + packet; slot 2's packet 5 gives 4101.
    for (int slot = 1; slot <= 2; ++slot)
        for (int k = 0; k <= 11; ++k) {
            v.push_back("P" + std::to_string(k));
            add(v, 102, (slot - 1) * 4096 + k);
        }
    for (int c = 105; c <= 112; ++c)
        add(v, c, 16);
    add(v, 74, 0);
    for (int c = 43; c <= 48; ++c)
        add(v, c, 0);
    add(v, 64, 0);
    add(v, 65, 0);
    for (int c = 66; c <= 71; ++c)
        add(v, c, 10362);
    for (int c = 56; c <= 61; ++c)
        add(v, c, 0x1804);
    const int routing[8] = {64, 6246, 6278, 6310, 6726, 6758, 6144, 6144};
    for (int b = 1; b <= 8; ++b)
        add(v, 31 + b, routing[b - 1]);
    add(v, 40, 6144);
    add(v, 41, 6158);
    add(v, 42, 462);
    add(v, 5, 0xCFFF);
    add(v, 6, 0x0FFF);
    add(v, 7, 0x0FFF);
    add(v, 17, 200);
    add(v, 18, 200);
    for (int c = 9; c <= 16; ++c)
        add(v, c, 0);
    add(v, 4, 0x7FFF);
    add(v, 8, 10362);
    add(v, 87, 0);
    add(v, 88, 252);
    add(v, 85, 0x7FFF);
    add(v, 86, 0x7FFF);
    add(v, 0, 0x90C0);
    add(v, 89, 255);
    add(v, 113, 255);
    add(v, 1, 192);
    // Commands 85 and 86 go out a second time, and the order is part of the expectation: 0x7FFF
    // first, then 0x0FFF and 0x700F.
    add(v, 85, 0x0FFF);
    add(v, 86, 0x700F);
    // fullConfiguration replaces this placeholder with the design commands; the first
    // configuration has none there.
    v.push_back("designs"); // where the onboard designs of blocks 1..10 go
    for (int c = 75; c <= 80; ++c)
        add(v, c, 0);
    add(v, 81, 32767);
    add(v, 82, 32767);
    synth(v, 9, 8);
    synth(v, 10, 8);
    add(v, 20, 2303);
    add(v, 19, 0x48FF);
    add(v, 151, 257);
    // 0x4040 is 16448, the value fullConfiguration looks for as "150:16448" when building a later
    // configuration.
    add(v, 150, 0x4040);
    add(v, 158, 128);
    add(v, 157, 128);
    return v;
}

// The equaliser blocks keep the design code of their last configuration, so a later full
// configuration designs them in the pass over the blocks as well; the analyser's averager was
// cleared by the first one.
std::vector<std::string> fullConfiguration(bool later)
{
    std::vector<std::string> v = firstFullConfiguration();
    auto at = std::find(v.begin(), v.end(), "designs");
    std::vector<std::string> designs;
    if (later) {
        synth(designs, 9, 8);
        synth(designs, 10, 8);
        *std::find(v.begin(), v.end(), "150:16448") = "150:0";
    }
    // erase returns the position after the placeholder, so the designs are inserted where it
    // stood; with no designs the placeholder is simply removed.
    at = v.erase(at);
    v.insert(at, designs.begin(), designs.end());
    return v;
}

} // namespace

class UnitConfig : public UnitFixture {
protected:
    void configure(bool fit = true) { config::ConfigureDevice(fit); }
    // Sends only the changes (smChanges) and returns what the unit received since the last
    // received() call.
    std::vector<std::string> pass()
    {
        config::SendDeviceConfig(config::smChanges);
        return received();
    }
    std::vector<std::string> stageEdit()
    {
        config::FlagAllStagesChanged(config::Device());
        return pass();
    }
};

TEST_F(UnitConfig, FullConfigurationsOfTheDefaultModel)
{
    connect();
    configure();
    EXPECT_EQ(received(), fullConfiguration(false));
    EXPECT_TRUE(messages.empty());

    // What the unit holds is what the program meant.
    const unitsim::SynthesisBlock eq = unit.synthesis(9);
    ASSERT_TRUE(eq.set);
    EXPECT_EQ(eq.code, 8);
    // The unit's block 9 must equal what BuildSynthesisBlock derives from the current model and
    // device state. Record 1's first 576 bytes must equal slot 1's prepared broadband settings.
    EXPECT_EQ(eq.bytes, config::BuildSynthesisBlock(m, config::Device(), config::Limits(), 9));
    const std::vector<uint8_t> record = unit.record(1);
    const auto prepared = settings::ToBytes(config::Device().PreparedBroadband[1]);
    EXPECT_TRUE(std::equal(prepared.begin(), prepared.begin() + 576, record.begin()));

    configure();
    EXPECT_EQ(received(), fullConfiguration(true));
}

TEST_F(UnitConfig, BandwidthChangeResendsEverythingAtTheNewRate)
{
    connect();
    configure();
    pass();
    m.BandwidthIndex = 1;
    // The expected frames are the later full configuration with command 0 moving from 0x90C0 to
    // 0xB0C0.
    configure(false);
    std::vector<std::string> expected = fullConfiguration(true);
    *std::find(expected.begin(), expected.end(), "0:" + std::to_string(0x90C0)) = "0:" + std::to_string(0xB0C0);
    EXPECT_EQ(received(), expected);
}

TEST_F(UnitConfig, DisconnectedFullConfigurationSendsNothingAndTakesEveryShadow)
{
    configure();
    EXPECT_TRUE(config::Shadow().OldBandwidthIndex.has_value());
    EXPECT_TRUE(config::Shadow().OldBlockDelay[6].has_value());
    EXPECT_TRUE(config::Shadow().OldTrace1Gain.has_value());
    m.AgcMaxGain = 1;
    // Nothing goes out without a link, yet the configuration took every shadow. After connecting,
    // the edit to 2 sends only commands 20 and 19, with 19 carrying 0x4000 | 728 = 17112.
    EXPECT_TRUE(pass().empty());
    connect();
    m.AgcMaxGain = 2;
    EXPECT_EQ(pass(), (std::vector<std::string>{"20:728", "19:" + std::to_string(0x4000 | 728)}));
}

TEST_F(UnitConfig, UnitThatStopsAnsweringEndsTheWalk)
{
    connect();
    unitsim::Fault silent;
    silent.kind = unitsim::FaultKind::Silence;
    // A times of -1 keeps the unit silent to command 85 on every try. The log therefore ends with
    // five tries of the first 85 frame, 0x7FFF = 32767.
    silent.times = -1;
    silent.command = 85;
    injectFault(silent);
    configure();
    const std::vector<std::string> log = received();
    ASSERT_GE(log.size(), 5u);
    for (std::size_t i = log.size() - 5; i < log.size(); ++i)
        EXPECT_EQ(log[i], "85:32767") << "no frame after the fifth try";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Brimvale Communications Failure | Communications have failed with Brimvale on port COM1 "
                           "while issuing Command #85.  Please check all settings and connections, then attempt "
                           "reconnect.");
    EXPECT_EQ(device::Link().Connected, 0);
    // After the failure the link is marked disconnected (Connected 0), so a later pass sends
    // nothing.
    EXPECT_TRUE(pass().empty());
}

struct EditCase {
    const char* name;
    std::function<void(settings::ConfigModel&)> setup;  // before the full configuration
    std::function<void(settings::ConfigModel&)> edit;
    // When true, the edit goes out through stageEdit(), which flags all stages changed first; when
    // false, through a plain pass.
    bool stageEdit;
    std::vector<std::string> expected;
};

TEST_F(UnitConfig, SingleEditsSendExactlyTheirFrames)
{
    auto none = [](settings::ConfigModel&) {};
    const std::vector<EditCase> cases = {
        {"agc maximum gain", none, [](auto& m) { m.AgcMaxGain = 2; }, false, {"20:728", "19:17112"}},
        // In stereo: Mono runs the limiter linked whatever is stored.
        {"limiter", [](auto& m) { m.ChannelConfig = settings::cmStereoIndependent; },
         [](auto& m) {
             m.LimiterOn = 1;
             m.LimiterLinked = 0;
             m.LimiterRelease = 1;
         },
         false, {"4:45055"}},
        {"processing off", none, [](auto& m) { m.ProcEnabled = 0; }, true,
         {"40:6144", "41:6144", "42:0", "5:4095", "19:18687"}},
        {"adaptive rate", none, [](auto& m) { m.OneChMu[1] = 100; }, true, {"56:6244"}},
        {"analyser gains", none,
         [](auto& m) {
             m.SpecSettings.trace1Gain = -6;
             m.SpecSettings.trace2Gain = 40;
         },
         false, {"158:12800", "157:64"}},
        {"notch frequency",
         [](auto& m) {
             m.StageType[1] = settings::ftNotch;
             m.NotchFreq[1] = 1000;
         },
         [](auto& m) { m.NotchFreq[1] = 1200; }, true, {"P0", "P1", "192:3"}},
        {"filter size", none,
         [](auto& m) {
             // The resize sends 85 and 86 in the same order as the full configuration, then
             // redesigns blocks 9 and 10 with code 8 (192:32776 and 192:36872).
             m.OneChFilterSize[1] = 200;
             m.AdaptClearRequest[1] = -1;
         },
         true,
         {"51:12547", "56:4", "85:32767", "86:32767", "89:128", "85:4095", "86:28687", "P0", "P1", "192:32776", "P0",
          "P1", "192:36872"}},
        {"channel swap",
         [](auto& m) { m.ChannelConfig = settings::cmStereoLinked; },
         [](auto& m) { m.ChannelSwap = 1; }, false, {"42:49615", "5:53247", "6:4095", "7:4095"}},
    };
    connect();
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // m refers to settings::Model(), so each case starts from a freshly constructed model and
        // no earlier edit carries over. The port settings repeat the fixture's SetUp.
        m = *std::make_unique<settings::ConfigModel>();
        settings::InitSettings(m, config::Limits());
        settings::Model().ComPort = 1;
        settings::Model().BaudIndex = 4;
        c.setup(m);
        configure();
        // This pass settles the full configuration and received() drops its frames, so only the
        // edit's frames are compared.
        pass();
        received();
        c.edit(m);
        EXPECT_EQ(c.stageEdit ? stageEdit() : pass(), c.expected);
        // A second pass must send nothing, so each edit goes out only once.
        EXPECT_TRUE(pass().empty());
    }
}
