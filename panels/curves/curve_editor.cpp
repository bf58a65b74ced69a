/*
 * The window that hosts a CurveDrawing for one slot. It builds a graph box with axis labels and
 * readouts, plus the command buttons. Graph mouse moves and left presses show readouts, and a
 * mouse release goes to the drawing as a click. The click's kind decides whether the region's
 * surroundings are redrawn, a segment or DC marker is painted, or the drawing is completed.
 * startDrawing leaves only Abort (and possibly the active button) on screen, and restoreButtons
 * brings the buttons back. The design supplies the point count, model row, x positions, colours,
 * settings kind and window flags.
 */
#include "panels/curves/curve_editor.h"

#include "common/number_text.h"
#include "common/widgets/control_support.h"
#include "common/widgets/graphic_button.h"
#include "config/level_conversions.h"
#include "panels/curves/curve_graph.h"
#include "panels/curves/edge_drop.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"
#include "settings/indiv_settings.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <cstring>

namespace panels {

namespace {

// The hourglass for the length of a step, whatever way it ends.
struct BusyPointer {
    // The override cursor is restored in the destructor, so a return or exception out of the step
    // still removes it.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// OLE colours are 0xBBGGRR, so red is the low byte.
constexpr common::OleColor White = 0xFFFFFF;
constexpr common::OleColor Red = 0x0000FF;
constexpr common::OleColor Green = 0x00FF00;

// With width 0, the label is 600 twips wide and left-aligned. A given width right-aligns the text,
// as the readout numbers use.
QLabel* graphLabel(QWidget* box, const QString& name, const QString& text, QPoint at, int width = 0,
                   common::OleColor colour = White)
{
    auto* label = new QLabel(text, box);
    label->setObjectName(name);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, common::toQColor(colour));
    label->setPalette(pal);
    QFont font = panelFont();
    font.setBold(true);
    label->setFont(font);
    const int w = width > 0 ? width : 600;
    label->setGeometry(twipsToPixels(at.x()), twipsToPixels(at.y()), twipsToPixels(w), twipsToPixels(225));
    label->setAlignment(width > 0 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    // Clicks and moves over a label belong to the graph.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPen pen(common::OleColor colour, int pixels, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(common::toQColor(colour), pixels, style);
    // A cosmetic pen keeps its width in device pixels under the twips-to-pixel transform.
    p.setCosmetic(true);
    return p;
}

settings::CurrentSlots currentSlots()
{
    return {CurrentSlot(SlotKind::General), CurrentSlot(SlotKind::Equaliser), CurrentSlot(SlotKind::Broadband)};
}

} // namespace

CurveEditor::CurveEditor(const CurveEditorDesign& design, QWidget* parent)
    : ConfigWindow(design.name, design.caption, design.kind,
                   design.openedByAnotherWindow ? QSize(9015, 3165) : QSize(9045, 3120), parent),
      design_(design),
      drawing_(design.n, [this] { return design_.row(slot()); })
{
    buildGraph();
    buildButtons();
    if (design.openedByAnotherWindow)
        openedByAnotherWindow();
}

CurveEditor::~CurveEditor() = default;

void CurveEditor::buildGraph()
{
    FilterDisplay = new CurveGraph(this);
    FilterDisplay->setGeometry(common::twipsRect(1680, 120, 7275, 2895));
    const char* dB[7] = {"0dB", "-10", "-20", "-30", "-40", "-50", "-60"};
    // These are the label tops in the graph box's twips, one for each 10 dB step.
    const int dbY[7] = {0, 360, 790, 1185, 1580, 1975, 2370};
    for (int i = 0; i < 7; ++i)
        graphLabel(FilterDisplay, QString("AxesLabel(%1)").arg(i), dB[i], {120, dbY[i]});
    graphLabel(FilterDisplay, "AxesLabel(7)", "0", {480, 2580});
    graphLabel(FilterDisplay, "AxesLabel(8)", "Freq:", {1920, 2580});
    MarkerXLabel = graphLabel(FilterDisplay, "MarkerXLabel", "", {2400, 2580}, 615);
    graphLabel(FilterDisplay, "AxesLabel(9)", "Hz", {3120, 2580});
    graphLabel(FilterDisplay, "AxesLabel(10)", "Atten:", {3720, 2580});
    MarkerYLabel = graphLabel(FilterDisplay, "MarkerYLabel", "", {4320, 2580}, 0, Green);
    graphLabel(FilterDisplay, "AxesLabel(11)", "dB", {4920, 2580}, 0, Green);
    Bandwidth = graphLabel(FilterDisplay, "Bandwidth", "", {5640, 2580}, 1215);
    graphLabel(FilterDisplay, "AxesLabel(12)", "Hz", {6960, 2580});
    // The second signal argument is not used by any of the three handlers.
    connect(FilterDisplay, &CurveGraph::mouseDown, this,
            [this](int16_t button, int16_t, float x, float y) { FilterDisplay_MouseDown(button, x, y); });
    connect(FilterDisplay, &CurveGraph::mouseMove, this,
            [this](int16_t, int16_t, float x, float y) { FilterDisplay_MouseMove(x, y); });
    connect(FilterDisplay, &CurveGraph::mouseUp, this,
            [this](int16_t, int16_t, float x, float y) { FilterDisplay_MouseUp(x, y); });
}

void CurveEditor::buildButtons()
{
    btnNew = addPushButton(this, "btnNew", "New", {90, 120, 735, 405});
    btnAbort = addPushButton(this, "btnAbort", "Abort", {870, 120, 735, 405});
    btnAbort->hide();
    btnNormalize = addPushButton(this, "btnNormalize", "Normalize", {90, 660, 1500, 300});
    btnEdit = addPushButton(this, "btnEdit", "Edit", {480, 1140, 735, 300});
    btnStore = addPushButton(this, "btnStore", "Store", {90, 1590, 735, 300});
    btnRecall = addPushButton(this, "btnRecall", "Recall", {840, 1590, 735, 300});
    // With an active button, both it and OK are placed. Otherwise only OK is placed.
    if (design_.activeButton)
        placeButtons({120, 2040}, {510, 2520});
    else
        placeOkButton({510, 2520});
    DCClickLabel = new QLabel("The first mouse click in the graph region determines the DC (O Hz) level.", this);
    DCClickLabel->setObjectName("DCClickLabel");
    DCClickLabel->setWordWrap(true);
    DCClickLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DCClickLabel->setGeometry(common::twipsRect(120, 720, 1425, 1065));
    DCClickLabel->setFont(font());
    DCClickLabel->setPalette(palette());
    DCClickLabel->hide();
    connect(btnNew, &common::GraphicButton::clicked, this, &CurveEditor::btnNew_Click);
    connect(btnAbort, &common::GraphicButton::clicked, this, &CurveEditor::btnAbort_Click);
    connect(btnNormalize, &common::GraphicButton::clicked, this, &CurveEditor::btnNormalize_Click);
    connect(btnEdit, &common::GraphicButton::clicked, this, &CurveEditor::btnEdit_Click);
    connect(btnStore, &common::GraphicButton::clicked, this, &CurveEditor::btnStore_Click);
    connect(btnRecall, &common::GraphicButton::clicked, this, &CurveEditor::btnRecall_Click);
}

// Load draws only: it stores, marks and sends nothing (the ASIF editor's full draw excepted).
void CurveEditor::LoadControls()
{
    FilterDisplay->setCursorX(CurveGraph::NoCursor);
    DCClickLabel->hide();
    clearReadout();
    // The text is the frequency of index n + 1: index × sampleRate / transformLength. For example,
    // index 64 at 48000 Hz with a length of 1024 gives 3000.
    Bandwidth->setText(frequencyText(static_cast<int16_t>(design_.n + 1)));
    if (btnFilterActive) {
        // The frame mirrors the main window's button after this step; its enabled state is ours.
        MasterLink* master = MasterForm();
        common::GraphicButton* slotButton = master ? master->activeButton(slotKind(), slot()) : nullptr;
        // This is kept for restoreButtons, because startDrawing disables the active button.
        ActiveEnabled = slotButton ? slotButton->Enabled() : btnFilterActive->Enabled();
    }
    DrawGraph(true);
}

void CurveEditor::UnloadControls()
{
    // Closing mid-drawing puts the model back to the curve from before New or Edit.
    if (drawing_.Drawing)
        btnAbort_Click();
}

QString CurveEditor::frequencyText(int16_t index) const
{
    return QString::fromStdString(common::formatFixed(double(index) * currentRate().sampleRate / design_.transformLength, 0));
}

void CurveEditor::showReadout(int16_t index, float dB)
{
    MarkerXLabel->setText(frequencyText(index));
    MarkerYLabel->setText(QString::fromStdString(common::formatFixed(dB, 1)));
}

void CurveEditor::clearReadout()
{
    MarkerXLabel->setText("-----");
    MarkerYLabel->setText("----");
}

void CurveEditor::FilterDisplay_MouseDown(int16_t button, float x, float y)
{
    // A press only updates the readout; the click itself is taken on release.
    if (button != 1)
        return;
    const CurveDrawing::Readout r = drawing_.readout(x, y);
    switch (r.kind) {
    case CurveDrawing::ReadoutKind::Point: showReadout(r.index, r.dB); break;
    case CurveDrawing::ReadoutKind::Dc:
        MarkerXLabel->setText("0");
        MarkerYLabel->setText(QString::fromStdString(common::formatFixed(r.dB, 1)));
        break;
    case CurveDrawing::ReadoutKind::Drawn:
        // A Drawn readout only appears after the DC click, so the DC hint can go.
        DCClickLabel->hide();
        showReadout(r.index, r.dB);
        break;
    }
}

void CurveEditor::FilterDisplay_MouseMove(float x, float y)
{
    if (drawing_.Drawing) {
        // The custom editors keep the arrow.
        if (!design_.openedByAnotherWindow)
            FilterDisplay->setCursor(Qt::CrossCursor);
        FilterDisplay->setCursorX(CurveGraph::NoCursor);
    } else {
        FilterDisplay->setCursor(Qt::ArrowCursor);
        // The cursor line stays within the plot even when the mouse is outside it.
        FilterDisplay->setCursorX(std::clamp<float>(x, PlotLeft, PlotRight));
    }
    // A move reuses the left-press readout path.
    FilterDisplay_MouseDown(1, x, y);
}

void CurveEditor::FilterDisplay_MouseUp(float x, float y)
{
    // The button is not checked on release, so the release of any button counts as a click.
    const CurveDrawing::Click c = drawing_.click(x, y);
    switch (c.kind) {
    case CurveDrawing::ClickKind::Ignored: return;
    case CurveDrawing::ClickKind::FirstEdge:
    // An edge click redraws only the parts outside the region, which shows the region as empty.
    case CurveDrawing::ClickKind::SecondEdge: DrawGraph(false); return;
    case CurveDrawing::ClickKind::Dc: drawDcMarker(); break;
    case CurveDrawing::ClickKind::Segment: drawSegment(c.from, c.to); break;
    }
    if (c.completes)
        completeDrawing();
}

void CurveEditor::startDrawing(bool activeShown)
{
    // Every command button but Abort is hidden and disabled, so the curve cannot change through
    // them mid-drawing.
    for (common::GraphicButton* b : {btnNew, btnEdit, btnNormalize, btnStore, btnRecall, btnOK}) {
        b->setEnabled(false);
        b->hide();
    }
    if (btnFilterActive) {
        btnFilterActive->setEnabled(false);
        btnFilterActive->setVisible(activeShown);
    }
    btnAbort->show();
    FilterDisplay->setCursorX(CurveGraph::NoCursor);
}

void CurveEditor::restoreButtons()
{
    for (common::GraphicButton* b : {btnNew, btnEdit, btnNormalize, btnStore, btnRecall, btnOK}) {
        b->setEnabled(true);
        b->show();
    }
    if (btnFilterActive) {
        btnFilterActive->show();
        btnFilterActive->setEnabled(ActiveEnabled);
    }
}

void CurveEditor::btnNew_Click()
{
    firstStepOfNew();
    // New only fills the work copy, so the settings saved next are still the curve from before the
    // drawing.
    startDrawing(design_.activeShownDuringNew);
    drawing_.New();
    DCClickLabel->show();
    settings::SavePreviousIndivSettings(design_.settingsKind, currentSlots());
    DrawGraph(false);
}

void CurveEditor::btnEdit_Click()
{
    EDGEDrop dialog(this);
    if (design_.dropCaption)
        dialog.setWindowTitle(design_.dropCaption);
    dialog.Load();
    dialog.exec();
    const CurveEditShared& shared = CurveEditGlobals();
    // Cancel leaves the drawing state and buttons untouched.
    if (shared.EditDropProceed == 0)
        return;
    startDrawing(false);
    clearReadout();
    // Saved before Edit, since with sendsDropAtEdit the drop is written to the model at once.
    settings::SavePreviousIndivSettings(design_.settingsKind, currentSlots());
    drawing_.Edit(shared.EditDropDb, design_.sendsDropAtEdit);
    DrawGraph(true);
}

void CurveEditor::btnAbort_Click()
{
    drawing_.Abort();
    DCClickLabel->hide();
    DrawGraph(true);
    restoreButtons();
    btnAbort->hide();
}

void CurveEditor::completeDrawing()
{
    btnAbort->hide();
    // The busy pointer lasts until the function returns.
    BusyPointer busy;
    FilterDisplay->setEnabled(false);
    // Let the window repaint (and the poll tick run) once; no user input can arrive meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    drawing_.Complete();
    // The right edge is the last point clicked. After Complete, point() reads the model.
    showReadout(drawing_.RightEdge, drawing_.point(drawing_.RightEdge));
    MarkCurveChanged();
    DrawGraph(true);
    FilterDisplay->setEnabled(true);
    restoreButtons();
    AutoActivate();
}

void CurveEditor::afterCurveChange()
{
    MarkCurveChanged();
    AutoActivate();
    DrawGraph(true);
}

void CurveEditor::btnNormalize_Click()
{
    BusyPointer busy;
    clearReadout();
    settings::SavePreviousIndivSettings(design_.settingsKind, currentSlots());
    drawing_.Normalize();
    afterCurveChange();
}

void CurveEditor::btnStore_Click() { SelectMemory(design_.settingsKind, false); }

void CurveEditor::btnRecall_Click()
{
    if (!SelectMemory(design_.settingsKind, true))
        return;
    BusyPointer busy;
    afterCurveChange();
}

// Frame and grid are the same in every drawing: they are drawn once per size of the box.
const QImage& CurveEditor::frameAndGrid()
{
    // The cache is reused only while the graph image keeps its size and pixel ratio. Otherwise the
    // box is cleared and the frame and grid are drawn again.
    const QImage& kept = FilterDisplay->image();
    if (background_.size() == kept.size() && background_.devicePixelRatio() == kept.devicePixelRatio())
        return background_;
    FilterDisplay->Cls();
    QPainter p(&FilterDisplay->image());
    p.setTransform(FilterDisplay->userToPixel());
    p.setPen(pen(White, 1));
    // The frame sits one unit outside the plot at the sides and ten units above its top.
    p.drawPolygon(QPolygonF({{499, 90}, {499, 2470}, {6901, 2470}, {6901, 90}}));
    p.setPen(pen(design_.gridColor, 1, Qt::DotLine));
    // A 10 dB step is 2370 / 60 × 10 = 395 twips, so the lines fall at -10..-50 dB.
    for (int y = 495; y <= 2075; y += 395)
        p.drawLine(QLineF(PlotLeft, y, PlotRight, y));
    for (int x = 1300; x <= 6100; x += 800)
        p.drawLine(QLineF(x, PlotTop, x, PlotBottom));
    p.end();
    background_ = FilterDisplay->image().copy();
    return background_;
}

void CurveEditor::DrawGraph(bool full)
{
    const QImage& background = frameAndGrid();
    QImage& kept = FilterDisplay->image();
    // Into the kept picture's own pixels: no new image for every drawing.
    std::memcpy(kept.bits(), background.constBits(), static_cast<std::size_t>(background.sizeInBytes()));
    QPainter p(&kept);
    p.setTransform(FilterDisplay->userToPixel());
    auto polyline = [&](int from, int to) {
        QPolygonF line;
        line.reserve(to - from + 1);
        for (int i = from; i <= to; ++i)
            line.append(QPointF(design_.x[i], config::DbToGraphY(drawing_.point(i))));
        // Two pixels wide as three one-pixel lines a pixel apart: the same look as a wide pen,
        // without the wide-line stroker, which makes a full redraw ten times slower.
        p.setPen(pen(design_.curveColor, 1));
        const QTransform toPixel = FilterDisplay->userToPixel();
        for (QPointF shift : {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)}) {
            p.setTransform(toPixel * QTransform::fromTranslate(shift.x(), shift.y()));
            p.drawPolyline(line);
        }
        p.setTransform(toPixel);
    };
    auto edgeLine = [&](int i) {
        p.setPen(pen(Red, 1, Qt::DotLine));
        p.drawLine(QLineF(design_.x[i], PlotTop, design_.x[i], PlotBottom));
    };
    const int16_t n = design_.n;
    if (full) {
        // A full draw covers points 0..n. A partial draw paints only the curve outside the region
        // and red dotted lines at LastPoint and RightEdge + 1, leaving the region for the
        // segments.
        polyline(0, n);
    } else {
        if (drawing_.LastPoint > 0) {
            edgeLine(drawing_.LastPoint);
            polyline(0, drawing_.LastPoint);
        }
        if (drawing_.RightEdge != n) {
            edgeLine(drawing_.RightEdge + 1);
            // The right part is drawn only when it has at least two points, RightEdge + 1..n.
            if (drawing_.RightEdge <= n - 2)
                polyline(drawing_.RightEdge + 1, n);
        }
    }
    p.end();
    FilterDisplay->update();
    if (full)
        afterFullDraw();
}

void CurveEditor::drawSegment(int16_t from, int16_t to)
{
    // The segment is painted over the kept image without clearing it; the next DrawGraph repaints
    // everything.
    QPainter p(&FilterDisplay->image());
    p.setTransform(FilterDisplay->userToPixel());
    p.setPen(pen(design_.segmentColor, 2));
    p.drawLine(QLineF(design_.x[from], config::DbToGraphY(drawing_.point(from)), design_.x[to],
                      config::DbToGraphY(drawing_.point(to))));
    p.end();
    FilterDisplay->update();
}

void CurveEditor::drawDcMarker()
{
    QPainter p(&FilterDisplay->image());
    p.setTransform(FilterDisplay->userToPixel());
    p.setPen(Qt::NoPen);
    p.setBrush(common::toQColor(Red));
    // The marker sits at point 0, with a radius of 40 user units in x and in y.
    p.drawEllipse(QPointF(design_.x[0], config::DbToGraphY(drawing_.point(0))), 40.0, 40.0);
    p.end();
    FilterDisplay->update();
}

} // namespace panels
