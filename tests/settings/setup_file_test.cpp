/*
 * Tests the setup file, a CR LF text file with one value per line whose layout setupFileLineMap
 * gives as a label and a kind for each line. Kind 'I' is integer, 'S' single and 'R' record line,
 * and labels starting with '-' are lines the loader does not take as fields. The fixture builds
 * files of random values from that map, loads them into copies of a default model and saves them
 * again, so most tests save, split, edit one line and load. The tests check where each field sits
 * and that values come back bit for bit. They also cover coefficient blocks, short or damaged
 * files, preferences, working folders, the header, text encoding, locales and saves that fail.
 */
#include "settings/setup_file.h"

#include "common/app_paths.h"
#include "common/message_box.h"
#include "common/number_text.h"
#include "common/strings.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/stage_use.h"
#include "settings/value_stream.h"
#include "settings/working_folder.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <functional>
#include <map>
#include <locale>
#include <memory>
#include <random>
#include <set>

using namespace settings;
using common::formatInteger;
using common::formatSingle;

namespace {

// Splits at each CR LF. Text after the last CR LF is dropped, so a last line without the
// terminator would be lost here.
std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    return lines;
}

// Rebuilds the first count lines, each ending in CR LF. A count above the number of lines is
// capped, and 0 gives an empty file.
std::string joinLines(const std::vector<std::string>& lines, std::size_t count)
{
    std::string bytes;
    for (std::size_t k = 0; k < count && k < lines.size(); ++k)
        bytes += lines[k] + "\r\n";
    return bytes;
}

// Each test gets its own temporary folder and a start model filled by InitSettings under default
// DSP limits. Loads work on copies of start, so a test can change start to change what a load
// begins from.
class SetupFileTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    config::DspLimits limits{};
    std::unique_ptr<ConfigModel> start = std::make_unique<ConfigModel>();

    SetupFileTest()
    {
        InitSettings(*start, limits);
        // A description no generated file uses, so tests can tell when a load kept the caller's
        // description.
        start->SetupDescription = "before";
    }

    std::string path(const char* name) const { return (dir / name).string(); }

    // A file in the setup layout with a random value on every line (no adaptive stage, so
    // no coefficient blocks); the loader validates them into an in-range model.
    std::string randomFile(unsigned seed, const std::string& description, const std::map<long, std::string>& fixed = {})
    {
        // All six stages get type 2, so the layout has no coefficient blocks and the map's line
        // numbers stay fixed.
        auto shape = std::make_unique<ConfigModel>(*start);
        for (int s = 1; s <= 6; ++s)
            shape->StageType[s] = 2;
        std::mt19937 rng(seed);
        std::string bytes;
        long number = 0;
        for (const auto& line : setupFileLineMap(*shape)) {
            std::string text;
            // fixed overrides lines by 1-based number. The increment sits in the first test, so it
            // runs for every line whichever branch is taken.
            if (fixed.count(++number))
                text = fixed.at(number);
            else if (line.kind == 'I' && line.label.find("StageType") != std::string::npos)
                text = formatInteger(2 + rng() % 15);
            else if (line.kind == 'I')
                text = formatInteger(static_cast<int16_t>(rng()));
            else if (line.kind == 'S')
                text = formatSingle(randomSingle(rng));
            else if (line.kind == 'R')
                text = formatInteger(rng() % 256);
            else if (line.label == "ModelId")
                text = "\"LORN\"";
            else if (line.label == "SetupDescription")
                text = "\"" + common::utf8ToWindows1252(description) + "\"";
            else if (line.label == "WorkingFolder")
                text = "\"" + dir.path().string() + "\"";
            else
                text = "\"\"";
            bytes += text + "\r\n";
        }
        return bytes;
    }

    // Tries again until the 32 random bits form a finite, nonzero float. NaN and infinities are
    // skipped, while subnormals can come out.
    static float randomSingle(std::mt19937& rng)
    {
        for (;;) {
            const uint32_t bits = rng();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f) && f != 0)
                return f;
        }
    }

    // Loads bytes into a copy of start.
    std::unique_ptr<ConfigModel> load(const std::string& bytes, bool& ok, int16_t applyPrefs = 1)
    {
        testsupport::writeFile(dir / "in.jvx", bytes);
        auto m = std::make_unique<ConfigModel>(*start);
        // The last argument is 0 for every fixture load, so the file's description is taken; the
        // preferences test passes -1 to keep the one in memory.
        ok = LoadSetupFile(*m, limits, path("in.jvx"), applyPrefs, 0);
        return m;
    }

    std::string save(ConfigModel& m, int16_t protect = 1)
    {
        // A failed save marks the test failed without stopping it, and the bytes then on disk are
        // still returned.
        EXPECT_TRUE(SaveSetupFile(m, path("out.jvx"), protect));
        return testsupport::readFile(dir / "out.jvx");
    }
};

using Field = std::function<std::string(const ConfigModel&)>;
// Field builders return how a member should be formatted on its line. A row's expectation is
// computed from the loaded model when it is checked.
Field I(int16_t ConfigModel::*member)
{
    return [member](const ConfigModel& m) { return formatInteger(m.*member); };
}
Field I1(PerStage<int16_t> ConfigModel::*member, long i)
{
    return [member, i](const ConfigModel& m) { return formatInteger((m.*member)[i]); };
}
template <class A>
Field I2(A ConfigModel::*member, long i, long j)
{
    return [member, i, j](const ConfigModel& m) { return formatInteger((m.*member)(i, j)); };
}
template <class A>
Field S2(A ConfigModel::*member, long i, long j)
{
    return [member, i, j](const ConfigModel& m) { return formatSingle((m.*member)(i, j)); };
}
Field text(const char* t)
{
    return [t](const ConfigModel&) { return std::string(t); };
}

} // namespace

