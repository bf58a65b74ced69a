/*
 * Drives ConfigureDevice, the full configuration, against a recording link and a recording UI. It
 * checks the order of UI calls against sent entries, mono's forcing of the linked limiter and AGC
 * bits, and the warning and clamping when adaptive filters exceed the DSP. It also checks how
 * noise-reducer presets follow the bandwidth and what a bandwidth change clears. The fixture swaps
 * in a message sink that captures prompts instead of showing them, and restores the previous sink
 * afterwards.
 */
#include "common/message_box.h"
#include "config/configure_device.h"
#include "config/dsp_fit.h"
#include "settings/defaults.h"
#include "settings/noise_params.h"
#include "tests/send/recording_senders.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

using namespace config;
using namespace sendtest;

namespace {

// Records each UI callback as a short string, in call order, so a test can compare the whole
// sequence.
class RecordingUi : public ConfigUi {
public:
    std::vector<std::string> calls;
    void CoefDisplayInitialize() override { calls.push_back("coef display"); }
    void SetBusyCursor(bool busy) override { calls.push_back(busy ? "busy" : "idle"); }
    void ShowBandwidthAndConfig(int bandwidth, int channels) override
    {
        calls.push_back("lists " + std::to_string(bandwidth) + "/" + std::to_string(channels));
    }
    void ConfigureStages() override { calls.push_back("stages"); }
    void ConfigureBlocks() override { calls.push_back("blocks"); }
    void ConfigMasterControl() override { calls.push_back("master"); }
};

// The UI in the log of the senders, so that the order of both is seen.
class SharedLogUi : public RecordingUi {
public:
    explicit SharedLogUi(RecordingSenders& rec) : rec_(rec) {}
    // Stage and block configuration go into the senders' log instead of calls, which shows where
    // they fall among the commands sent.
    void ConfigureStages() override { rec_.log.push_back("ui stages"); }
    void ConfigureBlocks() override { rec_.log.push_back("ui blocks"); }

private:
    RecordingSenders& rec_;
};

class ConfigureDeviceTest : public ::testing::Test {
protected:
    // The model, device state and shadow live on the heap. ctx binds references to them and to
    // lim, rec and ui, so all of them are declared before ctx.
    std::unique_ptr<settings::ConfigModel> model = std::make_unique<settings::ConfigModel>();
    std::unique_ptr<DeviceState> dev = std::make_unique<DeviceState>();
    std::unique_ptr<DeviceShadow> old = std::make_unique<DeviceShadow>();
    DspLimits lim;
    RecordingSenders rec;
    // rec is declared before ui, so it exists when ui stores a reference to it.
    SharedLogUi ui{rec};
    SendContext ctx{*model, lim, *dev, *old, rec, ui};
    settings::ConfigModel& m = *model;
    std::vector<std::string> messages;
    common::MessageSink previous;

    void SetUp() override
    {
        settings::InitSettings(m, lim);
        // The sink logs title, style and prompt, and always answers vbOK, so every prompt proceeds
        // as acknowledged.
        previous = common::setMessageSink([this](const std::string& prompt, int style, const std::string& title) {
            messages.push_back(title + "|" + std::to_string(style) + "|" + prompt);
            return static_cast<int>(common::vbOK);
        });
    }
    void TearDown() override { common::setMessageSink(previous); }
};

} // namespace

TEST_F(ConfigureDeviceTest, OrderOfTheWindowsAndTheSend)
{
    m.LimiterLinked = 0;
    m.AgcLinked = 0;
    // The second argument turns on the fitting of adaptive filters, the third the status bit 9
    // rate choice, as the send-walk fixture's helper names them.
    ConfigureDevice(ctx, true, false);
    // Mono runs the limiter and the AGC linked (bit 14 of 4 and 19); the stereo choice stays.
    auto sentWord = [&](int command) {
        for (const std::string& e : rec.log)
            if (e.rfind(std::to_string(command) + ":", 0) == 0)
                return std::stoi(e.substr(e.find(':') + 1));
        return -1;
    };
    EXPECT_EQ(sentWord(4) >> 14 & 1, 1);
    EXPECT_EQ(sentWord(19) >> 14 & 1, 1);
    ASSERT_GE(rec.log.size(), 3u);
    EXPECT_EQ(rec.log.front(), "ui stages");
    EXPECT_EQ(rec.log.back(), "ui blocks");
    // Stage and block setup appear in the log, so only the busy and idle bracket, the lists and
    // the master control reach calls.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"busy", "lists 0/0", "master", "idle"}));
    EXPECT_EQ(m.LimiterLinked, 0);
    EXPECT_EQ(m.AgcLinked, 0);
    EXPECT_EQ(lim.BlockLength[9], 246.0f);
    EXPECT_EQ(lim.BlockLength[1], 1024.0f);
    EXPECT_EQ(lim.SampleRate, 7200.0f);
    EXPECT_TRUE(messages.empty());
    // A countdown of 0 means no pass is left pending.
    EXPECT_EQ(RefreshCountdown(), 0);
}

