// A unit that falls silent while the main window polls for each kind of display: the status box
// says so 2 s after the first unanswered request went out, whichever request that was, the shown
// traces dim under the same note, and the first poll the unit answers again brings both back.
// Silent or disconnected, no window shows the unit's last levels, lamps or overloads.
#include "main/display_windows.h"
#include "main/main_fixture.h"
#include "main/stepped_clock_port.h"

#include "analysis/coef_graph.h"
#include "analysis/frm_coeff_disp.h"
#include "analysis/spec_disp.h"
#include "analysis/spectrum_plot.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "device/polls.h"
#include "main/config_windows.h"
#include "panels/adaptive/adaptive_panels.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "panels/curves/noise_eq_panel.h"
#include "panels/fixed/parametric_panels.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/ctl_sif.h"
#include "panels/spectral/spectrum_plot.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string Linked = "Connected COM 1 115200 Baud";
const std::string Silent = "No reply from the unit";
const char* const NotConnected = "Not connected: data read earlier";
constexpr uint32_t NoteColour = 0xC0C0C0;

using maintest::pixelsIn;

// A window's plot of polled data as the test looks at it.
struct TraceView {
    std::function<void()> redraw;                     // one run of the window's display timer
    std::function<std::optional<std::string>()> note; // the stale note the plot holds
    QWidget* plot = nullptr;
    std::vector<uint32_t> liveColours; // the traces' own colours
    const char* name = "";             // of its screenshots
};

// What a window shows of the unit's levels, lamps and overloads, after one run of its own timer.
struct UnitLook {
    std::function<void()> redraw;
    std::function<std::string()> reads;
};

// The stage windows' plot holds only whether it is stale; its note is then the silent unit's.
std::optional<std::string> noReplyWhile(bool stale)
{
    return stale ? std::optional<std::string>(Silent) : std::nullopt;
}

std::string barReads(const common::LevelBar* bar)
{
    return "bar " + std::to_string(bar->Value());
}

std::string onOff(bool on)
{
    return on ? "on" : "off";
}

using LookBody = std::function<void(const UnitLook&)>;

class SilentPolls : public maintest::DisplayWindowsFixture {
protected:
    maintest::SteppedClockPort clock;

    // The program on the simulated unit with both display windows, an ASIF stage in broadband
    // slot 1, and traces that lie inside every plot.
    void startProgram()
    {
        unitsim::SimulatedUnit& u = attachUnit();
        u.setSpectrumSource([](int) {
            std::array<uint8_t, 512> flat{};
            flat.fill(100);
            return flat;
        });
        std::array<uint8_t, 513> asifTrace{};
        asifTrace.fill(128);
        u.setAsifTrace(-20, asifTrace);
        startWithDisplays();
        window->show();
        window->cmbBroadband[1]->setCurrentIndex(settings::bbAsif);
        settleTicks();
        settings::Model().SpecSettings.traceSelect = settings::tcBoth;
        analyser->chkYellowTrace->setChecked(true);
        analyser->chkBlueTrace->setChecked(true);
    }