TEST_F(SetupFileTest, LinesHoldTheFieldsTheLayoutGives)
{
    bool ok = false;
    auto m = load(randomFile(1, "Caf\u00e9 setup"), ok);
    ASSERT_TRUE(ok);
    const std::string bytes = save(*m);
    const auto lines = splitLines(bytes);
    const auto map = setupFileLineMap(*m);
    // With no adaptive stage the saved file has 15891 lines, and the map must have the same
    // number.
    ASSERT_EQ(lines.size(), 15891u);
    ASSERT_EQ(map.size(), 15891u);
    EXPECT_EQ(joinLines(lines, lines.size()), bytes) << "every line, the last too, ends with CR LF";
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 15891);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 15891);
    EXPECT_EQ(bytes.front(), '"') << "no byte order mark";

    auto analyser = [](const ConfigModel& mm) { return mm.SpecSettings; };
    // Each row pins a line number to its label and, when expected is set, to its text. Record
    // lines with a null expectation check the label only. LevelControlMode is written as 256 times
    // its low bit, so mode 1 appears as 256.
    struct Row {
        long line;
        const char* label;
        Field expected;
    } rows[] = {
        {1, "ModelId", text("\"TARV2+\"")},
        {2, "SetupDescription", text("\"Caf\xe9 setup\"")},
        {3, "protect", text("1")},
        {4, "ComPort", I(&ConfigModel::ComPort)},
        {5, "BaudIndex", I(&ConfigModel::BaudIndex)},
        {6, "LimiterThreshold", I(&ConfigModel::LimiterThreshold)},
        {7, "averagesExp", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).averagesExp); }},
        {8, "traceSelect", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).traceSelect); }},
        {9, "trace1Gain", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).trace1Gain); }},
        {10, "trace2Gain", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).trace2Gain); }},
        {11, "trace1Source", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).trace1Source); }},
        {12, "trace2Source", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).trace2Source); }},
        {13, "NumFilters", I(&ConfigModel::NumFilters)},
        {14, "ChannelConfig", I(&ConfigModel::ChannelConfig)},
        {15, "BandwidthIndex", I(&ConfigModel::BandwidthIndex)},
        {16, "LimiterOn", I(&ConfigModel::LimiterOn)},
        {26, "ProcEnabled", I(&ConfigModel::ProcEnabled)},
        {27, "StageType(1)", I1(&ConfigModel::StageType, 1)},
        {30, "StageType(4)", I1(&ConfigModel::StageType, 4)},
        {31, "EqType(1)", [](const ConfigModel& mm) { return formatInteger(mm.EqType[1]); }},
        {33, "StageActive(1)", I1(&ConfigModel::StageActive, 1)},
        {37, "EqActive(1)", [](const ConfigModel& mm) { return formatInteger(mm.EqActive[1]); }},
        {39, "OneChFilterSize(1)", I1(&ConfigModel::OneChFilterSize, 1)},
        {43, "OneChMu(1)", I1(&ConfigModel::OneChMu, 1)},
        {82, "RcDelayChannel(4)", I1(&ConfigModel::RcDelayChannel, 4)},
        {83, "LpfCutoff(1)", I1(&ConfigModel::LpfCutoff, 1)},
        {186, "SifUpperBin(4)", I1(&ConfigModel::SifUpperBin, 4)},
        {187, "-0", text("0")},
        {194, "-0", text("0")},
        {195, "SifShape(1)", I1(&ConfigModel::SifShape, 1)},
        {199, "MNotchFreq(1,1)", I2(&ConfigModel::MNotchFreq, 1, 1)},
        {210, "MNotchFreq(1,12)", I2(&ConfigModel::MNotchFreq, 1, 12)},
        {211, "MNotchFreq(2,1)", I2(&ConfigModel::MNotchFreq, 2, 1)},
        {247, "MNotchWidth(1,1)", I2(&ConfigModel::MNotchWidth, 1, 1)},
        {295, "MSlotFreq(1,1)", I2(&ConfigModel::MSlotFreq, 1, 1)},
        {343, "MSlotWidth(1,1)", I2(&ConfigModel::MSlotWidth, 1, 1)},
        {391, "BlockGraphicGains(9,0)", I2(&ConfigModel::BlockGraphicGains, 9, 0)},
        {411, "BlockGraphicGains(10,0)", I2(&ConfigModel::BlockGraphicGains, 10, 0)},
        {430, "BlockGraphicGains(10,19)", I2(&ConfigModel::BlockGraphicGains, 10, 19)},
        {431, "SifMode(1)", I1(&ConfigModel::SifMode, 1)},
        {435, "SifCurve(1,0)", S2(&ConfigModel::SifCurve, 1, 0)},
        {2486, "SifCurve(4,512)", S2(&ConfigModel::SifCurve, 4, 512)},
        {2487, "SpectralCurve(1,0)", S2(&ConfigModel::SpectralCurve, 1, 0)},
        {2744, "SpectralCurve(2,128)", S2(&ConfigModel::SpectralCurve, 2, 128)},
        {2745, "HiResCurve(1,0)", S2(&ConfigModel::HiResCurve, 1, 0)},
        {4796, "HiResCurve(4,512)", S2(&ConfigModel::HiResCurve, 4, 512)},
        {4797, "SifAverages(1)", I1(&ConfigModel::SifAverages, 1)},
        {4805, "StageAdapt(1)", I1(&ConfigModel::StageAdapt, 1)},
        {4824, "RcThreshold(4)", I1(&ConfigModel::RcThreshold, 4)},
        {4825, "MNotchFreq(1,13)", I2(&ConfigModel::MNotchFreq, 1, 13)},
        {4841, "MNotchWidth(1,13)", I2(&ConfigModel::MNotchWidth, 1, 13)},
        {4873, "MSlotWidth(1,13)", I2(&ConfigModel::MSlotWidth, 1, 13)},
        {4888, "MSlotWidth(4,16)", I2(&ConfigModel::MSlotWidth, 4, 16)},
        {4889, "StageType(5)", I1(&ConfigModel::StageType, 5)},
        {4891, "OneChFilterSize(5)", I1(&ConfigModel::OneChFilterSize, 5)},
        {4902, "LpfCutoff(5)", I1(&ConfigModel::LpfCutoff, 5)},
        {4928, "-0", text("0")},
        {4930, "SifShape(5)", I1(&ConfigModel::SifShape, 5)},
        {4931, "MNotchFreq(5,1)", I2(&ConfigModel::MNotchFreq, 5, 1)},
        {4995, "SifMode(5)", I1(&ConfigModel::SifMode, 5)},
        {4996, "SifCurve(5,0)", S2(&ConfigModel::SifCurve, 5, 0)},
        {5509, "HiResCurve(5,0)", S2(&ConfigModel::HiResCurve, 5, 0)},
        {6022, "SifAverages(5)", I1(&ConfigModel::SifAverages, 5)},
        {6028, "RcThreshold(5)", I1(&ConfigModel::RcThreshold, 5)},
        {6029, "StageType(6)", I1(&ConfigModel::StageType, 6)},
        {7169, "-StageType(5)", I1(&ConfigModel::StageType, 5)},
        {8309, "-StageType(6)", I1(&ConfigModel::StageType, 6)},
        {9448, "-RcThreshold(6)", I1(&ConfigModel::RcThreshold, 6)},
        {9449, "InputLevelPos(0)", [](const ConfigModel& mm) { return formatInteger(mm.InputLevelPos[0]); }},
        {9452, "-InputLevelPos(1)", [](const ConfigModel& mm) { return formatInteger(mm.InputLevelPos[1]); }},
        {9453, "InputHpfCutoff", I(&ConfigModel::InputHpfCutoff)},
        {9454, "OutputHpfCutoff", I(&ConfigModel::OutputHpfCutoff)},
        {9455, "SpareSingles(1)", [](const ConfigModel& mm) { return formatSingle(mm.SpareSingles[1]); }},
        {9459, "-0", text("0")},
        {9463, "LevelControlMode", [](const ConfigModel& mm) { return formatInteger(256 * (mm.LevelControlMode & 1)); }},
        {9465, "-0", text("0")},
        {9466, "GraphicGains(1,0)", I2(&ConfigModel::GraphicGains, 1, 0)},
        {9585, "GraphicGains(6,19)", I2(&ConfigModel::GraphicGains, 6, 19)},
        {9586, "-GraphicGains(5,0)", I2(&ConfigModel::GraphicGains, 5, 0)},
        {9626, "TriParCenter(1,0)", S2(&ConfigModel::TriParCenter, 1, 0)},
        {9627, "TriParQ(1,0)", S2(&ConfigModel::TriParQ, 1, 0)},
        {9628, "TriParBoost(1,0)", I2(&ConfigModel::TriParBoost, 1, 0)},
        {9629, "TriParActive(1,0)", I2(&ConfigModel::TriParActive, 1, 0)},
        {9642, "TriParInputAtten(1)", I1(&ConfigModel::TriParInputAtten, 1)},
        {9643, "RefSecondChannel(1)", I1(&ConfigModel::RefSecondChannel, 1)},
        {9733, "RefSecondChannel(6)", I1(&ConfigModel::RefSecondChannel, 6)},
        {9734, "-TriParCenter(5,0)", S2(&ConfigModel::TriParCenter, 5, 0)},
        {9770, "BlockParCenter(9,0)", S2(&ConfigModel::BlockParCenter, 9, 0)},
        {9778, "BlockParInputAtten(9)", [](const ConfigModel& mm) { return formatInteger(mm.BlockParInputAtten[9]); }},
        {9787, "BlockParInputAtten(10)", [](const ConfigModel& mm) { return formatInteger(mm.BlockParInputAtten[10]); }},
        {9788, "averagerMode", [&](const ConfigModel& mm) { return formatInteger(analyser(mm).averagerMode); }},
        {9789, "-\"\"", text("\"\"")},
        {9791, "-\"\"", text("\"\"")},
        {9792, "LceCompThresh(1)", I1(&ConfigModel::LceCompThresh, 1)},
        {9794, "LceCompRatio(1)", [](const ConfigModel& mm) { return formatSingle(mm.LceCompRatio[1]); }},
        {9827, "LceRelease(6)", I1(&ConfigModel::LceRelease, 6)},
        {9828, "-LceCompThresh(5)", I1(&ConfigModel::LceCompThresh, 5)},
        {9840, "BlockCompThresh(9)", [](const ConfigModel& mm) { return formatInteger(mm.BlockCompThresh[9]); }},
        {9851, "BlockRelease(10)", [](const ConfigModel& mm) { return formatInteger(mm.BlockRelease[10]); }},
        {9852, "ChannelSwap", I(&ConfigModel::ChannelSwap)},
        {9853, "WorkingFolder", [](const ConfigModel& mm) { return "\"" + mm.WorkingFolder + "\""; }},
        {9854, "BlockAtten(1)", [](const ConfigModel& mm) { return formatInteger(mm.BlockAtten[1]); }},
        {9869, "BlockOutputGain(8)", [](const ConfigModel& mm) { return formatInteger(mm.BlockOutputGain[8]); }},
        {9870, "SifCustomCurve(1,0)", S2(&ConfigModel::SifCustomCurve, 1, 0)},
        {12635, "SifCustomCurve(6,460)", S2(&ConfigModel::SifCustomCurve, 6, 460)},
        {12636, "BbType(1)", [](const ConfigModel& mm) { return formatInteger(mm.BbType[1]); }},
        {12638, "NoiseEqReduction(1,0)", S2(&ConfigModel::NoiseEqReduction, 1, 0)},
        {12658, "BroadbandParams(1)[1]", nullptr},
        {12684, "BroadbandParams(1)[27]", nullptr},
        {12685, "BbType(2)", [](const ConfigModel& mm) { return formatInteger(mm.BbType[2]); }},
        {12734, "Asif(1)[1]", nullptr},
        {13852, "Asif(2)[1]", nullptr},
        {14970, "AsifCustomCurve(1,0)", S2(&ConfigModel::AsifCustomCurve, 1, 0)},
        {15891, "AsifCustomCurve(2,460)", S2(&ConfigModel::AsifCustomCurve, 2, 460)},
    };
    for (const auto& r : rows) {
        // Both the map and the lines are 0-based, so line r.line is found at index r.line - 1.
        EXPECT_EQ(map[r.line - 1].label, r.label) << "line " << r.line;
        if (r.expected) {
            EXPECT_EQ(lines[r.line - 1], r.expected(*m)) << "line " << r.line << " " << r.label;
        }
    }

    // The dropped copies repeat their sources value for value.
    struct Copy {
        long copy, source, count;
    } copies[] = {{7169, 4889, 2280}, {9451, 9449, 2}, {9586, 9546, 40}, {9734, 9698, 36}, {9828, 9816, 12}};
    for (const auto& c : copies)
        for (long k = 0; k < c.count; ++k)
            ASSERT_EQ(lines[c.copy - 1 + k], lines[c.source - 1 + k]) << "line " << c.copy + k;

    // Singles keep every bit: some lines need 8 or 9 digits.
    int longSingles = 0;
    // Counts singles printed without an exponent that have more than 7 digits; finding one shows
    // the writer does not stop at 7 significant digits.
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (map[k].kind == 'S' && lines[k].find('E') == std::string::npos &&
            std::count_if(lines[k].begin(), lines[k].end(), ::isdigit) > 7)
            ++longSingles;
    EXPECT_GT(longSingles, 0);
}

