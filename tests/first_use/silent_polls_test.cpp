// A unit that falls silent while the main window polls for each kind of display: the status box
// says so 2 s after the first unanswered request went out, whichever request that was, the shown
// traces dim under the same note, and the first poll the unit answers again brings both back.
#include "main/main_fixture.h"
#include "main/stepped_clock_port.h"

#include "analysis/coef_graph.h"
#include "analysis/frm_coeff_disp.h"
#include "analysis/spec_disp.h"
#include "analysis/spectrum_plot.h"
#include "common/widgets/graphic_button.h"
#include "main/config_windows.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/ctl_sif.h"
#include "panels/spectral/spectrum_plot.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

const std::string Linked = "Connected COM 1 115200 Baud";
const std::string Silent = "No reply from the unit";

// Pixels of widget painted in one of colours (0x00BBGGRR, as the windows name them).
int pixelsIn(QWidget& widget, const std::vector<uint32_t>& colours)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            for (uint32_t c : colours)
                if (qRed(p) == int(c & 0xFF) && qGreen(p) == int((c >> 8) & 0xFF) && qBlue(p) == int((c >> 16) & 0xFF))
                    ++count;
        }
    return count;
}

// A window's plot of polled data as the test looks at it.
struct TraceView {
    std::function<void()> redraw;      // one run of the window's display timer
    std::function<bool()> markedStale; // what the plot holds
    QWidget* plot = nullptr;
    std::vector<uint32_t> liveColours; // the traces' own colours
    const char* name = "";             // of its screenshots
};

class SilentPolls : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    analysis::SpecDisp* analyser = nullptr;
    analysis::FrmCoeffDisp* coef = nullptr;
    maintest::SteppedClockPort clock;

    void TearDown() override
    {
        windows.reset();
        MainFixture::TearDown();
    }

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
        master::Hooks().makeSpecDisplay = [this](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
            auto d = std::make_unique<analysis::SpecDisp>(m);
            analyser = d.get();
            return d;
        };
        master::Hooks().makeCoeffDisplay = [this](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
            auto d = std::make_unique<analysis::FrmCoeffDisp>(m);
            coef = d.get();
            return d;
        };
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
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
                TraceView view{[sif] { sif->tmrSifDisp_Timer(); }, [sif] { return sif->pbxSpec->stale(); },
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
                TraceView view{[asif] { asif->tmrAsifDisp_Timer(); }, [asif] { return asif->pbxSpec->stale(); },
                               asif->pbxSpec, {0x80FF80}, "CtlASIF"};
                body(&view);
                QTest::mouseClick(asif->btnOK, Qt::LeftButton);
            });
            return;
        }
        windows->ShowDisplay(mode);
        if (mode == 1) {
            TraceView view{[this] { coef->tmrCoeffDisp_Timer(); }, [this] { return coef->pbxCoef->state().stale; },
                           coef->pbxCoef, {analysis::CoefTraceColour}, "FrmCoeffDisp"};
            body(&view);
        } else if (mode == 2) {
            TraceView view{[this] { analyser->tmrSpecDisp_Timer(); }, [this] { return analyser->pbxSpec->state().stale; },
                           analyser->pbxSpec, {analysis::Trace1Colour, analysis::Trace2Colour}, "SpecDisp"};
            body(&view);
        } else {
            body(nullptr);
        }
        windows->ShowDisplay(0);
    }

    void expectLook(TraceView* view, bool stale)
    {
        if (!view)
            return;
        view->redraw();
        EXPECT_EQ(view->markedStale(), stale);
        const int bright = pixelsIn(*view->plot, view->liveColours);
        if (!stale) {
            EXPECT_GT(bright, 0);
            return;
        }
        EXPECT_EQ(bright, 0);
        const QString shots = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
        QDir().mkpath(shots);
        view->plot->window()->grab().save(shots + "/" + view->name + "_no_reply.png");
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
            exchanges(4);
            window->tmrIcon_Timer();
            EXPECT_EQ(statusText(), Linked);
            expectLook(view, false);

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
            expectLook(view, true);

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
            expectLook(view, false);
            device::setPort(&fastPort);
        });
        master::State().EqLceMonitor = 0;
    }
    EXPECT_TRUE(shown.empty()) << shown.front().title;
}

} // namespace
