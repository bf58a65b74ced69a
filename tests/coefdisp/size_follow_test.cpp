// The coefficient display follows the size of the stage it shows, whatever changed it: a ".cof"
// recalled in the adaptive window without a refit (its stage keeps its DSP stages), and a size the
// display learns of only at its next redraw, print or report. The span list then ends with the
// new size and selects it, the time axis and the marker keep within it, and no tap of the old
// filter is drawn or printed. At 8 kHz (18000 Hz) a coefficient lasts 1 / 18 ms.
#include "coefdisp/coef_fixture.h"
#include "printing/pdf_fixture.h"
#include "printing/recording_surface.h"

#include "analysis/report/program_report_print.h"
#include "panels/adaptive/adaptive_panels.h"
#include "settings/dialogs/mem_select.h"
#include "support/cof_memory.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int Stage = 2;
constexpr int32_t OldTap = 5000;  // every tap of the filter the stage had

class SizeFollow : public coeftest::CoefDisplayTest {
protected:
    testsupport::TempDir folder;

    // Mono, two stages at 8 kHz, stage 2 a 1-channel adaptive filter of the given size whose
    // old taps the display shows, the marker typed onto a coefficient.
    void showStage(int size, int typedMarker)
    {
        master::MasterControl& w = startProgram();
        settings::ConfigModel& m = settings::Model();
        m.WorkingFolder = folder.path().string();
        w.cmbBandwidth->setCurrentIndex(3);
        w.optNumFilters[1]->click();
        w.cmbFilter[Stage]->setCurrentIndex(settings::ftOneChAdaptive);
        m.OneChFilterSize[Stage] = static_cast<int16_t>(size);
        config::ConfigureDevice(true);
        w.ConfigMasterControl();
        settleTicks();
        ASSERT_EQ(config::Device().StageLastTap[Stage], size - 1);
        ASSERT_EQ(config::Limits().SampleRate, 18000.0f);
        unit->setCoefficients(Stage, std::vector<int32_t>(8192, OldTap));
        windows->ShowDisplay(1);
        coef->cmbFilter->setCurrentIndex(Stage - 1);
        ASSERT_EQ(master::State().CoefDisplayFilter, Stage - 1);
        ASSERT_EQ(coef->cmbNumCoeffs->currentText(), QString::number(size));
        typeAndEnter(coef->txtMarkerCoef, QString::number(typedMarker));
        // What the poll has read of the old filter.
        setBuffer([](int) { return OldTap; });
        stopPolls();
    }

    // Polls only where the test ticks: none may read the unit while it is being recalled into.
    void stopPolls() { window->tmrBargraph.stop(); }

    // The stage's window beside the display: Recall with the memory's name typed into the dialog.
    void recall(const std::string& name)
    {
        windows->btnConfig_Click(master::StageKind::General, Stage);
        QPointer<panels::ConfigWindow> cw = windows->ActiveConfigForm();
        auto* adaptive = qobject_cast<panels::AdaptivePanel*>(cw.data());
        ASSERT_NE(adaptive, nullptr);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<settings::dialogs::MemSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->txtFileName()->setFocus();
            dlg->txtFileName()->clear();
            QTest::keyClicks(dlg->txtFileName(), QString::fromStdString(name));
            QTest::keyClick(dlg->txtFileName(), Qt::Key_Return);
            answered = true;
        });
        QTest::mouseClick(adaptive->btnRecall, Qt::LeftButton);
        stopPolls();
        ASSERT_TRUE(answered);
        QTest::mouseClick(adaptive->btnOK, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return cw.isNull(); }));
        stopPolls();
    }

    static bool holdsOldTap()
    {
        for (int i = 0; i < analysis::MaxCoefficients; ++i)
            if (device::Status().CoefBuffer[i] == OldTap)
                return true;
        return false;
    }

    // The coefficient page as the report prints it.
    printtest::RecordingSurface reportPage()
    {
        printtest::RecordingSurface page;
        analysis::ProgramReportGraphs graphs(*window);
        EXPECT_TRUE(graphs.ShowsCoefficients(Stage));
        EXPECT_TRUE(graphs.Coefficients(page));
        return page;
    }

    // Ordinates of the printed curve's level segments (each a coefficient's width, under 100
    // twips here): one for each coefficient drawn.
    static std::vector<double> curveLevels(const printtest::RecordingSurface& page)
    {
        std::vector<double> ys;
        for (const printtest::PrintOp& op : page.lines())
            if (op.style == analysis::LineStyle::Solid && op.y == op.y2 && op.x2 > op.x && op.x2 - op.x < 100)
                ys.push_back(op.y);
        return ys;
    }
};

struct RecallCase {
    const char* name;
    int from, to;        // the stage's size before and after the recall
    int typedMarker;     // the marker typed before
    int marker;          // where it stands afterwards
    QStringList list;    // the span list afterwards
    const char* right;   // the right time label: size / 18000 s
};

const RecallCase recallCases[] = {
    {"1024_to_208_marker_70", 1024, 208, 70, 70, {"32", "64", "128", "208"}, "11.556 msec"},
    {"1024_to_208_marker_700", 1024, 208, 700, 207, {"32", "64", "128", "208"}, "11.556 msec"},
    {"100_to_208_marker_70", 100, 208, 70, 70, {"32", "64", "128", "208"}, "11.556 msec"},
    {"100_to_208_marker_700", 100, 208, 700, 99, {"32", "64", "128", "208"}, "11.556 msec"},
    {"208_to_1024_marker_70", 208, 1024, 70, 70, {"32", "64", "128", "256", "512", "1024"}, "56.889 msec"},
    {"208_to_1024_marker_700", 208, 1024, 700, 207, {"32", "64", "128", "256", "512", "1024"}, "56.889 msec"},
};

