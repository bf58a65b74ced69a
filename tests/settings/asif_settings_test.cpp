/*
 * Exercises the ASIF settings record and its free functions against a zeroed ConfigModel from the
 * fixture. It covers channel and type mapping, defaults and limits driven by the model's bandwidth
 * index, and the split between scalar parameters, shaping curve, solution data, spare bytes and
 * tailValue when copying and comparing. It also checks shaping curves built per sample rate and
 * the CRLF text form that ValueWriter emits and ValueReader reads back. The backup tests share a
 * fixture that initialises the model, makes stages 1 and 2 ASIF and writes into a temporary
 * folder, then inspect which backup files SavePreviousAsifSettings leaves.
 */
#include "model_fixture.h"

#include "common/app_paths.h"
#include "settings/asif_settings.h"
#include "settings/value_stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace settings;
using modeltest::zeroModel;

namespace {

// Each call returns a separately owned record, so no test sees another test's changes.
std::unique_ptr<AsifSettings> newRecord() { return std::make_unique<AsifSettings>(); }

// Lines of text up to and including line n.
std::string firstLines(const std::string& bytes, int n)
{
    // Precondition: bytes must hold at least n CRLF endings. For n = 2 on "1\r\n3600\r\nabc", the
    // first find stops at offset 1 (at = 3) and the second at 7 (at = 9), giving "1\r\n3600\r\n".
    std::size_t at = 0;
    for (int i = 0; i < n; ++i)
        at = bytes.find("\r\n", at) + 2;
    return bytes.substr(0, at);
}

} // namespace

// Types 0 and 2 map to one channel, and 1 and 3 to two; of 0..2, only 2 counts as broadband.
TEST(AsifSettings, ChannelsAndType)
{
    EXPECT_EQ(AsifChannels(0), 1);
    EXPECT_EQ(AsifChannels(1), 2);
    EXPECT_EQ(AsifChannels(2), 1);
    EXPECT_EQ(AsifChannels(3), 2);
    EXPECT_TRUE(IsAsifBroadbandType(2));
    EXPECT_FALSE(IsAsifBroadbandType(0));
    EXPECT_FALSE(IsAsifBroadbandType(1));
}