namespace {

using StageInts = PerStage<int16_t> ConfigModel::*;

// The fields of the stage arrays in file order, written out from the layout rather than taken
// from the program's own list.
const StageInts adaptiveInFileOrder[] = {
    &ConfigModel::OneChFilterSize, &ConfigModel::OneChMu,      &ConfigModel::OneChPredSpan,
    &ConfigModel::OneChAutoNormalize, &ConfigModel::OneChProcOutput, &ConfigModel::RcFilterSize,
    &ConfigModel::RcMu,            &ConfigModel::RcDelay,      &ConfigModel::RcAutoNormalize,
    &ConfigModel::RcProcOutput,    &ConfigModel::RcDelayChannel,
};
const StageInts fixedFiltersInFileOrder[] = {
    &ConfigModel::LpfCutoff,      &ConfigModel::LpfLength,      &ConfigModel::LpfAtten,   &ConfigModel::HpfCutoff,
    &ConfigModel::HpfLength,      &ConfigModel::HpfAtten,       &ConfigModel::BpfUpperCutoff,
    &ConfigModel::BpfLowerCutoff, &ConfigModel::BpfLength,      &ConfigModel::BpfAtten,
    &ConfigModel::BsfUpperCutoff, &ConfigModel::BsfLowerCutoff, &ConfigModel::BsfLength,  &ConfigModel::BsfAtten,
    &ConfigModel::CombDelay,      &ConfigModel::CombLimit,      &ConfigModel::CombDepth,  &ConfigModel::CombHarmonics,
    &ConfigModel::NotchFreq,      &ConfigModel::NotchWidth,     &ConfigModel::NotchDepth, &ConfigModel::SlotFreq,
    &ConfigModel::SlotWidth,      &ConfigModel::SlotAtten,      &ConfigModel::SifLowerBin, &ConfigModel::SifUpperBin,
};

// Every Integer of lines 4 to 198 and of the head of stage 5's record (lines 4889 to 4930)
// holds 1000 + its line number, stored straight into its field by name. A save writes the
// values as they stand, legal or not.
void numberLeadingFields(ConfigModel& m)
{
    auto at = [](long line) { return static_cast<int16_t>(1000 + line); };
    m.ComPort = at(4);
    m.BaudIndex = at(5);
    m.LimiterThreshold = at(6);
    AnalyzerSettings& a = m.SpecSettings;
    a.averagesExp = at(7);
    a.traceSelect = at(8);
    a.trace1Gain = at(9);
    a.trace2Gain = at(10);
    a.trace1Source = at(11);
    a.trace2Source = at(12);
    m.NumFilters = at(13);
    m.ChannelConfig = at(14);
    m.BandwidthIndex = at(15);
    m.LimiterOn = at(16);
    m.LimiterLinked = at(17);
    m.LimiterRelease = at(18);
    m.AgcOn = at(19);
    m.AgcLinked = at(20);
    m.AgcRelease = at(21);
    m.AgcMaxGain = at(22);
    m.InputHpfOn = at(23);
    m.OutputHpfOn = at(24);
    m.AdaptEnabled = at(25);
    m.ProcEnabled = at(26);
    for (long s = 1; s <= 4; ++s) {
        m.StageType[s] = at(26 + s);
        m.StageActive[s] = at(32 + s);
        for (long k = 0; k < 11; ++k)
            (m.*adaptiveInFileOrder[k])[s] = at(39 + 4 * k + s - 1);
        for (long k = 0; k < 26; ++k)
            (m.*fixedFiltersInFileOrder[k])[s] = at(83 + 4 * k + s - 1);
        m.SifShape[s] = at(194 + s);
    }
    m.EqType[1] = at(31);
    m.EqType[2] = at(32);
    m.EqActive[1] = at(37);
    m.EqActive[2] = at(38);
    // Stage 5's record stores one line per field, starting at 4889.
    m.StageType[5] = at(4889);
    m.StageActive[5] = at(4890);
    for (long k = 0; k < 11; ++k)
        (m.*adaptiveInFileOrder[k])[5] = at(4891 + k);
    for (long k = 0; k < 26; ++k)
        (m.*fixedFiltersInFileOrder[k])[5] = at(4902 + k);
    m.SifShape[5] = at(4930);
}

} // namespace

