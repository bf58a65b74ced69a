// Every memory kind against a file text written out by hand: a store must give it line for line,
// and reading it must put each line into its own field. Every field holds a value that no other
// field holds, so a field in the wrong line cannot pass.
#include "memfiles_fixture.h"

#include "settings/adaptive_coefs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <initializer_list>
#include <type_traits>

using namespace settings;
using namespace memtest;

namespace {

// Values joined with the files' CR LF.
std::string lines(std::initializer_list<const char*> values)
{
    std::string text;
    for (const char* v : values)
        text += std::string(v) + "\r\n";
    return text;
}

std::string repeated(const char* value, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += std::string(value) + "\r\n";
    return text;
}

// The lines of a spare field whose bytes count up from first.
std::string countingLines(int first, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += std::to_string(first + k) + "\r\n";
    return text;
}

// "" when the texts are equal, else the number of the first line that differs and that line of
// each.
std::string firstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return "";
    std::size_t pa = 0, pb = 0;
    for (long line = 1;; ++line) {
        const std::size_t ea = a.find("\r\n", pa), eb = b.find("\r\n", pb);
        const std::string la = a.substr(pa, ea == std::string::npos ? std::string::npos : ea - pa);
        const std::string lb = b.substr(pb, eb == std::string::npos ? std::string::npos : eb - pb);
        if (la != lb || ea == std::string::npos || eb == std::string::npos)
            return "line " + std::to_string(line) + ": " + la + " | " + lb;
        pa = ea + 2;
        pb = eb + 2;
    }
}

template <std::size_t N> void countUp(std::array<uint8_t, N>& bytes, int first)
{
    for (std::size_t k = 0; k < N; ++k)
        bytes[k] = static_cast<uint8_t>(first + static_cast<int>(k));
}

// A row of count points: v[0] and v[1] at points 0 and 1, v[2] at every point between, v[3] at the
// last point.
template <class Row> void fillRow(Row&& at, long count, std::array<double, 4> v)
{
    using T = std::remove_reference_t<decltype(at(0))>;
    for (long i = 0; i < count; ++i)
        at(i) = static_cast<T>(i < 2 ? v[i] : i == count - 1 ? v[3] : v[2]);
}

// Stage 4, equaliser 2, broadband stage 2: no kind works on the first slot of its kind, and the
// rows of other slots and kinds keep their zeros, so a value taken from the wrong row shows.
const CurrentSlots slots{4, 2, 2};

struct Kind {
    const char* name;
    int16_t type;
    std::function<void(ConfigModel&)> fill;  // the values the text holds
    std::string text;
};

