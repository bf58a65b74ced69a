// The report's ASIF graph in the running program over the simulated unit: a trace the ASIF window
// read before a step that may change the slot's filter never reaches the paper. Connected, the
// report reads the trace the unit runs after the step; offline, the frame says that it has none.
#include "menus/menus_fixture.h"
#include "printing/recording_surface.h"
#include "report/report_fixture.h"
#include "spectral/spectral_program_fixture.h"

#include "analysis/printing/report_graphs.h"
#include "analysis/report/program_report_print.h"
#include "device/polls.h"
#include "panels/spectral/ctl_asif.h"
#include "settings/dialogs/setup_dialogs.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

namespace reporttest {
namespace {

using printtest::PrintOp;
using printtest::RecordingSurface;

// Trace A, read before the step: flat at its peak of -20 dB. Trace B, what the unit runs after
// it: peak -30 dB, line k at (k mod 3) x 51 steps of 100 / 255 dB below it, that is 0, 20 and
// 40 dB down.
constexpr float PeakA = -20;
constexpr float PeakB = -30;

std::array<uint8_t, 513> levelsA()
{
    std::array<uint8_t, 513> a{};
    a.fill(0);
    return a;
}

std::array<uint8_t, 513> levelsB()
{
    std::array<uint8_t, 513> b{};
    for (std::size_t k = 0; k < b.size(); ++k)
        b[k] = static_cast<uint8_t>((k % 3) * 51);
    return b;
}

// Trace B on the printed axis of 100 dB: its top lies at -15 dB (15 dB above the peak, a multiple
// of 5 dB), 27.65 twips a dB below the plot's top at 100: 0 dB down at 100 + 15 x 27.65 = 514.75,
// 20 dB down at 1067.75, 40 dB down at 1620.75.
double printedYOfB(int line)
{
    const double below[] = {15, 35, 55};
    return 100 + below[line % 3] * 27.65;
}

class ReportAsifGraph : public ReportFixture {
protected:
    testsupport::TempDir folder;
    settings::ConfigModel& m = settings::Model();
    int16_t slot = 1;

    // The slot an ASIF stage in the channel mode, a setup file and an ASIF memory of it stored.
    void setUpSlot(int16_t channels, int16_t asifSlot)
    {
        slot = asifSlot;
        m.WorkingFolder = folder.path().string();
        window->cmbConfig->setCurrentIndex(channels);
        window->cmbBandwidth->setCurrentIndex(0);
        window->cmbBroadband[slot]->setCurrentIndex(settings::bbAsif);
        ASSERT_EQ(m.BbType[slot], settings::bbAsif);
        settle();
        auto saved = std::make_unique<settings::ConfigModel>(m);
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*saved, (folder / "same.jvx").string(), 0));
        whileOpenAsif([&](panels::CtlASIF& asif) {
            spectraltest::answerMemSelect(&asif, "mine");
            QTest::mouseClick(asif.btnStore, Qt::LeftButton);
        });
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / "mine.asf"));
        settle();
    }

    void whileOpenAsif(const std::function<void(panels::CtlASIF&)>& body)
    {
        whileOpen(window->btnBroadbandConfig[slot], [&](panels::ConfigWindow& w) {
            auto* asif = qobject_cast<panels::CtlASIF*>(&w);
            ASSERT_NE(asif, nullptr);
            body(*asif);
        });
    }

    // The ASIF window's filter view reads trace A from the unit and keeps it.
    void readTraceA()
    {
        const std::array<uint8_t, 513> a = levelsA();
        unit->setAsifTrace(PeakA, a);
        whileOpenAsif([&](panels::CtlASIF& asif) {
            asif.optDisplay[1]->click();
            const device::StatusData& st = device::Status();
            ASSERT_TRUE(tickUntil([&] { return st.AsifTrace && st.AsifTrace->slot == slot && st.AsifTrace->peak == PeakA; },
                                  "trace A kept"));
            asif.optDisplay[0]->click();
        });
        settle();
    }

    // File > Open of the setup stored, through the dialog.
    void openSetup()
    {
        menustest::onModal<settings::dialogs::RecSet>([](settings::dialogs::RecSet& d) {
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), "same.jvx");
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
        window->mnuOpen->trigger();
    }

    void recallInTheAudioView()
    {
        whileOpenAsif([&](panels::CtlASIF& asif) {
            ASSERT_TRUE(asif.optDisplay[0]->isChecked());
            spectraltest::answerMemSelect(&asif, "mine");
            QTest::mouseClick(asif.btnRecall, Qt::LeftButton);
        });
    }

    // The report's graph of the slot, printed as the report prints it.
    RecordingSurface printGraph()
    {
        RecordingSurface surface;
        analysis::ProgramReportGraphs graphs(*window);
        EXPECT_TRUE(graphs.Asif(surface, slot));
        return surface;
    }
};