TEST(AsifSettings, DefaultsFollowBandwidthAndChannels)
{
    auto m = zeroModel();
    m->BandwidthIndex = 4;
    m->ChannelConfig = cmStereoLinked;
    auto r = newRecord();
    // The spares are pre-filled with non-zero bytes so the later checks prove DefaultAsifSettings
    // clears them.
    r->spare36.fill(1);
    r->spare2096.fill(2);
    r->spare4160.fill(3);
    r->spare4180.fill(4);
    DefaultAsifSettings(*r, *m);
    EXPECT_EQ(r->alwaysOne, 1);
    EXPECT_EQ(r->nyquistHz, 12000);
    // The stereo-linked channel config is what gives two channels here.
    EXPECT_EQ(r->channels, 2);
    EXPECT_EQ(r->adaptRate, 0.01f);
    EXPECT_EQ(r->adaptOn, 1);
    EXPECT_EQ(r->operation, aoEqualizeVoice);
    EXPECT_EQ(r->lowerHz, 0);
    EXPECT_EQ(r->upperHz, 10500);
    EXPECT_EQ(r->autoGain, 1);
    EXPECT_EQ(r->outputShape, osFlat);
    for (long i = 0; i < AsifCurvePoints; ++i) {
        EXPECT_EQ(r->shapingCurve[i], 1.0f);
        EXPECT_EQ(r->solutionData[i], 1.0f);
    }
    EXPECT_EQ(r->tailValue, 1.0f);
    EXPECT_EQ(r->spare36, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(r->spare2096, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(r->spare4160, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(r->spare4180, (std::array<uint8_t, 44>{}));
}

TEST(AsifSettings, Limits)
{
    auto m = zeroModel();  // bandwidth index 0: 3200 Hz at 7200 Hz
    auto r = newRecord();
    // Every scalar is out of range, so each assertion below shows the bound it is pulled back to
    // at bandwidth index 0.
    SetAsifParams(*r, 5, 99, 3, 0.0f, 0, 20000, -5, 2, 4, -1);
    // Spare bytes are not settings: limiting leaves spare36 as filled.
    r->spare36.fill(6);
    // Curve and solution values are clamped into 0..1, NaN becomes 0, and in-range values such as
    // 0.25 pass unchanged.
    r->shapingCurve[0] = 1.5f;
    r->shapingCurve[511] = -0.5f;
    r->solutionData[100] = NAN;
    r->solutionData[101] = 0.25f;
    // A negative tailValue is raised to 0.
    r->tailValue = -1.0f;
    LimitAsifSettings(*r, *m);
    EXPECT_EQ(r->alwaysOne, 1);
    EXPECT_EQ(r->nyquistHz, 3600);
    EXPECT_EQ(r->channels, 2);
    EXPECT_EQ(r->adaptRate, 0.0001f);
    EXPECT_EQ(r->operation, 1);
    // 20000 and -5 clamp to 3200 and 0; the band then keeps its 100 Hz below the bandwidth.
    EXPECT_EQ(r->lowerHz, 3100);
    EXPECT_EQ(r->upperHz, 3200);
    EXPECT_EQ(r->autoGain, 1);
    EXPECT_EQ(r->outputShape, 3);
    EXPECT_EQ(r->adaptOn, 0);
    EXPECT_EQ(r->spare36[0], 6);
    EXPECT_EQ(r->shapingCurve[0], 1.0f);
    EXPECT_EQ(r->shapingCurve[511], 0.0f);
    EXPECT_EQ(r->solutionData[100], 0.0f);
    EXPECT_EQ(r->solutionData[101], 0.25f);
    EXPECT_EQ(r->tailValue, 0.0f);

    r->tailValue = NAN;
    // NaN tailValue drops to 0, and adaptRate is capped at 1.
    r->adaptRate = 2.0f;
    LimitAsifSettings(*r, *m);
    EXPECT_EQ(r->tailValue, 0.0f);
    EXPECT_EQ(r->adaptRate, 1.0f);
    // A finite tailValue above 1 is kept, unlike the 0..1 bound on the curves.
    r->tailValue = 2.5f;
    LimitAsifSettings(*r, *m);
    EXPECT_EQ(r->tailValue, 2.5f);
    // An infinite value from the unit never reaches the model or the wire.
    r->tailValue = INFINITY;
    LimitAsifSettings(*r, *m);
    EXPECT_EQ(r->tailValue, 0.0f);
}

// Limits that the bandwidth clamps together keep 100 Hz between them: the upper one goes up
// where the bandwidth leaves room, else the lower one goes 100 Hz below the bandwidth. Bandwidth
// index 0 is 3200 Hz, index 5 16000 Hz.
TEST(AsifSettings, LimitsKeepTheirSpacing)
{
    struct Case {
        int16_t bandwidthIndex;
        int32_t lower, upper;
        int32_t lowerAfter, upperAfter;
    };
    // Trace of {5, 15990, 20000}: upper clamps to 16000, which leaves lower only 10 Hz below it.
    // The upper limit has no room to rise, so lower moves to 15900.
    const Case cases[] = {
        {0, 5000, 8000, 3100, 3200},   // both clamped to 3200
        {0, 3150, 8000, 3100, 3200},   // 3150 / 3200: 50 apart at the top
        {0, 3100, 3200, 3100, 3200},   // exactly 100 apart stays
        {0, 500, 2000, 500, 2000},
        {0, 0, 0, 0, 100},
        {0, 0, 3200, 0, 3200},         // the default band
        {0, 2000, 1000, 2000, 2100},   // the wrong way round
        {5, 3100, 3200, 3100, 3200},   // back at 16 kHz nothing moves
        {5, 5000, 5050, 5000, 5100},
        {5, 15990, 20000, 15900, 16000},
    };
    auto m = zeroModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bandwidthIndex) + ": " + std::to_string(c.lower) + "/" + std::to_string(c.upper));
        m->BandwidthIndex = c.bandwidthIndex;
        auto r = newRecord();
        // Only the band limits vary, and LimitAsifParams alone is enough to apply the spacing
        // rule.
        SetAsifParams(*r, 1, 0, 1, 0.01f, 1, c.lower, c.upper, 1, 0, 1);
        LimitAsifParams(*r, *m);
        EXPECT_EQ(r->lowerHz, c.lowerAfter);
        EXPECT_EQ(r->upperHz, c.upperAfter);
    }
}

