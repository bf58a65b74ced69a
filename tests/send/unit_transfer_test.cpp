#include "config/configure_device.h"
#include "config/onboard_design.h"
#include "config/readback.h"
#include "config/setup_coefs.h"
#include "config/stage_mapping.h"
#include "device/bulk_transfers.h"
#include "device/coef_packing.h"
#include "device/configuration_under_way.h"
#include "device/main_window_services.h"
#include "tests/send/recording_senders.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/indiv_settings.h"
#include "settings/setup_file.h"
#include "tests/send/unit_fixture.h"
#include "support/test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

using namespace sendtest;

namespace {

int countOf(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// The spectral graphic design worked out term by term: the gains of bins 0..114 (bins 115..128
// silent) mirrored into a real, even 256-point spectrum, its inverse transform summed directly,
// centred on tap 122 and shaped by a Hann window over 246 taps, of which the last is 0; the
// block's ten places after them hold 0. Returned as the unit's 24-bit words, unrounded.
std::vector<double> directSpectralGraphicWords(const std::function<float(int)>& curveDb)
{
    const double pi = std::acos(-1.0);
    std::vector<double> centred(123);
    for (int n = 0; n <= 122; ++n) {
        double sum = std::pow(10.0, curveDb(0) / 20.0);
        for (int k = 1; k <= 114; ++k)
            sum += 2.0 * std::pow(10.0, curveDb(k) / 20.0) * std::cos(2.0 * pi * k * n / 256.0);
        centred[n] = sum / 256.0;
    }
    std::vector<double> words(256, 0.0);
    for (int k = 0; k <= 244; ++k)
        words[k] = centred[std::abs(k - 122)] * (0.5 - 0.5 * std::cos(2.0 * pi * k / 245.0)) * 8388607.0;
    return words;
}

bool sameBytes(const std::vector<uint8_t>& a, std::size_t from, std::size_t to, const std::array<uint8_t, 4224>& b)
{
    return std::equal(a.begin() + static_cast<long>(from), a.begin() + static_cast<long>(to), b.begin() + static_cast<long>(from));
}

} // namespace

class UnitTransfers : public UnitFixture {
protected:
    config::SendContext ctx = config::ProgramContext();
    // A full configuration and the pass after it, which settles what it left pending.
    void configure()
    {
        config::ConfigureDevice(true);
        config::SendDeviceConfig(config::smChanges);
    }
};

TEST_F(UnitTransfers, PcDesignedTapsReachTheirBlocks)
{
    connect();
    m.StageType[1] = settings::ftHiResGraphic;
    for (int k = 100; k < 200; ++k)
        m.HiResCurve(1, k) = -20;
    m.ChannelConfig = settings::cmStereoLinked;
    configure();
    const std::vector<std::string> log = received();
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(countOf(log, "90:" + std::to_string(g)), 1);
        EXPECT_EQ(countOf(log, "90:" + std::to_string(4096 + g)), 1) << "the right-hand partner takes the same taps";
    }
    const std::vector<int32_t> left = unit.coefficients(1);
    bool anyNonZero = false;
    for (int k = 0; k < 1024; ++k) {
        ASSERT_EQ(left[k], device::CoefWordFromSingle(config::Device().BlockCoefs(1, k))) << k;
        anyNonZero = anyNonZero || left[k] != 0;
    }
    EXPECT_TRUE(anyNonZero);
    EXPECT_TRUE(std::equal(left.begin(), left.begin() + 1024, unit.coefficients(2).begin()));
    EXPECT_FALSE(device::SendFilterCoefficients(settings::cmStereoLinked, 2, std::vector<float>(1024)));
}

TEST_F(UnitTransfers, SpectralGraphicEqualiserIsDesignedHereAndNeverOverwritten)
{
    connect();
    m.EqType[1] = settings::eqSpectralGraphic;
    for (int k = 0; k <= 114; ++k)
        m.SpectralCurve(1, k) = k < 40 ? 0.0f : -12.0f;
    configure();
    std::vector<std::string> log = received();
    EXPECT_EQ(countOf(log, "90:32768"), 1);
    EXPECT_EQ(countOf(log, "192:32776"), 0);
    const std::vector<int32_t> taps = unit.coefficients(9);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(taps[k], device::CoefWordFromSingle(config::Device().BlockCoefs(9, k))) << k;
    for (int k = 246; k < 256; ++k)
        EXPECT_EQ(taps[k], 0) << k;
    EXPECT_NE(taps[122], 0);

    // A resize turns every block off and on: the unit must not design over the taps.
    m.OneChFilterSize[1] = 200;
    m.AdaptClearRequest[1] = -1;
    config::FlagAllStagesChanged(config::Device());
    config::SendDeviceConfig(config::smChanges);
    log = received();
    EXPECT_NE(countOf(log, "89:128"), 0);
    EXPECT_EQ(countOf(log, "192:32776"), 0);
    EXPECT_FALSE(unit.synthesis(9).set);
}

