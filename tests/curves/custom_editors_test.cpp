// The custom curve editors as the spectral inverse and ASIF windows open them: modal, centred on
// the screen, for the current slot. The spectral inverse curve is only kept; every full draw of
// the ASIF curve marks its broadband stage for the next tick.
#include "curve_fixture.h"

#include "panels/curves/custom_curve_editors.h"
#include "panels/curves/edge_drop.h"
#include "settings/asif_settings.h"

#include <QScreen>

namespace {

using curvetest::CurveFixture;
using panels::CurveEditor;

class CustomEditors : public CurveFixture {
protected:
    void openSif(const std::function<void(CurveEditor&)>& body)
    {
        whileOpen<CurveEditor>([this] { panels::ShowSifCustomCurve(window.get()); }, body);
    }
    void openAsif(const std::function<void(CurveEditor&)>& body)
    {
        whileOpen<CurveEditor>([this] { panels::ShowAsifCustomCurve(window.get()); }, body);
    }

    // New, the DC click and a click past the right edge; a screenshot mid-drawing. The DC and
    // right-edge values.
    std::pair<float, float> drawWholeCurve(CurveEditor& w)
    {
        const std::pair<float, float> ends{dbAt(w, 2000, 700), dbAt(w, 7200, 1200)};
        QTest::mouseClick(w.btnNew, Qt::LeftButton);
        EXPECT_TRUE(w.btnAbort->isVisible());
        EXPECT_FALSE(w.btnNew->isVisible());
        clickGraph(w, 2000, 700);
        clickGraph(w, 3000, 1800);
        moveOver(w, 3500, 1000);
        EXPECT_EQ(w.FilterDisplay->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(nothingMarked());
        screenshot(w, "panel_" + w.objectName() + "_drawing");
        clickGraph(w, 7200, 1200);
        EXPECT_FALSE(w.drawing().Drawing);
        EXPECT_TRUE(w.btnNew->isVisible());
        screenshot(w, "panel_" + w.objectName());
        return ends;
    }
};

TEST_F(CustomEditors, SifCurveIsKeptAndMarksNothing)
{
    startWithUnit();
    master::State().CurrentStage = 4;
    window->show();
    window->move(0, 0);
    clearMarksAndCountdown();
    const float* row = &settings::Model().SifCustomCurve(4, 0);
    std::pair<float, float> ends;
    openSif([&](CurveEditor& w) {
        EXPECT_EQ(w.objectName(), "CtlCustomCurve");
        EXPECT_EQ(w.windowTitle(), "SIF Custom Curve");
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.btnFilterActive, nullptr);
        // Centred on the screen, not over the main window; and resizable.
        const QRect screen = w.screen()->availableGeometry();
        EXPECT_LE((w.geometry().center() - screen.center()).manhattanLength(), 10);
        EXPECT_GT((w.geometry().center() - window->geometry().center()).manhattanLength(), 50);
        EXPECT_NE(w.minimumSize(), w.maximumSize());
        EXPECT_EQ(w.Bandwidth->text(), "3234");
        ends = drawWholeCurve(w);
        // Edit names the dialog as the spectral inverse editor.
        answerNext<panels::EDGEDrop>([](panels::EDGEDrop& d) {
            EXPECT_EQ(d.windowTitle(), "SIF Custom Curve Edit");
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        EXPECT_FALSE(w.drawing().Drawing);
    });
    EXPECT_EQ(row[0], ends.first);
    EXPECT_EQ(row[459], ends.second);
    EXPECT_TRUE(nothingMarked());
}

// Opening and closing with OK marks the stage, and the next tick sends its ASIF record.
TEST_F(CustomEditors, AsifEditorMarksItsStageOnEveryFullDraw)
{
    startWithUnit();
    master::MasterControl& main = *window;
    main.cmbBroadband[1]->setCurrentIndex(settings::bbAsif);
    // The custom output shape takes the curve into the ASIF record.
    settings::Model().Asif[1].outputShape = settings::osCustom;
    config::Device().BroadbandChanged[1] = -1;
    config::RefreshCountdown() = 5;
    settle();
    master::State().CurrentBroadband = 1;
    float* row = &settings::Model().AsifCustomCurve(1, 0);
    for (int k = 0; k <= 460; ++k)
        row[k] = -12.5f - static_cast<float>(k % 4);
    const std::vector<float> before(row, row + 461);
    settle();
    clearMarksAndCountdown();
    openAsif([&](CurveEditor& w) {
        EXPECT_EQ(w.windowTitle(), "ASIF Custom Curve");
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
    });
    EXPECT_EQ(std::vector<float>(row, row + 461), before);
    const std::vector<std::string> log = settle();
    // The changed shaping curve goes as 43 packets.
    EXPECT_GE(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e[0] == 'P'; }), 43);
    const auto image = settings::ToBytes(settings::Model().Asif[1]);
    const std::vector<uint8_t> inUnit = unit->record(1);
    // Packets 1 to 43 carry the 512 gains of the shaping curve, from byte 48 of the record.
    EXPECT_TRUE(std::equal(image.begin() + 48, image.begin() + 48 + 2048, inUnit.begin() + 48));
    EXPECT_EQ(config::Device().BroadbandChanged[1], 0);