TEST(AsifSettings, CopyCompareAndInvalidate)
{
    auto m = zeroModel();
    auto a = newRecord();
    auto b = newRecord();
    DefaultAsifSettings(*a, *m);
    // The copy source has spare bytes of 9 and the destination 1, which shows CopyAsifSettings
    // skips the spares.
    a->spare2096.fill(9);
    a->tailValue = 0.5f;
    a->shapingCurve[3] = 0.25f;
    b->spare2096.fill(1);
    // Parameters, shaping curve, solution data and tailValue all reach b.
    CopyAsifSettings(*b, *a);
    EXPECT_TRUE(AsifParamsEqual(*a, *b));
    EXPECT_TRUE(ShapingCurveEqual(*a, *b));
    EXPECT_TRUE(SolutionDataEqual(*a, *b));
    EXPECT_EQ(b->tailValue, 0.5f);
    EXPECT_EQ(b->spare2096[0], 1);  // spare fields are not copied

    // The three comparisons are independent: a solution-data difference leaves AsifParamsEqual
    // true.
    b->solutionData[511] = 0.0f;
    EXPECT_FALSE(SolutionDataEqual(*a, *b));
    EXPECT_TRUE(AsifParamsEqual(*a, *b));
    b->adaptOn = 0;
    EXPECT_FALSE(AsifParamsEqual(*a, *b));
    // A spare36 difference survives CopyAsifParams, yet AsifParamsEqual still holds, so it ignores
    // spares.
    b->spare36[0] = 1;  // not a setting
    CopyAsifParams(*b, *a);
    EXPECT_TRUE(AsifParamsEqual(*a, *b));

    // Invalidation writes -9999 into every setting but alwaysOne, which stays 1, so the record
    // cannot compare equal to one holding real values.
    InvalidateAsifSettings(*b);
    EXPECT_EQ(b->alwaysOne, 1);
    EXPECT_EQ(b->nyquistHz, -9999);
    EXPECT_EQ(b->adaptRate, -9999.0f);
    EXPECT_EQ(b->adaptOn, -9999);
    EXPECT_EQ(b->outputShape, -9999);
    EXPECT_EQ(b->shapingCurve[0], -9999.0f);
    EXPECT_EQ(b->solutionData[511], -9999.0f);
    EXPECT_EQ(b->tailValue, -9999.0f);
    EXPECT_FALSE(AsifParamsEqual(*a, *b));
}