// The solid lines after the dotted grid, y from the graph's origin.
std::vector<PrintOp> curveOf(const RecordingSurface& printed, double& originY)
{
    originY = printed.lines().at(0).y - 90;  // the frame's left edge starts 90 below the origin
    std::vector<PrintOp> found;
    bool afterGrid = false;
    for (const PrintOp& op : printed.lines()) {
        afterGrid = afterGrid || op.style == analysis::LineStyle::Dotted;
        if (afterGrid && op.style == analysis::LineStyle::Solid)
            found.push_back(op);
    }
    return found;
}

void expectTraceB(const RecordingSurface& printed)
{
    double y = 0;
    const std::vector<PrintOp> curve = curveOf(printed, y);
    ASSERT_EQ(curve.size(), 459u);
    EXPECT_DOUBLE_EQ(curve[0].y - y, printedYOfB(0));
    for (int k = 1; k <= 459; ++k)
        ASSERT_NEAR(curve[std::size_t(k - 1)].y2 - y, printedYOfB(k), 1e-3) << "line " << k;
    ASSERT_FALSE(printed.texts().empty());
    EXPECT_EQ(printed.texts()[0].text, "-15");
    EXPECT_EQ(printed.find(analysis::AsifNoTraceText), nullptr);
}

void expectNote(const RecordingSurface& printed)
{
    double y = 0;
    EXPECT_TRUE(curveOf(printed, y).empty());
    std::vector<PrintOp> texts = printed.texts();
    std::erase_if(texts, [](const PrintOp& t) { return t.text.empty(); });  // the line ends
    ASSERT_EQ(texts.size(), 1u) << "no level or frequency label";
    EXPECT_EQ(texts[0].text, "No filter trace read from the unit");
}

TEST_F(ReportAsifGraph, ATraceReadBeforeAStepThatMayChangeTheFilterIsNeverPrinted)
{
    struct Mode {
        const char* name;
        int16_t channels;
        int16_t slot;
    };
    const Mode modes[] = {{"Mono slot 1", settings::cmMono, 1}, {"Stereo Independent slot 2", settings::cmStereoIndependent, 2}};
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"bandwidth change", [&] { window->cmbBandwidth->setCurrentIndex(m.BandwidthIndex == 0 ? 2 : 0); }},
        {"File > Open", [&] { openSetup(); }},
        {"Clear", [&] { whileOpenAsif([](panels::CtlASIF& asif) { asif.btnClear->Click(); }); }},
        {"type change away and back",
         [&] {
             window->cmbBroadband[slot]->setCurrentIndex(settings::bbNoiseReducer);
             settle();
             window->cmbBroadband[slot]->setCurrentIndex(settings::bbAsif);
         }},
        {".asf recall in the audio view", [&] { recallInTheAudioView(); }},
    };
    startWithWindows(true);
    settle();
    const std::array<uint8_t, 513> b = levelsB();
    for (const Mode& mode : modes) {
        setUpSlot(mode.channels, mode.slot);
        for (const Step& step : steps) {
            for (bool connected : {true, false}) {
                SCOPED_TRACE(std::string(mode.name) + ", " + step.name + (connected ? ", connected" : ", offline"));
                readTraceA();
                if (!connected)
                    window->mnuDisconnect->trigger();
                step.act();
                if (connected)
                    settle();
                EXPECT_FALSE(device::Status().AsifTrace.has_value()) << "trace A kept after the step";
                ASSERT_EQ(m.BbType[slot], settings::bbAsif);
                unit->setAsifTrace(PeakB, b);
                if (connected) {
                    received();
                    expectTraceB(printGraph());
                    const std::string asked = "125:" + std::to_string(100 * 256 + slot - 1);
                    const std::vector<std::string> log = received();
                    EXPECT_NE(std::find(log.begin(), log.end(), asked), log.end()) << asked;
                } else {
                    expectNote(printGraph());
                    window->mnuConnect->trigger();
                    ASSERT_NE(device::Link().Connected, 0);
                    settle();
                }
            }
        }
    }
}

// Offline, with no trace ever read, the frame holds the note and no labels.
TEST_F(ReportAsifGraph, OfflineWithoutATraceTheFrameSaysSo)
{
    startWithWindows(false);
    ASSERT_EQ(device::Link().Connected, 0);
    m.BbType[1] = settings::bbAsif;
    showModel();
    expectNote(printGraph());
}

} // namespace
} // namespace reporttest
