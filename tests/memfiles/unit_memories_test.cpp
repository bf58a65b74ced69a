// Stores of ASIF memories while the simulated unit is connected.
#include "config/configure_device.h"
#include "config/indiv_readbacks.h"
#include "settings/dsp_limits.h"
#include "settings/file_dialog_controller.h"
#include "settings/indiv_settings.h"
#include "settings/value_stream.h"
#include "support/test_support.h"
#include "tests/send/unit_fixture.h"

using namespace sendtest;

namespace {

class UnitMemories : public UnitFixture {
protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        config::InstallIndivReadbacks();
    }
    void TearDown() override
    {
        settings::indivReadbacks() = saved;
        UnitFixture::TearDown();
    }
    settings::IndivReadbacks saved = settings::indivReadbacks();
    testsupport::TempDir dir;
};

} // namespace

TEST_F(UnitMemories, AnAsifStoreTakesTheUnitsSolution)
{
    connect();
    m.BbType[1] = settings::bbAsif;
    m.Asif[1].adaptOn = 1;
    for (int k = 0; k < 512; ++k)
        m.Asif[1].solutionData[k] = 0.001f * static_cast<float>(k);
    config::ConfigureDevice(true);
    config::SendDeviceConfig(config::smChanges);
    const settings::AsifSettings before = m.Asif[1];
    // The unit has adapted since: every value it reads back is 0.25.
    unit.setFloatFault(0.25f);

    const std::string path = (dir / "u.asf").string();
    ASSERT_TRUE(settings::StoreIndivSettings(path, settings::istAutomaticSif, {1, 1, 1}));
    EXPECT_TRUE(m.Asif[1] == before);
    auto recalled = std::make_unique<settings::ConfigModel>(m);
    ASSERT_TRUE(settings::RecallIndivSettings(*recalled, config::Limits(), path, settings::istAutomaticSif, {1, 1, 1}));
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(recalled->Asif[1].solutionData[k], 0.25f) << k;
    EXPECT_TRUE(settings::ShapingCurveEqual(recalled->Asif[1], before));
    EXPECT_EQ(recalled->Asif[1].adaptOn, 0);
    EXPECT_TRUE(messages.empty());
}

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
    settings::ValueReader check{std::string(good)};
    auto recalled = std::make_unique<settings::ConfigModel>(m);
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
    EXPECT_EQ(testsupport::readFile(path), good);
}

// A store through "Select Memory" whose read-back the unit does not answer blames the unit, not
// the file, and leaves the memory already there as it was.
TEST_F(UnitMemories, AStoreTheUnitDoesNotAnswerSaysSoAndKeepsTheOldFile)
{
    connect();
    m.OneChFilterSize[1] = 600;
    m.BbType[1] = settings::bbAsif;
    m.WorkingFolder = dir.path().string();
    config::ConfigureDevice(true);
    config::SendDeviceConfig(config::smChanges);
    const struct Case {
        int16_t type;
        const char* name;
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
        testsupport::writeFile(dir / c.name, "old\r\n");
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
        settings::IndivMemRecall = settings::imrStore;
        settings::IndivMemType = c.type;
        settings::MemSelectController dialog(m, config::Limits(), {1, 1, 1}, {{}, {}, [&] { ++closes; }});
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
