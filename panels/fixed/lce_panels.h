// The limiter/compressor/expander windows of a general stage (CtlLCE) and of an equaliser stage
// (CtlLCE_EQ). The unit limits, compresses and expands from six values; the window edits them
// with up-downs and boxes, draws the static transfer curve the user drags with the mouse, and
// shows the stage's live levels while it is active.
//
// Unlike the slider windows it keeps a working copy of the six values: the up-downs' change
// handlers update the copy and the graph, and every redraw of the curve stores all six at once.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "panels/fixed/config_window.h"
#include "panels/fixed/lce_curve.h"
#include "panels/fixed/lce_monitor.h"

class QLabel;
class QTimer;

namespace common {
class LevelBar;
class NumericBox;
class PictureBox;
class UpDown;
} // namespace common

namespace panels {

// The six model elements of a slot: a general stage's, or an equaliser's device block row.
struct LceElements {
    int16_t& limitThresh;
    int16_t& compThresh;
    float& compRatio;
    float& expRatio;
    int16_t& attack;
    int16_t& release;
};
LceElements elementsOf(settings::ConfigModel& m, SlotKind kind, int row);

class LcePanel : public ConfigWindow {
    Q_OBJECT

public:
    LcePanel(const char* name, SlotKind kind, QWidget* parent = nullptr);
    ~LcePanel() override;

    common::PictureBox* pbGraph;
    QWidget* shpDancingMarker;
    common::LevelBar* lbOutput;
    common::LevelBar* lbInput;
    common::UpDown* udExpRatio;
    common::UpDown* udCompRatio;
    common::UpDown* udLimitThresh;
    common::UpDown* udCompThresh;
    common::UpDown* udAttack;
    common::UpDown* udRelease;
    common::NumericBox* txtExpRatio;
    common::NumericBox* txtCompRatio;
    common::NumericBox* txtLimitThresh;
    common::NumericBox* txtCompThresh;
    common::NumericBox* txtAttack;
    common::NumericBox* txtRelease;
    common::GraphicButton* btnDuzar;
    QLabel* lblLceGain;
    common::PictureBox* pbGainGraph;
    QTimer* tmrLCE;

    // The working values and the graph state, for tests.
    const lce::CurveValues& curveValues() const { return curve_; }
    lce::Grab heldElement() const { return grab_; }
    const lce::LceLevels& levels() const { return levels_; }
    int16_t LastGainY() const { return LastGainY_; }

    // One tick of the live monitor.
    void tmrLCE_Timer();

protected:
    void LoadControls() override;
    bool showsInCoefficientDisplay() const override { return false; }
    void Activated() override;
    void UnloadControls() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A caption, an up-down, its box and a unit label on one row.
    std::pair<common::UpDown*, common::NumericBox*> addPair(int top, const QString& caption, const char* upDownName,
                                                            const char* boxName, int maxLength, const QString& unit,
                                                            bool unitBeforeUpDown = false);
    void buildParameterRows();
    void connectParameterRows();
    void buildGraph();
    void buildGainDisplay();

    // The model row of the slot: the stage, or the equaliser's device block.
    int lceRow() const;
    // The slot's six model elements, read and written together.
    void ReadLceSettings();
    void ClampLceSettings();
    void StoreLceSettings();

    void udCompThresh_Change();
    void udLimitThresh_Change();
    void udCompRatio_Change();
    void udExpRatio_Change();
    void ratioChanged(common::UpDown* upDown, common::NumericBox* box, float& ratio);

    void commitThreshold(common::NumericBox* box, common::UpDown* upDown, int16_t low, int16_t high, int16_t value);
    void commitRatio(common::NumericBox* box, common::UpDown* upDown, const float& ratio);
    void commitTime(common::NumericBox* box, common::UpDown* upDown, int16_t value);

    void btnDuzar_Click();

    void SetGraphColors();
    void DrawTransferCurve(int highlight);
    void DrawThresholdLines(int highlight);
    void renderGraph();
    void drawHeld();
    void pbGraph_MouseDown(int16_t button, float x, float y);
    void pbGraph_MouseMove(int16_t button, float x, float y);
    void pbGraph_MouseUp();

    void ShowInputLevel();
    void ShowOutputLevel();
    void ShowLceGain();
    void MoveOperatingPoint(bool connected);

    lce::CurveValues curve_;
    int16_t attack_ = 0;
    int16_t release_ = 0;
    bool SuspendDrawing = false;
    bool activated_ = false;

    lce::Grab grab_ = lce::Grab::None;
    // Added to the pointer while a drag follows the press's travel (see lce::PressOffset).
    lce::GraphOffset dragOffset_;
    lce::TransferCurve points_;
    // The values of the curve in the graph's picture, and of the one last painted on screen: a
    // press holds what the user saw, also when its focus change has just redrawn the curve.
    std::optional<lce::CurveValues> renderedCurve_;
    std::optional<lce::CurveValues> paintedCurve_;
    int curveHighlight_ = 0;
    int linesHighlight_ = 0;
    struct Colours {
        QColor grid, curve, selectedSegment, thresholdLine, selectedLine, gainLine;
    } colours_;

    lce::LceLevels levels_;
    int16_t LastGainY_ = 0;
};

class CtlLCE : public LcePanel {
    Q_OBJECT
public:
    explicit CtlLCE(QWidget* parent = nullptr);
};

class CtlLCE_EQ : public LcePanel {
    Q_OBJECT
public:
    explicit CtlLCE_EQ(QWidget* parent = nullptr);
};

} // namespace panels