std::vector<Kind> kinds()
{
    const std::string floatRow = "-1.5\r\n-2.25\r\n";
    const std::array<double, 4> floats{-1.5, -2.25, -10, -4.5};
    const std::array<double, 4> ints{7, 12, 20, 39};
    return {
        {"spectral graphic", istSpectralGraphicEq,
         [=](ConfigModel& m) { fillRow([&](long i) -> float& { return m.SpectralCurve(2, i); }, 115, floats); },
         floatRow + repeated("-10", 112) + lines({"-4.5"})},
        {"graphic equaliser", istGraphicEq20Band,
         [=](ConfigModel& m) { fillRow([&](long i) -> int16_t& { return m.BlockGraphicGains(10, i); }, 20, ints); },
         lines({"7", "12"}) + repeated("20", 17) + lines({"39"})},
        {"hi-res graphic", istHiResGraphicEq,
         [=](ConfigModel& m) { fillRow([&](long i) -> float& { return m.HiResCurve(4, i); }, 460, floats); },
         floatRow + repeated("-10", 457) + lines({"-4.5"})},
        {"graphic filter", istGraphicFilter20Band,
         [=](ConfigModel& m) { fillRow([&](long i) -> int16_t& { return m.GraphicGains(4, i); }, 20, ints); },
         lines({"7", "12"}) + repeated("20", 17) + lines({"39"})},
        {"spectral inverse custom curve", istSifCustomCurve,
         [=](ConfigModel& m) { fillRow([&](long i) -> float& { return m.SifCustomCurve(4, i); }, 461, floats); },
         floatRow + repeated("-10", 458) + lines({"-4.5"})},
        {"ASIF custom curve", istAsifCustomCurve,
         [=](ConfigModel& m) { fillRow([&](long i) -> float& { return m.AsifCustomCurve(2, i); }, 460, floats); },
         floatRow + repeated("-10", 457) + lines({"-4.5"})},

        {"spectral inverse", istSpectralInverseFilter,
         [](ConfigModel& m) {
             m.SifMode[4] = 1;
             m.BlockAtten[4] = 2345;
             m.SifShape[4] = 3;
             m.SifLowerBin[4] = 33;
             m.SifUpperBin[4] = 444;
             m.BlockOutputGain[4] = 55;
             fillRow([&](long i) -> float& { return m.SifCurve(4, i); }, 513, {-1.5, -2.25, -10, -4.5});
             fillRow([&](long i) -> float& { return m.SifCustomCurve(4, i); }, 461, {-5.5, -6.75, -20, -8.25});
         },
         lines({"1", "2345", "3", "33", "444", "55", "-1.5", "-2.25"}) + repeated("-10", 510) +
             lines({"-4.5", "-5.5", "-6.75"}) + repeated("-20", 458) + lines({"-8.25"})},

        {"noise EQ", istNoiseEq20Band,
         [](ConfigModel& m) {
             fillRow([&](long i) -> float& { return m.NoiseEqReduction(2, i); }, 20, {0.25, 0.5, 0.75, 0.125});
             m.BlockOutputGain[8] = 66;
             NoiseParams& p = m.BroadbandParams[2];
             p.controlFlag = 1;
             p.minimizationBuffers = 23;
             p.signalAveraging = 0.375f;
             p.averageSpectrum = 0.625f;
             p.noiseAverage = 0.875f;
             p.noiseEstCompensation = 0.0625f;
             p.noiseSubtractionFloor = 0.03125f;
             countUp(p.spare28, 101);
         },
         lines({"0.25", "0.5"}) + repeated("0.75", 17) +
             lines({"0.125", "66", "1", "23", "0.375", "0.625", "0.875", "0.0625", "0.03125"}) +
             countingLines(101, 20)},

        {"ASIF", istAutomaticSif,
         [](ConfigModel& m) {
             AsifSettings& a = m.Asif[2];
             // Values of their own, legal or not; adaptation is off as every stored ASIF memory has it.
             a.alwaysOne = 1;
             a.nyquistHz = 9000;
             a.channels = 3;
             a.adaptRate = 0.25f;
             a.adaptOn = 0;
             a.operation = 4;
             a.lowerHz = 300;
             a.upperHz = 3100;
             a.autoGain = 5;
             countUp(a.spare36, 11);
             a.outputShape = 6;
             fillRow([&](long i) -> float& { return a.shapingCurve[i]; }, 512, {0.5, 0.125, 0.75, 0.0625});
             countUp(a.spare2096, 21);
             fillRow([&](long i) -> float& { return a.solutionData[i]; }, 512, {0.375, 0.625, 0.875, 0.1875});
             countUp(a.spare4160, 41);
             countUp(a.spare4180, 61);
             m.BlockOutputGain[8] = 77;
             m.BlockAtten[8] = 7777;
             fillRow([&](long i) -> float& { return m.AsifCustomCurve(2, i); }, 460, {-7.5, -8.75, -30, -9.25});
         },
         lines({"1", "9000", "3", "0.25", "0", "4", "300", "3100", "5"}) + countingLines(11, 8) + lines({"6"}) +
             lines({"0.5", "0.125"}) + repeated("0.75", 509) + lines({"0.0625"}) + countingLines(21, 16) +
             lines({"0.375", "0.625"}) + repeated("0.875", 509) + lines({"0.1875"}) + countingLines(41, 16) +
             countingLines(61, 44) + lines({"77", "7777", "-7.5", "-8.75"}) + repeated("-30", 457) +
             lines({"-9.25"})},

        {"reference canceller", istReferenceCanceller,
         [](ConfigModel& m) {
             // Values of their own, legal or not: three of the fields are switches.
             m.RcFilterSize[4] = 300;
             m.RcMu[4] = 1000;
             m.RcDelay[4] = 12;
             m.RcAutoNormalize[4] = 2;
             m.RcProcOutput[4] = 3;
             m.RcDelayChannel[4] = 5;
             m.AdaptiveCoefs[0] = 1000003;
             m.AdaptiveCoefs[1] = -2000006;
             m.AdaptiveCoefs[2] = 3000009;
             m.AdaptiveCoefCount = 3;
         },
         lines({"300", "1000", "12", "2", "3", "5", "\"Coefficients\"", "4", "3", "1000003", "-2000006", "3000009"})},

        {"1-channel adaptive", istOneChannelAdaptive,
         [](ConfigModel& m) {
             m.OneChFilterSize[4] = 500;
             m.OneChMu[4] = 77;
             m.OneChPredSpan[4] = 9;
             m.OneChAutoNormalize[4] = 2;
             m.OneChProcOutput[4] = 3;
             m.AdaptiveCoefs[0] = -40000;
             m.AdaptiveCoefs[1] = 50001;
             m.AdaptiveCoefCount = 2;
         },
         lines({"500", "77", "9", "2", "3", "0", "\"Coefficients\"", "4", "2", "-40000", "50001"})},
    };
}