// Pink: 1 below the 100 Hz bin n = round(100 x 1024 / fs), then -3 dB an octave: bin 2n is
// 10^(-3/20) = 0.707946, bin 4n 0.501187, bin 511 at 7200 Hz log2(511/14) = 5.19 octaves down,
// -15.57 dB = 0.166543. Voice: 1 at the 500 Hz bin e = round(500 x 1024 / fs), -6 dB an octave on
// both sides, bin 0 at 0; bin 1 at 7200 Hz lies log2(71) = 6.15 octaves below, -36.90 dB = 0.0142914.
TEST(ShapingCurve, FlatPinkAndVoiceAtEverySampleRate)
{
    struct Point {
        long bin;
        double value;
    };
    struct Case {
        int32_t fs;
        std::vector<Point> pink, voice;
    };
    // Example at 12000 Hz: the pink knee is n = round(102400 / 12000) = round(8.53) = 9, so bin 18
    // is 2n at 0.707946. The voice peak is e = round(512000 / 12000) = round(42.67) = 43.
    const Case cases[] = {
        {7200,
         {{0, 1}, {13, 1}, {14, 1}, {28, 0.707946}, {56, 0.501187}, {511, 0.166543}},
         {{0, 0}, {1, 0.0142914}, {70, 0.985963}, {71, 1}, {142, 0.501187}, {511, 0.139885}}},
        {12000,
         {{8, 1}, {9, 1}, {18, 0.707946}, {27, 0.578436}, {36, 0.501187}, {511, 0.133632}},
         {{0, 0}, {1, 0.023557}, {42, 0.976823}, {43, 1}, {86, 0.501187}, {511, 0.0848644}}},
        {14400,
         {{6, 1}, {7, 1}, {14, 0.707946}, {28, 0.501187}, {511, 0.117903}},
         {{1, 0.0281205}, {18, 0.501187}, {35, 0.972316}, {36, 1}, {72, 0.501187}, {511, 0.0710925}}},
        {18000,
         {{5, 1}, {6, 1}, {12, 0.707946}, {24, 0.501187}, {511, 0.109186}},
         {{1, 0.0361238}, {14, 0.501187}, {27, 0.964406}, {28, 1}, {56, 0.501187}, {511, 0.0553417}}},
        {24000,
         {{3, 1}, {4, 1}, {8, 0.707946}, {16, 0.501187}, {511, 0.0892119}},
         {{1, 0.0481177}, {20, 0.95254}, {21, 1}, {42, 0.501187}, {511, 0.0415472}}},
        {36000,
         {{2, 1}, {3, 1}, {6, 0.707946}, {12, 0.501187}, {511, 0.0772978}},
         {{1, 0.0720765}, {7, 0.501187}, {13, 0.928807}, {14, 1}, {28, 0.501187}, {511, 0.0277366}}},
    };
    auto m = zeroModel();
    AsifCurve curve;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fs);
        // ASSERT_EQ stops this sample rate at the first bin that is not exactly 1.
        BuildShapingCurve(curve, 1, c.fs, osFlat, *m);
        for (long i = 0; i < AsifCurvePoints; ++i)
            ASSERT_EQ(curve[i], 1.0f);

        BuildShapingCurve(curve, 1, c.fs, osPink, *m);
        for (const Point& p : c.pink)
            EXPECT_NEAR(curve[p.bin], p.value, 5e-6 * p.value) << "pink bin " << p.bin;
        BuildShapingCurve(curve, 2, c.fs, osVoice, *m);
        for (const Point& p : c.voice)
            EXPECT_NEAR(curve[p.bin], p.value, 5e-6 * p.value) << "voice bin " << p.bin;
    }
}

// Custom: bin i is 10^(dB / 20) of the stage's curve point i; bins 460 on repeat bin 459.
TEST(ShapingCurve, CustomFollowsTheStagesCurve)
{
    auto m = zeroModel();
    // The dB value cycles 0, -1, ..., -60 every 61 bins, so bins 0, 20, 40 and 60 give 1, 0.1,
    // 0.01 and 0.001, and bin 61 returns to 1.
    for (long i = 0; i <= 460; ++i)
        m->AsifCustomCurve(2, i) = -static_cast<float>(i % 61);
    // Bin 459's -20 dB, which is 0.1, is the value repeated from 459 to 511. Bin 458 stays at
    // -(458 mod 61) = -31 dB, which is 0.0281838.
    m->AsifCustomCurve(2, 459) = -20.0f;
    m->AsifCustomCurve(2, 460) = -60.0f;  // not used: bins 460.. repeat bin 459
    AsifCurve curve;
    BuildShapingCurve(curve, 2, 24000, osCustom, *m);
    const std::pair<long, double> points[] = {
        {0, 1.0}, {3, 0.707946}, {6, 0.501187}, {20, 0.1}, {40, 0.01}, {60, 0.001}, {61, 1.0}, {81, 0.1}, {458, 0.0281838},
    };
    for (const auto& [bin, value] : points)
        EXPECT_NEAR(curve[bin], value, 5e-6 * value) << "bin " << bin;
    for (long i = 459; i <= 511; ++i)
        EXPECT_EQ(curve[i], 0.1f);
    // Any shape outside 0..2 is the custom one.
    AsifCurve other;
    // Shape 7 produces a curve identical to osCustom.
    BuildShapingCurve(other, 2, 24000, 7, *m);
    EXPECT_EQ(other, curve);
}

