// The coefficient display's graph: black, the shown coefficients across (coefficient
// graphStartCoef + i at x = i) and -half range .. +half range of value down, with the dotted grid
// (9 rows, 1 column), the yellow trace and the red marker line. It paints the state it holds; the
// window sets that state and asks for a repaint.
#pragma once

#include "analysis/rules/coef_view.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace analysis {

class CoefGraph : public QWidget {
    Q_OBJECT

public:
    explicit CoefGraph(QWidget* parent = nullptr);

    // What the next paint shows.
    struct State {
        CoefValues values{};       // every coefficient as a value
        int16_t graphStartCoef = 0;
        int32_t shown = 1;         // the scale width, in coefficients
        float halfRange = 1.0f;
        bool grid = true;
        bool marker = false;
        int16_t markerOffset = 0;
        bool trace = false;        // the trace drawn: read from the stage shown, at its bandwidth
        // Read earlier (no link, or a silent unit): the trace dimmed.
        bool stale = false;
        // What the graph says of its data, in its middle: why it is old, or why no trace is drawn.
        std::optional<std::string> note;
    };
    State& state() { return state_; }
    const State& state() const { return state_; }

    // Graph units (coefficients across, values down from +half range) to pixels and back.
    QPointF toPixel(double x, double value) const;
    float unitX(qreal pixelX) const;

    // Draws one frame on painter over the widget's rectangle.
    void paintFrame(QPainter& painter) const;

signals:
    // A mouse press, move or release: the buttons it carries (1 left, 2 right, 4 middle; a move
    // carries the buttons held) and x in coefficients from the left edge.
    void mouse(int16_t buttons, float x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawTrace(QPainter& painter) const;
    void drawColumns(QPainter& painter, int32_t first, int32_t last, const std::function<QPointF(int32_t)>& point,
                     const QColor& colour) const;

    State state_;
};

inline constexpr uint32_t CoefTraceColour = 0x00FFFF; // yellow (0x00BBGGRR)

} // namespace analysis