// The equaliser taps as the unit holds them, against the design worked out above. A single-
// precision transform stays within a few units of the 24-bit words.
TEST_F(UnitTransfers, SpectralGraphicTapsOnTheWireMatchADirectSum)
{
    connect();
    m.ChannelConfig = settings::cmStereoIndependent;
    m.EqType[1] = m.EqType[2] = settings::eqSpectralGraphic;
    const struct Case {
        const char* name;
        int slot;
        std::function<float(int)> curveDb;
    } cases[] = {
        {"flat 0 dB", 1, [](int) { return 0.0f; }},
        {"flat -6.02 dB", 1, [](int) { return -6.02f; }},
        {"steps and a slope", 2, [](int k) { return k < 30 ? 0.0f : k < 60 ? -12.0f : -0.5f * static_cast<float>(k - 60); }},
    };
    constexpr double tolerance = 4;
    std::map<std::string, std::vector<int32_t>> onWire;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k <= 114; ++k)
            m.SpectralCurve(c.slot, k) = c.curveDb(k);
        configure();
        received();
        const std::vector<int32_t> words = unit.coefficients(8 + c.slot);
        const std::vector<double> expected = directSpectralGraphicWords(c.curveDb);
        for (int k = 0; k < 256; ++k)
            ASSERT_NEAR(words[k], expected[k], tolerance) << "tap " << k;
        EXPECT_EQ(words[245], 0);
        onWire[c.name] = words;
    }

    // A flat 0 dB curve passes bins 0..114 of 128: the centre tap is 229 / 256 under the window's
    // (1 + cos(pi / 245)) / 2, 0.8944945, the word 7503563.
    const std::vector<int32_t>& flat = onWire["flat 0 dB"];
    EXPECT_NEAR(flat[122], 7503563, tolerance);
    EXPECT_EQ(flat[0], 0);
    // 6.02 dB down halves every tap (10^(-6.02 / 20) = 0.5000345).
    const std::vector<int32_t>& half = onWire["flat -6.02 dB"];
    EXPECT_NEAR(half[122], 3752040, tolerance);
    for (int k = 0; k < 256; ++k)
        ASSERT_NEAR(half[k], 0.5000345 * flat[k], tolerance) << "tap " << k;
}

TEST_F(UnitTransfers, SynthesisBlocksAsTheUnitDecodesThem)
{
    connect();
    m.BandwidthIndex = 3; // 8 kHz
    m.BlockGraphicGains(9, 1) = 6;
    m.BlockGraphicGains(9, 2) = 40;
    configure();
    received();
    unitsim::SynthesisBlock graphic = unit.synthesis(9);
    ASSERT_TRUE(graphic.set);
    EXPECT_EQ(graphic.code, 8);
    const uint8_t expectGraphic[6] = {0xFF, 0x7F, 0x26, 0x40, 0x48, 0x01};
    EXPECT_TRUE(std::equal(expectGraphic, expectGraphic + 6, graphic.bytes.begin()));

    m.EqType[1] = settings::eqDualParametric;
    m.BlockParInputAtten[9] = 192;
    config::Device().EqChanged[1] = -1;
    config::SendDeviceConfig(config::smChanges);
    received();
    EXPECT_EQ(unit.synthesis(9).code, 9);
    EXPECT_EQ(unit.synthesis(9).bytes[0], 0xFF);
    EXPECT_EQ(unit.synthesis(9).bytes[1], 0x7F);
    EXPECT_EQ(unit.synthesis(9).bytes, config::BuildSynthesisBlock(m, config::Device(), config::Limits(), 9));

    m.EqType[1] = settings::eqCompressorExpander;
    m.BlockAttack[9] = 10;
    m.BlockLimitThresh[9] = -20;
    m.BlockCompRatio[9] = 2;
    m.BlockExpRatio[9] = 2.5f;
    config::Device().EqChanged[1] = -1;
    config::SendDeviceConfig(config::smChanges);
    received();
    const unitsim::SynthesisBlock lce = unit.synthesis(9);
    EXPECT_EQ(lce.code, 9) << "the compressor goes out with the parametric code";
    const uint8_t expectLce[16] = {0x9A, 0x99, 0x99, 0x01};
    EXPECT_TRUE(std::equal(expectLce, expectLce + 4, lce.bytes.begin()));
    EXPECT_EQ(lce.bytes[8], 0xAE);
    EXPECT_EQ(lce.bytes[9], 0x0B);
    EXPECT_EQ(lce.bytes[10] | lce.bytes[11] << 8, 16384);
    EXPECT_EQ(lce.bytes[14] | lce.bytes[15] << 8, 40);
}

