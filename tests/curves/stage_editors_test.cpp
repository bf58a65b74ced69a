// The hi-res graphic (CtlHiRes) and spectral graphic (CtlEDGE) windows in the running program,
// opened from their Config buttons over the main window connected to the simulated unit and
// driven by mouse events on their graph box: readouts, buttons, the immediate send of a
// finished curve, auto-activation, and ticks that run in the middle of a drawing.
#include "curve_fixture.h"

#include "config/stage_mapping.h"
#include "device/coef_packing.h"
#include "panels/curves/edge_drop.h"
#include "panels/curves/hires_panels.h"

#include <cmath>

namespace {

using curvetest::CurveFixture;
using panels::CurveEditor;

int countOf(const std::vector<std::string>& log, const std::string& item)
{
    return static_cast<int>(std::count(log.begin(), log.end(), item));
}

struct Editor {
    const char* window;
    int transform;  // taps designed from the curve
    int block;      // where the unit keeps them
    int16_t n;
    const char* topReadout;  // frequency at the right edge, bandwidth index 0
    std::vector<std::string> groups;  // the coefficient groups one design sends
    float* (*row)();
    int16_t& (*pending)();
};

float* hiResRow() { return &settings::Model().HiResCurve(1, 0); }
float* spectralRow() { return &settings::Model().SpectralCurve(1, 0); }
int16_t& buildRequested() { return config::Device().BuildRequested[1]; }
int16_t& eqChanged() { return config::Device().EqChanged[1]; }

const Editor hiRes{"CtlHiRes", 1024, 1, 459, "3227", {"90:0", "90:1", "90:2", "90:3"}, hiResRow, buildRequested};
const Editor edge{"CtlEDGE", 256, 9, 114, "3206", {"90:32768"}, spectralRow, eqChanged};

class StageEditors : public CurveFixture {
protected:
    // Makes stage 1 (general or equaliser) of the editor's type, switched out.
    common::GraphicButton* makeStage(const Editor& e)
    {
        master::MasterControl& w = *window;
        const bool general = &e == &hiRes;
        if (general)
            w.cmbFilter[1]->setCurrentIndex(settings::ftHiResGraphic);
        else
            w.cmbEq[1]->setCurrentIndex(settings::eqSpectralGraphic);
        common::GraphicButton* active = general ? w.btnFilterActive[1] : w.btnEqActive[1];
        if (active->Value() != 0)
            active->Click();
        settle();
        return active;
    }

    // Makes the stage and gives it a saw-tooth curve, 0 dB down by 1 dB a point, over again every
    // period points; the curve as set.
    std::vector<float> makeStageWithSawTooth(const Editor& e, int period)
    {
        makeStage(e);
        float* row = e.row();
        for (int k = 0; k <= e.n; ++k)
            row[k] = -static_cast<float>(k % period);
        return std::vector<float>(row, row + e.n + 1);
    }

    void open(const Editor& e, const std::function<void(CurveEditor&)>& body)
    {
        common::GraphicButton* config = &e == &hiRes ? window->btnFilterConfig[1] : window->btnEqConfig[1];
        whileOpen<CurveEditor>([config] { config->Click(); }, [&](CurveEditor& w) {
            EXPECT_EQ(w.objectName().toStdString(), e.window);
            body(w);
        });
    }

    // The unit holds the taps designed last, and they are finite.
    void expectUnitHoldsTheDesign(const Editor& e)
    {
        const std::vector<int32_t> taps = unit->coefficients(e.block);
        for (int k = 0; k < e.transform; ++k) {
            ASSERT_TRUE(std::isfinite(config::Device().BlockCoefs(e.block, k))) << k;
            ASSERT_EQ(taps[k], device::CoefWordFromSingle(config::Device().BlockCoefs(e.block, k))) << k;
        }
    }

    void expectSentOnce(const Editor& e, const std::vector<std::string>& log)
    {
        for (const std::string& g : e.groups)
            EXPECT_EQ(countOf(log, g), 1) << g;
        EXPECT_EQ(e.pending(), 0);
        expectUnitHoldsTheDesign(e);
    }

