// The first start with an empty data folder writes "Factory Defaults.jvx" from the defaults, so
// that New has a setup to load; a later start leaves the file alone.
#include "main/main_fixture.h"

#include "common/files.h"
#include "settings/factory_defaults.h"
#include "support/test_support.h"

#include <QComboBox>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string contents(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class FactoryDefaults : public maintest::MainFixture {
protected:
    std::filesystem::path file() const { return settings::factoryDefaultsPath(); }

    void restart()
    {
        services.reset();
        window.reset();
        start();
    }
};

TEST_F(FactoryDefaults, FirstStartWritesThemAndNewLoadsThem)
{
    mapCom1("/nonexistent/brimvalex-tty");
    ASSERT_FALSE(std::filesystem::exists(file()));
    start();
    ASSERT_TRUE(std::filesystem::exists(file()));
    std::string model, description;
    int16_t protect = 0;
    ASSERT_TRUE(settings::ReadSetupFileHeader(file().string(), model, description, protect));
    EXPECT_EQ(model, settings::SetupModelId);
    EXPECT_EQ(protect, 1); // shipped files are protected from overwrite

    // What New does: the defaults come back over a changed model, the port settings stay.
    settings::ConfigModel& m = settings::Model();
    const int16_t numFilters = m.NumFilters;
    const int16_t type = m.StageType[1];
    m.NumFilters = static_cast<int16_t>(numFilters == 6 ? 5 : 6);
    m.StageType[1] = static_cast<int16_t>(type == settings::ftNotch ? settings::ftSlot : settings::ftNotch);
    m.ComPort = 7;
    m.LpfCutoff[2] = 0;
    m.NotchFreq[3] = 10;
    m.SlotFreq[6] = 10;
    ASSERT_TRUE(settings::LoadSetupFile(file().string(), 0));
    EXPECT_EQ(m.NumFilters, numFilters);
    EXPECT_EQ(m.StageType[1], type);
    EXPECT_EQ(m.ComPort, 7);
    // A lowpass, notch or slot of the factory setup opens at 100 Hz.
    EXPECT_EQ(m.LpfCutoff[2], 100);
    EXPECT_EQ(m.NotchFreq[3], 100);
    EXPECT_EQ(m.SlotFreq[6], 100);
}

TEST_F(FactoryDefaults, LaterStartsLeaveTheFileAlone)
{
    mapCom1("/nonexistent/brimvalex-tty");
    start();
    // The user's own factory setup (here: three stages) must survive the next start as it is.
    settings::ConfigModel& m = settings::Model();
    m.NumFilters = 3;
    ASSERT_TRUE(settings::SaveSetupFile(m, file().string(), 0));
    const std::string before = contents(file());
    restart();
    EXPECT_EQ(contents(file()), before);
}

// The factory setup is the defaults alone. Written at the first start (the link not yet open)
// or with an answering unit beside a program whose stage 1 adapts, it asks the unit nothing and
// says nothing; its stage 1 block holds no coefficients.
TEST_F(FactoryDefaults, AreWrittenFromTheModelAlone)
{
    attachUnit();
    testing::internal::CaptureStderr();
    start();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("saved"), std::string::npos) << errors;
    ASSERT_TRUE(std::filesystem::exists(file()));
    ASSERT_NE(device::Link().Connected, 0);
    ASSERT_EQ(settings::Model().StageType[1], settings::ftOneChAdaptive);
    ASSERT_EQ(settings::Model().StageAdapt[1], 1);

    std::filesystem::remove(file());
    received();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(settings::WriteMissingFactoryDefaults(file().string()));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(received(), std::vector<std::string>{});
    EXPECT_NE(contents(file()).find("\"Coefficients\"\r\n1\r\n0\r\n"), std::string::npos);
}

// A new user's stereo runs the limiter and the AGC linked: the first start loads the factory
// setup it wrote, and the unit gets the linked bit once Stereo Linked is chosen. A choice stored
// unlinked, in the settings file or in a factory setup already there, stays unlinked. The words
// with both off, the shortest release and the 5 dB gain: limiter bit 14 linked, bits 13..12 =
// 3 - 0, switches idle 0xFFF; AGC bit 14 linked, release 0, gain code 0x08FF.
TEST_F(FactoryDefaults, AFirstStartTakenToStereoRunsLimiterAndAgcLinked)
{
    enum class Stored { nothing, settingsUnlinked, factoryUnlinked };
    struct Case {
        const char* name;
        Stored stored;
        int16_t linked;
        int limiterWord;
        int agcWord;
    };
    const Case cases[] = {
        {"first start", Stored::nothing, 1, 0x7FFF, 0x48FF},
        {"settings file unlinked", Stored::settingsUnlinked, 0, 0x3FFF, 0x08FF},
        {"factory setup unlinked", Stored::factoryUnlinked, 0, 0x3FFF, 0x08FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        window.reset();
        device::DisconnectLorn(false);
        for (const char* name : {"brimvalex.set", "Factory Defaults.jvx"})
            std::filesystem::remove(common::programDataDir() / name);
        freshProgramState();
        if (c.stored != Stored::nothing) {
            auto m = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*m, config::DspLimits{});
            m->LimiterLinked = 0;
            m->AgcLinked = 0;
            const char* name = c.stored == Stored::settingsUnlinked ? "brimvalex.set" : "Factory Defaults.jvx";
            ASSERT_TRUE(settings::SaveSetupFile(*m, (common::programDataDir() / name).string(), 0));
        }
        attachUnit();
        master::MasterControl& w = start();
        ASSERT_NE(device::Link().Connected, 0);
        settleTicks();
        w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
        settleTicks();
        ASSERT_EQ(settings::Model().ChannelConfig, settings::cmStereoLinked);
        EXPECT_EQ(unit->lastValue(4).value_or(-1), c.limiterWord);
        EXPECT_EQ(unit->lastValue(19).value_or(-1), c.agcWord);
        EXPECT_EQ(settings::Model().LimiterLinked, c.linked);
        EXPECT_EQ(settings::Model().AgcLinked, c.linked);
        auto factory = std::make_unique<settings::ConfigModel>();
        ASSERT_TRUE(settings::LoadSetupFile(*factory, config::DspLimits{}, file().string(), 1, 0));
        const int16_t factoryLinked = c.stored == Stored::factoryUnlinked ? 0 : 1;
        EXPECT_EQ(factory->LimiterLinked, factoryLinked);
        EXPECT_EQ(factory->AgcLinked, factoryLinked);
    }
}

} // namespace
