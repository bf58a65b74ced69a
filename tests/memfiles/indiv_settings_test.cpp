/*
 * Tests of per-filter memory files: the file extension and slot for each kind, unknown kinds,
 * store-then-recall round trips, line counts per layout, short and spoiled files, values clamped
 * on recall, and the ASIF, noise and adaptive kinds. Most tests build a model with defaultModel
 * and fillSlot, write it with StoreIndivSettings or storedText, then read it into a fresh model
 * with RecallIndivSettings or LoadIndivSettings and compare models or bytes. LoadIndivSettings
 * reads straight into the model, so a failed load can leave part of a file behind;
 * RecallIndivSettings, in the cases tested here, changes nothing when it fails. The read-back
 * hooks in indivReadbacks() and the UI set with setConfigUi are shared state, so each test that
 * replaces one restores the saved copy before it ends.
 */
#include "memfiles_fixture.h"

#include "common/app_paths.h"
#include "config/indiv_readbacks.h"
#include "config/link_senders.h"
#include "device/link_state.h"
#include "settings/stage_use.h"
#include "settings/asif_settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <bit>

using namespace settings;
using namespace memtest;
namespace fs = std::filesystem;

namespace {

// The nine kinds without the two adaptive ones; those are tested below with a coefficient
// read-back hook in place.
const int16_t plainKinds[] = {istSpectralGraphicEq, istGraphicEq20Band, istSpectralInverseFilter, istHiResGraphicEq,
                              istGraphicFilter20Band, istSifCustomCurve, istNoiseEq20Band, istAutomaticSif,
                              istAsifCustomCurve};

// Stage 6 is the last stage StagesInUse checks, so a round trip through these slots reaches the
// end of the stage arrays.
CurrentSlots lastSlots() { return CurrentSlots{6, 2, 2}; }

} // namespace

TEST(IndivSettings, ExtensionsAndSlots)
{
    // Indexed by kind 0..10: kinds 1 and 4 share ".tbg", and kinds 7 and 8 share ".cof".
    const char* ext[] = {".edf", ".tbg", ".sif", ".hrf", ".tbg", ".scc", ".neq", ".cof", ".cof", ".asf", ".acc"};
    const CurrentSlots slots{5, 2, 1};
    // The slot each kind reads from {5, 2, 1}: kinds 0 and 1 take 2, kinds 2 to 5, 7 and 8 take 5,
    // and kinds 6, 9 and 10 take 1.
    const int16_t slot[] = {2, 2, 5, 5, 5, 5, 1, 5, 5, 1, 1};
    for (int16_t t = 0; t <= 10; ++t) {
        EXPECT_EQ(GetIndivSettingsFileExt(t), ext[t]) << t;
        EXPECT_EQ(GetIndivSettingsChannel(t, slots), slot[t]) << t;
    }
}

TEST(IndivSettings, UnknownKindsSayTheirMessageAndFail)
{
    MessageRecorder box;
    auto m = defaultModel();
    const auto before = *m;
    // Kind 11 is one past the last kind and -1 is below the first; each of the four calls shows
    // one critical box, in call order.
    EXPECT_EQ(GetIndivSettingsFileExt(11), "");
    EXPECT_EQ(GetIndivSettingsChannel(-1, {}), -1);
    ValueReader in("1\r\n");
    ValueWriter out;
    EXPECT_FALSE(LoadIndivSettings(*m, 11, in, 1));
    EXPECT_FALSE(StoreIndivSettingsVals(*m, 11, out, 1));
    // The unknown kind writes no line and reads nothing into the model.
    EXPECT_EQ(out.lines(), 0);
    EXPECT_TRUE(*m == before);
    ASSERT_EQ(box.shown.size(), 4u);
    EXPECT_EQ(box.shown[0].prompt, "GetIndivSettingsFileExt: Unknown memory mode type");
    EXPECT_EQ(box.shown[1].prompt, "Unknown Individual Filter settings type.");
    EXPECT_EQ(box.shown[2].prompt, "LoadIndivSettings: Unknown Individual Filter settings type.");
    EXPECT_EQ(box.shown[3].prompt, "StoreIndivSettingsVals:  Unknown Individual Filter settings type.");
    for (const Shown& s : box.shown)
        EXPECT_EQ(s.style, common::vbCritical);
}

