// Pictures of the adaptive and noise reducer windows and of the noise filter parameters, in the
// build's screenshots folder.
#include "panels/panel_fixture.h"

#include "panels/adaptive/adaptive_panels.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "settings/dsp_limits.h"

namespace {

struct AdaptiveScreenshots : paneltest::PanelFixture {
    AdaptiveScreenshots()
    {
        config::Limits().AdMaxTaps.fill(1024);
        config::Limits().AdMaxPredSpan.fill(255);
        panels::CurrentSlot(panels::SlotKind::General) = 1;
        panels::CurrentSlot(panels::SlotKind::Broadband) = 1;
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
    const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    panels::CtlNoiseParms d;
    EXPECT_EQ(d.txtMinimBufs->text(), "14");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(d.grab().save(dir + "/panel_CtlNoiseParms.png"));
}

} // namespace
