/*
 * Builds the two custom-curve editors from one shared design. They differ only in name, caption,
 * slot kind, model row, settings kind and whether Edit writes the lowered curve to the model. Each
 * Show function creates one editor, loads it and runs it modally. The ASIF editor also adds a
 * Touch after every full draw.
 */
#include "panels/curves/custom_curve_panels.h"

#include "panels/curves/custom_curve_editors.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/indiv_settings.h"

namespace panels {

namespace {

// Each returns the address of point 0 of the slot's curve in the model, and the editor reads
// points 0..n from there, here 0..459.
float* sifCustomCurve(int slot) { return &settings::Model().SifCustomCurve(slot, 0); }
float* asifCustomCurve(int slot) { return &settings::Model().AsifCustomCurve(slot, 0); }

CurveEditorDesign customDesign(const char* name, const char* caption, SlotKind kind, float* (*row)(int),
                               int16_t settingsKind, bool sendsDropAtEdit)
{
    // Both use the hi-res grid: point i lies at i × SampleRate / 1024 Hz, so at 48000 Hz point 100
    // lies at 4687.5 Hz. Both give the edit-drop dialog the caption "SIF Custom Curve Edit".
    return {.name = name,
            .caption = caption,
            .kind = kind,
            .n = 459,
            .transformLength = 1024,
            .x = settings::HiResCurveX().data(),
            .row = row,
            .settingsKind = settingsKind,
            .dropCaption = "SIF Custom Curve Edit",
            .activeButton = false,
            .activeShownDuringNew = false,
            .openedByAnotherWindow = true,
            .sendsDropAtEdit = sendsDropAtEdit,
            .segmentColor = CustomSegmentColor,
            .curveColor = CustomCurveColor,
            .gridColor = CustomGridColor};
}

// Modal over the window that opened it; deleted once closed.
void showModal(CurveEditor* editor)
{
    editor->Load();
    // Load runs before exec so the window is set up first; exec blocks until the editor closes,
    // and no other window takes input meanwhile.
    editor->setWindowModality(Qt::ApplicationModal);
    editor->exec();
}

} // namespace

CtlCustomCurve::CtlCustomCurve(QWidget* parent)
    : CurveEditor(customDesign("CtlCustomCurve", "SIF Custom Curve", SlotKind::General, sifCustomCurve,
                               settings::istSifCustomCurve, false),
                  parent)
{
}

CtlBbCustomCurve::CtlBbCustomCurve(QWidget* parent)
    : CurveEditor(customDesign("CtlBbCustomCurve", "ASIF Custom Curve", SlotKind::Broadband, asifCustomCurve,
                               settings::istAsifCustomCurve, true),
                  parent)
{
}

// Every full draw resends the stage's ASIF settings at the next tick.
void CtlBbCustomCurve::afterFullDraw() { Touch(5); }

void ShowSifCustomCurve(QWidget* parent) { showModal(new CtlCustomCurve(parent)); }

void ShowAsifCustomCurve(QWidget* parent) { showModal(new CtlBbCustomCurve(parent)); }

} // namespace panels
