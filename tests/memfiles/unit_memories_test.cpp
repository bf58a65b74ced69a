// Stores of ASIF memories while the simulated unit is connected.
#include "config/configure_device.h"
#include "config/indiv_readbacks.h"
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
    useFastClock();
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
    unit.injectFault(silent);
    EXPECT_FALSE(settings::StoreIndivSettings(path, settings::istOneChannelAdaptive, {1, 1, 1}));
    EXPECT_EQ(testsupport::readFile(path), good);
}
