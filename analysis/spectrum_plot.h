// The analyser's plot: black, 460 lines wide and 100 units high, with the dotted grid, up to two
// traces, the red marker line and the trace legends. It paints the state it holds; the window sets
// that state and asks for a repaint (the backing store keeps the frame flicker-free).
#pragma once

#include "analysis/rules/spectrum_math.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

class SpectrumPlot : public QWidget {
    Q_OBJECT

public:
    explicit SpectrumPlot(QWidget* parent = nullptr);

    // What the next paint shows.
    struct State {
        TraceValues trace1{};
        TraceValues trace2{};
        bool showTrace1 = false; // the polylines drawn: shown, and read as shown
        bool showTrace2 = false;
        bool legend1 = false;    // the "Trace 1" / "Trace 2" legends
        bool legend2 = false;
        bool grid = true;
        bool marker = false;
        int16_t markerLine = 0;
        float legendPoints = 8.0f;
        // Read earlier (no link, or a silent unit): the traces dimmed.
        bool stale = false;
        // What the plot says of its data, in its middle: why it is old, or why a trace is missing.
        std::optional<std::string> note;
    };
    State& state() { return state_; }
    const State& state() const { return state_; }

    // Plot units to pixels and back.
    QPointF toPixel(QPointF unit) const;
    float unitX(qreal pixelX) const;

    // Draws one frame on painter over the widget's rectangle.
    void paintFrame(QPainter& painter) const;

signals:
    // A mouse press, move or release: the buttons it carries (1 left, 2 right, 4 middle; a move
    // carries the buttons held) and x in plot units.
    void mouse(int16_t buttons, float x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawTrace(QPainter& painter, const TraceValues& values, const QColor& colour) const;
    void drawLegends(QPainter& painter) const;

    State state_;
};

// Colours of the traces.
inline constexpr uint32_t Trace1Colour = 0x00FFFF; // yellow (0x00BBGGRR)
inline constexpr uint32_t Trace2Colour = 0xFF8080; // light blue
inline constexpr uint32_t GridColour = 0x808080;
inline constexpr uint32_t MarkerColour = 0x0000FF; // red

} // namespace analysis
