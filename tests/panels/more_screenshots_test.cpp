// Pictures of the bandpass, bandstop, comb, inverse comb, multiple notch, multiple slot and
// parametric windows with typical values, for a look by eye.
#include "panel_fixture.h"

#include "panels/fixed/bandpass_panels.h"
#include "panels/fixed/comb_panels.h"
#include "panels/fixed/multiband_panels.h"
#include "panels/fixed/parametric_panels.h"

namespace {

using paneltest::PanelFixture;

// Stage 2 (current after the fixture's reset) and block 9 get typical values, then each window is
// created, loaded and photographed in turn, so the pictures show the values set here rather than
// the defaults.
TEST_F(PanelFixture, ScreenshotsOfTheEightWindows)
{
    auto& m = settings::Model();
    m.BpfLowerCutoff[2] = m.BsfLowerCutoff[2] = 1000;
    m.BpfUpperCutoff[2] = m.BsfUpperCutoff[2] = 2000;
    m.CombDelay[2] = 9;
    m.CombLimit[2] = 3000;
    m.CombHarmonics[2] = 1;
    for (int k = 1; k <= 8; ++k) {
        // The eight bands sit evenly at 400, 800 … 3200 Hz, where k = 8 gives 3200.
        m.MNotchFreq(2, k) = m.MSlotFreq(2, k) = static_cast<int16_t>(400 * k);
        m.MNotchWidth(2, k) = m.MSlotWidth(2, k) = 5;
    }
    panels::CurrentSlot(panels::SlotKind::Equaliser) = 1;
    for (int k = 0; k < 3; ++k) {
        // Centres are stored as a fraction of 7200 Hz: k = 0, 1, 2 give 500, 1500 and 2500 Hz,
        // with boosts of +6, 0 and -6 dB, and -1 turns each section on.
        m.TriParCenter(2, k) = m.BlockParCenter(9, k) = (500.0f + 1000 * k) / 7200;
        m.TriParQ(2, k) = m.BlockParQ(9, k) = 1.5f;
        m.TriParBoost(2, k) = m.BlockParBoost(9, k) = static_cast<int16_t>(6 - 6 * k);
        m.TriParActive(2, k) = m.BlockParActive(9, k) = -1;
    }
    // QPointer lets saveScreenshot wait until the shown window has deleted itself after Unload.
    for (QPointer<panels::ConfigWindow> w : std::initializer_list<QPointer<panels::ConfigWindow>>{
             new panels::CtlBPF, new panels::CtlBSF, new panels::CtlComb, new panels::CtlSpcht, new panels::CtlMNotch,
             new panels::CtlMSlot, new panels::CtlParEq, new panels::CtPar2Eq}) {
        w->Load();
        saveScreenshot(w);
    }
}

} // namespace