TEST_F(ConfigureDeviceTest, FiltersThatDoNotFitAreWarnedOnceAndClamped)
{
    // At bandwidth 3 one DSP stage holds 1024 taps, so 10000 taps cannot fit. The filter takes all
    // six DSP stages, 1024 × 6 = 6144 taps, which leaves room for one filter only.
    m.StageType[1] = settings::ftRefCanceller;
    m.RcFilterSize[1] = 10000;
    m.NumFilters = 2;
    m.BandwidthIndex = 3;
    ConfigureDevice(ctx, true, false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string(TooManyFiltersTitle) + "|" + std::to_string(common::vbExclamation) + "|" +
                               TooManyFiltersText());
    EXPECT_EQ(m.NumFilters, 1);
    EXPECT_EQ(m.RcFilterSize[1], 6144);
    EXPECT_EQ(lim.MaxFilters, 1);

    // Without the fit the filter gets one DSP stage and no message.
    messages.clear();
    // Without the fit the size is clamped to a single DSP stage's 1024 taps, with no extras and no
    // prompt.
    ConfigureDevice(ctx, false, false);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(m.RcFilterSize[1], 1024);
    EXPECT_EQ(lim.ExtraDspStages[1], 0);
}

// A setup's noise record keeps its smoothing whatever bandwidth it was made at and whatever ran
// before: one file, one result. At 11 kHz: 48 buffers, averaging 0x3F72B452 smoothed, 0x3F7C217A
// not.
TEST_F(ConfigureDeviceTest, AFullConfigurationKeepsTheSmoothingOfAnyBandwidth)
{
    struct Case {
        int16_t madeAt;
        bool smoothed;
        int16_t ranBefore;
    };
    const Case cases[] = {{3, true, 4}, {3, true, 3}, {0, true, 4}, {5, true, 1}, {3, false, 3}, {5, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.madeAt) + (c.smoothed ? " smoothed" : " default") + " after " +
                     std::to_string(c.ranBefore));
        // A pass at ranBefore sets what came before. A record made at madeAt is then loaded, and a
        // pass at bandwidth 4 must give the same buffers and averaging for that preset whatever
        // the earlier values were.
        m.BandwidthIndex = c.ranBefore;
        ConfigureDevice(ctx, true, false);
        if (c.smoothed)
            settings::SmoothedNoiseParams(m.BroadbandParams[1], c.madeAt);
        else
            settings::DefaultNoiseParams(m.BroadbandParams[1], c.madeAt);
        m.BandwidthIndex = 4;
        ConfigureDevice(ctx, true, false);
        const settings::NoiseParams& p = m.BroadbandParams[1];
        EXPECT_EQ(p.minimizationBuffers, 48);
        // bit_cast compares the exact float bits rather than a near value.
        EXPECT_EQ(std::bit_cast<uint32_t>(p.signalAveraging), c.smoothed ? 0x3F72B452u : 0x3F7C217Au);
    }
}

TEST_F(ConfigureDeviceTest, BandwidthChangeClearsDrawnFiltersAndFollowsNoisePresets)
{
    m.BandwidthIndex = 3;
    settings::SmoothedNoiseParams(m.BroadbandParams[1], 3);
    // Three buffers match neither preset, so slot 2 cannot be recognised as smoothed.
    m.BroadbandParams[2].minimizationBuffers = 3; // neither preset
    ConfigureDevice(ctx, true, false);
    m.MNotchFreq(2, 1) = 1000;
    m.HiResCurve(1, 5) = -3;
    m.SifCurve(4, 7) = -2;

    // A change of channel configuration keeps the bandwidth: nothing is cleared, PC taps go.
    m.ChannelConfig = settings::cmStereoIndependent;
    ConfigureDevice(ctx, false, false);
    EXPECT_EQ(m.MNotchFreq(2, 1), 1000);
    EXPECT_EQ(dev->BuildRequested[1], 0); // consumed by the designs of this pass

    // A new bandwidth zeroes the drawn notch, Hi-Res and SIF values, and sends no coefficients.
    m.BandwidthIndex = 5;
    ConfigureDevice(ctx, false, false);
    EXPECT_EQ(m.MNotchFreq(2, 1), 0);
    EXPECT_EQ(m.HiResCurve(1, 5), 0.0f);
    EXPECT_EQ(m.SifCurve(4, 7), 0.0f);
    EXPECT_EQ(countPrefix(rec.log, "COEF"), 0);
    // The noise reducer runs with the presets of the new bandwidth; smoothing is kept.
    EXPECT_TRUE(settings::IsSmoothedNoiseParams(m.BroadbandParams[1], 5));
    // Slot 2 is compared with the plain defaults for bandwidth 5.
    settings::NoiseParams defaults{};
    settings::DefaultNoiseParams(defaults, 5);
    EXPECT_TRUE(settings::NoiseParamsEqual(m.BroadbandParams[2], defaults));
}
