// Counting a document's pages by printing it: on a copy of the printer's page first, so that the
// headers of the real print can give the page total.
#pragma once

#include "analysis/printing/print_surface.h"

#include <functional>
#include <optional>
#include <string>

namespace analysis {

// A surface that prints on another and notes the last page anything was drawn on, and the first
// failure of the other; it never ends the document.
class PageCounter : public PrintSurface {
public:
    explicit PageCounter(PrintSurface& inner) : inner_(inner) {}
    int pagesDrawn() const { return drawnPage_; }
    // Why the surface counted on failed, also where the document went on; empty while it did not.
    const std::string& failure() const { return failure_; }

    double currentX() const override { return inner_.currentX(); }
    double currentY() const override { return inner_.currentY(); }
    void setPosition(double x, double y) override { inner_.setPosition(x, y); }
    void print(std::string_view text, bool endLine) override;
    void tab(int column) override { inner_.tab(column); }
    double textHeight() const override { return inner_.textHeight(); }
    double textWidth(std::string_view text) const override { return inner_.textWidth(text); }
    void setLineStyle(LineStyle style) override { inner_.setLineStyle(style); }
    void line(double x1, double y1, double x2, double y2) override;
    int pageNumber() const override { return inner_.pageNumber(); }
    double pageHeight() const override { return inner_.pageHeight(); }
    double pageWidth() const override { return inner_.pageWidth(); }
    void newPage() override;
    void endDoc() override {}
    bool isFixedPitch(const std::string& family) const override { return inner_.isFixedPitch(family); }
    std::string systemFixedFont() const override { return inner_.systemFixedFont(); }
    void setFontName(const std::string& family) override { inner_.setFontName(family); }
    void setFontSize(double points) override { inner_.setFontSize(points); }

private:
    template <class Step>
    void noted(Step step);

    PrintSurface& inner_;
    int drawnPage_ = 0;
    std::string failure_;
};

// The pages document draws on counter; none when the count could not run to its end (the counting
// surface failed, or the document threw), with why. A total that is not whole is never guessed.
std::optional<int> CountPages(PrintSurface& counter, const std::function<void(PrintSurface&)>& document,
                              std::string* why = nullptr);

} // namespace analysis
