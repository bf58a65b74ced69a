// Offline, the analyser and the coefficient display show only what they read from the unit, on
// screen and on the printed page. After a start without the unit nothing was read: no trace, no
// marker value, and a note that says so. After Disconnect the data read earlier stays, dimmed
// under its note, with its readouts. After Disconnect and a bandwidth change the old data belongs
// to another frequency axis: neither drawn nor read out at the new frequencies.
#include "main/display_windows.h"
#include "main/main_fixture.h"
#include "printing/recording_surface.h"

#include "analysis/coef_graph.h"
#include "analysis/frm_coeff_disp.h"
#include "analysis/printing/page_context_source.h"
#include "analysis/spec_disp.h"
#include "analysis/spectrum_plot.h"
#include "common/widgets/numeric_box.h"
#include "main/config_windows.h"
#include "panels/panel_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using printtest::PrintOp;
using printtest::RecordingSurface;

constexpr uint8_t Trace1Level = 100;  // 92 steps below 0 dB: -34.8 dB, 49.7 % down the plot
constexpr uint8_t Trace2Level = 150;  // 42 steps below 0 dB: -15.9 dB, 22.7 % down the plot
constexpr int32_t Tap = 0x200000;     // 0.25: 37.5 % down the graph at zoom 1x
constexpr int Taps = 1024;

// Pixels in a band three rows high around fraction fy of widget's height, between fractions
// x0 and x1 of its width, that are neither black nor the grid's grey: what a trace left there.
int tracePixels(QWidget& widget, double x0, double x1, double fy)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int y = static_cast<int>(fy * image.height());
    int count = 0;
    for (int row = std::max(y - 1, 0); row <= std::min(y + 1, image.height() - 1); ++row)
        for (int x = static_cast<int>(x0 * image.width()); x < static_cast<int>(x1 * image.width()); ++x) {
            const QRgb rgb = image.pixel(x, row) & 0xFFFFFF;
            count += rgb != 0x000000 && rgb != 0x808080;
        }
    return count;
}

using maintest::pixelsIn;

enum class Before { StartWithoutTheUnit, DisconnectAfterReading, DisconnectThenBandwidth };

class UnreadDisplays : public maintest::DisplayWindowsFixture {
protected:
    // Back to a program not yet started.
    void restart()
    {
        windows.reset();
        device::DisconnectLorn(false);
        services.reset();
        window.reset();
        unit.reset();
        analyser = nullptr;
        coef = nullptr;
        freshProgramState();
    }

    // The program with both display windows and stage 1 an adaptive filter of 1024 taps: on the
    // simulated unit, whose spectra and taps are flat, or on a port that is not there.
    void startProgram(bool withUnit)
    {
        if (withUnit) {
            unitsim::SimulatedUnit& u = attachUnit();
            u.setSpectrumSource([](int trace) {
                std::array<uint8_t, 512> flat{};
                flat.fill(trace == 2 ? Trace2Level : Trace1Level);
                return flat;
            });
        } else {
            mapCom1("/nonexistent/brimvalex-tty");
        }
        startWithDisplays();
        window->show();
        shown.clear();
        settings::ConfigModel& m = settings::Model();
        m.StageType[1] = settings::ftOneChAdaptive;
        m.OneChFilterSize[1] = Taps;
        m.StageAdapt[1] = 0;
        window->optNumFilters[1]->click();
        if (withUnit) {
            settleTicks();
            // What the unit holds in stage 1's block once the configuration is sent.
            unit->setCoefficients(1, std::vector<int32_t>(Taps, Tap));
        }
        m.SpecSettings.traceSelect = settings::tcBoth;
        analyser->chkYellowTrace->setChecked(true);
        analyser->chkBlueTrace->setChecked(true);
    }

    // The display shown from the main window, its marker placed, and what `before` asks done.
    void prepare(Before before, int16_t display)
    {
        startProgram(before != Before::StartWithoutTheUnit);
        windows->ShowDisplay(display);
        if (display == 2)
            paneltest::PanelFixture::typeAndEnter(analyser->txtMarkerFreq, "1000");
        else
            paneltest::PanelFixture::typeAndEnter(coef->txtMarkerCoef, "2");
        if (before == Before::StartWithoutTheUnit)
            return;
        // The display's timer runs between the ticks, as it does while shown.
        ASSERT_TRUE(tickUntil(
            [&] {
                const device::StatusData& s = device::Status();
                if (display == 2) {
                    analyser->tmrSpecDisp_Timer();
                    return s.SpecTrace1Data[300] == Trace1Level && s.SpecTrace2Data[300] == Trace2Level;
                }
                coef->tmrCoeffDisp_Timer();
                return s.CoefBuffer[2] == Tap;
            },
            "the display's data read"));
        window->mnuDisconnect->trigger();
        ASSERT_EQ(device::Link().Connected, 0);
        if (before == Before::DisconnectThenBandwidth) {
            ASSERT_EQ(window->cmbBandwidth->currentText().toStdString(), "3.2 kHz");
            window->cmbBandwidth->setCurrentIndex(5);
            ASSERT_EQ(window->cmbBandwidth->currentText().toStdString(), "16 kHz");
        }
    }

    // The page the display's Print button prints.
    RecordingSurface printedPage(int16_t display)
    {
        RecordingSurface page;
        const analysis::PageContext context = analysis::CurrentPageContext(*window);
        if (display == 2)
            EXPECT_TRUE(analysis::PrintSpectrumAnalyzer(page, context, analyser->PageView(), true));
        else
            EXPECT_TRUE(analysis::PrintCoefficientDisplay(page, context, coef->PageView(), true));
        return page;
    }
};