// Every kind, in every channel configuration: the recalled slot stores the same file again.
TEST(IndivSettings, StoreThenRecallRoundTrips)
{
    testsupport::TempDir dir;
    for (int16_t cc : {cmMono, cmStereoLinked, cmStereoIndependent}) {
        for (int16_t type : plainKinds) {
            SCOPED_TRACE("kind " + std::to_string(type) + " channels " + std::to_string(cc));
            auto source = defaultModel(cc);
            // The kind's number is passed as fillSlot's seed, so each kind stores different
            // values.
            fillSlot(*source, lastSlots(), type);
            // A recalled noise record comes as a preset of the model's bandwidth: store one.
            SmoothedNoiseParams(source->BroadbandParams[lastSlots().broadband], source->BandwidthIndex);
            const std::string path = (dir / ("m" + GetIndivSettingsFileExt(type))).string();
            ASSERT_TRUE(StoreIndivSettings(*source, limits(), path, type, lastSlots()));

            auto target = defaultModel(cc);
            // The recall goes into a fresh default model, so the comparison below only holds if
            // every stored value was read back.
            ASSERT_TRUE(RecallIndivSettings(*target, limits(), path, type, lastSlots()));
            const int16_t slot = GetIndivSettingsChannel(type, lastSlots());
            // Storing the recalled slot again must give the file byte for byte.
            EXPECT_EQ(storedText(*target, type, slot), testsupport::readFile(path));
        }
    }
}

TEST(IndivSettings, TheLayoutsHaveTheirLineCounts)
{
    auto m = defaultModel();
    const struct Case {
        int16_t type;
        long lines;
    } cases[] = {{0, 115}, {1, 20}, {2, 980}, {3, 460}, {4, 20}, {5, 461}, {6, 20 + 1 + 27}, {9, 1118 + 2 + 460}, {10, 460}};
    for (const Case& c : cases) {
        ValueWriter file;
        // A default model is enough, since the line count depends only on the kind.
        ASSERT_TRUE(StoreIndivSettingsVals(*m, c.type, file, 1));
        EXPECT_EQ(file.lines(), c.lines) << c.type;
    }
}

TEST(IndivSettings, AGraphicMemoryOfAGeneralStageRecallsIntoBothLinkedEqualisers)
{
    testsupport::TempDir dir;
    auto source = defaultModel(cmStereoLinked);
    fillSlot(*source, {3, 1, 1}, 4);
    const std::string path = (dir / "g.tbg").string();
    // Stored as a general stage's 20-band graphic filter (kind 4) from stage 3.
    ASSERT_TRUE(StoreIndivSettings(*source, limits(), path, istGraphicFilter20Band, {3, 1, 1}));

    for (int16_t cc : {cmStereoLinked, cmStereoIndependent}) {
        auto target = defaultModel(cc);
        // Recalled as kind 1 with slots {1, 2, 1}, which puts the gains in block 10; in linked
        // stereo block 9 gets them as well, and in independent stereo it stays at 0.
        ASSERT_TRUE(RecallIndivSettings(*target, limits(), path, istGraphicEq20Band, {1, 2, 1}));
        for (long j = 0; j <= 19; ++j) {
            EXPECT_EQ(target->BlockGraphicGains(10, j), source->GraphicGains(3, j));
            EXPECT_EQ(target->BlockGraphicGains(9, j), cc == cmStereoLinked ? source->GraphicGains(3, j) : 0) << j;
        }
    }
}

// Which kinds take a file that ends early and which fail, read straight into a model.
TEST(IndivSettings, ShortFiles)
{
    // A kind loads only with all its lines, except the ASIF record: 1118 lines, the record alone,
    // load, yet 1119 lines, the record plus part of what follows, fail. Noise EQ needs 20 + 1 + 27
    // = 48.
    const struct Case {
        int16_t type;
        long lines;
        bool loads;
    } cases[] = {
        {istSpectralGraphicEq, 114, false}, {istSpectralGraphicEq, 115, true}, {istGraphicEq20Band, 0, false},
        {istGraphicEq20Band, 19, false},    {istSpectralInverseFilter, 5, false},
        {istSpectralInverseFilter, 979, false}, {istHiResGraphicEq, 100, false}, {istGraphicFilter20Band, 19, false},
        {istSifCustomCurve, 460, false},    {istNoiseEq20Band, 20, false},
        {istNoiseEq20Band, 21, false},  // a noise record cut short is not taken
        {istNoiseEq20Band, 31, false},      {istNoiseEq20Band, 48, true}, {istAutomaticSif, 600, false},
        {istAutomaticSif, 1118, true},  // an older backup: the record alone
        {istAutomaticSif, 1119, false},     {istAutomaticSif, 1579, false}, {istAsifCustomCurve, 459, false},
        {istAsifCustomCurve, 460, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.type) + ", " + std::to_string(c.lines) + " lines");
        auto source = defaultModel();
        fillSlot(*source, {1, 1, 1}, 9);
        // The file is cut with firstLines before it is read, so the read meets its end at the
        // given line.
        ValueReader file(firstLines(storedText(*source, c.type, 1), c.lines));
        auto target = defaultModel();
        EXPECT_EQ(LoadIndivSettings(*target, c.type, file, 1), c.loads);
    }
}