    static void expectDrawingButtons(CurveEditor& w, bool drawing)
    {
        for (common::GraphicButton* b : {w.btnNew, w.btnEdit, w.btnNormalize, w.btnStore, w.btnRecall, w.btnOK}) {
            EXPECT_EQ(b->isVisible(), !drawing) << b->objectName().toStdString();
            EXPECT_EQ(b->isEnabled(), !drawing) << b->objectName().toStdString();
        }
        EXPECT_EQ(w.btnAbort->isVisible(), drawing);
    }
};

TEST_F(StageEditors, ReadoutsAndBandwidthAtBothEndsOfTheRange)
{
    struct Case {
        int16_t bandwidthIndex;
        const char* bandwidth;
    };
    startWithUnit();
    for (const Case c : {Case{0, "3234"}, Case{5, "16172"}}) {
        window->cmbBandwidth->setCurrentIndex(c.bandwidthIndex);
        settle();
        for (const Editor* e : {&hiRes, &edge}) {
            SCOPED_TRACE(std::string(e->window) + " " + c.bandwidth);
            makeStage(*e);
            // A hidden load (the report's read of Bandwidth) marks nothing.
            clearMarksAndCountdown();
            master::State().CurrentStage = 1;
            master::State().CurrentEq = 1;
            std::unique_ptr<panels::ConfigWindow> hidden =
                master::NewConfigWindow(e == &hiRes ? master::StageKind::General : master::StageKind::Equalizer,
                                        int16_t{e == &hiRes ? int16_t{settings::ftHiResGraphic} : int16_t{settings::eqSpectralGraphic}});
            hidden->Load();
            EXPECT_EQ(hidden->findChild<QLabel*>("Bandwidth")->text().toStdString(), c.bandwidth);
            hidden->Unload();
            EXPECT_TRUE(nothingMarked());
            open(*e, [&](CurveEditor& w) {
                EXPECT_EQ(w.Bandwidth->text().toStdString(), c.bandwidth);
                EXPECT_EQ(readoutX(w), "-----");
                EXPECT_EQ(readoutY(w), "----");
                moveOver(w, 6900, 890);
                if (c.bandwidthIndex == 0) {
                    EXPECT_EQ(readoutX(w), e->topReadout);
                }
                EXPECT_EQ(readoutY(w), "0.0");
                const std::string top = readoutX(w);
                moveOver(w, 8000, 890);
                EXPECT_EQ(readoutX(w), top);
                EXPECT_EQ(w.FilterDisplay->CursorX(), 6900.0f);
                moveOver(w, 0, 890);
                EXPECT_EQ(readoutX(w), "0");
                EXPECT_EQ(w.FilterDisplay->CursorX(), 500.0f);
                // A right-button press does not move the readout.
                QTest::mousePress(w.FilterDisplay, Qt::RightButton, {}, pixel(w, 6900, 890));
                EXPECT_EQ(readoutX(w), "0");
                QTest::mouseRelease(w.FilterDisplay, Qt::RightButton, {}, pixel(w, 6900, 890));
            });
            EXPECT_TRUE(nothingMarked());
        }
    }
}

// New, the DC click, one click at the right edge: the fill, one immediate send, the stage switched
// in. Ticks that run during the drawing with the stage's own change pending send the old curve.
TEST_F(StageEditors, AFinishedDrawingIsDesignedAndSentAtOnce)
{
    startWithUnit();
    for (const Editor* e : {&hiRes, &edge}) {
        SCOPED_TRACE(e->window);
        common::GraphicButton* mainActive = makeStage(*e);
        ASSERT_EQ(mainActive->Value(), 0);
        const float* row = e->row();
        open(*e, [&](CurveEditor& w) {
            QTest::mouseClick(w.btnNew, Qt::LeftButton);
            expectDrawingButtons(w, true);
            EXPECT_TRUE(w.DCClickLabel->isVisible());
            // Only the equaliser's button stays, disabled, during New.
            EXPECT_EQ(w.btnFilterActive->isVisible(), e == &edge);
            EXPECT_FALSE(w.btnFilterActive->isEnabled());
            moveOver(w, 4000, 890);
            EXPECT_EQ(readoutX(w), "0");
            EXPECT_EQ(w.FilterDisplay->cursor().shape(), Qt::CrossCursor);
            EXPECT_EQ(w.FilterDisplay->CursorX(), panels::CurveGraph::NoCursor);

            // A pending change of the stage is sent by the tick, from a complete curve.
            e->pending() = -1;
            config::FlagAllStagesChanged(config::Device());
            config::RefreshCountdown() = 5;
            const float dc = dbAt(w, 4000, 890);
            clickGraph(w, 4000, 890);
            EXPECT_TRUE(w.DCClickLabel->isVisible());
            moveOver(w, 5000, 1000);
            EXPECT_FALSE(w.DCClickLabel->isVisible());
            screenshot(w, QString("panel_%1_drawing").arg(e->window));
            std::vector<std::string> log = settle();
            for (int k = 0; k <= e->n; ++k)
                ASSERT_EQ(row[k], 0.0f) << k;
            expectSentOnce(*e, log);

            const float right = dbAt(w, 7000, 1680);
            clickGraph(w, 7000, 1680);
            log = received();
            expectSentOnce(*e, log);
            EXPECT_EQ(row[0], dc);
            EXPECT_EQ(row[e->n], right);
            const float s = (right - dc) / static_cast<float>(e->n);
            for (int k = 1; k < e->n; ++k)
                ASSERT_EQ(row[k], dc + static_cast<float>(k) * s) << k;
            EXPECT_EQ(readoutX(w), e->topReadout);
            screenshot(w, QString("panel_%1").arg(e->window));
            expectDrawingButtons(w, false);
            EXPECT_TRUE(w.btnFilterActive->isVisible());
            // Switched in through the main window's button.
            EXPECT_EQ(mainActive->Value(), 1);
            EXPECT_EQ(w.btnFilterActive->Value(), 1);
            settle();

            // Normalize sends once too.
            QTest::mouseClick(w.btnNormalize, Qt::LeftButton);
            expectSentOnce(*e, received());
            EXPECT_EQ(*std::max_element(row, row + e->n + 1), 0.0f);
        });
    }
}

// New then Abort sends nothing and keeps the change that was pending; so does the close box.
TEST_F(StageEditors, AbortAndCloseRestoreTheCurveAndSendNothing)
{
    startWithUnit();
    for (const Editor* e : {&hiRes, &edge}) {
        SCOPED_TRACE(e->window);
        const std::vector<float> before = makeStageWithSawTooth(*e, 50);
        float* row = e->row();
        open(*e, [&](CurveEditor& w) {
            QTest::mouseClick(w.btnNew, Qt::LeftButton);
            clickGraph(w, 600, 1000);
            clickGraph(w, 3000, 1500);
            e->pending() = -1;
            QTest::mouseClick(w.btnAbort, Qt::LeftButton);
            EXPECT_EQ(sent(), std::vector<std::string>{});
            EXPECT_EQ(e->pending(), -1);
            EXPECT_EQ(std::vector<float>(row, row + e->n + 1), before);
            expectDrawingButtons(w, false);
            e->pending() = 0;

            // Edit, then the close box in the middle of the drawing.
            answerNext<panels::EDGEDrop>([](panels::EDGEDrop& d) {
                d.optDropSelect[3]->click();
                QTest::mouseClick(d.btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(w.btnEdit, Qt::LeftButton);
            // The drop shows in the drawing; the model keeps the curve until the drawing completes.
            EXPECT_EQ(w.drawing().point(1), -16.0f);
            EXPECT_EQ(row[1], -1.0f);
            clickGraph(w, 1000, 0);
            clickGraph(w, 5000, 0);
            w.close();
        });
        EXPECT_EQ(std::vector<float>(row, row + e->n + 1), before);
        EXPECT_EQ(sent(), std::vector<std::string>{});
    }
}

// A full configuration in the middle of an Edit designs the curve the screen showed before it:
// after Abort the unit holds the design of the restored curve, never the lowered one.
TEST_F(StageEditors, FullConfigurationDuringAnEditKeepsTheShownCurve)
{
    startWithUnit();
    for (const Editor* e : {&hiRes, &edge}) {
        SCOPED_TRACE(e->window);
        const std::vector<float> before = makeStageWithSawTooth(*e, 30);
        const float* row = e->row();
        config::ConfigureDevice(true);
        settle();
        const std::vector<int32_t> shownDesign = unit->coefficients(e->block);
        open(*e, [&](CurveEditor& w) {
            answerNext<panels::EDGEDrop>([](panels::EDGEDrop& d) {
                d.optDropSelect[4]->click();  // 20 dB
                QTest::mouseClick(d.btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(w.btnEdit, Qt::LeftButton);
            ASSERT_TRUE(w.drawing().Drawing);
            EXPECT_EQ(w.drawing().point(29), -49.0f);
            EXPECT_EQ(w.drawing().point(40), -30.0f);
            config::ConfigureDevice(true);
            settle();
            EXPECT_EQ(unit->coefficients(e->block), shownDesign);
            QTest::mouseClick(w.btnAbort, Qt::LeftButton);
            settle();
            EXPECT_EQ(std::vector<float>(row, row + e->n + 1), before);
            EXPECT_EQ(unit->coefficients(e->block), shownDesign);
        });
    }
}

// Normalize of a curve already at 0 dB changes no point but still sends once and switches the
// stage in; with the main window's active button disabled the stage is left switched out.
TEST_F(StageEditors, NormalizeAtZeroSendsAndActivatesOnlyAnEnabledStage)
{
    startWithUnit();
    for (const Editor* e : {&hiRes, &edge}) {
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(e->window) + (enabled ? " enabled" : " disabled"));
            common::GraphicButton* mainActive = makeStage(*e);
            float* row = e->row();
            for (int k = 0; k <= e->n; ++k)
                row[k] = k == 7 ? 0.0f : -12.0f;
            mainActive->setEnabled(enabled);
            settle();
            open(*e, [&](CurveEditor& w) {
                QTest::mouseClick(w.btnNormalize, Qt::LeftButton);
                expectSentOnce(*e, received());
                EXPECT_EQ(row[7], 0.0f);
                EXPECT_EQ(row[8], -12.0f);
                EXPECT_EQ(mainActive->Value(), enabled ? 1 : 0);
                EXPECT_EQ(w.btnFilterActive->Value(), enabled ? 1 : 0);
            });
            mainActive->setEnabled(true);
        }
    }
}

} // namespace
