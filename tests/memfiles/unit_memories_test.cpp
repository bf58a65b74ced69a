// Stores of ASIF memories while the simulated unit is connected.
#include "config/configure_device.h"
#include "config/indiv_readbacks.h"
#include "settings/adaptive_coefs.h"
#include "settings/dsp_limits.h"
#include "settings/file_dialog_controller.h"
#include "settings/indiv_settings.h"
#include "settings/value_stream.h"
#include "support/test_support.h"
#include "tests/send/unit_fixture.h"

using namespace sendtest;

namespace {

// The fixture adds the individual-memory read-backs on top of the unit fixture and puts back the
// table that was in place before.
class UnitMemories : public UnitFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the read-backs are installed once the simulated unit is
        // in place.
        UnitFixture::SetUp();
        config::InstallIndivReadbacks();
    }
    void TearDown() override
    {
        // The read-back table is restored before the base tear-down, so later tests see what was
        // there before.
        settings::indivReadbacks() = saved;
        UnitFixture::TearDown();
    }
    // Member initialisers run before SetUp, so this copy is taken before InstallIndivReadbacks
    // replaces the table.
    settings::IndivReadbacks saved = settings::indivReadbacks();
    testsupport::TempDir dir;
};

} // namespace

// An ASIF store writes the values the unit reads back, not the model's, and leaves the model as it
// was. Recalling that file gives 0.25 in all 512 values, the same shaping curve, and adaptation
// off.
TEST_F(UnitMemories, AnAsifStoreTakesTheUnitsSolution)
{
    connect();
    m.BbType[1] = settings::bbAsif;
    m.Asif[1].adaptOn = 1;
    // A ramp of 0, 0.001, 0.002 … 0.511, which cannot be mistaken for the 0.25 the unit will
    // return.
    for (int k = 0; k < 512; ++k)
        m.Asif[1].solutionData[k] = 0.001f * static_cast<float>(k);
    config::ConfigureDevice(true);
    config::SendDeviceConfig(config::smChanges);
    // Snapshot after the send, compared after the store to show the model did not take the
    // read-back.
    const settings::AsifSettings before = m.Asif[1];
    // The unit has adapted since: every value it reads back is 0.25.
    unit.setFloatFault(0.25f);

    const std::string path = (dir / "u.asf").string();
    ASSERT_TRUE(settings::StoreIndivSettings(path, settings::istAutomaticSif, {1, 1, 1}));
    EXPECT_TRUE(m.Asif[1] == before);
    // The recall goes into a copy, so m keeps the values from before the store.
    auto recalled = std::make_unique<settings::ConfigModel>(m);
    ASSERT_TRUE(settings::RecallIndivSettings(*recalled, config::Limits(), path, settings::istAutomaticSif, {1, 1, 1}));
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(recalled->Asif[1].solutionData[k], 0.25f) << k;
    EXPECT_TRUE(settings::ShapingCurveEqual(recalled->Asif[1], before));
    EXPECT_EQ(recalled->Asif[1].adaptOn, 0);
    EXPECT_TRUE(messages.empty());
}

// An adaptive store fills the file with the unit's coefficients, and reading the file back gives
// the same coefficient count. When the unit stays silent to command 91, the store fails and the
// earlier file is left byte for byte.
TEST_F(UnitMemories, AnAdaptiveStoreTakesTheUnitsCoefficientsOrKeepsTheOldFile)
{
    connect();
    m.OneChFilterSize[1] = 600;
    config::ConfigureDevice(true);
    config::SendDeviceConfig(config::smChanges);
    received();

    const std::string path = (dir / "a.cof").string();
    ASSERT_TRUE(settings::StoreIndivSettings(path, settings::istOneChannelAdaptive, {1, 1, 1}));
    ASSERT_GT(m.AdaptiveCoefCount, 0);
    const std::string good = testsupport::readFile(path);
    // Reads straight from the file's bytes, without the dialog.
    settings::ValueReader check{std::string(good)};
    auto recalled = std::make_unique<settings::ConfigModel>(m);
    // Zeroing the count first means an equal count afterwards can only come from the file.
    recalled->AdaptiveCoefCount = 0;
    ASSERT_TRUE(settings::LoadIndivSettings(*recalled, settings::istOneChannelAdaptive, check, 1));
    EXPECT_EQ(recalled->AdaptiveCoefCount, m.AdaptiveCoefCount);

    unitsim::Fault silent;
    silent.kind = unitsim::FaultKind::Silence;
    silent.command = 91;
    silent.after = 1;
    silent.times = 5;
    injectFault(silent);
    EXPECT_FALSE(settings::StoreIndivSettings(path, settings::istOneChannelAdaptive, {1, 1, 1}));
    // The failed store has not touched the file written by the first store.
    EXPECT_EQ(testsupport::readFile(path), good);
}

