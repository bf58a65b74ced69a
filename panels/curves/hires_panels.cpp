/*
 * Configures the hi-res graphic editor (460 points over a 1024-point transform) and the spectral
 * graphic editor (115 points over 256), both with the graphic colours. Each overrides
 * MarkCurveChanged to flag its stage in the device state and then send the changes at once. The
 * hi-res editor also requests a build of its slot and flags every stage.
 */
#include "panels/curves/hires_panels.h"

#include "config/device_state.h"
#include "config/link_senders.h"
#include "config/stage_mapping.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/indiv_settings.h"

namespace panels {

namespace {

// Each returns point 0 of the slot's row in the model; the editor reads design.n + 1 values from
// there.
float* hiResCurve(int slot) { return &settings::Model().HiResCurve(slot, 0); }
float* spectralCurve(int slot) { return &settings::Model().SpectralCurve(slot, 0); }

// The send designs the stage from the curve at once; it is over before the next click.
void sendNow() { config::SendDeviceConfig(config::smChanges); }

} // namespace

CtlHiRes::CtlHiRes(QWidget* parent)
    : CurveEditor({.name = "CtlHiRes",
                   .caption = "Hi-Res Graphic",
                   .kind = SlotKind::General,
                   .n = 459,
                   .transformLength = 1024,
                   .x = settings::HiResCurveX().data(),
                   .row = hiResCurve,
                   .settingsKind = settings::istHiResGraphicEq,
                   .dropCaption = "Hi-Res Graphic Edit",
                   .activeButton = true,
                   .activeShownDuringNew = false,
                   .openedByAnotherWindow = false,
                   .sendsDropAtEdit = false,
                   .segmentColor = GraphicSegmentColor,
                   .curveColor = GraphicCurveColor,
                   .gridColor = GraphicGridColor},
                  parent)
{
}

void CtlHiRes::MarkCurveChanged()
{
    config::DeviceState& dev = config::Device();
    // The build request and the all-stages flag are both set before sendNow, so the same send
    // carries them.
    dev.BuildRequested[slot()] = -1;
    config::FlagAllStagesChanged(dev);
    sendNow();
}

// A null dropCaption keeps the dialog's own "Spectral Graphic Edit". With n 114 over 256, point 10
// lies at 1875 Hz at 48000 Hz.
CtlEDGE::CtlEDGE(QWidget* parent)
    : CurveEditor({.name = "CtlEDGE",
                   .caption = "Spectral Graphic",
                   .kind = SlotKind::Equaliser,
                   .n = 114,
                   .transformLength = 256,
                   .x = settings::SpectralCurveX().data(),
                   .row = spectralCurve,
                   .settingsKind = settings::istSpectralGraphicEq,
                   .dropCaption = nullptr,
                   .activeButton = true,
                   .activeShownDuringNew = true,
                   .openedByAnotherWindow = false,
                   .sendsDropAtEdit = false,
                   .segmentColor = GraphicSegmentColor,
                   .curveColor = GraphicCurveColor,
                   .gridColor = GraphicGridColor},
                  parent)
{
}

void CtlEDGE::MarkCurveChanged()
{
    // Only the slot's equaliser-changed flag is raised before the send, with no build request.
    config::Device().EqChanged[slot()] = -1;
    sendNow();
}

} // namespace panels