    openAsif([&](CurveEditor& w) {
        settle();
        clearMarksAndCountdown();
        QTest::mouseClick(w.btnNormalize, Qt::LeftButton);
        for (int k = 0; k <= 459; ++k)
            ASSERT_EQ(row[k], before[k] + 12.5f) << k;
        EXPECT_EQ(row[460], before[460]);
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);

        // A drawing marks nothing until it completes; the tick meanwhile sends a whole curve.
        settle();
        clearMarksAndCountdown();
        drawWholeCurve(w);
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        for (int k = 0; k <= 459; ++k)
            ASSERT_LE(row[k], 0.0f) << k;

        // Closing in the middle of a drawing restores the curve and marks it again.
        const std::vector<float> drawn(row, row + 461);
        settle();
        clearMarksAndCountdown();
        QTest::mouseClick(w.btnNew, Qt::LeftButton);
        clickGraph(w, 1000, 1000);
        EXPECT_TRUE(nothingMarked());
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(std::vector<float>(row, row + 461), drawn);
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
    });
}

// Escape on the edit-drop dialog cancels even when the dialog before it answered Proceed.
TEST_F(CustomEditors, EscapeOnTheDropDialogDropsNothing)
{
    startWithUnit();
    master::State().CurrentStage = 2;
    float* row = &settings::Model().SifCustomCurve(2, 0);
    for (int k = 0; k <= 460; ++k)
        row[k] = -20.0f;
    openSif([&](CurveEditor& w) {
        answerNext<panels::EDGEDrop>([](panels::EDGEDrop& d) {
            d.optDropSelect[2]->click();
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        // The SIF curve is only built from: the drop waits in the drawing until it completes.
        EXPECT_EQ(w.drawing().point(0), -30.0f);
        EXPECT_EQ(row[0], -20.0f);
        EXPECT_TRUE(w.drawing().PickingEdges);
        QTest::mouseClick(w.btnAbort, Qt::LeftButton);
        EXPECT_EQ(row[0], -20.0f);

        answerNext<panels::EDGEDrop>([](panels::EDGEDrop& d) {
            EXPECT_TRUE(d.optDropSelect[0]->isChecked());
            d.optDropSelect[7]->click();
            screenshot(d, "panel_EDGEDrop");
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        EXPECT_FALSE(w.drawing().Drawing);
        EXPECT_TRUE(w.btnNew->isVisible());
        for (int k = 0; k <= 460; ++k)
            ASSERT_EQ(row[k], -20.0f) << k;
    });
}

} // namespace