// A store through "Select Memory" whose read-back the unit does not answer blames the unit, not
// the file, and leaves the memory already there as it was.
TEST_F(UnitMemories, AStoreTheUnitDoesNotAnswerSaysSoAndKeepsTheOldFile)
{
    // One adaptive stage and an ASIF stage, both sent to the unit, with the working folder set so
    // the dialog writes into the temporary folder.
    connect();
    m.OneChFilterSize[1] = 600;
    m.BbType[1] = settings::bbAsif;
    m.WorkingFolder = dir.path().string();
    config::ConfigureDevice(true);
    config::SendDeviceConfig(config::smChanges);
    const struct Case {
        int16_t type;
        const char* name;
        // Answering cases expect a close and a changed file; silent ones expect the quoted
        // message, OK disabled and the old file.
        int silentCommand;  // the read-back's command; -1 for a unit that answers
        const char* message;
    } cases[] = {
        {settings::istOneChannelAdaptive, "a.cof", -1, nullptr},
        {settings::istAutomaticSif, "u.asf", -1, nullptr},
        {settings::istOneChannelAdaptive, "a.cof", 91,
         "Unable to store file. | The Brimvale did not return the filter.  Nothing was stored."},
        {settings::istAutomaticSif, "u.asf", 124,
         "Unable to store file. | The Brimvale did not return the filter.  Nothing was stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.silentCommand));
        // A marker content that any real store replaces.
        testsupport::writeFile(dir / c.name, "old\r\n");
        // Clears the silence left by the previous case before the next one is set up.
        unit.clearFaults();
        if (c.silentCommand >= 0) {
            unitsim::Fault silent;
            silent.kind = unitsim::FaultKind::Silence;
            silent.command = c.silentCommand;
            silent.times = -1;
            injectFault(silent);
        }
        messages.clear();
        int closes = 0;
        // These globals put the shared memory dialog in store mode for this memory type.
        settings::IndivMemRecall = settings::imrStore;
        settings::IndivMemType = c.type;
        // Only the close hook is set, counting closes for this dialog alone.
        settings::MemSelectController dialog(m, config::Limits(), {1, 1, 1}, {{}, {}, [&] { ++closes; }});
        // In this dialog Enter runs the store itself, so a close right after it means success.
        dialog.nameEnter(c.name);
        if (!c.message) {
            EXPECT_EQ(closes, 1);
            EXPECT_TRUE(messages.empty());
            EXPECT_NE(testsupport::readFile(dir / c.name), "old\r\n");
            continue;
        }
        EXPECT_EQ(closes, 0);
        EXPECT_FALSE(dialog.okEnabled());
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
        EXPECT_EQ(testsupport::readFile(dir / c.name), "old\r\n");
    }
    unit.clearFaults();
}

// A recall made without the unit leaves a backup that undoes it, taken from what the program holds
// of the stage: for an adaptive stage the whole filter kept for it, for an ASIF stage the model's
// record. With nothing kept, the older backup (another stage's, another session's) goes and one
// message says that the recall cannot be undone.
TEST_F(UnitMemories, ARecallWithoutTheUnitCanBeUndoneOrSaysItCannot)
{
    // The recall must run with no unit connected.
    ASSERT_EQ(device::Link().Connected, 0);
    m.WorkingFolder = dir.path().string();
    m.StageType[1] = settings::ftOneChAdaptive;
    m.BbType[1] = settings::bbAsif;
    // A marker that any backup written by the recall replaces.
    const std::string stale = "999\r\n";
    // Size 4, mu 80, span 2, auto-normalize 1, output 0, reserved, then the block of 4 values.
    testsupport::writeFile(dir / "m.cof", "4\r\n80\r\n2\r\n1\r\n0\r\n0\r\n\"Coefficients\"\r\n1\r\n4\r\n"
                                          "1\r\n2\r\n3\r\n4\r\n");
    struct Case {
        const char* name;
        int16_t type;
        const char* memory;
        bool kept;  // a whole filter kept for stage 1 before the recall
        bool undone;
    };
    const Case cases[] = {
        {".cof, whole filter kept", settings::istOneChannelAdaptive, "m.cof", true, true},
        {".cof, nothing kept", settings::istOneChannelAdaptive, "m.cof", false, false},
        {".asf", settings::istAutomaticSif, "m.asf", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::string ext = settings::GetIndivSettingsFileExt(c.type);
        // The backup's name is a fixed text plus the extension for the memory type.
        const std::filesystem::path backup = dir / ("Previous Filter Settings" + ext);
        testsupport::writeFile(backup, stale);
        // The stage before the recall.
        m.OneChFilterSize[1] = 4;
        m.OneChMu[1] = 30;
        m.OneChPredSpan[1] = 1;
        // Drops anything kept for stage 1, so only the kept case starts with a whole filter.
        settings::DropKeptCoefficients(m, 1);
        if (c.kept) {
            const int32_t before[] = {-500, 600, -700, 800};
            std::copy(std::begin(before), std::end(before), m.AdaptiveCoefs.begin());
            m.AdaptiveCoefCount = 4;
            settings::KeepCoefficients(m, 1, settings::ftOneChAdaptive);
            ASSERT_TRUE(settings::HasKeptCoefficients(m, 1));
            // The shared buffer has since held another stage's block: the backup takes the kept one.
            const int32_t other[] = {41, -42, 43, -44};
            std::copy(std::begin(other), std::end(other), m.AdaptiveCoefs.begin());
        }
        // The ASIF solution and output gain that the recall replaces and the backup must bring
        // back.
        m.Asif[1].adaptOn = 0;
        for (int k = 0; k < 512; ++k)
            m.Asif[1].solutionData[k] = 0.5f;
        m.BlockOutputGain[7] = 11;
        if (c.type == settings::istAutomaticSif) {
            // The memory: the same stage with another solution and output gain.
            auto other = std::make_unique<settings::ConfigModel>(m);
            for (int k = 0; k < 512; ++k)
                other->Asif[1].solutionData[k] = 0.25f;
            other->BlockOutputGain[7] = 22;
            settings::ValueWriter memory;
            settings::WriteAsifMemory(memory, *other, 1, other->Asif[1]);
            testsupport::writeFile(dir / c.memory, memory.bytes());
        }
        // Snapshot of the stage before the recall, compared after the backup is recalled.
        const auto before = std::make_unique<settings::ConfigModel>(m);

        // Recalls one named memory from the temporary folder through a new dialog and returns true
        // when the dialog closed exactly once.
        auto recall = [&](const std::string& name) {
            int closes = 0;
            settings::IndivMemRecall = settings::imrRecall;
            settings::IndivMemType = c.type;
            settings::MemSelectController dialog(m, config::Limits(), {1, 1, 1}, {{}, {}, [&] { ++closes; }});
            dialog.setListFolder(dir.path().string());
            dialog.nameEnter(name);
            return closes == 1;
        };
        ASSERT_TRUE(recall(c.memory));
        if (c.type == settings::istAutomaticSif) {
            // The ASIF memory's output gain has come in.
            ASSERT_EQ(m.BlockOutputGain[7], 22);
        } else {
            // The .cof memory has come in: its second value and the last of its four coefficients.
            ASSERT_EQ(m.OneChMu[1], 80);
            ASSERT_EQ(m.AdaptiveCoefs[3], 4);
        }
        if (!c.undone) {
            EXPECT_FALSE(std::filesystem::exists(backup));
            EXPECT_EQ(messages, (std::vector<std::string>{"Recall without a backup | No backup of the filter's present "
                                                          "settings could be made, so this recall cannot be undone.\n"
                                                          "The Brimvale did not return the filter."}));
            continue;
        }
        EXPECT_TRUE(messages.empty());
        // The backup was rewritten, so the marker is gone.
        ASSERT_NE(testsupport::readFile(backup), stale);
        // Recalling the backup under its own name must bring back the stage as it was before the
        // first recall.
        ASSERT_TRUE(recall(backup.filename().string()));
        if (c.type == settings::istAutomaticSif) {
            EXPECT_EQ(m.BlockOutputGain[7], 11);
            EXPECT_EQ(m.Asif[1].solutionData[0], 0.5f);
            EXPECT_EQ(m.Asif[1].solutionData[511], 0.5f);
            EXPECT_TRUE(m.Asif[1] == before->Asif[1]);
        } else {
            EXPECT_EQ(m.OneChFilterSize[1], 4);
            EXPECT_EQ(m.OneChMu[1], 30);
            EXPECT_EQ(m.OneChPredSpan[1], 1);
            ASSERT_EQ(m.AdaptiveCoefCount, 4);
            // The backup holds the kept coefficients, not the other block left in the shared
            // buffer.
            EXPECT_EQ(std::vector<int32_t>(m.AdaptiveCoefs.begin(), m.AdaptiveCoefs.begin() + 4),
                      (std::vector<int32_t>{-500, 600, -700, 800}));
        }
        EXPECT_TRUE(messages.empty());
    }
}