// The line count of each layout, so that the texts above are whole files.
TEST(MemoryLayoutTexts, AreWholeFiles)
{
    const struct Case {
        int16_t type;
        long lines;
    } cases[] = {{istSpectralGraphicEq, 115}, {istGraphicEq20Band, 20},     {istHiResGraphicEq, 460},
                 {istGraphicFilter20Band, 20}, {istSifCustomCurve, 461},    {istAsifCustomCurve, 460},
                 {istSpectralInverseFilter, 980}, {istNoiseEq20Band, 48}, {istAutomaticSif, 1580},
                 {istReferenceCanceller, 12},  {istOneChannelAdaptive, 11}};
    const auto all = kinds();
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t k = 0; k < all.size(); ++k) {
        EXPECT_EQ(all[k].type, cases[k].type);
        EXPECT_EQ(std::count(all[k].text.begin(), all[k].text.end(), '\n'), cases[k].lines) << all[k].name;
    }
}

class MemoryLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The read-backs keep what the model holds, as a unit that returns it would.
        indivReadbacks().adaptiveCoefs = [](ConfigModel&, int16_t) { return true; };
        indivReadbacks().asifSolution = [](ConfigModel&, AsifSettings&, int16_t) { return true; };
    }
    void TearDown() override { indivReadbacks() = saved; }

    IndivReadbacks saved = indivReadbacks();
    testsupport::TempDir dir;
};

} // namespace

TEST_F(MemoryLayouts, AStoredFileHoldsTheLinesWrittenOutByHand)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto m = defaultModel();
        k.fill(*m);
        const std::string path = (dir / ("m" + GetIndivSettingsFileExt(k.type))).string();
        ASSERT_TRUE(StoreIndivSettings(*m, limits(), path, k.type, slots));
        const std::string stored = testsupport::readFile(path);
        EXPECT_EQ(firstDifference(stored, k.text), "") << "stored, then written by hand";
    }
}

// Read without the range check that a recall adds, so that each field may keep a value of its
// own; the model read must equal a model given the same values by hand.
TEST_F(MemoryLayouts, ReadingAFileWrittenByHandPutsEveryLineIntoItsField)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto expected = defaultModel();
        k.fill(*expected);
        auto m = defaultModel();
        ValueReader file(k.text);
        ASSERT_TRUE(LoadIndivSettings(*m, k.type, file, GetIndivSettingsChannel(k.type, slots)));
        EXPECT_TRUE(*m == *expected);
    }
}

// The same through the recall a user makes, for kinds whose values above are all legal: checks
// by name.
TEST_F(MemoryLayouts, RecalledMemoriesGiveEachSettingItsLine)
{
    const auto all = kinds();
    auto recall = [&](int16_t type) {
        const auto kind = std::find_if(all.begin(), all.end(), [&](const Kind& k) { return k.type == type; });
        const std::string path = (dir / ("r" + GetIndivSettingsFileExt(type))).string();
        testsupport::writeFile(path, kind->text);
        auto m = defaultModel();
        EXPECT_TRUE(RecallIndivSettings(*m, limits(), path, type, slots));
        return m;
    };

    auto m = recall(istSpectralInverseFilter);
    EXPECT_EQ(m->SifMode[4], 1);
    EXPECT_EQ(m->BlockAtten[4], 2345);
    EXPECT_EQ(m->SifShape[4], 3);
    EXPECT_EQ(m->SifLowerBin[4], 33);
    EXPECT_EQ(m->SifUpperBin[4], 444);
    EXPECT_EQ(m->BlockOutputGain[4], 55);
    EXPECT_EQ(m->SifCurve(4, 0), -1.5f);
    EXPECT_EQ(m->SifCurve(4, 512), -4.5f);
    EXPECT_EQ(m->SifCustomCurve(4, 0), -5.5f);
    EXPECT_EQ(m->SifCustomCurve(4, 460), -8.25f);
    EXPECT_EQ(m->SifCurve(3, 0), 0.0f);

    m = recall(istNoiseEq20Band);
    EXPECT_EQ(m->NoiseEqReduction(2, 0), 0.25f);
    EXPECT_EQ(m->NoiseEqReduction(2, 19), 0.125f);
    EXPECT_EQ(m->BlockOutputGain[8], 66);
    // A noise record that is no bandwidth's smoothed preset comes as the default preset of the
    // model's 3.2 kHz: 14 buffers, 0.97^(12/7.2) = 0.9505017 (0x3F735415).
    const NoiseParams& p = m->BroadbandParams[2];
    EXPECT_EQ(p.controlFlag, 0);
    EXPECT_EQ(p.minimizationBuffers, 14);
    EXPECT_EQ(std::bit_cast<uint32_t>(p.signalAveraging), 0x3F735415u);
    EXPECT_EQ(std::bit_cast<uint32_t>(p.averageSpectrum), 0x3F735415u);
    EXPECT_EQ(p.noiseAverage, 0.0f);
    EXPECT_EQ(p.noiseEstCompensation, 0.7f);
    EXPECT_EQ(p.noiseSubtractionFloor, 1.0E-5f);
    EXPECT_EQ(p.spare28[0], 0);
    EXPECT_EQ(p.spare28[19], 0);
}
