// Per-filter files as a broken disk or a hostile sender would give them: whatever the bytes,
// a recall either completes or leaves the model exactly as it was.
#include "memfiles_fixture.h"

#include "config/setup_coefs.h"
#include "settings/adaptive_coefs.h"
#include "settings/setup_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace settings;
using namespace memtest;
namespace fs = std::filesystem;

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

// ---- Records cut by the end of the file ----------------------------------------------------

namespace {

// A setup text of m, cut after its first `lines` lines.
std::string setupText(ConfigModel& m)
{
    ValueWriter out;
    EXPECT_TRUE(writeSetupFile(out, m, 0));
    return out.bytes();
}

// The 1-based line of a setup's line map that holds label.
long lineOf(ConfigModel& m, const std::string& label)
{
    const std::vector<SetupLine> map = setupFileLineMap(m);
    for (std::size_t k = 0; k < map.size(); ++k)
        if (map[k].label == label)
            return static_cast<long>(k) + 1;
    ADD_FAILURE() << label << " is not in the layout";
    return 0;
}

} // namespace

// A setup whose ASIF record or custom curve the file does not hold whole, over a good backup of
// it: the load still takes the file and says once that it ended early, a cut record leaves the
// stage its default record (nothing mixed goes to the unit or into the exit's save), the backup
// (record and custom curve) stays byte for byte and standard error names where the file ended.
TEST(CutRecords, AnAsifRecordCutShortIsNotTaken)
{
    testsupport::TempDir dir;
    auto source = defaultModel();
    fillSlot(*source, {1, 1, 1}, 4);
    source->BbType[1] = bbAsif;
    const std::string whole = setupText(*source);
    const long bbType = lineOf(*source, "BbType(1)");
    const long record = lineOf(*source, "Asif(1)[1]");
    const long secondRecord = lineOf(*source, "Asif(2)[1]");
    const long curve = lineOf(*source, "AsifCustomCurve(1,0)");
    const fs::path backup = dir / "Previous Broadband Filter Settings.asf";
    const std::string goodBackup = storedText(*source, istAutomaticSif, 1);
    struct Case {
        const char* name;
        long lines;  // the file holds these
        const char* endedInside;
        bool recordTaken;  // Asif(1) came whole
    };
    const Case cases[] = {
        {"inside the record", record + 599, "Asif(1); the stage keeps its defaults for it", false},
        {"right after BbType", bbType, "Broadband(1); the values it does not hold keep their defaults", false},
        {"inside the second record", secondRecord + 599, "Asif(2); the stage keeps its defaults for it", true},
        {"inside the custom curve", curve + 99, "AsifCustomCurve(1); the values it does not hold keep their defaults",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "cut.jvx";
        testsupport::writeFile(path, firstLines(whole, c.lines));
        testsupport::writeFile(backup, goodBackup);
        auto m = defaultModel();
        m->WorkingFolder = dir.path().string();
        MessageRecorder boxes;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LoadSetupFile(*m, limits(), path.string(), 0, 0));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m->BbType[1], bbAsif);
        if (c.recordTaken) {
            // The file's 304..3000 Hz band and its curves: (3 + 4) % 100 / 99, (900 + 4) % 100 / 99.
            EXPECT_EQ(m->Asif[1].lowerHz, 304);
            EXPECT_EQ(m->Asif[1].upperHz, 3000);
            EXPECT_EQ(m->Asif[1].adaptRate, 0.25f);
            EXPECT_EQ(m->Asif[1].outputShape, osPink);
            EXPECT_EQ(m->Asif[1].shapingCurve[3], 7.0f / 99.0f);
            EXPECT_EQ(m->Asif[1].solutionData[300], 4.0f / 99.0f);
        } else {
            // The default record at 3.2 kHz, not the file's 304..3000 Hz band and its curves.
            EXPECT_EQ(m->Asif[1].lowerHz, 0);
            EXPECT_EQ(m->Asif[1].upperHz, 3200);
            EXPECT_EQ(m->Asif[1].adaptRate, 0.01f);
            EXPECT_EQ(m->Asif[1].outputShape, osFlat);
            EXPECT_EQ(m->Asif[1].shapingCurve[3], 1.0f);
            EXPECT_EQ(m->Asif[1].solutionData[300], 1.0f);
        }
        EXPECT_EQ(testsupport::readFile(backup), goodBackup);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, "Setup File Ends Early");
        EXPECT_EQ(boxes.shown[0].prompt,
                  "The setup file \"cut.jvx\" ends early.  The settings it does not hold whole are the defaults.");
        EXPECT_EQ(errors, "brimvalex: " + path.string() + " ends inside " + c.endedInside + "\n");
    }
}