TEST_F(UnitTransfers, SynthesisRejectedOnceIsSentAgain)
{
    connect();
    configure();
    received();
    unitsim::Fault reject;
    reject.kind = unitsim::FaultKind::RetryMarker;
    reject.command = 192;
    reject.text = "!R";
    injectFault(reject);
    config::Device().EqChanged[1] = -1;
    m.BlockGraphicGains(9, 0) = 3;
    config::SendDeviceConfig(config::smChanges);
    const std::vector<std::string> log = received();
    // The onboard designs and the equaliser both design block 9; the first command is refused once.
    EXPECT_EQ(log, (std::vector<std::string>{"P0", "P1", "192:32776", "P0", "P1", "192:32776", "P0", "P1", "192:32776"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(UnitTransfers, BroadbandRecordsGoBySection)
{
    connect();
    m.BbType[1] = settings::bbNoiseEq;
    m.BbType[2] = settings::bbNoiseEq;
    m.NoiseEqReduction(1, 2) = 0.5f;
    configure();
    received();
    const auto prepared = settings::ToBytes(config::Device().PreparedBroadband[1]);
    EXPECT_TRUE(std::equal(prepared.begin(), prepared.begin() + 576, unit.record(1).begin()));

    m.NoiseEqReduction(2, 19) = 0.25f;
    config::Device().BroadbandChanged[2] = -1;
    config::SendDeviceConfig(config::smChanges);
    EXPECT_EQ(received(), (std::vector<std::string>{"P10", "102:4106", "P11", "102:4107"}));
    const auto second = settings::ToBytes(config::Device().PreparedBroadband[2]);
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + 576, unit.record(2).begin()));
}

TEST_F(UnitTransfers, AsifRecordUploadAndReadBack)
{
    settings::AsifSettings untouched{};
    untouched.tailValue = 7;
    EXPECT_FALSE(config::DownloadAsifValues(ctx, untouched, 1, 0)) << "no link";
    EXPECT_EQ(untouched.tailValue, 7.0f);

    connect();
    m.BbType[1] = settings::bbAsif;
    m.Asif[1].adaptOn = 1;
    m.Asif[1].tailValue = 0.5f;
    for (int k = 0; k < 512; ++k)
        m.Asif[1].solutionData[k] = 0.001f * static_cast<float>(k);
    configure();
    std::vector<std::string> log = received();
    EXPECT_EQ(countOf(log, "P87"), 1);
    EXPECT_EQ(countOf(log, "102:87"), 1);
    const auto sent = settings::ToBytes(m.Asif[1]);
    const std::vector<uint8_t> stored = unit.record(1);
    EXPECT_TRUE(sameBytes(stored, 0, 2096, sent));
    // The full configuration's broadband clear (113) empties the adapting solution it was sent.
    EXPECT_TRUE(std::all_of(stored.begin() + 2112, stored.begin() + 4160, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(sameBytes(stored, 4176, 4180, sent));
    // What the unit learns since: the solution it was sent.
    unit.setRecordBytes(1, 2112, std::vector<uint8_t>(sent.begin() + 2112, sent.begin() + 4160));

    settings::AsifSettings back{};
    ASSERT_TRUE(config::DownloadAsifValues(ctx, back, 1, 0));
    EXPECT_EQ(back.adaptOn, 0) << "read while the stage did not adapt";
    back.adaptOn = m.Asif[1].adaptOn;
    EXPECT_TRUE(settings::AsifParamsEqual(back, m.Asif[1]));
    EXPECT_TRUE(settings::ShapingCurveEqual(back, m.Asif[1]));
    EXPECT_TRUE(settings::SolutionDataEqual(back, m.Asif[1]));
    EXPECT_EQ(back.tailValue, m.Asif[1].tailValue);
    EXPECT_EQ(unit.record(1)[16], 1) << "the stage adapts again afterwards";
    EXPECT_EQ(m.Asif[1].adaptOn, 1);

    // Section 2 reads the solution and the tail only; values from the unit pass the limits.
    settings::AsifSettings part{};
    part.lowerHz = 123;
    unit.setFloatFault(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(config::DownloadAsifValues(ctx, part, 1, 2));
    EXPECT_EQ(part.lowerHz, 123);
    for (int k = 0; k < 512; ++k)
        ASSERT_FALSE(std::isnan(part.solutionData[k])) << k;
    EXPECT_FALSE(std::isnan(part.tailValue));
    EXPECT_FALSE(config::DownloadAsifValues(ctx, part, 1, 3));
}

TEST_F(UnitTransfers, AdaptiveCoefficientsReadStoredLoadedAndSentBack)
{
    // Without a link a store holds what the model holds: no coefficients.
    EXPECT_TRUE(config::DownloadAdaptiveCoefs(ctx, 1));
    EXPECT_EQ(m.AdaptiveCoefCount, 0);

    connect();
    m.OneChFilterSize[1] = 1000;
    m.StageAdapt[1] = 1;
    configure();
    received();
    std::vector<int32_t> pattern(8192);
    for (int i = 0; i < 8192; ++i)
        pattern[i] = ((i * 7919) % 16777216) - 8388608;
    unit.setCoefficients(1, pattern);

    ASSERT_TRUE(config::DownloadAdaptiveCoefs(ctx, 1));
    const int count = config::Device().StageLastTap[1] + 1;
    ASSERT_EQ(m.AdaptiveCoefCount, count);
    ASSERT_GE(count, 1000);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(m.AdaptiveCoefs[i], pattern[i]) << i;
    std::vector<std::string> log = received();
    EXPECT_EQ(log.front(), "56:0") << "frozen while read";
    EXPECT_EQ(log.back(), "56:" + std::to_string(config::Device().BlockMu[1])) << "adapting again";
    EXPECT_EQ(m.StageAdapt[1], 1);

    // Stored in a ".cof" record and in a setup file.
    settings::ValueWriter cof;
    ASSERT_TRUE(settings::Write1ChAdaptiveSettings(cof, m, 1));
    const std::filesystem::path setup = common::programDataDir() / "adaptive.jvx";
    config::InstallSetupCoefficientBlocks();
    ASSERT_TRUE(settings::SaveSetupFile(setup.string(), 0));
    std::fill(m.AdaptiveCoefs.begin(), m.AdaptiveCoefs.end(), 0);
    ASSERT_TRUE(settings::LoadSetupFile(setup.string(), 0));
    EXPECT_EQ(m.AdaptiveCoefCount, count);
    EXPECT_EQ(m.AdaptiveCoefs[count - 1], pattern[count - 1]);
    const std::filesystem::path backup = common::programDataDir() / "Previous Filter 1 Settings.cof";
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(settings::readWholeFile(backup), cof.bytes());

    // Loaded from the ".cof" file and sent back.
    std::fill(m.AdaptiveCoefs.begin(), m.AdaptiveCoefs.end(), 0);
    settings::ValueReader in(settings::readWholeFile(backup));
    ASSERT_TRUE(settings::Read1ChAdaptiveSettings(in, m, 1));
    unit.setCoefficients(1, std::vector<int32_t>(8192, 0));
    received();
    ASSERT_TRUE(config::UploadAdaptiveCoefs(ctx, 1));
    const std::vector<int32_t> inUnit = unit.coefficients(1);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(inUnit[i], pattern[i]) << i;
    log = received();
    for (int g = 0; g < device::CommitGroupCount(count); ++g)
        EXPECT_EQ(countOf(log, "90:" + std::to_string(g)), 1) << "the last partial group is committed too";
    EXPECT_EQ(m.AdaptClearRequest[1], 0);
}

TEST_F(UnitTransfers, MissingCoefficientGroupFailsTheReadBack)
{
    connect();
    m.OneChFilterSize[1] = 600;
    configure();
    received();
    m.AdaptiveCoefs[300] = 77;
    unitsim::Fault silent;
    silent.kind = unitsim::FaultKind::Silence;
    silent.command = 91;
    silent.after = 1;
    silent.times = 5;
    injectFault(silent);
    EXPECT_FALSE(config::DownloadAdaptiveCoefs(ctx, 1));
    EXPECT_EQ(m.AdaptiveCoefCount, 0);
    EXPECT_EQ(m.AdaptiveCoefs[300], 77) << "never filled from an earlier read";
    EXPECT_EQ(device::Link().Connected, -1);
}

// A setup save never waits on the unit, and asks it only for a stage whose filter it may hold
// newer than the program's copy (adapted since, or no copy). A stage the unit cannot give now
// (its read-back fails, or the unit is known silent) is written from the whole filter the program
// last read back or recalled for it, or without coefficients (never read, a recall shorter than
// the filter, another type since), and no later stage is asked; the file is still written whole,
// and standard error names each such stage (a copy the answering unit holds too is no such
// stage). Each row starts
// with nothing kept; its own steps read back or recall.
TEST_F(UnitTransfers, SetupSaveWritesAStageTheUnitCannotGiveFromItsLastReadBack)
{
    enum class Then { Nothing, AdaptedSince, RecallWhole, RecallShort, TypeChanged };
    struct Case {
        const char* name;
        bool readBack;  // both stages read back from the answering unit first
        Then then;
        bool knownSilent;
        bool groupUnanswered;  // the unit leaves stage 1's first group unanswered, every try
        std::vector<std::string> asked;
        std::vector<std::string> blocks;  // pieces of the file, each found in it
        std::string errors;
    };
    // The unit's ramp 37 i - 5000: -5000, -4963 first, 6026, 6063 last of 300.
    const std::string bothRead = "\"Coefficients\"\r\n1\r\n300\r\n-5000\r\n-4963\r\n";
    const std::string stage2Read = "6026\r\n6063\r\n\"Coefficients\"\r\n2\r\n300\r\n-5000\r\n";
    const std::string stage1None = "\"Coefficients\"\r\n1\r\n0\r\n\"Coefficients\"\r\n2\r\n300\r\n-5000\r\n";
    const std::string fromEarlierCopy = "brimvalex: stage 1 saved from its earlier copy of the coefficients\n"
                                        "brimvalex: stage 2 saved from its earlier copy of the coefficients\n";
    const std::string stage1Unread = "brimvalex: stage 1 saved without a read-back of its coefficients from the unit\n"
                                     "brimvalex: stage 2 saved from its earlier copy of the coefficients\n";
    const Case cases[] = {
        {"known silent, nothing read back yet", false, Then::Nothing, true, false, {},
         {"\"Coefficients\"\r\n1\r\n0\r\n\"Coefficients\"\r\n2\r\n0\r\n"},
         "brimvalex: stage 1 saved without a read-back of its coefficients from the unit\n"
         "brimvalex: stage 2 saved without a read-back of its coefficients from the unit\n"},
        {"answering", false, Then::Nothing, false, false, {"91:0", "91:1", "91:4096", "91:4097"},
         {bothRead, stage2Read}, ""},
        {"read back, not adapted since", true, Then::Nothing, false, false, {}, {bothRead, stage2Read}, ""},
        {"adapted since, first group unanswered", true, Then::AdaptedSince, false, true,
         {"91:0", "91:0", "91:0", "91:0", "91:0"}, {bothRead, stage2Read}, fromEarlierCopy},
        {"known silent", true, Then::Nothing, true, false, {}, {bothRead, stage2Read}, fromEarlierCopy},
        // 300 values 10 i + 1: 1, 11 first, 2981, 2991 last.
        {"recalled whole, known silent", true, Then::RecallWhole, true, false, {},
         {"\"Coefficients\"\r\n1\r\n300\r\n1\r\n11\r\n", "2981\r\n2991\r\n\"Coefficients\"\r\n2\r\n300\r\n-5000\r\n"},
         fromEarlierCopy},
        {"recalled three values, known silent", true, Then::RecallShort, true, false, {}, {stage1None}, stage1Unread},
        {"type changed, known silent", true, Then::TypeChanged, true, false, {}, {stage1None}, stage1Unread},
    };
    connect();
    m.NumFilters = 2;
    for (int s = 1; s <= 2; ++s) {
        m.StageType[s] = settings::ftOneChAdaptive;
        m.OneChFilterSize[s] = 300;
        m.RcFilterSize[s] = 300;
        m.StageAdapt[s] = 0;
    }
    configure();
    std::vector<int32_t> ramp(512);
    for (int i = 0; i < 512; ++i)
        ramp[static_cast<std::size_t>(i)] = 37 * i - 5000;
    unit.setCoefficients(1, ramp);
    unit.setCoefficients(2, ramp);
    config::InstallSetupCoefficientBlocks();
    const std::filesystem::path setup = common::programDataDir() / "coefficients.jvx";
    // A ".cof" memory of stage 1's settings with n values 10 i + 1.
    auto recall = [&](int n) {
        const std::filesystem::path cof = common::programDataDir() / "recalled.cof";
        std::string text = "300\r\n" + std::to_string(m.OneChMu[1]) + "\r\n" + std::to_string(m.OneChPredSpan[1]) +
                           "\r\n0\r\n0\r\n0\r\n\"Coefficients\"\r\n1\r\n" + std::to_string(n) + "\r\n";
        for (int i = 0; i < n; ++i)
            text += std::to_string(10 * i + 1) + "\r\n";
        testsupport::writeFile(cof, text);
        return settings::RecallIndivSettings(cof.string(), settings::istOneChannelAdaptive, {});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(setup);
        unit.clearFaults();
        device::Link().NoReply = false;
        for (int16_t s = 1; s <= 2; ++s) {
            m.StageType[s] = settings::ftOneChAdaptive;
            settings::DropKeptCoefficients(m, s);
        }
        if (c.readBack) {
            for (int s = 1; s <= 2; ++s)
                ASSERT_TRUE(config::DownloadAdaptiveCoefs(ctx, s));
            ASSERT_TRUE(settings::HasKeptCoefficients(m, 1));
        }
        switch (c.then) {
        case Then::RecallWhole: ASSERT_TRUE(recall(300)); break;
        case Then::RecallShort: ASSERT_TRUE(recall(3)); break;
        case Then::TypeChanged: m.StageType[1] = settings::ftRefCanceller; break;
        case Then::AdaptedSince:
            for (int s = 1; s <= 2; ++s)
                m.StageUnit[s] = {settings::UnitHolds::newer, static_cast<int16_t>(s)};
            break;
        case Then::Nothing: break;
        }
        if (c.groupUnanswered) {
            unitsim::Fault silent;
            silent.kind = unitsim::FaultKind::Silence;
            silent.command = 91;
            silent.times = 5;
            injectFault(silent);
        }
        device::Link().NoReply = c.knownSilent;
        received();

        testing::internal::CaptureStderr();
        const bool saved = settings::SaveSetupFile(setup.string(), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(saved);
        EXPECT_EQ(received(), c.asked);
        EXPECT_EQ(errors, c.errors);
        const std::string text = settings::readWholeFile(setup);
        for (const std::string& piece : c.blocks)
            EXPECT_NE(text.find(piece), std::string::npos) << piece;
        auto back = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*back, config::DspLimits{}, setup.string(), 0, 0));
        EXPECT_EQ(back->NumFilters, 2);
        EXPECT_EQ(device::Link().Connected, -1);
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// Stereo Linked, stage 1 a 300-tap adaptive filter adapting at mu 20: the save reads stage 1 from
// block 1 and its mirror, stage 4, from block 2. Each read freezes both blocks (adapt rates 56
// and 57 at 0) and lets both adapt again afterwards; the link step gives stage 4 the adaptation
// of stage 1, so stage 4's read freezes through stage 1.
TEST_F(UnitTransfers, LinkedReadBackFreezesTheBlockItReads)
{
    connect();
    m.ChannelConfig = settings::cmStereoLinked;
    m.NumFilters = 1;
    m.AdaptEnabled = 1;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 300;
    m.OneChMu[1] = 20;
    m.StageAdapt[1] = 1;
    configure();
    ASSERT_EQ(m.StageType[4], settings::ftOneChAdaptive);
    ASSERT_EQ(m.StageAdapt[4], 1);
    config::InstallSetupCoefficientBlocks();
    received();

    const std::filesystem::path setup = common::programDataDir() / "linked.jvx";
    ASSERT_TRUE(settings::SaveSetupFile(setup.string(), 0));
    std::vector<std::string> frames;
    for (const std::string& frame : received())
        if (frame.rfind("56:", 0) == 0 || frame.rfind("57:", 0) == 0 || frame.rfind("91:", 0) == 0)
            frames.push_back(frame);
    // Groups 0 and 1 of block 1 are 91:0 and 91:1; of block 2, 4096 + 0 and 4096 + 1.
    const std::vector<std::string> expected = {"56:0",  "57:0",    "91:0",    "91:1",  "56:20", "57:20",
                                               "56:0",  "57:0",    "91:4096", "91:4097", "56:20", "57:20"};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(m.StageAdapt[1], 1);
    EXPECT_EQ(m.StageAdapt[4], 1);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// A file written from the model alone (the factory setup) asks an answering unit nothing and
// says nothing: a stage gets the coefficients last read back for it, a stage never read none.
TEST_F(UnitTransfers, SaveFromTheModelAloneAsksTheUnitNothing)
{
    connect();
    m.NumFilters = 2;
    for (int s = 1; s <= 2; ++s) {
        m.StageType[s] = settings::ftOneChAdaptive;
        m.OneChFilterSize[s] = 300;
        m.StageAdapt[s] = 0;
    }
    configure();
    std::vector<int32_t> ramp(512);
    for (int i = 0; i < 512; ++i)
        ramp[static_cast<std::size_t>(i)] = 37 * i - 5000;
    unit.setCoefficients(1, ramp);
    unit.setCoefficients(2, ramp);
    ASSERT_TRUE(config::DownloadAdaptiveCoefs(ctx, 1));
    config::InstallSetupCoefficientBlocks();
    received();

    const std::filesystem::path setup = common::programDataDir() / "model alone.jvx";
    testing::internal::CaptureStderr();
    const bool saved = settings::SaveSetupFileFromModel(m, setup.string(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(saved);
    EXPECT_EQ(received(), std::vector<std::string>{});
    const std::string text = settings::readWholeFile(setup);
    EXPECT_NE(text.find("\"Coefficients\"\r\n1\r\n300\r\n-5000\r\n-4963\r\n"), std::string::npos);
    EXPECT_NE(text.find("6026\r\n6063\r\n\"Coefficients\"\r\n2\r\n0\r\n"), std::string::npos);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(UnitTransfers, FailedCoefficientPacketIsReportedAndNothingCommitted)
{
    connect();
    m.StageType[1] = settings::ftHiResGraphic;
    unitsim::Fault silent;
    silent.kind = unitsim::FaultKind::Silence;
    silent.command = unitsim::kPacket;
    silent.after = 24 + 5; // both noise reducer blocks, then packets 0..4 of the taps
    silent.times = -1;
    injectFault(silent);
    config::ConfigureDevice(true);
    const std::vector<std::string> log = received();
    EXPECT_EQ(countOf(log, "P5"), 2 + 5) << "two noise blocks, then five tries";
    EXPECT_EQ(countPrefix(log, "90:"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Brimvale Communications Failure | Communications have failed with Brimvale on port COM1 "
                           "while downloading coefficient packet #5.  Please check all settings and connections, then "
                           "attempt reconnect.");
    EXPECT_EQ(device::Link().Connected, 0);
}

// The refit freezes the stage through the model: with adaptation off the main window's adapt
// button refuses clicks, and the stage would adapt the recalled filter away once adaptation is
// switched on. Block 1's adapt rate (command 56) carries the rate only while it adapts.
TEST_F(UnitTransfers, RefitFreezesTheStageAndSendsItsCoefficients)
{
    connect();
    m.OneChFilterSize[1] = 1000;
    m.OneChMu[1] = 100;
    m.StageAdapt[1] = 1;
    m.AdaptEnabled = 0;
    configure();
    m.AdaptiveCoefCount = 1000;
    for (int i = 0; i < 1000; ++i)
        m.AdaptiveCoefs[i] = 1000 - i;
    received();
    device::MainWindow().setDisplayMode(2);
    EXPECT_TRUE(config::RefitAdaptiveStage(ctx, 1));
    EXPECT_EQ(m.StageAdapt[1], 0);
    EXPECT_EQ(device::MainWindow().displayMode(), 2);
    EXPECT_EQ(unit.coefficients(1)[999], 1);
    EXPECT_EQ(unit.coefficients(1)[0], 1000);
    device::MainWindow().setDisplayMode(0);
    received();

    m.AdaptEnabled = 1;
    config::SendDeviceConfig(ctx, config::smChanges);
    const std::vector<std::string> log = received();
    ASSERT_EQ(countPrefix(log, "56:"), 1) << "sent again";
    const std::string rate = *std::find_if(log.begin(), log.end(), [](const std::string& f) { return f.rfind("56:", 0) == 0; });
    EXPECT_EQ(std::stoi(rate.substr(3)) & 2047, 0) << "frozen: " << rate;
    EXPECT_EQ(m.StageAdapt[1], 0);
}

TEST_F(UnitTransfers, AsifSectionsAndTheirShortPackets)
{
    connect();
    m.BbType[1] = settings::bbAsif;
    m.ChannelConfig = settings::cmStereoIndependent;
    m.Asif[1].outputShape = settings::osCustom;
    configure();
    received();

    // The curve is rebuilt from the custom points before every upload.
    m.AsifCustomCurve(1, 200) = -6;
    config::Device().BroadbandChanged[1] = -1;
    config::SendDeviceConfig(config::smChanges);
    std::vector<std::string> expected;
    for (int k = 1; k <= 43; ++k) {
        expected.push_back("P" + std::to_string(k));
        expected.push_back("102:" + std::to_string(k));
    }
    EXPECT_EQ(received(), expected);
    const auto p42 = unit.staged(42);
    const auto p43 = unit.staged(43);
    EXPECT_TRUE(std::equal(p42.begin() + 32, p42.end(), p43.begin() + 32)) << "values 500..503 again";

    m.Asif[1].tailValue = 0.75f;
    config::Device().BroadbandChanged[1] = -1;
    config::SendDeviceConfig(config::smChanges);
    EXPECT_EQ(received(), (std::vector<std::string>{"P87", "102:87"}));
    const auto p87 = unit.staged(87);
    float tail = 0;
    std::memcpy(&tail, p87.data(), 4);
    EXPECT_EQ(tail, 0.75f);
    EXPECT_TRUE(std::all_of(p87.begin() + 4, p87.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(UnitTransfers, LateReadBackReplyNeverPassesForTheNextBlock)
{
    connect();
    m.BbType[1] = settings::bbAsif;
    for (int k = 0; k < 512; ++k)
        m.Asif[1].solutionData[k] = 0.001f * static_cast<float>(k % 97);
    configure();
    received();
    // What the unit learns after the configuration's clear: the solution it was sent.
    const auto sent = settings::ToBytes(m.Asif[1]);
    unit.setRecordBytes(1, 2112, std::vector<uint8_t>(sent.begin() + 2112, sent.begin() + 4160));
    unitsim::Fault late;
    late.kind = unitsim::FaultKind::Late;
    late.command = device::cmdReadBroadbandBlock;
    late.delay = std::chrono::milliseconds(300);
    unit.injectFault(late);
    settings::AsifSettings back{};
    ASSERT_TRUE(config::DownloadAsifValues(ctx, back, 1, 2));
    EXPECT_TRUE(settings::SolutionDataEqual(back, m.Asif[1]));
    EXPECT_EQ(back.tailValue, m.Asif[1].tailValue);
}

// A read-back or a send-back switches polling off for its exchange and gives the tick back as it
// found it: on stays on, off (a firmware update, an outer exchange, the inside of a tick) stays
// off and is never touched. Meanwhile it counts as a transfer under way.
TEST_F(UnitTransfers, ExchangesGiveThePollTickBackAsTheyFoundIt)
{
    struct Window : device::PlainMainWindowServices {
        std::vector<std::string> calls;  // "off"/"on", and "!" when no transfer was under way
        void setPollTimerEnabled(bool enabled) override
        {
            calls.push_back(std::string(enabled ? "on" : "off") + (device::ConfigurationIsUnderWay() ? "" : "!"));
            PlainMainWindowServices::setPollTimerEnabled(enabled);
        }
    };
    connect();
    m.OneChFilterSize[1] = 300;
    m.BbType[1] = settings::bbAsif;
    configure();
    received();
    struct Exchange {
        const char* name;
        std::function<bool()> run;
    };
    const Exchange exchanges[] = {
        {"coefficient read-back", [&] { return config::DownloadAdaptiveCoefs(ctx, 1); }},
        {"coefficient send-back", [&] { return config::UploadAdaptiveCoefs(ctx, 1); }},
        {"ASIF read-back", [&] {
             settings::AsifSettings back{};
             return config::DownloadAsifValues(ctx, back, 1, 2);
         }},
    };
    for (const Exchange& e : exchanges) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(e.name) + (on ? ", tick on" : ", tick off"));
            Window window;
            window.PlainMainWindowServices::setPollTimerEnabled(on);
            device::MainWindowServices* before = device::setMainWindowServices(&window);
            EXPECT_TRUE(e.run());
            device::setMainWindowServices(before);
            EXPECT_EQ(window.pollTimerEnabled(), on);
            const std::vector<std::string> calls = on ? std::vector<std::string>{"off", "on"} : std::vector<std::string>{};
            EXPECT_EQ(window.calls, calls);
            EXPECT_FALSE(device::ConfigurationIsUnderWay());
            received();
        }
    }
}
