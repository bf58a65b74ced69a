// The print surface on a QPrinter (a printer queue or a PDF file), drawn with QPainter in twips
// from the printable area's top-left corner. The document begins with the first thing drawn and a
// new page only once something is drawn on it, so a page break at the end leaves no blank page.
// A PDF file is saved as every file is: it replaces the file the user named only when whole.
#pragma once

#include "analysis/printing/pdf_file_save.h"
#include "analysis/printing/print_surface.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <memory>
#include <string>

namespace analysis {

class PainterPrintSurface : public PrintSurface {
public:
    explicit PainterPrintSurface(QPrinter& printer);
    // A document drawn only to count its pages: no printer and no file is touched.
    explicit PainterPrintSurface(QPdfWriter& scratch);
    ~PainterPrintSurface() override;
    PainterPrintSurface(const PainterPrintSurface&) = delete;
    PainterPrintSurface& operator=(const PainterPrintSurface&) = delete;

    double currentX() const override { return x_; }
    double currentY() const override { return y_; }
    void setPosition(double x, double y) override;

    void print(std::string_view text, bool endLine) override;
    void tab(int column) override;
    double textHeight() const override;
    double textWidth(std::string_view text) const override;

    void setLineStyle(LineStyle style) override { style_ = style; }
    void line(double x1, double y1, double x2, double y2) override;

    int pageNumber() const override { return page_; }
    double pageHeight() const override;
    double pageWidth() const override;
    void newPage() override;
    void endDoc() override;

    bool isFixedPitch(const std::string& family) const override;
    std::string systemFixedFont() const override;
    void setFontName(const std::string& family) override;
    void setFontSize(double points) override;

    // Why the PDF file the printer names was not saved, naming it; empty when it was, or when
    // the printer is a print queue.
    const std::string& fileFailure() const { return fileFailure_; }

private:
    PainterPrintSurface(QPagedPaintDevice& device, QPrinter* printer);
    // Begins the document or the page a newPage asked for.
    void ensurePage();
    QPen pen() const;

    QPagedPaintDevice& device_;  // the page layout
    QPrinter* printer_ = nullptr;  // the printer device_ is, if it is one
    std::unique_ptr<PdfFileSave> save_;
    QPagedPaintDevice* output_ = &device_;  // drawn on: the device, or the file save's printer
    std::string fileFailure_;
    QPainter painter_;
    QFont font_;
    LineStyle style_ = LineStyle::Solid;
    double x_ = 0;
    double y_ = 0;
    int page_ = 1;
    bool begun_ = false;
    bool pagePending_ = false;
    bool ended_ = false;
    bool refused_ = false;
};

// A PDF copy of a printer's page, written to memory: a document printed on it first counts the
// pages it will take on that printer, without a print server or a scratch folder.
class ScratchPrinter {
public:
    explicit ScratchPrinter(const QPrinter& like);
    QPdfWriter& printer() { return writer_; }

private:
    QBuffer buffer_;
    QPdfWriter writer_{&buffer_};
};

} // namespace analysis
