#pragma once

class QWidget;

namespace panels {

// The custom output-curve editors of the spectral inverse stage (CtlCustomCurve, slot CurrentStage)
// and of the ASIF stage (CtlBbCustomCurve, slot CurrentBroadband): a new modal instance for the
// current slot, centred on the screen, dropped when it closes.
void ShowSifCustomCurve(QWidget* parent);
void ShowAsifCustomCurve(QWidget* parent);

} // namespace panels