// LoadIndivSettings has no undo, so each block pins what a partial read leaves in the slot of a
// model filled with seed 11.
TEST(IndivSettings, WhatAShortFileLeavesInTheSlot)
{
    auto source = defaultModel();
    fillSlot(*source, {1, 1, 1}, 3);
    auto old = defaultModel();
    fillSlot(*old, {1, 1, 1}, 11);

    {  // Hi-Res: the points read, then the reset.
        auto m = std::make_unique<ConfigModel>(*old);
        // 100 lines hold points 0..99; after the failure every later point stays at 0.
        ValueReader file(firstLines(storedText(*source, istHiResGraphicEq, 1), 100));
        EXPECT_FALSE(LoadIndivSettings(*m, istHiResGraphicEq, file, 1));
        EXPECT_EQ(m->HiResCurve(1, 99), source->HiResCurve(1, 99));
        for (long i = 100; i <= 459; ++i)
            ASSERT_EQ(m->HiResCurve(1, i), 0.0f) << i;
    }
    {  // Spectral inverse: five integers; the rest as the reset left it or as it was.
        auto m = std::make_unique<ConfigModel>(*old);
        ValueReader file(firstLines(storedText(*source, istSpectralInverseFilter, 1), 5));
        EXPECT_FALSE(LoadIndivSettings(*m, istSpectralInverseFilter, file, 1));
        EXPECT_EQ(m->SifUpperBin[1], source->SifUpperBin[1]);
        EXPECT_EQ(m->BlockOutputGain[1], old->BlockOutputGain[1]);
        EXPECT_EQ(m->SifCurve(1, 0), 0.0f);
        // The spectral inverse load leaves the custom curve and the output gain alone, while the
        // curve itself is reset to 0.
        EXPECT_EQ(m->SifCustomCurve(1, 7), old->SifCustomCurve(1, 7));
    }
    {  // Custom curve: nothing is reset, so the points after a bad line keep their values.
        auto m = std::make_unique<ConfigModel>(*old);
        ValueReader file(withLine(storedText(*source, istSifCustomCurve, 1), 201, "abc"));
        EXPECT_FALSE(LoadIndivSettings(*m, istSifCustomCurve, file, 1));
        EXPECT_EQ(m->SifCustomCurve(1, 199), source->SifCustomCurve(1, 199));
        EXPECT_EQ(m->SifCustomCurve(1, 200), old->SifCustomCurve(1, 200));
    }
    {  // Noise EQ ending inside its record: the memory is cut, and the file says so.
        auto m = std::make_unique<ConfigModel>(*old);
        ValueReader file(firstLines(storedText(*source, istNoiseEq20Band, 1), 22));
        EXPECT_FALSE(LoadIndivSettings(*m, istNoiseEq20Band, file, 1));
        // cutShort tells a file that ended inside a record apart from one holding a bad value.
        EXPECT_TRUE(file.cutShort());
    }
    {  // ASIF ending inside its record: what was there is taken, then the gain line fails.
        auto m = std::make_unique<ConfigModel>(*old);
        ValueReader file(firstLines(storedText(*source, istAutomaticSif, 1), 600));
        EXPECT_FALSE(LoadIndivSettings(*m, istAutomaticSif, file, 1));
        EXPECT_EQ(m->Asif[1].lowerHz, source->Asif[1].lowerHz);
        EXPECT_EQ(m->Asif[1].shapingCurve[500], source->Asif[1].shapingCurve[500]);
        EXPECT_EQ(m->Asif[1].solutionData[100], old->Asif[1].solutionData[100]);
    }
}