TEST(AsifText, RoundTripsBitExactlyWithoutTheTailValue)
{
    auto m = zeroModel();
    auto a = newRecord();
    DefaultAsifSettings(*a, *m);
    // Values like 1/(i+3) and nextafter steps only come back equal if the text keeps full float
    // precision.
    a->adaptRate = 0.1f + 3e-9f;
    for (long i = 0; i < AsifCurvePoints; ++i) {
        a->shapingCurve[i] = 1.0f / static_cast<float>(i + 3);
        a->solutionData[i] = std::nextafter(static_cast<float>(i) / 512.0f, 1.0f);
    }
    // Spare bytes are written too; the memcmp below shows them restored.
    a->spare36[2] = 200;
    a->spare2096[15] = 1;
    a->spare4160[0] = 255;
    a->spare4180[43] = 44;
    a->tailValue = 0.75f;

    ValueWriter w;
    WriteAsifSettings(w, *a);
    EXPECT_EQ(w.lines(), AsifSettingsLines);
    ValueWriter params;
    WriteAsifParams(params, *a);
    // The scalar parameters take 18 lines and form the exact prefix of the full settings text.
    EXPECT_EQ(params.lines(), 18);
    EXPECT_EQ(w.bytes().substr(0, params.bytes().size()), params.bytes());

    auto b = newRecord();
    // tailValue is absent from the text, so b's own value must survive the read.
    b->tailValue = 0.125f;
    ValueReader r(w.bytes());
    ReadAsifSettings(r, *b);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(b->tailValue, 0.125f);  // not in the text form: keeps its value
    b->tailValue = a->tailValue;
    // tailValue is aligned first, so the comparison checks every other byte of the record.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(AsifSettings)), 0);
}

TEST(AsifText, CutShortKeepsWhatFollows)
{
    auto m = zeroModel();
    auto a = newRecord();
    DefaultAsifSettings(*a, *m);
    a->solutionData.fill(0.5f);
    a->spare4180.fill(1);
    ValueWriter w;
    WriteAsifSettings(w, *a);

    auto b = newRecord();
    // Invalidating and filling the spares first makes every value the short text does not reach
    // show up.
    InvalidateAsifSettings(*b);
    b->spare4160.fill(7);
    b->spare4180.fill(8);
    // Reading stops quietly when the 600 lines run out, leaving the rest of b untouched.
    ValueReader r(firstLines(w.bytes(), 600));
    ReadAsifSettings(r, *b);
    EXPECT_TRUE(AsifParamsEqual(*a, *b));
    EXPECT_TRUE(ShapingCurveEqual(*a, *b));
    // Line 547 holds bin 0 of the solution, line 600 bin 53.
    EXPECT_EQ(b->solutionData[53], 0.5f);
    EXPECT_EQ(b->solutionData[54], -9999.0f);
    EXPECT_EQ(b->solutionData[511], -9999.0f);
    // The spares lie after the cut, so they keep b's own bytes.
    EXPECT_EQ(b->spare4160[0], 7);
    EXPECT_EQ(b->spare4180[43], 8);

    // The scalar part alone, cut after line 4.
    auto c = newRecord();
    InvalidateAsifSettings(*c);
    // Four lines reach adaptRate but not adaptOn, which stays -9999.
    ValueReader r4(firstLines(w.bytes(), 4));
    ReadAsifParams(r4, *c);
    EXPECT_EQ(c->adaptRate, 0.01f);
    EXPECT_EQ(c->adaptOn, -9999);
}

TEST(AsifText, AValueThatDoesNotConvertFails)
{
    auto a = newRecord();
    // The third value is not a number.
    ValueReader r("1\r\n3600\r\nabc\r\n");
    EXPECT_THROW(ReadAsifParams(r, *a), ValueFormatError);
    // Values read before the failure stay assigned.
    EXPECT_EQ(a->nyquistHz, 3600);
}

class PreviousAsifBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stages 1 and 2 get distinct lowerHz values so each backup file can be matched to its
        // stage.
        m = zeroModel();
        InitSettings(*m, config::DspLimits{});
        m->BbType[1] = bbAsif;
        m->BbType[2] = bbAsif;
        m->Asif[1].lowerHz = 111;
        m->Asif[2].lowerHz = 222;
        // These two integers and stage 2's custom curve are expected after the record in a stage's
        // backup.
        m->BlockOutputGain[8] = 32;
        m->BlockAtten[8] = 1000;
        m->AsifCustomCurve(2, 459) = -12.5f;
    }
    std::unique_ptr<ConfigModel> m;
    testsupport::TempDir dir;
};