// A noise EQ memory cut inside its noise record, or before it: the recall fails, the stage is as
// it was and standard error says why.
TEST(CutRecords, ANoiseRecordCutShortFailsTheRecall)
{
    testsupport::TempDir dir;
    auto source = defaultModel();
    fillSlot(*source, {1, 1, 1}, 6);
    const std::string whole = storedText(*source, istNoiseEq20Band, 1);
    const long lines[] = {21, 22, 47};  // 20 reductions and the gain, then the 27-line record
    for (long n : lines) {
        SCOPED_TRACE(std::to_string(n) + " lines");
        const fs::path path = dir / "cut.neq";
        testsupport::writeFile(path, firstLines(whole, n));
        auto m = defaultModel();
        fillSlot(*m, {1, 1, 1}, 2);
        const auto before = std::make_unique<ConfigModel>(*m);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(RecallIndivSettings(*m, limits(), path.string(), istNoiseEq20Band, {1, 1, 1}));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(*m == *before);
        EXPECT_EQ(errors, "brimvalex: " + path.string() +
                              " could not be read: it ends inside a record it holds; nothing is recalled\n");
    }
}

// A ".cof" backup cut after 300 of the 1024 values its count line declares holds 300: a setup's
// whole block replaces it, also one of another count than the filter's 1024 taps when it holds
// more than 300.
TEST(CutRecords, ACutBackupIsAsLargeAsWhatItHolds)
{
    testsupport::TempDir dir;
    struct BlocksBack {
        SetupCoefficientBlocks saved = setupCoefficientBlocks();
        ~BlocksBack() { setupCoefficientBlocks() = saved; }
    } blocksBack;
    config::InstallSetupCoefficientBlocks();
    auto source = defaultModel();
    for (int16_t s = 2; s <= 6; ++s)
        source->StageType[s] = ftLowpass;
    source->StageType[1] = ftOneChAdaptive;
    source->OneChFilterSize[1] = 1024;
    const std::string empty = "\"Coefficients\"\r\n1\r\n0\r\n";
    auto block = [](int n, int32_t first) {
        std::string text = "\"Coefficients\"\r\n1\r\n" + std::to_string(n) + "\r\n";
        for (int i = 0; i < n; ++i)
            text += std::to_string(first + i) + "\r\n";
        return text;
    };
    const std::string whole = setupText(*source);
    const std::size_t at = whole.find(empty);
    ASSERT_NE(at, std::string::npos);
    // The six settings lines, the head of a 1024-value block and 300 of its values.
    const std::string cutBackup = "1024\r\n4\r\n0\r\n0\r\n0\r\n0\r\n" + firstLines(block(1024, 50), 3 + 300);
    const fs::path backup = dir / "Previous Filter 1 Settings.cof";
    struct Case {
        const char* name;
        int values;  // in the setup's block
        const char* told;
    };
    const Case cases[] = {
        {"the filter's 1024", 1024, ""},
        {"512 of them", 512,
         "brimvalex: stage 1: the setup's block of 512 values is not the filter's 1024 coefficients; it is not saved "
         "back, only written to Previous Filter 1 Settings.cof\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = whole;
        text.replace(at, empty.size(), block(c.values, 7000));
        const fs::path path = dir / "setup.jvx";
        testsupport::writeFile(path, text);
        testsupport::writeFile(backup, cutBackup);
        auto m = defaultModel();
        m->WorkingFolder = dir.path().string();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LoadSetupFile(*m, limits(), path.string(), 0, 0));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, c.told);
        const std::string after = testsupport::readFile(backup);
        EXPECT_NE(after.find(block(c.values, 7000)), std::string::npos) << firstLines(after, 10);
    }
}
