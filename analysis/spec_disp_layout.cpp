// SpecDisp: layout at every size, Hide Controls, showing, hiding and closing.
#include "analysis/spec_disp.h"

#include "analysis/rules/analyser_values.h"
#include "analysis/rules/scaled_font.h"
#include "analysis/spec_disp_geometry.h"
#include "analysis/spectrum_plot.h"
#include "common/message_box.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "main/master_control.h"
#include "settings/config_model.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <cmath>
#include <utility>

namespace analysis {

namespace {

constexpr int TwipsPerPixel = 15;

int px(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

void SpecDisp::ShowAndStart()
{
    tmrSpecDisp.start();
    show();
    raise();
}

void SpecDisp::HideAndStop()
{
    // However the window goes (its close box, Close, the main window's button), a value typed
    // into it counts, as leaving the box would make it. A box left unedited commits nothing.
    for (common::NumericBox* box : findChildren<common::NumericBox*>())
        box->commitEdit();
    tmrSpecDisp.stop();
    hide();
}

void SpecDisp::EnableCloseAndPrint(bool enabled)
{
    btnPrint->setEnabled(enabled);
    btnClose->setEnabled(enabled);
}

// Shows Run pressed without running its click: the caller has set the setting itself.
void SpecDisp::PressRun() { btnRun->setValue(1); }

void SpecDisp::SuspendRedraw()
{
    lentOut_ = true;
    if (isVisible())
        tmrSpecDisp.stop();
}

void SpecDisp::ResumeRedraw()
{
    lentOut_ = false;
    if (std::exchange(configuredWhileLent_, false)) {
        // The user's settings are back in the model and meet the configuration made meanwhile.
        Initialize();
    } else {
        // The user's settings are back in the model: the controls show them again.
        for (int trace : {1, 2})
            KeepOrResetSignal(trace);
        ShowAveragesText();
        RestoreRunAndAverager();
    }
    if (isVisible())
        tmrSpecDisp.start();
}

void SpecDisp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        tmrSpecDisp.start();
        RestoreRunAndAverager();
    }
}

void SpecDisp::closeEvent(QCloseEvent* event)
{
    // The window lives until the shut-down; closing only hides it.
    event->ignore();
    if (!btnClose->isEnabled()) {
        common::MsgBox("You must first close the filter control window before closing the Spectrum Analyzer.",
                       common::vbOKOnly | common::vbInformation, "Closing the Spectrum Analyzer");
        return;
    }
    btnClose_Click();
}

void SpecDisp::btnClose_Click()
{
    if (master::Hooks().showDisplay)
        master::Hooks().showDisplay(master_, 0);
}

void SpecDisp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void SpecDisp::Resize()
{
    if (isMinimized())
        return;
    sizeRule_.correct(this);
    ResetTraces();
    legendFontSize_ = GetScaledFontSize(height() * TwipsPerPixel, DesignHeight);
    SetLabelFontSize(legendFontSize_);
    LayoutControls(chkHideControls->isChecked());
    if (!chkHideControls->isChecked() && settings::Model().SpecSettings.averagerMode == settings::avgExponential)
        for (QWidget* w : std::initializer_list<QWidget*>{lblNumAverages, btnMinus, txtAverages, btnPlus})
            w->setVisible(true);
    DisplaySpectrum(settings::Model().SpecSettings.traceSelect);
}

void SpecDisp::SetLabelFontSize(float points)
{
    QList<QWidget*> row = {txtMarkerFreq, lblTrace1Mag, lblTrace2Mag, lblBandwidth, lblFreqUnits};
    for (int i = 0; i <= 8; ++i)
        row.append(lblAxis[i]);
    for (int i = 0; i <= 4; ++i)
        row.append(lblMarker[i]);
    setFontPoints(row, points);
    for (int i = 0; i <= 7; ++i)
        lblAxis[i]->adjustSize();
}

void SpecDisp::LayoutControls(bool hidden)
{
    const double ux = static_cast<double>(width()) / DesignWidth;  // pixels per unit across
    const double uy = static_cast<double>(height()) / DesignHeight; // and down
    fraButtons->move((width() - fraButtons->width()) / 2, height() - fraButtons->height());
    fraHolder->move((width() - fraHolder->width()) / 2, fraButtons->y() - fraHolder->height());
    const int reference = hidden ? fraButtons->y() : fraHolder->y();

    QWidget* row[] = {lblAxis[8], lblMarker[0], txtMarkerFreq, lblMarker[1], lblMarker[2], lblTrace1Mag,
                      lblMarker[3], lblTrace2Mag, lblMarker[4], lblBandwidth, lblFreqUnits};
    for (std::size_t i = 0; i < MarkerRow.size(); ++i) {
        const DesignPlace& p = MarkerRow[i];
        row[i]->setGeometry(px(p.left * ux), px(reference - (HolderDesignTop - p.top) * uy), px(p.width * ux),
                            px(p.height * uy));
    }

    const int plotTop = px(PlotDesign.top * uy);
    const int plotBottom = px(txtMarkerFreq->y() - PlotGapAboveMarkerRow * uy);
    pbxSpec->setGeometry(px(PlotDesign.left * ux), plotTop, px(PlotDesign.width * ux), std::max(plotBottom - plotTop, 1));

    // Each level label centred on its line: the top edge, the six grid lines, the bottom edge.
    const int left = pbxSpec->x() / 2 - lblAxis[0]->width() / 2;
    for (int i = 0; i <= 7; ++i) {
        const double line = pbxSpec->y() + i * pbxSpec->height() / 7.0;
        lblAxis[i]->move(left, px(line - lblAxis[i]->height() / 2.0));
    }
}

void SpecDisp::chkHideControls_Click()
{
    ResetTraces();
    fraHolder->setVisible(!chkHideControls->isChecked());
    LayoutControls(chkHideControls->isChecked());
    // The plot shows the spectra it had, not the floor, until the next tick.
    DisplaySpectrum(settings::Model().SpecSettings.traceSelect);
}

} // namespace analysis