    // Clicks a Config button and runs inside once the stage's window is open.
    void whileOpen(common::GraphicButton* config, const std::function<void()>& inside)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            inside();
            ran = true;
        });
        config->Click();
        EXPECT_TRUE(ran);
    }

    // Runs a body with the look of the stage window of a type in slot 1, opened from its Config
    // button and closed by OK.
    template <class Window>
    std::function<void(const LookBody&)> inStageWindow(QComboBox* type, int16_t index, common::GraphicButton* config,
                                                       std::function<UnitLook(Window&)> look)
    {
        return [=, this](const LookBody& body) {
            type->setCurrentIndex(index);
            settleTicks();
            whileOpen(config, [&] {
                auto* open = qobject_cast<Window*>(windows->ActiveConfigForm());
                ASSERT_NE(open, nullptr);
                body(look(*open));
                QTest::mouseClick(open->btnOK, Qt::LeftButton);
            });
        };
    }

    // Runs body with the display mode shown and the view of its traces (none for the meters
    // alone): the two display windows from the main window's buttons, the spectral inverse
    // stage's input spectrum (general stage 1 made one) and the ASIF filter trace in the
    // stage's own window.
    void withDisplay(int16_t mode, const std::function<void(TraceView*)>& body)
    {
        if (mode == 3) {
            window->cmbFilter[1]->setCurrentIndex(settings::ftSpectralInverse);
            settleTicks();
            whileOpen(window->btnFilterConfig[1], [&] {
                auto* sif = qobject_cast<panels::CtlSIF*>(windows->ActiveConfigForm());
                ASSERT_NE(sif, nullptr);
                TraceView view{[sif] { sif->tmrSifDisp_Timer(); }, [sif] { return noReplyWhile(sif->pbxSpec->stale()); },
                               sif->pbxSpec, {0x00FFFF}, "CtlSIF"};
                body(&view);
                QTest::mouseClick(sif->btnOK, Qt::LeftButton);
            });
            return;
        }
        if (mode == 4) {
            whileOpen(window->btnBroadbandConfig[1], [&] {
                auto* asif = qobject_cast<panels::CtlASIF*>(windows->ActiveConfigForm());
                ASSERT_NE(asif, nullptr);
                asif->optDisplay[1]->click();
                TraceView view{[asif] { asif->tmrAsifDisp_Timer(); },
                               [asif] { return noReplyWhile(asif->pbxSpec->stale()); }, asif->pbxSpec, {0x80FF80},
                               "CtlASIF"};
                body(&view);
                QTest::mouseClick(asif->btnOK, Qt::LeftButton);
            });
            return;
        }
        windows->ShowDisplay(mode);
        if (mode == 1) {
            TraceView view{[this] { coef->tmrCoeffDisp_Timer(); }, [this] { return coef->pbxCoef->state().note; },
                           coef->pbxCoef, {analysis::CoefTraceColour}, "FrmCoeffDisp"};
            body(&view);
        } else if (mode == 2) {
            TraceView view{[this] { analyser->tmrSpecDisp_Timer(); },
                           [this] { return analyser->pbxSpec->state().note; }, analyser->pbxSpec,
                           {analysis::Trace1Colour, analysis::Trace2Colour}, "SpecDisp"};
            body(&view);
        } else {
            body(nullptr);
        }
        windows->ShowDisplay(0);
    }

    // Fresh (no note): the traces in their own colours and no note. Stale: the traces dimmed
    // under the note.
    void expectLook(TraceView* view, const std::optional<std::string>& note)
    {
        if (!view)
            return;
        view->redraw();
        EXPECT_EQ(view->note(), note);
        const int bright = pixelsIn(*view->plot, view->liveColours);
        const int noted = pixelsIn(*view->plot, {NoteColour});
        if (!note) {
            EXPECT_GT(bright, 0);
            EXPECT_EQ(noted, 0);
            return;
        }
        EXPECT_EQ(bright, 0);
        EXPECT_GT(noted, 0);
        const QString shots = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
        QDir().mkpath(shots);
        const char* why = *note == Silent ? "_no_reply.png" : "_not_connected.png";
        view->plot->window()->grab().save(shots + "/" + view->name + why);
    }

    // Complete exchanges, each sent and its reply taken.
    void exchanges(int count)
    {
        for (int i = 0; i < count; ++i) {
            tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
            tick();
        }
        tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
    }
};