TEST_F(SetupFileTest, TheLeadingLinesHoldTheirFieldsInTheOrderOfTheLayout)
{
    auto m = std::make_unique<ConfigModel>(*start);
    m->SetupDescription = "Pinned";
    numberLeadingFields(*m);
    const auto lines = splitLines(save(*m));
    ASSERT_GE(lines.size(), 4930u);
    EXPECT_EQ(lines[0], "\"TARV2+\"");
    EXPECT_EQ(lines[1], "\"Pinned\"");
    EXPECT_EQ(lines[2], "1");
    auto expected = [](long line) {
        const bool zero = (line >= 187 && line <= 194) || line == 4928 || line == 4929;
        return zero ? std::string("0") : std::to_string(1000 + line);
    };
    for (long line = 4; line <= 198; ++line)
        EXPECT_EQ(lines[line - 1], expected(line)) << "line " << line;
    for (long line = 4889; line <= 4930; ++line)
        EXPECT_EQ(lines[line - 1], expected(line)) << "line " << line;
}

// A file written by hand that ends after line 38 (a file that ends early loads what it holds):
// each legal value lands in the field its line names. Neighbouring lines hold different values.
TEST_F(SetupFileTest, AHandWrittenHeadLoadsEachLineIntoItsField)
{
    using F = std::function<int16_t(const ConfigModel&)>;
    auto field = [](int16_t ConfigModel::*member) { return F([member](const ConfigModel& m) { return m.*member; }); };
    auto stage = [](PerStage<int16_t> ConfigModel::*member, long s) {
        return F([member, s](const ConfigModel& m) { return (m.*member)[s]; });
    };
    const struct Line {
        const char* text;
        F field;
        int16_t value;
    } head[] = {
        {"7", field(&ConfigModel::ComPort), 7},
        {"3", field(&ConfigModel::BaudIndex), 3},
        {"2", field(&ConfigModel::LimiterThreshold), 2},
        {"11", [](const ConfigModel& m) { return m.SpecSettings.averagesExp; }, 11},
        {"1", [](const ConfigModel& m) { return m.SpecSettings.traceSelect; }, 1},
        {"-17", [](const ConfigModel& m) { return m.SpecSettings.trace1Gain; }, -17},
        {"23", [](const ConfigModel& m) { return m.SpecSettings.trace2Gain; }, 23},
        {"13", [](const ConfigModel& m) { return m.SpecSettings.trace1Source; }, 13},
        {"29", [](const ConfigModel& m) { return m.SpecSettings.trace2Source; }, 29},
        {"5", field(&ConfigModel::NumFilters), 5},
        {"2", field(&ConfigModel::ChannelConfig), 2},
        {"4", field(&ConfigModel::BandwidthIndex), 4},
        {"1", field(&ConfigModel::LimiterOn), 1},
        {"0", field(&ConfigModel::LimiterLinked), 0},
        {"3", field(&ConfigModel::LimiterRelease), 3},
        {"0", field(&ConfigModel::AgcOn), 0},
        {"1", field(&ConfigModel::AgcLinked), 1},
        {"2", field(&ConfigModel::AgcRelease), 2},
        {"6", field(&ConfigModel::AgcMaxGain), 6},
        {"1", field(&ConfigModel::InputHpfOn), 1},
        {"0", field(&ConfigModel::OutputHpfOn), 0},
        {"1", field(&ConfigModel::AdaptEnabled), 1},
        {"0", field(&ConfigModel::ProcEnabled), 0},
        {"3", stage(&ConfigModel::StageType, 1), 3},
        {"5", stage(&ConfigModel::StageType, 2), 5},
        {"7", stage(&ConfigModel::StageType, 3), 7},
        {"9", stage(&ConfigModel::StageType, 4), 9},
        {"2", [](const ConfigModel& m) { return m.EqType[1]; }, 2},
        {"3", [](const ConfigModel& m) { return m.EqType[2]; }, 3},
        {"1", stage(&ConfigModel::StageActive, 1), 1},
        {"0", stage(&ConfigModel::StageActive, 2), 0},
        {"1", stage(&ConfigModel::StageActive, 3), 1},
        {"0", stage(&ConfigModel::StageActive, 4), 0},
        {"0", [](const ConfigModel& m) { return m.EqActive[1]; }, 0},
        {"1", [](const ConfigModel& m) { return m.EqActive[2]; }, 1},
    };
    std::string bytes = "\"TARV2+\"\r\n\"Hand written\"\r\n0\r\n";
    for (const Line& l : head)
        bytes += std::string(l.text) + "\r\n";
    bool ok = false;
    auto m = load(bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m->SetupDescription, "Hand written");
    for (std::size_t k = 0; k < std::size(head); ++k)
        EXPECT_EQ(head[k].field(*m), head[k].value) << "line " << k + 4;
}