TEST(IndivSettings, AFailedRecallLeavesTheModelAsItWas)
{
    testsupport::TempDir dir;
    auto source = defaultModel();
    fillSlot(*source, {2, 1, 1}, 5);
    auto m = defaultModel();
    fillSlot(*m, {2, 1, 1}, 8);
    // A copy of the whole model, for comparison after each failed recall.
    const auto before = *m;
    const struct Case {
        int16_t type;
        std::string text;
    } cases[] = {
        {istHiResGraphicEq, firstLines(storedText(*source, istHiResGraphicEq, 2), 100)},
        {istSpectralInverseFilter, firstLines(storedText(*source, istSpectralInverseFilter, 2), 5)},
        {istHiResGraphicEq, withLine(storedText(*source, istHiResGraphicEq, 2), 3, "nan")},
        {istHiResGraphicEq, withLine(storedText(*source, istHiResGraphicEq, 2), 3, "inf")},
        {istGraphicFilter20Band, withLine(storedText(*source, istGraphicFilter20Band, 2), 3, "40000")},
        {istAutomaticSif, firstLines(storedText(*source, istAutomaticSif, 1), 1119)},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "bad";
        testsupport::writeFile(path, c.text);
        EXPECT_FALSE(RecallIndivSettings(*m, limits(), path.string(), c.type, {2, 1, 1})) << c.type;
        EXPECT_TRUE(*m == before) << c.type;
    }
    // A missing file, a directory, and a path through a folder that does not exist all fail as
    // well, and the model is still unchanged.
    EXPECT_FALSE(RecallIndivSettings(*m, limits(), (dir / "missing.hrf").string(), istHiResGraphicEq, {2, 1, 1}));
    EXPECT_FALSE(RecallIndivSettings(*m, limits(), dir.path().string(), istHiResGraphicEq, {2, 1, 1}));
    EXPECT_FALSE(RecallIndivSettings(*m, limits(), (dir / "x" / "..").string(), istHiResGraphicEq, {2, 1, 1}));
    EXPECT_TRUE(*m == before);
}

TEST(IndivSettings, RecalledValuesComeBackInTheirRanges)
{
    testsupport::TempDir dir;
    const fs::path path = dir / "m";
    auto m = defaultModel();
    auto text = [&](int16_t type) { return storedText(*m, type, 1); };

    testsupport::writeFile(path, withLine(text(istGraphicFilter20Band), 1, "99"));
    ASSERT_TRUE(RecallIndivSettings(*m, limits(), path.string(), istGraphicFilter20Band, {}));
    EXPECT_EQ(m->GraphicGains(1, 0), 40);

    // The first two Hi-Res points: 5 comes back as 0 and -1E+30 as -60.
    testsupport::writeFile(path, withLine(withLine(text(istHiResGraphicEq), 1, "5"), 2, "-1E+30"));
    ASSERT_TRUE(RecallIndivSettings(*m, limits(), path.string(), istHiResGraphicEq, {}));
    EXPECT_EQ(m->HiResCurve(1, 0), 0.0f);
    EXPECT_EQ(m->HiResCurve(1, 1), -60.0f);

    std::string sif = text(istSpectralInverseFilter);
    sif = withLine(withLine(withLine(sif, 4, "455"), 5, "300"), 6, "0");
    testsupport::writeFile(path, sif);
    ASSERT_TRUE(RecallIndivSettings(*m, limits(), path.string(), istSpectralInverseFilter, {}));
    EXPECT_EQ(m->SifLowerBin[1], 449);
    EXPECT_EQ(m->SifUpperBin[1], 459);
    EXPECT_EQ(m->BlockOutputGain[1], 1);

    std::string asif = text(istAutomaticSif);
    // An adapt rate of 7 becomes 1.0 and a lower limit of -5 becomes 0.
    asif = withLine(withLine(asif, 4, "7"), 7, "-5");  // adapt rate, lower band limit
    testsupport::writeFile(path, asif);
    ASSERT_TRUE(RecallIndivSettings(*m, limits(), path.string(), istAutomaticSif, {}));
    EXPECT_EQ(m->Asif[1].adaptRate, 1.0f);
    EXPECT_EQ(m->Asif[1].lowerHz, 0);
}

TEST(IndivSettings, AnAsifMemoryNeverAdapts)
{
    testsupport::TempDir dir;
    auto m = defaultModel();
    fillSlot(*m, {1, 1, 2}, 2);
    ASSERT_EQ(m->Asif[2].adaptOn, 1);
    const std::string path = (dir / "a.asf").string();
    ASSERT_TRUE(StoreIndivSettings(*m, limits(), path, istAutomaticSif, {1, 1, 2}));
    EXPECT_EQ(m->Asif[2].adaptOn, 1);
    EXPECT_EQ(withLine(testsupport::readFile(path), 5, "0"), testsupport::readFile(path));
    ASSERT_TRUE(RecallIndivSettings(*m, limits(), path, istAutomaticSif, {1, 1, 2}));
    // Only the recall turns adaptation off in the model.
    EXPECT_EQ(m->Asif[2].adaptOn, 0);
}

