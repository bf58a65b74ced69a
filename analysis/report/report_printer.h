// The setup report on paper: the lines in a fixed-pitch font, every page headed with its number
// and the page total, page breaks and graphs where the report's placeholders stand. The total is
// counted by printing the same report on a surface that only counts, so both agree.
#pragma once

#include "analysis/printing/print_surface.h"

#include <cstdint>
#include <string>

namespace analysis {

// The graphs in place of the placeholders, each printed at the print position inside the report.
class ReportGraphPrinter {
public:
    virtual ~ReportGraphPrinter() = default;
    virtual bool Analyser(PrintSurface& printer) = 0;
    // Whether the coefficient display is shown with general stage n.
    virtual bool ShowsCoefficients(int stage) = 0;
    virtual bool Coefficients(PrintSurface& printer) = 0;
    virtual bool Sif(PrintSurface& printer, int stage) = 0;
    virtual bool Asif(PrintSurface& printer, int slot) = 0;
    virtual bool Curve(PrintSurface& printer, int index, bool isEqualizer) = 0;
};

// A surface that prints on another and notes the last page anything was drawn on.
class PageCounter : public PrintSurface {
public:
    explicit PageCounter(PrintSurface& inner) : inner_(inner) {}
    int pagesDrawn() const { return drawnPage_; }

    double currentX() const override { return inner_.currentX(); }
    double currentY() const override { return inner_.currentY(); }
    void setPosition(double x, double y) override { inner_.setPosition(x, y); }
    void print(std::string_view text, bool endLine) override;
    void tab(int column) override { inner_.tab(column); }
    double textHeight() const override { return inner_.textHeight(); }
    void setLineStyle(LineStyle style) override { inner_.setLineStyle(style); }
    void line(double x1, double y1, double x2, double y2) override;
    int pageNumber() const override { return inner_.pageNumber(); }
    double pageHeight() const override { return inner_.pageHeight(); }
    void newPage() override { inner_.newPage(); }
    void endDoc() override {}
    bool isFixedPitch(const std::string& family) const override { return inner_.isFixedPitch(family); }
    std::string systemFixedFont() const override { return inner_.systemFixedFont(); }
    void setFontName(const std::string& family) override { inner_.setFontName(family); }
    void setFontSize(double points) override { inner_.setFontSize(points); }

private:
    PrintSurface& inner_;
    int drawnPage_ = 0;
};

// Page and graph heights in report lines for the printer's font; 0, after a message box, when
// the printer cannot measure its text.
int16_t CalculateLinesPerPage(const PrintSurface& printer);
int16_t CalculateLinesPerGraph(const PrintSurface& printer);

struct ReportPrintJob {
    const std::string& report;
    bool doubleSpaced = false;
    std::string description;  // the page headers' first line
    std::string date;
    ReportGraphPrinter& graphs;
};

// The pages the report takes: the report printed on counter, which draws nowhere that matters.
int CountReportPages(PrintSurface& counter, const ReportPrintJob& job);

// Prints the report on printer after counting its pages on counter; the document is always
// ended. False when something did not print, when a placeholder's stage is no stage, or when a
// page cannot hold a graph and its header (then nothing is printed).
bool PrintReport(PrintSurface& printer, PrintSurface& counter, const ReportPrintJob& job);

} // namespace analysis