class RecallWithoutRefit : public SizeFollow, public ::testing::WithParamInterface<RecallCase> {};

TEST_P(RecallWithoutRefit, TheDisplayTakesTheRecalledSize)
{
    const RecallCase& c = GetParam();
    showStage(c.from, c.typedMarker);
    std::vector<int32_t> recalled(static_cast<std::size_t>(c.to));
    for (int i = 0; i < c.to; ++i)
        recalled[static_cast<std::size_t>(i)] = 1000 + i;
    testsupport::WriteCofMemory(folder / "recalled.cof", static_cast<int16_t>(c.to), Stage, recalled);
    recall("recalled.cof");
    ASSERT_EQ(settings::Model().OneChFilterSize[Stage], c.to);
    ASSERT_EQ(config::Device().StageLastTap[Stage], c.to - 1);
    // No refit: the stage's block alone was resized (mono block 2: bit 6).
    ASSERT_EQ(unit->lastValue(89).value_or(-1), 64);

    EXPECT_EQ(coef->cmbFilter->currentText(), "Filter 2");
    EXPECT_EQ(items(coef->cmbNumCoeffs), c.list);
    EXPECT_EQ(coef->cmbNumCoeffs->currentIndex(), c.list.size() - 1);
    EXPECT_EQ(coef->lblTimeSpan[0]->text(), "0.000 msec");
    EXPECT_EQ(coef->lblTimeSpan[1]->text(), c.right);
    EXPECT_EQ(coef->GetGraphStartCoef(), 0);
    EXPECT_EQ(coef->GetMarkerOffset(), c.marker);
    EXPECT_EQ(coef->txtMarkerCoef->text(), QString::number(c.marker));
    EXPECT_FALSE(holdsOldTap()) << "the old filter's taps are dropped";

    // Nothing of the new size read yet: no curve, and the graph says so.
    const printtest::RecordingSurface page = reportPage();
    EXPECT_NE(page.find("# of Coefs Displayed: " + std::to_string(c.to)), nullptr);
    EXPECT_TRUE(curveLevels(page).empty());
    EXPECT_NE(page.find("Waiting for the unit's coefficients"), nullptr);

    // The poll fills the graph with the recalled taps, and only with them.
    auto read = [](int k) { return device::Status().CoefBuffer[k] == 1000 + k; };
    for (int n = 0; n < 200 && !(read(c.marker) && read(c.to - 1)); ++n)
        tick();
    EXPECT_EQ(device::Status().CoefBuffer[c.to - 1], 1000 + c.to - 1);
    EXPECT_EQ(device::Status().CoefBuffer[c.marker], 1000 + c.marker);
    EXPECT_FALSE(holdsOldTap());
    EXPECT_EQ(curveLevels(reportPage()).size(), static_cast<std::size_t>(c.to));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecallWithoutRefit, ::testing::ValuesIn(recallCases),
                         [](const ::testing::TestParamInfo<RecallCase>& info) { return std::string(info.param.name); });

// A size the display was not told of: its next redraw, print or report page already counts it.
enum class Way { Report, Print, Redraw };

struct UntoldCase {
    const char* name;
    Way way;
};

const UntoldCase untoldCases[] = {{"report", Way::Report}, {"print", Way::Print}, {"redraw", Way::Redraw}};

class UntoldSize : public SizeFollow, public ::testing::WithParamInterface<UntoldCase> {
protected:
    // The number of coefficients the way shows or prints.
    std::string countShown()
    {
        switch (GetParam().way) {
        case Way::Report: {
            const printtest::RecordingSurface page = reportPage();
            for (const printtest::PrintOp& op : page.texts())
                if (op.text.rfind("# of Coefs Displayed: ", 0) == 0)
                    return op.text.substr(std::string("# of Coefs Displayed: ").size());
            return "no count";
        }
        case Way::Print: {
            printtest::PdfOutput out;
            QTest::mouseClick(coef->btnPrint, Qt::LeftButton);
            const std::string text = out.plainText();
            return text.find("# of Coefs Displayed: 208") != std::string::npos ? std::string("208") : text;
        }
        case Way::Redraw: coef->tmrCoeffDisp_Timer(); return coef->cmbNumCoeffs->currentText().toStdString();
        }
        return "no way";
    }
};

TEST_P(UntoldSize, IsCountedAtTheNextUse)
{
    showStage(100, 70);
    // No redraw of its own in between.
    coef->tmrCoeffDisp.stop();
    config::Device().StageLastTap[Stage] = 207;
    EXPECT_EQ(countShown(), "208");
    EXPECT_EQ(items(coef->cmbNumCoeffs), QStringList({"32", "64", "128", "208"}));
    EXPECT_EQ(coef->cmbNumCoeffs->currentText(), "208");
    EXPECT_EQ(coef->lblTimeSpan[1]->text(), "11.556 msec");
    EXPECT_EQ(coef->GetMarkerOffset(), 70);
    EXPECT_FALSE(holdsOldTap());
}

INSTANTIATE_TEST_SUITE_P(Ways, UntoldSize, ::testing::ValuesIn(untoldCases),
                         [](const ::testing::TestParamInfo<UntoldCase>& info) { return std::string(info.param.name); });

} // namespace
