// Pictures of the adaptive and noise reducer windows and of the noise filter parameters, in the
// build's screenshots folder.
#include "panels/panel_fixture.h"

#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "panels/adaptive/adaptive_panels.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "settings/dsp_limits.h"
#include "support/event_wait.h"
#include "support/screenshots.h"

#include <QRadioButton>

namespace {

struct AdaptiveScreenshots : paneltest::PanelFixture {
    AdaptiveScreenshots()
    {
        // Every entry of the tap and prediction-span limits is raised to 1024 and 255 before any
        // panel loads.
        config::Limits().AdMaxTaps.fill(1024);
        config::Limits().AdMaxPredSpan.fill(255);
        // Both slot selectors are set to 1, matching the index [1] that the adapt conditions below
        // and the tests use.
        panels::CurrentSlot(panels::SlotKind::General) = 1;
        panels::CurrentSlot(panels::SlotKind::Broadband) = 1;
        // Conditions 1 and 5 for slot 1 hold only for the screenshots; the threshold test
        // overwrites both with 1.
        settings::Model().OneChAdaptCondition[1] = 1;
        settings::Model().RcAdaptCondition[1] = 5;
    }
};

TEST_F(AdaptiveScreenshots, Windows)
{
    saveScreenshot(loaded<panels::Ctl1CH>().release());
    saveScreenshot(loaded<panels::Ctl2CH>().release());
    saveScreenshot(loaded<panels::CtlNoiseReducer>().release());
}

TEST_F(AdaptiveScreenshots, NoiseParameters)
{
    panels::CtlNoiseParms d;
    // The noise parameters dialog must open with 14 in its minimum buffers box.
    EXPECT_EQ(d.txtMinimBufs->text(), "14");
    d.show();
    // The picture is grabbed only after the window is exposed, so it shows the drawn dialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    testsupport::saveReadableScreenshot(d, "panel_CtlNoiseParms");
}

// "If Input > Threshold" at -10 dB puts the threshold line at 60 of the bar's 100 steps, at
// -20 dB at 40: the picture shows the line in the marker's red across the bar at that height.
TEST_F(AdaptiveScreenshots, ThresholdLineOnTheLevelBar)
{
    const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    struct Case {
        int16_t threshold;
        int position;
    };
    // At position 60 (-10 dB) the expected row is (100 - 60) / 100 = 0.4 of the bar's height,
    // counted from its top.
    const Case cases[] = {{-10, 60}, {-20, 40}};
    // Each threshold case runs for the single-channel panel (false) and for the canceller panel
    // (true).
    for (bool canceller : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(canceller ? "Ctl2CH " : "Ctl1CH ") + std::to_string(c.threshold));
            settings::ConfigModel& m = settings::Model();
            // Condition 1 in both models selects "If Input > Threshold", which the AdaptSelect[1]
            // checks below confirm.
            m.OneChAdaptCondition[1] = m.RcAdaptCondition[1] = 1;
            m.OneChThreshold[1] = m.RcThreshold[1] = c.threshold;
            // A QPointer turns null once Unload deletes the window, which the wait at the end of
            // the loop relies on.
            QPointer<panels::AdaptivePanel> w;
            if (canceller)
                w = loaded<panels::Ctl2CH>().release();
            else
                w = loaded<panels::Ctl1CH>().release();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_EQ(w->AdaptSelect[1]->text(), "If Input > Threshold");
            EXPECT_TRUE(w->AdaptSelect[1]->isChecked());
            const QImage window = w->grab().toImage();
            EXPECT_TRUE(window.save(dir + "/panel_" + w->objectName() + "_threshold" +
                                    QString::number(c.threshold) + "dB.png"));
            // The bar's geometry is relative to its parent. Mapping the parent's origin into the
            // window puts the rectangle in the grabbed image's coordinates.
            const QRect bar = w->lbInput->geometry().translated(w->lbInput->parentWidget()->mapTo(w, QPoint(0, 0)));
            std::vector<int> redRows;
            // Scans the bar's centre column for pure red pixels and records each row relative to
            // the bar's top.
            for (int y = bar.top(); y <= bar.bottom(); ++y)
                if (window.pixelColor(bar.center().x(), y) == QColor(255, 0, 0))
                    redRows.push_back(y - bar.top());
            ASSERT_FALSE(redRows.empty()) << "no threshold line";
            // Counted from the top: (100 - position) of 100 steps of the bar's height.
            const double expected = (100 - c.position) / 100.0 * bar.height();
            // Both the first and the last red row must lie within 2.5 px of the expected row. For
            // a bar 200 px high at position 40, that row is 120.
            EXPECT_NEAR(redRows.front(), expected, 2.5);
            EXPECT_NEAR(redRows.back(), expected, 2.5);
            w->Unload();
            // The next case loads its panel only after this window is gone.
            ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
        }
    }
}

// The noise reducer's two sliders stand upright, the attenuation's full amount at the top.
TEST_F(AdaptiveScreenshots, NoiseReducerSlidersStandUpright)
{
    // Slot 7 is used here, with attenuation at 32767, the int16_t maximum, and an output gain of
    // 506.
    settings::Model().BlockAtten[7] = 32767;
    settings::Model().BlockOutputGain[7] = 506;
    QPointer<panels::CtlNoiseReducer> w = loaded<panels::CtlNoiseReducer>().release();
    for (const char* name : {"sldrAtten", "sldrFilterGain"}) {
        auto* s = w->findChild<common::Slider*>(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->orientation(), Qt::Vertical) << name;
        // Standing upright means taller than three widths, as well as having the vertical
        // orientation flag.
        EXPECT_GT(s->height(), 3 * s->width()) << name;
    }
    // The attenuation box accepts at most four characters.
    EXPECT_EQ(w->findChild<common::NumericBox*>("txtAtten")->maxLength(), 4);
    saveScreenshot(w.data());
}

} // namespace