TEST_F(PreviousAsifBackup, MonoWritesStageOneOnly)
{
    // Mode 0 writes only the plain-named file, with no Left or Right variant.
    EXPECT_TRUE(SavePreviousAsifSettings(*m, 0, dir.path().string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "Previous Broadband Filter Settings.asf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Previous Broadband Left Filter Settings.asf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Previous Broadband Right Filter Settings.asf"));
}

TEST_F(PreviousAsifBackup, StereoWritesBothInTheLayoutOfASettingsFile)
{
    // The right file holds stage 2's record, then the two integers, then custom curve points
    // 0..459.
    EXPECT_TRUE(SavePreviousAsifSettings(*m, 2, dir.path().string()));
    const std::string right = testsupport::readFile(dir / "Previous Broadband Right Filter Settings.asf");
    ValueReader r(right);
    auto rec = newRecord();
    ReadAsifSettings(r, *rec);
    EXPECT_EQ(rec->lowerHz, 222);
    EXPECT_EQ(r.readInteger(), 32);
    EXPECT_EQ(r.readInteger(), 1000);
    for (long i = 0; i < 459; ++i)
        EXPECT_EQ(r.readSingle(), 0.0f);
    EXPECT_EQ(r.readSingle(), -12.5f);
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(std::filesystem::exists(dir / "Previous Broadband Left Filter Settings.asf"));
}

TEST_F(PreviousAsifBackup, AStageOfAnotherTypeLeavesAnOlderBackup)
{
    testsupport::writeFile(dir / "Previous Broadband Left Filter Settings.asf", "older");
    m->BbType[1] = bbNoiseEq;
    // Stage 1 is no longer ASIF, so its older left backup is left as it was, while the call still
    // succeeds and writes the right file.
    EXPECT_TRUE(SavePreviousAsifSettings(*m, 1, dir.path().string()));
    EXPECT_EQ(testsupport::readFile(dir / "Previous Broadband Left Filter Settings.asf"), "older");
    EXPECT_TRUE(std::filesystem::exists(dir / "Previous Broadband Right Filter Settings.asf"));
}

TEST_F(PreviousAsifBackup, EmptyFolderMeansTheProgramDataFolder)
{
    // The file is removed before and after so the check sees only this call's output and leaves
    // the shared folder clean.
    const auto file = common::programDataDir() / "Previous Broadband Filter Settings.asf";
    std::filesystem::remove(file);
    EXPECT_TRUE(SavePreviousAsifSettings(*m, 0, ""));
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

// A working folder that is not there now sends the backup to the data folder; one that cannot be
// written, or a backup the user made read-only, fails the backup without throwing.
TEST_F(PreviousAsifBackup, AFolderThatCannotBeWrittenIsReportedNotThrown)
{
    const auto fallback = common::programDataDir() / "Previous Broadband Filter Settings.asf";
    std::filesystem::remove(fallback);
    // A missing working folder is not created; the backup goes to the program data folder instead.
    EXPECT_TRUE(SavePreviousAsifSettings(*m, 0, (dir / "missing").string()));
    EXPECT_TRUE(std::filesystem::exists(fallback));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::filesystem::remove(fallback);

    const auto readOnly = dir / "Previous Broadband Filter Settings.asf";
    testsupport::writeFile(readOnly, "the user's own");
    ::chmod(readOnly.c_str(), 0444);
    // The read-only file makes the call return false and leaves its content intact.
    EXPECT_FALSE(SavePreviousAsifSettings(*m, 0, dir.path().string()));
    EXPECT_EQ(testsupport::readFile(readOnly), "the user's own");
    ::chmod(readOnly.c_str(), 0644);

    const auto locked = dir / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    // Checked only where the test support confirms that folder permissions are enforced.
    if (testsupport::permissionsHold("a backup into a read-only folder")) {
        EXPECT_FALSE(SavePreviousAsifSettings(*m, 0, locked.string()));
        EXPECT_TRUE(std::filesystem::is_empty(locked));
    }
    ::chmod(locked.c_str(), 0700);
}
