// The analyser settings belong to the user: the spectral inverse and ASIF windows borrow them,
// shown or loaded hidden, and every start, connect, window and report leaves the unit and the
// settings file with the user's gains.
#include "analysis/analyser_fixture.h"

#include "analysis/report/current_report.h"
#include "common/widgets/graphic_button.h"
#include "support/event_wait.h"

#include <QTimer>

namespace {

class AnalyserRecordTest : public analysistest::AnalyserTest {
protected:
    // The settings file the program starts from: trace gains 10 dB and -20 dB.
    static void writeSettingsFile(int16_t stage1Type, int16_t broadband1Type)
    {
        auto m = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*m, config::Limits());
        m->StageType[1] = stage1Type;
        m->BbType[1] = broadband1Type;
        m->SpecSettings.trace1Gain = 10;
        m->SpecSettings.trace2Gain = -20;
        ASSERT_TRUE(settings::SaveSetupFile(*m, settingsFile(), 0));
    }

    static std::string settingsFile() { return (common::programDataDir() / settings::SettingsFileName).string(); }

    // Ticks until nothing is left to send, twice over: what a give-back re-arms goes out too.
    void quiet()
    {
        for (int round = 0; round < 2; ++round) {
            settleTicks();
            QCoreApplication::processEvents();
            tick(3);
        }
        settleTicks();
    }

    // Clicks a Config button, lets the window's take-over reach the unit, and closes it with OK.
    void openAndClose(common::GraphicButton* config)
    {
        ASSERT_TRUE(config->isEnabled());
        bool closed = false;
        QTimer::singleShot(0, window.get(), [&] {
            panels::ConfigWindow* w = windows->ActiveConfigForm();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(testsupport::waitUntil([w] { return w->isActiveWindow(); }));
            quiet();
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
            closed = true;
        });
        config->Click();
        EXPECT_TRUE(closed);
    }

    // The main window's close box: the shut-down writes the settings file.
    void exitProgram()
    {
        window->close();
        windows.reset();
        device::DisconnectLorn(false);
        services.reset();
        window.reset();
    }
};

TEST_F(AnalyserRecordTest, UserGainsSurviveEveryStartConnectWindowAndReport)
{
    struct Setup {
        const char* name;
        int16_t stage1Type;
        int16_t broadband1Type;
    };
    const Setup setups[] = {{"no spectral stage", settings::ftLowpass, settings::bbNoiseReducer},
                            {"spectral inverse", settings::ftSpectralInverse, settings::bbNoiseReducer},
                            {"ASIF", settings::ftLowpass, settings::bbAsif},
                            {"both", settings::ftSpectralInverse, settings::bbAsif}};
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    const Action actions[] = {
        {"start-up", [] {}},
        {"disconnect and connect",
         [&] {
             window->mnuDisconnect_Click();
             window->mnuConnect_Click();
         }},
        {"stage 1 window, then broadband 1 window",
         [&] {
             openAndClose(window->btnFilterConfig[1]);
             openAndClose(window->btnBroadbandConfig[1]);
         }},
        {"setup report",
         [&] {
             std::string text;
             EXPECT_TRUE(analysis::BuildCurrentSetupReport(*window, text));
         }},
    };
    // round(10^(10/20) x 128) = round(404.77) and round(10^(-20/20) x 128) = round(12.8).
    constexpr int Gain1Word = 405;
    constexpr int Gain2Word = 13;
    for (const Setup& s : setups) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(s.name) + ": " + a.name);
            freshProgramState();
            writeSettingsFile(s.stage1Type, s.broadband1Type);
            startProgram();
            ASSERT_EQ(settings::Model().StageType[1], s.stage1Type);
            ASSERT_EQ(settings::Model().BbType[1], s.broadband1Type);
            quiet();
            a.act();
            quiet();
            EXPECT_EQ(unit->lastValue(157), Gain1Word);
            EXPECT_EQ(unit->lastValue(158), Gain2Word);
            EXPECT_EQ(settings::Model().SpecSettings.trace1Gain, 10);
            EXPECT_EQ(settings::Model().SpecSettings.trace2Gain, -20);
            exitProgram();
            freshProgramState();
            ASSERT_TRUE(settings::LoadSetupFile(settingsFile(), 1));
            EXPECT_EQ(settings::Model().SpecSettings.trace1Gain, 10);
            EXPECT_EQ(settings::Model().SpecSettings.trace2Gain, -20);
        }
    }
}

} // namespace