TEST_F(SetupFileTest, SaveAndLoadGiveBackEveryValue)
{
    for (unsigned seed : {2u, 3u}) {
        bool ok = false;
        // The description holds CR LF, é and the euro sign, so line breaks and non-ASCII text
        // inside a quoted value must survive.
        auto first = load(randomFile(seed, "Line one \u00e9\u20ac\r\nline two"), ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(first->SetupDescription, "Line one \u00e9\u20ac\r\nline two");
        EXPECT_EQ(first->WorkingFolder, dir.path().string());
        first->SetupDescription = "Line one \u00e9\u20ac\r\nline \"two\"";
        const std::string bytes = save(*first);
        // The save also changes the model: every double quote in its description has become an
        // apostrophe.
        EXPECT_EQ(first->SetupDescription, "Line one \u00e9\u20ac\r\nline 'two'");

        auto second = load(bytes, ok);
        ASSERT_TRUE(ok);
        // Reloading the saved bytes gives an equal model, and saving that model again gives the
        // same bytes.
        EXPECT_TRUE(*second == *first) << "seed " << seed;
        EXPECT_EQ(save(*second), bytes);
    }
}

TEST_F(SetupFileTest, AdaptiveStagesInUseGetCoefficientBlocksInStageOrder)
{
    auto m = std::make_unique<ConfigModel>(*start);
    for (int s = 1; s <= 6; ++s)
        m->StageType[s] = 2;
    m->StageType[1] = m->StageType[4] = 1;
    m->StageType[5] = 0; // not in use with one filter per channel
    m->ChannelConfig = 1;
    m->NumFilters = 1;
    auto lines = splitLines(save(*m));
    // Each adaptive stage in use adds three lines after index 12635, the line after
    // SifCustomCurve(6,460): a marker, the stage number and a count of 0.
    ASSERT_EQ(lines.size(), 15891u + 6);
    const std::vector<std::string> blocks(lines.begin() + 12635, lines.begin() + 12641);
    EXPECT_EQ(blocks, (std::vector<std::string>{"\"Coefficients\"", "1", "0", "\"Coefficients\"", "4", "0"}));
    EXPECT_EQ(setupFileLineMap(*m)[12641].label, "BbType(1)");

    struct Case {
        const char* name;
        std::vector<std::string> block4;
        bool ok;
    } cases[] = {
        {"three values", {"\"Coefficients\"", "4", "3", "7", "-8388608", "8388607"}, true},
        {"a full buffer", {"\"Coefficients\"", "4", "8192"}, true},
        {"more than the buffer", {"\"Coefficients\"", "4", "8193"}, false},
        {"another stage", {"\"Coefficients\"", "2", "0"}, false},
        {"another marker", {"\"Coefficient\"", "4", "0"}, false},
    };
    for (const auto& c : cases) {
        auto file = lines;
        std::vector<std::string> block = c.block4;
        // The full-buffer case appends 8192 values from -4096 to 4095, so the last coefficient is
        // 4095.
        if (block.size() == 3 && block[2] == "8192")
            for (int i = 0; i < 8192; ++i)
                block.push_back(formatInteger(i - 4096));
        // Replaces stage 4's three-line block at indices 12638 to 12640 with the case's block. Its
        // count line says how many coefficient lines follow.
        file.erase(file.begin() + 12638, file.begin() + 12641);
        file.insert(file.begin() + 12638, block.begin(), block.end());
        bool ok = false;
        auto loaded = load(joinLines(file, file.size()), ok);
        // A count above 8192, a stage number that does not match, or a misspelt marker must make
        // the load fail.
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok && block.size() == 6) {
            EXPECT_EQ(loaded->AdaptiveCoefCount, 3);
            EXPECT_EQ(loaded->AdaptiveCoefs[1], -8388608);
            EXPECT_EQ(loaded->AdaptiveCoefs[2], 8388607);
            // A block read correctly leaves the following lines in step, so BbType(1) still
            // matches the saved model.
            EXPECT_EQ(loaded->BbType[1], m->BbType[1]);
        } else if (ok) {
            EXPECT_EQ(loaded->AdaptiveCoefCount, 8192);
            EXPECT_EQ(loaded->AdaptiveCoefs[8191], 4095);
        }
    }
}

namespace {

// The lines of m's file without its coefficient blocks (how many there are depends on the
// stage types, which may come from the file or from the defaults).
std::vector<std::string> linesWithoutBlocks(ConfigModel& m)
{
    // Writes into memory with writeSetupFile, then drops three lines from index 12635 for each
    // adaptive stage in use. Files whose stage types differ can then be compared line by line.
    ValueWriter out;
    EXPECT_TRUE(writeSetupFile(out, m, 1));
    auto lines = splitLines(out.bytes());
    long blockLines = 0;
    for (int16_t s = 1; s <= 6; ++s)
        if (IsAdaptiveFilterType(m.StageType[s]) && IsStageInUse(s, m.NumFilters, m.ChannelConfig))
            blockLines += 3;
    lines.erase(lines.begin() + 12635, lines.begin() + 12635 + blockLines);
    return lines;
}

} // namespace