// A memory whose record names another rate than 3.2 kHz's 3600 Hz brings its settings, clamped
// to 3200 Hz, and the cleared solution; one of the same rate brings its solution too.
TEST(IndivSettings, AnAsifMemoryOfAnotherRateComesWithoutItsSolution)
{
    struct Case {
        const char* nyquist;
        bool cleared;
    };
    // Only a stored Nyquist of 3600, the model's own at 3.2 kHz, keeps the solution; 18000, 6000
    // and 0 clear it.
    const Case cases[] = {{"3600", false}, {"18000", true}, {"6000", true}, {"0", true}};
    testsupport::TempDir dir;
    const std::string path = (dir / "a.asf").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nyquist);
        auto source = defaultModel(cmStereoIndependent);
        fillSlot(*source, {1, 1, 2}, 2);
        source->Asif[2].upperHz = 3000;
        source->Asif[2].solutionData.fill(0.25f);
        std::string text = storedText(*source, istAutomaticSif, 2);
        text = withLine(withLine(text, 2, c.nyquist), 8, "8000");  // the upper band limit
        testsupport::writeFile(path, text);

        auto m = defaultModel(cmStereoIndependent);
        ASSERT_EQ(m->Asif[2].solutionData[7], 1.0f);
        // Set to the opposite of the expected answer, so the check below shows that the recall
        // wrote it.
        bool learnedCleared = !c.cleared;
        ASSERT_TRUE(RecallIndivSettings(*m, limits(), path, istAutomaticSif, {1, 1, 2}, nullptr, &learnedCleared));
        EXPECT_EQ(learnedCleared, c.cleared);
        EXPECT_EQ(m->Asif[2].nyquistHz, 3600);
        EXPECT_EQ(m->Asif[2].lowerHz, 302);
        EXPECT_EQ(m->Asif[2].upperHz, 3200);
        EXPECT_EQ(m->Asif[2].adaptOn, 0);
        EXPECT_EQ(m->Asif[2].outputShape, osPink);
        for (long i : {0L, 99L, 511L})
            EXPECT_EQ(m->Asif[2].solutionData[i], c.cleared ? 0.0f : 0.25f) << i;
        // Only slot 2 is recalled; slot 1 keeps its default solution of 1.0.
        EXPECT_EQ(m->Asif[1].solutionData[0], 1.0f) << "the other slot";
    }
}

