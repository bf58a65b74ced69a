// Per-filter files as a broken disk or a hostile sender would give them: whatever the bytes,
// a recall either completes or leaves the model exactly as it was.
#include "memfiles_fixture.h"

#include "settings/adaptive_coefs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace settings;
using namespace memtest;

namespace {

void fillAdaptiveStage(ConfigModel& m, int16_t stage, int16_t size, int16_t count)
{
    m.RcFilterSize[stage] = size;
    m.RcMu[stage] = 900;
    m.RcDelay[stage] = 33;
    m.RcAutoNormalize[stage] = 1;
    m.RcProcOutput[stage] = 1;
    m.RcDelayChannel[stage] = 1;
    m.OneChFilterSize[stage] = size;
    m.OneChMu[stage] = 55;
    m.OneChPredSpan[stage] = 7;
    m.OneChAutoNormalize[stage] = 1;
    m.OneChProcOutput[stage] = 1;
    for (int i = 0; i < count; ++i)
        m.AdaptiveCoefs[i] = 7919 * (i + 1) * (i % 3 ? 1 : -1);
    m.AdaptiveCoefCount = count;
}

bool readRecord(int16_t type, const std::string& text, ConfigModel& m, int16_t stage)
{
    ValueReader file(text);
    return type == istReferenceCanceller ? ReadRefCancellerSettings(file, m, stage)
                                         : Read1ChAdaptiveSettings(file, m, stage);
}

// Keeps the coefficients the model holds, as a read-back of them would.
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        indivReadbacks().adaptiveCoefs = [](ConfigModel&, int16_t) { return true; };
    }
    void TearDown() override { indivReadbacks() = saved_; }

private:
    IndivReadbacks saved_ = indivReadbacks();
};

} // namespace

// Each line of a record cut short or spoiled: a read that fails stores nothing at all.
TEST_F(HostileFiles, AFailedCoefficientReadLeavesItsDestinationAsItWas)
{
    for (int16_t type : {istReferenceCanceller, istOneChannelAdaptive}) {
        auto source = defaultModel();
        fillAdaptiveStage(*source, 2, 640, 6);
        const std::string text = storedText(*source, type, 2);
        const long lineCount = 6 + 3 + 6;
        for (long line = 1; line <= lineCount; ++line) {
            const struct Spoil {
                const char* text;
                bool alwaysFails;
            } spoils[] = {{"x", true}, {"1e40", true}, {"99999", false}, {"\"Coefficient\"", false}};
            for (const Spoil& spoil : spoils) {
                SCOPED_TRACE("kind " + std::to_string(type) + " line " + std::to_string(line) + " " + spoil.text);
                auto m = defaultModel();
                fillAdaptiveStage(*m, 2, 320, 12);
                const auto before = std::make_unique<ConfigModel>(*m);
                const bool read = readRecord(type, withLine(text, line, spoil.text), *m, 2);
                if (spoil.alwaysFails) {
                    EXPECT_FALSE(read);
                }
                if (!read) {
                    EXPECT_TRUE(*m == *before);
                }
            }
        }
        // A count above the buffer fails before a single value is kept.
        auto m = defaultModel();
        fillAdaptiveStage(*m, 2, 320, 12);
        const auto before = std::make_unique<ConfigModel>(*m);
        EXPECT_FALSE(readRecord(type, withLine(text, 9, "8193"), *m, 2));
        EXPECT_TRUE(*m == *before);
    }
}

// Before the first configuration the stage limits are all zero: a recalled size is kept and a
// store and recall come back to the same model and bytes.
TEST_F(HostileFiles, AdaptiveRecallsBeforeTheFirstConfigurationSettle)
{
    testsupport::TempDir dir;
    const config::DspLimits atStart{};
    for (int16_t type : {istReferenceCanceller, istOneChannelAdaptive}) {
        SCOPED_TRACE("kind " + std::to_string(type));
        auto source = defaultModel();
        fillAdaptiveStage(*source, 1, 2048, 5);
        const std::string first = (dir / "first.cof").string();
        testsupport::writeFile(first, storedText(*source, type, 1));

        auto m = std::make_unique<ConfigModel>();
        InitSettings(*m, atStart);
        ASSERT_TRUE(RecallIndivSettings(*m, atStart, first, type, {}));
        EXPECT_EQ(type == istReferenceCanceller ? m->RcFilterSize[1] : m->OneChFilterSize[1], 2048);
        const auto recalled = std::make_unique<ConfigModel>(*m);

        const std::string second = (dir / "second.cof").string();
        ASSERT_TRUE(StoreIndivSettings(*m, atStart, second, type, {}));
        ASSERT_TRUE(RecallIndivSettings(*m, atStart, second, type, {}));
        EXPECT_TRUE(*m == *recalled);
        EXPECT_EQ(testsupport::readFile(second), testsupport::readFile(first));
    }
}

// Every kind: truncated and byte-changed copies of a stored file.
TEST_F(HostileFiles, DamagedMemoriesRecallCleanlyOrChangeNothing)
{
    testsupport::TempDir dir;
    const int16_t kinds[] = {istSpectralGraphicEq, istGraphicEq20Band, istSpectralInverseFilter, istHiResGraphicEq,
                             istGraphicFilter20Band, istSifCustomCurve, istNoiseEq20Band, istReferenceCanceller,
                             istOneChannelAdaptive, istAutomaticSif, istAsifCustomCurve};
    const char flips[] = {'\0', '"', '\r', '\n', '-', 'e', '9', '\xff', ' ', ','};
    std::mt19937 rng(14);
    for (int16_t type : kinds) {
        auto source = defaultModel(cmStereoIndependent);
        fillSlot(*source, {4, 2, 2}, 3);
        fillAdaptiveStage(*source, 4, 512, 20);
        const std::string bytes = storedText(*source, type, GetIndivSettingsChannel(type, {4, 2, 2}));
        ASSERT_FALSE(bytes.empty());
        const std::string path = (dir / ("d" + GetIndivSettingsFileExt(type))).string();
        auto target = defaultModel(cmStereoIndependent);
        fillSlot(*target, {4, 2, 2}, 8);
        const auto before = std::make_unique<ConfigModel>(*target);
        for (int k = 0; k < 40; ++k) {
            std::string damaged = bytes;
            const std::size_t at = rng() % damaged.size();
            if (k % 2)
                damaged.resize(at);
            else
                damaged[at] = flips[rng() % sizeof flips];
            SCOPED_TRACE("kind " + std::to_string(type) + (k % 2 ? " cut at " : " byte changed at ") +
                         std::to_string(at));
            testsupport::writeFile(path, damaged);
            auto m = std::make_unique<ConfigModel>(*before);
            if (RecallIndivSettings(*m, limits(), path, type, {4, 2, 2})) {
                // What was taken is in range: validating again changes nothing.
                auto again = std::make_unique<ConfigModel>(*m);
                ValidateStageLimits(*again, limits());
                EXPECT_TRUE(*again == *m);
            } else {
                EXPECT_TRUE(*m == *before);
            }
        }
    }
}
