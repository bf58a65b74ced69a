// The spectrum plot of the spectral inverse and ASIF windows (pbxSpec): a black picture box in a
// user scale 460 units wide (x = analyser line) and as high as the window sets, showing a dotted
// grid, traces of 460 values and red limit markers. It keeps what it shows and paints it whole
// on every repaint, so a window only sets new state; Qt's backing store keeps the half-drawn
// frame out of sight. Mouse events come in plot units (PictureBox's signals).
#pragma once

#include "common/widgets/picture_box.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace panels {

class SpectrumPlot : public common::PictureBox {
    Q_OBJECT

public:
    static constexpr common::OleColor GridColour = 0x808080;
    static constexpr common::OleColor MarkerColour = 0xFF;

    struct Trace {
        std::array<float, 460> y{};
        common::OleColor colour = 0;
        bool polled = true;  // data from the unit, as opposed to a curve of the settings
    };

    explicit SpectrumPlot(QWidget* parent = nullptr);

    // Plot units from top to bottom (the width is always 460).
    void setPlotHeight(double units);
    // Inner grid lines: rows horizontal, columns vertical.
    void setGrid(int16_t rows, int16_t columns);
    // Trace number index (0 first drawn) with new values; a trace stays until replaced or cleared.
    void setTrace(std::size_t index, std::span<const float, 460> y, common::OleColor colour, bool polled = true);
    void clearTraces();
    // The limit markers at these lines (clamped to 0..460 when drawn).
    void setMarkers(std::vector<int16_t> lines);
    // While the unit is silent the polled traces are dimmed under the no-reply note.
    void setStale(bool stale);
    // A short text in the middle of the plot saying why a trace is missing (empty: none); the
    // no-reply note of a silent unit takes its place.
    void setNote(const QString& note);

    const std::vector<Trace>& traces() const { return traces_; }
    const std::vector<int16_t>& markers() const { return markers_; }
    int16_t gridRows() const { return rows_; }
    int16_t gridColumns() const { return columns_; }
    bool stale() const { return stale_; }
    // The text shown in the middle of the plot: the no-reply note while stale, else the note.
    QString shownNote() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int16_t rows_ = 0;
    int16_t columns_ = 0;
    std::vector<Trace> traces_;
    std::vector<int16_t> markers_;
    bool stale_ = false;
    QString note_;
};

} // namespace panels