// A noise record stored at any bandwidth comes back as the model's preset of the same choice
// (3.2 kHz: 14 buffers; 0.97^(12/7.2) = 0.9505017 without smoothing, 0.8371285 with it).
TEST(IndivSettings, ANoiseMemoryOfAnyBandwidthComesAsThePresetOfTheModels)
{
    testsupport::TempDir dir;
    const std::string path = (dir / "n.neq").string();
    // Stored at bandwidth index 0, 3 and 5, with and without smoothing.
    for (int16_t storedAt : {0, 3, 5}) {
        for (bool smoothed : {true, false}) {
            SCOPED_TRACE(std::to_string(storedAt) + (smoothed ? " smoothed" : " default"));
            auto source = defaultModel();
            fillSlot(*source, {1, 1, 1}, 3);
            if (smoothed)
                SmoothedNoiseParams(source->BroadbandParams[1], storedAt);
            else
                DefaultNoiseParams(source->BroadbandParams[1], storedAt);
            ASSERT_TRUE(StoreIndivSettings(*source, limits(), path, istNoiseEq20Band, {1, 1, 1}));

            auto m = defaultModel();
            ASSERT_EQ(m->BandwidthIndex, 0);
            // Every field is set to a value no preset has, so each check below proves the recall
            // replaced it.
            SetNoiseParams(m->BroadbandParams[1], 1, 3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
            ASSERT_TRUE(RecallIndivSettings(*m, limits(), path, istNoiseEq20Band, {1, 1, 1}));
            const NoiseParams& p = m->BroadbandParams[1];
            EXPECT_EQ(p.controlFlag, 0);
            EXPECT_EQ(p.minimizationBuffers, 14);
            // Bit patterns, so the preset must match exactly and not only within rounding.
            EXPECT_EQ(std::bit_cast<uint32_t>(p.signalAveraging), smoothed ? 0x3F564E0Eu : 0x3F735415u);
            EXPECT_EQ(std::bit_cast<uint32_t>(p.averageSpectrum), smoothed ? 0x3F564E0Eu : 0x3F735415u);
            EXPECT_EQ(p.noiseEstCompensation, 0.7f);
            // The reductions come from the file as stored; only the noise record is replaced by
            // the preset.
            EXPECT_EQ(m->NoiseEqReduction(1, 4), source->NoiseEqReduction(1, 4));
        }
    }
}

TEST(IndivSettings, AnAsifStoreTakesTheSolutionReadBackAndKeepsTheOldFileWhenThatFails)
{
    testsupport::TempDir dir;
    const IndivReadbacks saved = indivReadbacks();
    auto m = defaultModel();
    fillSlot(*m, {1, 1, 1}, 2);
    const auto before = m->Asif[1];
    const std::string path = (dir / "a.asf").string();

    // The hook fills the copy of the record being stored with 0.5, and succeeds only for slot 1.
    indivReadbacks().asifSolution = [](ConfigModel&, AsifSettings& rec, int16_t slot) {
        rec.solutionData.fill(0.5f);
        return slot == 1;
    };
    ASSERT_TRUE(StoreIndivSettings(*m, limits(), path, istAutomaticSif, {1, 1, 1}));
    // The read-back fills the record written to the file, not the model's.
    EXPECT_TRUE(m->Asif[1] == before);  // the stage's own record is untouched
    auto recalled = defaultModel();
    ASSERT_TRUE(RecallIndivSettings(*recalled, limits(), path, istAutomaticSif, {1, 1, 1}));
    EXPECT_EQ(recalled->Asif[1].solutionData[300], 0.5f);

    const std::string good = testsupport::readFile(path);
    indivReadbacks().asifSolution = [](ConfigModel&, AsifSettings&, int16_t) { return false; };
    // A failing read-back fails the store, and the earlier file stays as it was.
    EXPECT_FALSE(StoreIndivSettings(*m, limits(), path, istAutomaticSif, {1, 1, 1}));
    EXPECT_EQ(testsupport::readFile(path), good);
    // With the saved hooks back, the rest of the test uses the model's own solution.
    indivReadbacks() = saved;

    // Without a link the memory holds the stage's own solution.
    ASSERT_TRUE(StoreIndivSettings(*m, limits(), path, istAutomaticSif, {1, 1, 1}));
    ASSERT_TRUE(RecallIndivSettings(*recalled, limits(), path, istAutomaticSif, {1, 1, 1}));
    EXPECT_TRUE(SolutionDataEqual(recalled->Asif[1], before));
}

TEST(IndivSettings, TheAsifBackupRecallsAsAnAsifMemory)
{
    testsupport::TempDir dir;
    auto m = defaultModel(cmStereoIndependent);
    fillSlot(*m, {1, 1, 2}, 6);
    m->BbType[2] = bbAsif;
    // The backup is named by PreviousAsifSettingsName from the channel configuration and slot 2.
    ASSERT_TRUE(SavePreviousAsifSettings(*m, m->ChannelConfig, dir.path().string()));
    const fs::path backup = dir / PreviousAsifSettingsName(m->ChannelConfig, 2);
    auto target = defaultModel(cmStereoIndependent);
    ASSERT_TRUE(RecallIndivSettings(*target, limits(), backup.string(), istAutomaticSif, {1, 1, 2}));
    // The whole record and the last custom curve point both come back.
    EXPECT_TRUE(target->Asif[2] == m->Asif[2]);
    EXPECT_EQ(target->AsifCustomCurve(2, 459), m->AsifCustomCurve(2, 459));
}

TEST(IndivSettings, AStoreValidatesTheModelAndKeepsTheOldFileWhenItCannotWrite)
{
    testsupport::TempDir dir;
    auto m = defaultModel();
    m->GraphicGains(1, 3) = 77;
    const std::string path = (dir / "g.tbg").string();
    ASSERT_TRUE(StoreIndivSettings(*m, limits(), path, istGraphicFilter20Band, {}));
    EXPECT_EQ(m->GraphicGains(1, 3), 40);
    EXPECT_EQ(firstLines(testsupport::readFile(path), 4), "0\r\n0\r\n0\r\n77\r\n");

    // A folder that does not exist and a path that is a directory both fail; the directory is
    // still there afterwards.
    EXPECT_FALSE(StoreIndivSettings(*m, limits(), (dir / "no" / "g.tbg").string(), istGraphicFilter20Band, {}));
    EXPECT_FALSE(StoreIndivSettings(*m, limits(), dir.path().string(), istGraphicFilter20Band, {}));
    EXPECT_TRUE(fs::is_directory(dir.path()));
}

TEST(IndivSettings, ThePreviousSettingsBackupGoesToTheWorkingFolder)
{
    testsupport::TempDir dir;
    auto m = defaultModel();
    fillSlot(*m, {4, 1, 1}, 1);
    // With no working folder the backup goes to the program data folder.
    m->WorkingFolder.clear();
    const fs::path programFile = common::programDataDir() / "Previous Filter Settings.hrf";
    // Removed first, so the file read below can only come from this store.
    fs::remove(programFile);
    ASSERT_TRUE(SavePreviousIndivSettings(*m, limits(), istHiResGraphicEq, {4, 1, 1}));
    EXPECT_EQ(testsupport::readFile(programFile), storedText(*m, istHiResGraphicEq, 4));
    fs::remove(programFile);

    m->WorkingFolder = dir.path().string();
    // With a working folder set, the backup goes there and nothing is written to the program data
    // folder.
    ASSERT_TRUE(SavePreviousIndivSettings(*m, limits(), istAsifCustomCurve, {4, 1, 1}));
    EXPECT_TRUE(fs::is_regular_file(dir / "Previous Filter Settings.acc"));
    EXPECT_FALSE(fs::exists(programFile));
}

// ---- The adaptive kinds ---------------------------------------------------------------------

namespace {

// Gives every field a value apart from the defaults; coefficient i is 1000003 * (i + 1) with the
// sign alternating, so 1000003, -2000006, 3000009 and so on.
void fillAdaptive(ConfigModel& m, int16_t stage, int16_t count)
{
    m.RcFilterSize[stage] = 300;
    m.RcMu[stage] = 1000;
    m.RcDelay[stage] = 12;
    m.RcAutoNormalize[stage] = 1;
    m.RcProcOutput[stage] = 1;
    m.RcDelayChannel[stage] = 1;
    m.OneChFilterSize[stage] = 500;
    m.OneChMu[stage] = 77;
    m.OneChPredSpan[stage] = 3;
    m.OneChAutoNormalize[stage] = 1;
    m.OneChProcOutput[stage] = 1;
    for (int i = 0; i < count; ++i)
        m.AdaptiveCoefs[i] = 1000003 * (i + 1) * (i % 2 ? -1 : 1);
    // The count tells the store how many of the buffer's values to write.
    m.AdaptiveCoefCount = count;
}

// Keeps the coefficients the model holds, as a read-back of them would.
class AdaptiveMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        indivReadbacks().adaptiveCoefs = [this](ConfigModel&, int16_t stage) {
            readBackStages.push_back(stage);
            return readBackWorks;
        };
    }
    void TearDown() override { indivReadbacks() = saved; }

    IndivReadbacks saved = indivReadbacks();
    std::vector<int16_t> readBackStages;
    bool readBackWorks = true;
    testsupport::TempDir dir;
};

} // namespace