TEST_F(UnreadDisplays, OfflineADisplayShowsOnlyWhatItReadAndSaysWhat)
{
    const std::string neverSpectrum = "Not connected: no spectrum read from the unit";
    const std::string neverTaps = "Not connected: no coefficients read from the unit";
    const std::string earlier = "Not connected: data read earlier";
    const std::string otherRate = "Not connected: spectrum read at another bandwidth, not shown";
    struct Case {
        const char* name;
        Before before;
        int16_t display;    // 2 the analyser, 1 the coefficient display
        std::string note;   // in the plot, and in each graph of the page
        bool drawn;         // the traces, dimmed; never in their live colours
        std::vector<std::string> readouts;  // the marker's: Trace 1 and 2, or the tap's value
        std::vector<std::string> printed;   // the page's marker readouts
    };
    // The marker at 1000 Hz stands on line 142: 143 x 7200 / 1024 = 1005 Hz at 3.2 kHz and
    // 143 x 36000 / 1024 = 5027 Hz at 16 kHz. Coefficient 2 lies 2 / 7200 s = 0.278 ms in at
    // 3.2 kHz, 2 / 36000 s = 0.056 ms at 16 kHz.
    const Case cases[] = {
        {"analyser, start without the unit", Before::StartWithoutTheUnit, 2, neverSpectrum, false, {"", ""},
         {"Freq: 1005 Hz", "Freq: 1005 Hz"}},
        {"analyser, Disconnect after a reading", Before::DisconnectAfterReading, 2, earlier, true, {"-34.8", "-15.9"},
         {"Freq: 1005 Hz    Mag: -15.9 dB", "Freq: 1005 Hz    Mag: -34.8 dB"}},
        {"analyser, Disconnect then 16 kHz", Before::DisconnectThenBandwidth, 2, otherRate, false, {"", ""},
         {"Freq: 5027 Hz", "Freq: 5027 Hz"}},
        {"coefficient display, start without the unit", Before::StartWithoutTheUnit, 1, neverTaps, false, {""},
         {"Time: 0.278 msec  (Coeff # 2)"}},
        {"coefficient display, Disconnect after a reading", Before::DisconnectAfterReading, 1, earlier, true,
         {"0.2500"}, {"Time: 0.278 msec  (Coeff # 2)  Value: 0.2500"}},
        // The new configuration starts the display afresh: the taps of the old rate are gone.
        {"coefficient display, Disconnect then 16 kHz", Before::DisconnectThenBandwidth, 1, neverTaps, false, {""},
         {"Time: 0.056 msec  (Coeff # 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        prepare(c.before, c.display);
        ASSERT_EQ(device::Link().Connected, 0);

        // The screen.
        std::optional<std::string> note;
        std::vector<std::string> readouts;
        QWidget* plot = nullptr;
        std::vector<uint32_t> live;
        if (c.display == 2) {
            analyser->tmrSpecDisp_Timer();
            note = analyser->pbxSpec->state().note;
            readouts = {analyser->lblTrace1Mag->text().toStdString(), analyser->lblTrace2Mag->text().toStdString()};
            plot = analyser->pbxSpec;
            live = {analysis::Trace1Colour, analysis::Trace2Colour};
        } else {
            coef->tmrCoeffDisp_Timer();
            note = coef->pbxCoef->state().note;
            readouts = {coef->lblMarkerValue->text().toStdString()};
            plot = coef->pbxCoef;
            live = {analysis::CoefTraceColour};
        }
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(readouts, c.readouts);
        EXPECT_EQ(pixelsIn(*plot, live), 0) << "offline nothing is drawn as live";
        EXPECT_GT(pixelsIn(*plot, {0xC0C0C0}), 0) << "the note";
        // Left of the first grid column, where neither the marker nor the note stands.
        const std::vector<double> rows = c.display == 2 ? std::vector<double>{0.497, 0.227} : std::vector<double>{0.375};
        for (double row : rows)
            EXPECT_EQ(tracePixels(*plot, 0.02, 0.10, row) > 0, c.drawn) << "the trace " << row << " down";

        // The page: the same note in each graph, the readouts only of what is drawn.
        const RecordingSurface page = printedPage(c.display);
        std::vector<std::string> notes;
        std::vector<std::string> printed;
        for (const PrintOp& t : page.texts()) {
            if (t.text == c.note)
                notes.push_back(t.text);
            if (t.text.rfind("Freq:", 0) == 0 || t.text.rfind("Time:", 0) == 0)
                printed.push_back(t.text);
            EXPECT_EQ(t.text.find("Not connected"), t.text == c.note ? 0u : std::string::npos) << t.text;
        }
        EXPECT_EQ(notes, std::vector<std::string>(c.printed.size(), c.note));
        EXPECT_EQ(printed, c.printed);
        // The analyser's graphs: 17 lines of frame and grid, the marker, and 460 of a trace; the
        // coefficient graph: 14 of frame and grid, the marker, and the step curve of 1024 taps.
        const std::size_t lines = page.lines().size();
        if (c.display == 2)
            EXPECT_EQ(lines, 2u * (17u + 1u + (c.drawn ? 460u : 0u)));
        else if (c.drawn)
            EXPECT_GT(lines, 15u + 1024u);
        else
            EXPECT_EQ(lines, 15u);
    }
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
}

} // namespace
