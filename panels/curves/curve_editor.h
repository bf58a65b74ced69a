// The curve editor window shared by the hi-res graphic, spectral graphic and custom curve
// windows: the graph box with its readout, New, Edit (with the edit-drop dialog), Abort,
// Normalize, Store, Recall and OK. What differs between the editors is their design row and
// the three steps a subclass gives (New's first step, the curve-changed action, the full draw's
// mark).
#pragma once

#include "common/level_bar_model.h"
#include "panels/curves/curve_drawing.h"
#include "panels/fixed/config_window.h"

#include <QImage>
#include <QString>

class QLabel;

namespace panels {

class CurveGraph;

struct CurveEditorDesign {
    const char* name;
    const char* caption;
    SlotKind kind;
    int16_t n;                   // points 0..n
    int transformLength;         // point i lies at i x SampleRate / transformLength Hz
    const int16_t* x;            // the x-position table, points 0..n
    float* (*row)(int slot);     // point 0 of the slot's curve in the model
    int16_t settingsKind;        // IndivSettingsType of Store, Recall and the previous-settings file
    const char* dropCaption;     // the edit-drop dialog's caption; nullptr keeps its own
    bool activeButton;           // a stage editor with the slot's active button
    bool activeShownDuringNew;   // the active button stays visible (disabled) during New
    bool openedByAnotherWindow;  // a custom editor: see ConfigWindow::openedByAnotherWindow
    bool sendsDropAtEdit;        // Edit writes the lowered curve to the model for the next send
    common::OleColor segmentColor;
    common::OleColor curveColor;
    common::OleColor gridColor;
};

class CurveEditor : public ConfigWindow {
    Q_OBJECT

public:
    explicit CurveEditor(const CurveEditorDesign& design, QWidget* parent = nullptr);
    ~CurveEditor() override;

    const CurveDrawing& drawing() const { return drawing_; }

    CurveGraph* FilterDisplay;
    QLabel* MarkerXLabel;
    QLabel* MarkerYLabel;
    QLabel* Bandwidth;
    QLabel* DCClickLabel;
    common::GraphicButton* btnNew;
    common::GraphicButton* btnAbort;
    common::GraphicButton* btnNormalize;
    common::GraphicButton* btnEdit;
    common::GraphicButton* btnStore;
    common::GraphicButton* btnRecall;

    // DrawGraph(full) draws the whole curve; partial only the parts outside the region drawn.
    void DrawGraph(bool full);

protected:
    void LoadControls() override;
    void UnloadControls() override;

    // New's first step.
    virtual void firstStepOfNew() {}
    // What a changed curve does (after a drawing, Normalize and Recall).
    virtual void MarkCurveChanged() {}
    // The end of every full draw.
    virtual void afterFullDraw() {}

private:
    void buildGraph();
    void buildButtons();
    void FilterDisplay_MouseDown(int16_t button, float x, float y);
    void FilterDisplay_MouseMove(float x, float y);
    void FilterDisplay_MouseUp(float x, float y);
    void btnNew_Click();
    void btnEdit_Click();
    void btnAbort_Click();
    void btnNormalize_Click();
    void btnStore_Click();
    void btnRecall_Click();
    void completeDrawing();
    void afterCurveChange();
    void startDrawing(bool activeShown);
    void restoreButtons();
    void showReadout(int16_t index, float dB);
    void clearReadout();
    QString frequencyText(int16_t index) const;
    void drawSegment(int16_t from, int16_t to);
    void drawDcMarker();
    const QImage& frameAndGrid();

    CurveEditorDesign design_;
    CurveDrawing drawing_;
    bool ActiveEnabled = true;
    QImage background_;
};

} // namespace panels