TEST_F(SilentPolls, EveryPollKindShowsNoReplyAfterTwoSecondsAndRecoversWithTheNextPoll)
{
    startProgram();
    ASSERT_NE(analyser, nullptr);
    ASSERT_NE(coef, nullptr);
    ASSERT_TRUE(shown.empty()) << shown.front().title;
    struct Case {
        const char* name;
        int16_t mode;
        int16_t monitor;  // EqLceMonitor: -1 alternates with the equaliser request
    };
    const Case cases[] = {
        {"levels", 0, 0},           {"coefficient display", 1, 0}, {"analyser", 2, 0},
        {"ASIF filter trace", 4, 0}, {"levels and equaliser", 0, -1}, {"spectral inverse input spectrum", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        master::State().EqLceMonitor = c.monitor;
        withDisplay(c.mode, [&](TraceView* view) {
            settleTicks();
            ASSERT_EQ(master::State().DisplayMode, c.mode);
            if (view)
                view->redraw();  // the window follows the stage's size before it reads
            exchanges(4);
            window->tmrIcon_Timer();
            EXPECT_EQ(statusText(), Linked);
            expectLook(view, std::nullopt);

            // Silent from the next request on; each tick is 50 ms of the link's clock.
            device::setPort(&clock);
            unit->injectFault(unitsim::silentForever());
            unitAnswers = false;
            int ticks = 0;
            while (ticks < 60 && statusText() != Silent) {
                tick();
                clock.step(5);
                ++ticks;
                window->tmrIcon_Timer();
            }
            // Sent on tick 1; 40 ticks (2 s) later nothing has come. The request's own wait is
            // 1 s for the levels and the equaliser, 10 s for the others.
            EXPECT_EQ(ticks, 41);
            EXPECT_EQ(statusText(), Silent);
            EXPECT_NE(device::Link().Connected, 0);
            expectLook(view, Silent);

            // The unit answers again: the next poll after the unanswered one brings all back.
            unit->clearFaults();
            unitAnswers = true;
            tickUntil([] { return device::Link().PendingTicks == 0; }, "the unanswered poll given up");
            window->tmrIcon_Timer();
            EXPECT_EQ(statusText(), Silent);
            tick(); // sends, and waits for the whole answer
            tick(); // takes it
            window->tmrIcon_Timer();
            EXPECT_EQ(statusText(), Linked);
            expectLook(view, std::nullopt);
            device::setPort(&fastPort);
        });
        master::State().EqLceMonitor = 0;
    }
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

// Offline the display windows keep the last data they read, dimmed under a note that says the
// link is closed; Connect brings them back bright with no note.
TEST_F(SilentPolls, DisconnectedDisplaysDimTheirTracesUnderTheNotConnectedNote)
{
    startProgram();
    ASSERT_NE(analyser, nullptr);
    ASSERT_NE(coef, nullptr);
    struct Case {
        const char* name;
        int16_t mode;
    };
    const Case cases[] = {{"coefficient display", 1}, {"analyser", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withDisplay(c.mode, [&](TraceView* view) {
            ASSERT_NE(view, nullptr);
            view->redraw();  // the window follows the stage's size before it reads
            exchanges(4);
            expectLook(view, std::nullopt);

            window->mnuDisconnect->trigger();
            ASSERT_EQ(device::Link().Connected, 0);
            tick();
            expectLook(view, NotConnected);

            window->mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
            // The connect hides the display; shown again, it reads afresh.
            windows->ShowDisplay(c.mode);
            settleTicks();
            view->redraw();
            exchanges(4);
            expectLook(view, std::nullopt);
        });
    }
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

TEST_F(SilentPolls, SilentOrDisconnectedNoWindowShowsTheUnitsLevelsLampsOrOverloads)
{
    // Every level word 20000 (-0.3 dB: 83 of a bar's 100), block 1 adapting, both analyser traces
    // overloaded and the first substage of every block.
    unitsim::UnitStatus status;
    status.levels.fill(20000);
    status.blockLevel.fill(20000);
    status.blockFlags.fill(8);
    status.statusWord2 = 0x8000 | 0x4000 | 0x80;
    startProgram();
    unit->setStatus(status);
    ASSERT_TRUE(shown.empty()) << shown.front().title;

    struct Case {
        const char* name;
        std::function<void(const LookBody&)> with;
        std::string live;
        std::string floor;
    };
    auto meterAndOverload = [](panels::ParametricPanel& cw) -> UnitLook {
        return {[&cw] { cw.Timer1_Timer(); },
                [&cw] { return barReads(cw.lbOutput) + ", OVL " + onOff(cw.TestLabel->isVisible()); }};
    };
    const Case cases[] = {
        {"main window meters",
         [&](const LookBody& body) {
             body({[] {}, [&] {
                       return barReads(window->lbInputLeft) + ", " + barReads(window->lbInputRight) + ", " +
                              barReads(window->lbOutputLeft) + ", " + barReads(window->lbOutputRight);
                   }});
         },
         "bar 83, bar 83, bar 83, bar 83", "bar 0, bar 0, bar 0, bar 0"},
        {"1-channel adaptive meter and lamp",
         inStageWindow<panels::AdaptivePanel>(
             window->cmbFilter[1], settings::ftOneChAdaptive, window->btnFilterConfig[1],
             [](panels::AdaptivePanel& cw) -> UnitLook {
                 return {[&cw] { cw.tmrInputLevel_Timer(); },
                         [&cw] {
                             const bool on = cw.imgLedOn->isVisible();
                             return barReads(cw.lbInput) + ", lamp " + onOff(on) +
                                    (cw.imgLedOff->isVisible() == on ? " and off" : "");
                         }};
             }),
         "bar 83, lamp on", "bar 0, lamp off"},
        {"Tri Parametric meter and overload",
         inStageWindow<panels::ParametricPanel>(window->cmbFilter[1], settings::ftTriParametric,
                                                window->btnFilterConfig[1], meterAndOverload),
         "bar 83, OVL on", "bar 0, OVL off"},
        {"Dual Parametric equaliser meter and overload",
         inStageWindow<panels::ParametricPanel>(window->cmbEq[1], settings::eqDualParametric, window->btnEqConfig[1],
                                                meterAndOverload),
         "bar 83, OVL on", "bar 0, OVL off"},
        {"noise reducer meter",
         inStageWindow<panels::CtlNoiseReducer>(
             window->cmbBroadband[1], settings::bbNoiseReducer, window->btnBroadbandConfig[1],
             [](panels::CtlNoiseReducer& cw) -> UnitLook {
                 return {[&cw] { cw.tmrBargraph_Timer(); }, [&cw] { return barReads(cw.lbOutput); }};
             }),
         "bar 83", "bar 0"},
        {"Noise EQ meter",
         inStageWindow<panels::CtlNoiseEq>(window->cmbBroadband[1], settings::bbNoiseEq, window->btnBroadbandConfig[1],
                                           [](panels::CtlNoiseEq& cw) -> UnitLook {
                                               return {[&cw] { cw.tmrBargraph_Timer(); },
                                                       [&cw] { return barReads(cw.lbOutput); }};
                                           }),
         "bar 83", "bar 0"},
        {"ASIF meter",
         inStageWindow<panels::CtlASIF>(window->cmbBroadband[1], settings::bbAsif, window->btnBroadbandConfig[1],
                                        [](panels::CtlASIF& cw) -> UnitLook {
                                            return {[&cw] { cw.tmrBargraph_Timer(); },
                                                    [&cw] { return barReads(cw.lbOutput); }};
                                        }),
         "bar 83", "bar 0"},
        {"analyser overloads",
         [&](const LookBody& body) {
             windows->ShowDisplay(2);
             body({[this] { analyser->tmrSpecDisp_Timer(); },
                   [this] {
                       return "yellow " + analyser->lblYellowOvl->text().toStdString() + ", blue " +
                              analyser->lblBlueOvl->text().toStdString();
                   }});
             windows->ShowDisplay(0);
         },
         "yellow OVL, blue OVL", "yellow Gain, blue Gain"},
        {"spectral inverse overload",
         inStageWindow<panels::CtlSIF>(window->cmbFilter[1], settings::ftSpectralInverse, window->btnFilterConfig[1],
                                       [](panels::CtlSIF& cw) -> UnitLook {
                                           return {[&cw] { cw.tmrSifDisp_Timer(); },
                                                   [&cw] { return cw.YellowTraceOVLDisplay->text().toStdString(); }};
                                       }),
         "OVL", "Gain"},
    };

    device::LinkPort* realPort = nullptr;
    struct Loss {
        const char* name;
        std::function<void()> lose;    // ends with the unit gone for one tick of the main window
        std::function<void()> regain;  // once the window has closed
    };
    const Loss losses[] = {
        {"fallen silent",
         [&] {
             settleTicks();
             clock.step(device::Port().Clock() - clock.Clock());
             realPort = device::setPort(&clock);
             unit->injectFault(unitsim::silentForever());
             unitAnswers = false;
             for (int i = 0; i < 60 && !device::UnitSilent(); ++i) {
                 tick();
                 clock.step(5);
             }
             ASSERT_TRUE(device::UnitSilent());
             ASSERT_NE(device::Link().Connected, 0);
         },
         [&] {
             unit->clearFaults();
             unitAnswers = true;
             ASSERT_TRUE(tickUntil([] { return !device::UnitSilent() && device::Link().PendingTicks == 0; },
                                   "the unit answering again"));
             device::setPort(realPort);
         }},
        {"Disconnect",
         [&] {
             window->mnuDisconnect->trigger();
             ASSERT_EQ(device::Link().Connected, 0);
             tick();
         },
         [&] {
             window->mnuConnect->trigger();
             ASSERT_NE(device::Link().Connected, 0);
             settleTicks();
         }},
    };

    for (const Case& c : cases) {
        for (const Loss& loss : losses) {
            SCOPED_TRACE(std::string(c.name) + ", " + loss.name);
            c.with([&](const UnitLook& look) {
                const bool live = tickUntil(
                    [&] {
                        look.redraw();
                        return look.reads() == c.live;
                    },
                    "the window showing the unit's status");
                ASSERT_TRUE(live) << look.reads();
                loss.lose();
                look.redraw();
                EXPECT_EQ(look.reads(), c.floor);
            });
            loss.regain();
        }
    }
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

} // namespace