TEST_F(AdaptiveMemory, StoreThenRecallRoundTrips)
{
    for (int16_t type : {istReferenceCanceller, istOneChannelAdaptive}) {
        auto source = defaultModel(cmStereoIndependent);
        fillAdaptive(*source, 5, 40);
        const std::string path = (dir / "a.cof").string();
        ASSERT_TRUE(StoreIndivSettings(*source, limits(), path, type, {5, 1, 1}));
        // The store of stage 5 asked for stage 5's coefficients.
        EXPECT_EQ(readBackStages.back(), 5);

        auto target = defaultModel(cmStereoIndependent);
        ASSERT_TRUE(RecallIndivSettings(*target, limits(), path, type, {5, 1, 1}));
        EXPECT_EQ(storedText(*target, type, 5), testsupport::readFile(path)) << type;
        // All 40 values came back, down to the last one.
        EXPECT_EQ(target->AdaptiveCoefCount, 40);
        EXPECT_EQ(target->AdaptiveCoefs[39], source->AdaptiveCoefs[39]);
    }
}

TEST_F(AdaptiveMemory, ARecallNeedsEveryLine)
{
    auto source = defaultModel();
    fillAdaptive(*source, 1, 10);
    // With 10 coefficients the file has 19 lines: 6 settings lines, the 3-line block head, then
    // the 10 values.
    const std::string text = storedText(*source, istOneChannelAdaptive, 1);
    const struct Case {
        long lines;
        bool recalls;
    } cases[] = {{0, false}, {5, false}, {7, false}, {8, false}, {18, false}, {19, true}};
    for (const Case& c : cases) {
        auto m = defaultModel();
        fillAdaptive(*m, 1, 12);  // a longer buffer that a short file must not pass on
        const auto before = *m;
        testsupport::writeFile(dir / "s.cof", firstLines(text, c.lines));
        EXPECT_EQ(RecallIndivSettings(*m, limits(), (dir / "s.cof").string(), istOneChannelAdaptive, {}), c.recalls)
            << c.lines;
        if (!c.recalls) {
            // A failed recall must not leave part of the 10 values over the 12 the model held.
            EXPECT_TRUE(*m == before) << c.lines;
        }
    }
    // A memory without coefficients, complete with its nine lines, is refused: recalled, it
    // would clear the stage's filter and put nothing back.
    testsupport::writeFile(dir / "e.cof", withLine(firstLines(text, 9), 9, "0"));
    auto m = defaultModel();
    fillAdaptive(*m, 1, 12);
    const auto before = *m;
    EXPECT_FALSE(RecallIndivSettings(*m, limits(), (dir / "e.cof").string(), istOneChannelAdaptive, {}));
    EXPECT_TRUE(*m == before);
}