TEST_F(SetupFileTest, AFileThatEndsEarlyLoadsWhatItHolds)
{
    bool ok = false;
    // At the default bandwidth, so that the validation of the records left at their defaults
    // does not depend on where the file ends.
    auto full = load(randomFile(4, "cut", {{15, "0"}}), ok);
    ASSERT_TRUE(ok);
    const auto fullLines = linesWithoutBlocks(*full);
    const auto map = setupFileLineMap(*full);
    ASSERT_EQ(map.size(), fullLines.size());
    // An empty file loads without error and changes nothing: the model keeps start's values,
    // description included.
    auto none = load("", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(none->SetupDescription, "before");
    EXPECT_EQ(none->ComPort, 1);
    EXPECT_EQ(none->BaudIndex, 4);
    EXPECT_EQ(none->LevelControlMode, 1);
    // These lines are what a field the cut file does not reach must show.
    const auto defaultLines = linesWithoutBlocks(*none);

    // Dropped lines repeat others; an upper SIF bin is validated against the lower one, which
    // may come from the file.
    std::vector<bool> compared(map.size());
    for (std::size_t k = 0; k < map.size(); ++k)
        compared[k] = map[k].label[0] != '-' && map[k].label != "protect" && map[k].label.rfind("SifUpperBin", 0) != 0;

    // Starts of the layout's sections. For each start S, files of S-2, S-1 and S lines are tried,
    // ending two lines before the section, just before it, and after its first line.
    const long sections[] = {1,     2,     3,     4,     5,     6,     7,     13,    16,   27,   31,   33,   37,
                             39,    83,    187,   195,   199,   247,   295,   343,   391,  431,  435,  2487, 2745,
                             4797,  4825,  4889,  6029,  7169,  8309,  9449,  9453,  9455, 9459, 9463, 9466, 9586,
                             9626,  9734,  9770,  9788,  9789,  9792,  9828,  9840,  9852, 9853, 9854, 9870, 12636,
                             12638, 12658, 12685, 12734, 13852, 14970, 15891};
    std::set<long> cuts;
    for (long section : sections)
        for (long cut = std::max(0L, section - 2); cut <= section; ++cut)
            cuts.insert(cut);
    // A noise or ASIF record is taken only whole: line k of one (label "Asif(1)[k]") came from the
    // file when the record's last line did.
    auto taken = [&](long k, long cut) {
        if (map[k].kind != 'R')
            return k < cut;
        const std::string& label = map[k].label;
        const long index = std::stol(label.substr(label.find('[') + 1));
        const long length = label.rfind("Asif", 0) == 0 ? 1118 : 27;
        return k - (index - 1) + length <= cut;
    };
    for (long cut : cuts) {
        auto m = load(joinLines(fullLines, static_cast<std::size_t>(cut)), ok);
        ASSERT_TRUE(ok) << "cut after line " << cut;
        const auto lines = linesWithoutBlocks(*m);
        ASSERT_EQ(lines.size(), fullLines.size());
        for (long k = 0; k < static_cast<long>(lines.size()); ++k) {
            if (compared[k]) {
                // A compared line must equal the full file's line if the cut reached it, and
                // otherwise the default model's line.
                ASSERT_EQ(lines[k], taken(k, cut) ? fullLines[k] : defaultLines[k])
                    << "cut after " << cut << ", " << map[k].label << " on line " << k + 1;
            }
        }
    }
}

// A file that ends inside a curve, a group of lines or a record still loads what it holds, and
// the user is told once, with one line on standard error naming where it ended; one that ends
// between them is an older, shorter file and loads without a word.
TEST_F(SetupFileTest, AFileThatEndsInsideACurveSaysSo)
{
    bool ok = false;
    auto full = load(randomFile(5, "inside", {{15, "0"}}), ok);
    ASSERT_TRUE(ok);
    const auto fullLines = linesWithoutBlocks(*full);
    const auto map = setupFileLineMap(*full);
    // Returns the 1-based line of a label, which is also the line count to keep so the file ends
    // right after it.
    auto lineOf = [&](const std::string& label) {
        const auto at = std::find_if(map.begin(), map.end(), [&](const SetupLine& l) { return l.label == label; });
        EXPECT_NE(at, map.end()) << label;
        return static_cast<std::size_t>(at - map.begin()) + 1;
    };
    struct Case {
        const char* lastLine;     // the label of the last line the file holds
        const char* endedInside;  // "" for none
    };
    const Case cases[] = {
        {"SifCurve(1,100)", "SifCurve(1); the values it does not hold keep their defaults"},
        {"HiResCurve(5,10)", "HiResCurve(5); the values it does not hold keep their defaults"},
        {"LceAttack(2)", "Lce(2); the values it does not hold keep their defaults"},
        {"BroadbandParams(2)[5]", "BroadbandParams(2); the stage keeps its defaults for it"},
        {"SifCurve(1,512)", ""},
        {"RcThreshold(6)", ""},
        {"SifCustomCurve(6,460)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLine);
        std::vector<std::string> shown;
        // Message boxes go to a sink that records them and answers OK, so nothing waits for a
        // user. The old sink is put back after each case.
        const common::MessageSink old = common::setMessageSink([&](const std::string& p, int, const std::string& t) {
            shown.push_back(t + ": " + p);
            return common::vbOK;
        });
        testing::internal::CaptureStderr();
        load(joinLines(fullLines, lineOf(c.lastLine)), ok);
        const std::string errors = testing::internal::GetCapturedStderr();
        common::setMessageSink(old);
        EXPECT_TRUE(ok);
        if (*c.endedInside) {
            // One message for any place inside; which curve, group or record it was goes only to
            // standard error.
            EXPECT_EQ(shown, std::vector<std::string>{"Setup File Ends Early: The setup file \"in.jvx\" ends early.  "
                                                      "The settings it does not hold whole are the defaults."});
            EXPECT_EQ(errors, "brimvalex: " + path("in.jvx") + " ends inside " + c.endedInside + "\n");
        } else {
            EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
            EXPECT_EQ(errors, "");
        }
    }
}

TEST_F(SetupFileTest, AFileThatDoesNotReadLeavesTheModelAsItWas)
{
    bool ok = false;
    auto good = load(randomFile(5, "good"), ok);
    ASSERT_TRUE(ok);
    const auto lines = splitLines(save(*good));
    struct Case {
        const char* name;
        long line;
        const char* text;
    } cases[] = {
        {"beyond the 16-bit range", 20, "40000"},
        {"not a number", 6, "abc"},
        {"protect flag not a number", 3, "x"},
        {"nan", 435, "nan"},
        {"decimal comma", 9455, "1,5"},
        {"text where a number belongs", 13, "\"1\""},
        {"missing closing quote", 9853, "\"/tmp"},
        {"a record value", 12660, "1e99"},
    };
    for (const auto& c : cases) {
        auto file = lines;
        // Breaks one line of a good file. Each case must fail the load and leave the model equal
        // to good, so the loader checks every value before it changes the model.
        file[c.line - 1] = c.text;
        testsupport::writeFile(dir / "bad.jvx", joinLines(file, file.size()));
        auto m = std::make_unique<ConfigModel>(*good);
        EXPECT_FALSE(LoadSetupFile(*m, limits, path("bad.jvx"), 1, 0)) << c.name;
        EXPECT_TRUE(*m == *good) << c.name;
    }
    // Dropped lines are read as text: what they hold does not matter.
    auto file = lines;
    // Index 186 is a "-0" line and index 7168 the first line of the copied stage-5 block; neither
    // is parsed as a number.
    file[186] = "junk";
    file[7168] = "\"text\"";
    auto tolerant = load(joinLines(file, file.size()), ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(*tolerant == *good);

    auto m = std::make_unique<ConfigModel>(*good);
    EXPECT_FALSE(LoadSetupFile(*m, limits, path("missing.jvx"), 1, 0));
    // A missing file and a folder path both fail and leave the model as it was.
    EXPECT_FALSE(LoadSetupFile(*m, limits, dir.path().string(), 1, 0));
    EXPECT_TRUE(*m == *good);
}

TEST_F(SetupFileTest, PreferencesComeFromTheFileOnlyWhenAsked)
{
    bool ok = false;
    auto base = load(randomFile(6, "prefs"), ok);
    ASSERT_TRUE(ok);
    auto lines = splitLines(save(*base));
    // start's preferences are the values a load must keep when it is told not to apply them.
    start->ComPort = 7;
    start->BaudIndex = 2;
    start->LevelControlMode = 0;
    start->WorkingFolder = "/kept";

    struct Case {
        const char* line4;
        const char* line9463;
        const char* folder;
        int16_t applyPrefs;
        int16_t comPort, levelMode;
        std::string workingFolder;
    } cases[] = {
        {"19", "256", "", 1, 3, 1, ""},
        {"3", "255", "/no/such/folder", 1, 3, 0, "/no/such/folder"},
        {"3", "1", "C:\\Brimvale", 1, 3, 0, "C:\\Brimvale"},
        {"3", "0", dir.path().c_str(), 1, 3, 0, dir.path().string()},
        {"3", "256", dir.path().c_str(), 0, 7, 0, "/kept"},
    };
    for (const auto& c : cases) {
        lines[3] = c.line4;
        lines[9462] = c.line9463;
        lines[9852] = "\"" + std::string(c.folder) + "\"";
        auto m = load(joinLines(lines, lines.size()), ok, c.applyPrefs);
        ASSERT_TRUE(ok);
        EXPECT_EQ(m->ComPort, c.comPort) << c.line4;
        EXPECT_EQ(m->LevelControlMode, c.levelMode) << c.line9463;
        EXPECT_EQ(m->WorkingFolder, c.workingFolder) << c.folder;
        // BaudIndex counts as a preference too: it comes from the file only when applyPrefs is
        // set.
        EXPECT_EQ(m->BaudIndex, c.applyPrefs ? base->BaudIndex : 2);
    }

    // New keeps the description in memory.
    testsupport::writeFile(dir / "in.jvx", joinLines(lines, lines.size()));
    auto m = std::make_unique<ConfigModel>(*start);
    // -1 as the last argument is what keeps the in-memory description; the fixture's loads pass 0
    // and take the file's.
    ASSERT_TRUE(LoadSetupFile(*m, limits, path("in.jvx"), 0, -1));
    EXPECT_EQ(m->SetupDescription, "before");
}

// A working folder that is not there now (an unmounted disk, a name from another system) stays
// chosen: the blocks see it as stored, a save writes it back unchanged, and files of the working
// folder go to the data folder meanwhile.
TEST_F(SetupFileTest, AnAbsentWorkingFolderIsKeptAsStored)
{
    auto m = std::make_unique<ConfigModel>(*start);
    // An adaptive stage in use makes the file carry a block, so the block loader below is called.
    m->StageType[1] = ftOneChAdaptive;
    m->WorkingFolder = dir.path().string();
    auto lines = splitLines(save(*m));

    // Wraps the block loader to record the working folder the model holds when blocks are read,
    // then calls the original. The original is restored after the loop.
    auto& blocks = setupCoefficientBlocks();
    const auto saved = blocks.load;
    std::vector<std::string> seen;
    blocks.load = [&](ValueReader& in, ConfigModel& model, PendingFiles& backups) {
        seen.push_back(model.WorkingFolder);
        saved(in, model, backups);
    };
    const std::string data = common::programDataDir().string();
    struct Case {
        std::string folder;
        std::string filesGoTo;
    } cases[] = {
        {"/no/such/folder", data},
        {"relative", data},
        {"C:\\Brimvale", data},
        {dir.path().string(), dir.path().string()},
    };
    std::vector<std::string> expectedSeen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        lines[9852] = "\"" + c.folder + "\"";
        bool ok = false;
        auto loaded = load(joinLines(lines, lines.size()), ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(loaded->WorkingFolder, c.folder);
        // The model keeps the folder text as stored, while WorkingFolderPath sends files to the
        // data folder unless the folder exists.
        EXPECT_EQ(WorkingFolderPath(loaded->WorkingFolder).string(), c.filesGoTo);
        EXPECT_EQ(splitLines(save(*loaded))[9852], "\"" + c.folder + "\"");
        expectedSeen.push_back(c.folder);
    }
    blocks.load = saved;
    EXPECT_EQ(seen, expectedSeen);
}

TEST_F(SetupFileTest, HeaderAndKnownModels)
{
    auto m = std::make_unique<ConfigModel>(*start);
    m->SetupDescription = "Say \"hello\"";
    auto lines = splitLines(save(*m, 1));
    // The save replaces the quotes with apostrophes both in the file and in the model.
    EXPECT_EQ(lines[1], "\"Say 'hello'\"");
    EXPECT_EQ(m->SetupDescription, "Say 'hello'");

    struct Case {
        std::string bytes;
        bool ok;
        std::string model, description;
        int16_t protect;
    } cases[] = {
        {joinLines(lines, 3), true, "TARV2+", "Say 'hello'", 1},
        {"\"LORN\"\r\n\"Two\r\nlines\"\r\n2\r\n", true, "LORN", "Two\r\nlines", 0},
        {"\"QOLX\"\r\n", true, "QOLX", "caller's", 1},
        {"", true, "caller's", "caller's", 1},
        {"\"TARV\"\r\n\"d\"\r\nprotected\r\n", false, "TARV", "d", 1},
    };
    for (const auto& c : cases) {
        testsupport::writeFile(dir / "h.jvx", c.bytes);
        std::string model = "caller's", description = "caller's";
        int16_t protect = 3;
        EXPECT_EQ(ReadSetupFileHeader(path("h.jvx"), model, description, protect), c.ok) << c.bytes;
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(protect, c.protect) << c.bytes;
    }
    std::string model, description;
    int16_t protect = 0;
    EXPECT_FALSE(ReadSetupFileHeader(path("missing.jvx"), model, description, protect));
    EXPECT_FALSE(ReadSetupFileHeader(dir.path().string(), model, description, protect));

    // Model names must match exactly; case, length and a leading space all count.
    for (const char* known : {"TARV2+", "TARV", "LORN", "QOLX"})
        EXPECT_TRUE(IsKnownSetupModel(known)) << known;
    for (const char* unknown : {"", "tarv2+", "Lorn", "TARV2", " LORN"})
        EXPECT_FALSE(IsKnownSetupModel(unknown)) << unknown;
}

// A setup an editor saved as UTF-8, with the byte-order mark in front: "Café" opens as "Café",
// in the model and in the header the file dialogs show, and a save writes it back in
// Windows-1252 (E9), without the mark.
TEST_F(SetupFileTest, AMarkedSetupOpensItsTextAsUtf8AndSavesItAsWindows1252)
{
    auto m = std::make_unique<ConfigModel>(*start);
    std::vector<std::string> lines = splitLines(save(*m, 0));
    lines[1] = "\"Caf\xC3\xA9\"";
    bool ok = false;
    auto opened = load("\xEF\xBB\xBF" + joinLines(lines, lines.size()), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(opened->SetupDescription, "Caf\xC3\xA9");
    std::string model, description;
    int16_t protect = 1;
    EXPECT_TRUE(ReadSetupFileHeader(path("in.jvx"), model, description, protect));
    EXPECT_EQ(model, "TARV2+");
    EXPECT_EQ(description, "Caf\xC3\xA9");
    EXPECT_EQ(protect, 0);

    const std::string saved = save(*opened, 0);
    // 21 bytes: 10 for the model line, 8 for the description with é as the single byte E9, and 3
    // for the protect line.
    EXPECT_EQ(saved.substr(0, 21), "\"TARV2+\"\r\n\"Caf\xE9\"\r\n0\r\n");
    lines[1] = "\"Caf\xE9\"";
    EXPECT_TRUE(saved == joinLines(lines, lines.size())) << "only the description's bytes differ";
}

namespace {

// A numpunct facet with a comma decimal point and dot grouping in threes, to show that numbers are
// written without regard to the global C++ locale.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST_F(SetupFileTest, NumbersAreWrittenTheSameInEveryLocale)
{
    bool ok = false;
    auto m = load(randomFile(7, "locale"), ok);
    ASSERT_TRUE(ok);
    const std::string plain = save(*m);

    const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    bool cLocale = false;
    // Also tries several C locales that use a decimal comma; the first one installed is used, and
    // none may be.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            cLocale = true;
            break;
        }
    const std::string underComma = save(*m);
    bool reloaded = false;
    auto again = load(underComma, reloaded);
    // Both locales are restored before any assertion, since a failing ASSERT returns early and
    // would leave them changed for later tests.
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(oldGlobal);

    EXPECT_EQ(underComma, plain);
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(*again == *m);
    if (!cLocale)
        std::printf("no comma-decimal C locale installed: checked with the C++ locale only\n");
}

TEST_F(SetupFileTest, AFailedSaveLeavesThePreviousFile)
{
    auto m = std::make_unique<ConfigModel>(*start);
    const std::string previous = save(*m);
    m->SetupDescription = "changed";
    {
        // While the limit object lives the save cannot write the whole file; leaving the scope
        // removes the limit.
        testsupport::FileSizeLimit limit(1000);
        EXPECT_FALSE(SaveSetupFile(*m, path("out.jvx"), 0));
    }
    EXPECT_EQ(testsupport::readFile(dir / "out.jvx"), previous);

    auto& blocks = setupCoefficientBlocks();
    const auto saved = blocks.save;
    // A block writer that writes a marker and then reports failure, so the save fails after part
    // of the file has been written.
    blocks.save = [](ValueWriter& out, ConfigModel&) {
        out.writeString("Coefficients");
        return false;
    };
    EXPECT_FALSE(SaveSetupFile(*m, path("out.jvx"), 0));
    blocks.save = saved;
    EXPECT_EQ(testsupport::readFile(dir / "out.jvx"), previous);
    // out.jvx is the only file left in the folder, so a failed save leaves nothing else behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(SetupFileTest, ADescriptionOfTensOfThousandsOfQuotesSavesAndComesBackWithApostrophes)
{
    const std::string quotes(40000, '"');
    const auto lines = splitLines(randomFile(8, "x"));
    const long descriptionLine = 2;
    // Quoted as the writer would never write it, and bare.
    for (const std::string& text : {"\"" + quotes + "\"", quotes}) {
        auto file = lines;
        file[descriptionLine - 1] = text;
        bool ok = false;
        auto m = load(joinLines(file, file.size()), ok);
        ASSERT_TRUE(ok);
        const std::string saved = save(*m);
        EXPECT_EQ(m->SetupDescription.find('"'), std::string::npos);
        auto back = load(saved, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back->SetupDescription, m->SetupDescription);
    }
    // The description as the model holds it after typing: every quote becomes an apostrophe.
    auto m = std::make_unique<ConfigModel>(*start);
    m->SetupDescription = quotes;
    save(*m);
    bool ok = false;
    auto back = load(testsupport::readFile(dir / "out.jvx"), ok);
    ASSERT_TRUE(ok);
    // The typed description is saved with apostrophes, so all 40000 quotes come back as
    // apostrophes.
    EXPECT_EQ(back->SetupDescription, std::string(40000, '\''));
}

TEST_F(SetupFileTest, DamagedCopiesLoadCleanlyOrLeaveTheModelAsItWas)
{
    bool ok = false;
    auto good = load(randomFile(9, "sweep"), ok);
    ASSERT_TRUE(ok);
    const std::string bytes = save(*good);
    // A fixed seed makes the damaged copies the same on every run.
    std::mt19937 rng(2026);
    auto tryLoad = [&](const std::string& damaged, const std::string& what) {
        testsupport::writeFile(dir / "bad.jvx", damaged);
        auto m = std::make_unique<ConfigModel>(*good);
        // Either outcome is allowed: a load that succeeds must give a model that saves, and one
        // that fails must leave the model unchanged.
        if (LoadSetupFile(*m, limits, path("bad.jvx"), 1, 0)) {
            // A load that takes a damaged file still gives a model that saves.
            EXPECT_TRUE(SaveSetupFile(*m, path("resaved.jvx"), 0)) << what;
        } else {
            EXPECT_TRUE(*m == *good) << what;
        }
    };
    // 60 copies cut at random byte offsets.
    for (int k = 0; k < 60; ++k) {
        const std::size_t at = rng() % bytes.size();
        tryLoad(bytes.substr(0, at), "cut at byte " + std::to_string(at));
    }
    // Replacement bytes chosen to break quoting, line ends, signs, exponents and digits, plus NUL,
    // 0xFF and a space.
    const char flips[] = {'\0', '"', '\r', '\n', '-', 'e', '9', '\xff', ' '};
    for (int k = 0; k < 150; ++k) {
        std::string damaged = bytes;
        const std::size_t at = rng() % damaged.size();
        damaged[at] = flips[rng() % sizeof flips];
        tryLoad(damaged, "byte " + std::to_string(at) + " changed");
    }
}
