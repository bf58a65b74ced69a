// Counting a document's pages by printing it: on a copy of the printer's page first, so that the
// headers of the real print can give the page total.
#pragma once

#include "analysis/printing/print_surface.h"

#include <functional>

namespace analysis {

// A surface that prints on another and notes the last page anything was drawn on; it never ends
// the document.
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
    double textWidth(std::string_view text) const override { return inner_.textWidth(text); }
    void setLineStyle(LineStyle style) override { inner_.setLineStyle(style); }
    void line(double x1, double y1, double x2, double y2) override;
    int pageNumber() const override { return inner_.pageNumber(); }
    double pageHeight() const override { return inner_.pageHeight(); }
    double pageWidth() const override { return inner_.pageWidth(); }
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

// The pages document draws on counter. A document that fails part way counts the pages it drew.
int CountPages(PrintSurface& counter, const std::function<void(PrintSurface&)>& document);

} // namespace analysis