TEST_F(AdaptiveMemory, AFailedReadBackKeepsTheOldFile)
{
    auto m = defaultModel();
    fillAdaptive(*m, 2, 3);
    const std::string path = (dir / "r.cof").string();
    ASSERT_TRUE(StoreIndivSettings(*m, limits(), path, istReferenceCanceller, {2, 1, 1}));
    const std::string good = testsupport::readFile(path);
    readBackWorks = false;
    // The same store with the read-back failing returns false and leaves the earlier file in
    // place.
    EXPECT_FALSE(StoreIndivSettings(*m, limits(), path, istReferenceCanceller, {2, 1, 1}));
    EXPECT_EQ(testsupport::readFile(path), good);
}

// Without the unit there is nothing adapted to keep: no memory of the adaptive and ASIF kinds
// is written.
TEST_F(AdaptiveMemory, OfflineStoresWriteNothing)
{
    // Puts in the real read-back hooks; TearDown restores the saved ones.
    config::InstallIndivReadbacks();
    ASSERT_EQ(device::Link().Connected, 0);
    auto m = defaultModel();
    fillAdaptive(*m, 1, 25);
    fillSlot(*m, {1, 1, 1}, 4);
    for (int16_t type : {istOneChannelAdaptive, istReferenceCanceller, istAutomaticSif}) {
        const std::filesystem::path path = dir / ("offline" + std::to_string(type));
        EXPECT_FALSE(StoreIndivSettings(*m, limits(), path.string(), type, {1, 1, 1})) << type;
        // A failing offline store does not even create the file.
        EXPECT_FALSE(std::filesystem::exists(path)) << type;
    }
}

TEST(IndivSettings, StagesInUse)
{
    const struct Case {
        int16_t channelConfig;
        int16_t numFilters;
        // Stereo splits the stages into 1..3 and 4..6: linked with 2 filters uses 1, 2, 4 and 5;
        // independent with 1 filter uses 1 and 4.
        const char* inUse;  // stages 1..6
    } cases[] = {
        {cmMono, 2, "110000"},          {cmMono, 6, "111111"},          {cmStereoLinked, 2, "110110"},
        {cmStereoIndependent, 3, "111111"}, {cmStereoIndependent, 1, "100100"},
    };
    for (const Case& c : cases)
        for (int16_t s = 1; s <= 6; ++s)
            EXPECT_EQ(IsStageInUse(s, c.numFilters, c.channelConfig), c.inUse[s - 1] == '1')
                << c.channelConfig << " " << c.numFilters << " " << s;
}

TEST(IndivSettings, TheProgramFormsShowTheHourglass)
{
    // A UI that records "+" when the busy cursor goes on and "-" when it goes off.
    struct RecordingUi : config::ConfigUi {
        void SetBusyCursor(bool busy) override { calls += busy ? "+" : "-"; }
        std::string calls;
    } ui;
    config::ConfigUi* old = config::setConfigUi(&ui);
    testsupport::TempDir dir;
    const std::string path = (dir / "p.acc").string();
    // These overloads take no model or limits.
    EXPECT_TRUE(StoreIndivSettings(path, istAsifCustomCurve, {}));
    EXPECT_TRUE(RecallIndivSettings(path, istAsifCustomCurve, {}));
    EXPECT_FALSE(RecallIndivSettings((dir / "none.acc").string(), istAsifCustomCurve, {}));
    config::setConfigUi(old);
    // Each of the three calls, the failing recall included, turns the cursor on and then off once.
    EXPECT_EQ(ui.calls, "+-+-+-");
}
