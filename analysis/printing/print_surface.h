// The printer as the page routines draw on it, without Qt: positions in twips from the top-left
// corner of the printable area, y growing downwards; a text is placed by its top-left corner.
// The ui draws it with QPainter on a QPrinter (paper or PDF); tests use a recording fake.
// A printer operation that fails throws PrintError.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace analysis {

class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class LineStyle { Solid = 0, Dotted = 2 };

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // ---- print position ----
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    virtual void setPosition(double x, double y) = 0;

    // ---- text ----
    // Prints the text at the position. With endLine the position goes to the left edge one
    // line lower; without, it stays on the line behind the text.
    virtual void print(std::string_view text, bool endLine) = 0;
    void printLine(std::string_view text) { print(text, true); }
    void newLine() { print({}, true); }
    // Moves to a character column (from 1, in the font's average character width); a position
    // already past it goes to that column of the next line.
    virtual void tab(int column) = 0;
    virtual double textHeight() const = 0;
    virtual double textWidth(std::string_view text) const = 0;

    // ---- lines ----
    virtual void setLineStyle(LineStyle style) = 0;
    // A straight line; the print position ends at its second point.
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    void lineTo(double x, double y) { line(currentX(), currentY(), x, y); }

    // ---- pages ----
    virtual int pageNumber() const = 0;
    // Height and width of the printable area.
    virtual double pageHeight() const = 0;
    virtual double pageWidth() const = 0;
    virtual void newPage() = 0;
    // Ends the document and sends it to the printer.
    virtual void endDoc() = 0;

    // ---- fonts ----
    // Whether the family resolves to a fixed-pitch face on this printer.
    virtual bool isFixedPitch(const std::string& family) const = 0;
    virtual std::string systemFixedFont() const = 0;
    virtual void setFontName(const std::string& family) = 0;
    virtual void setFontSize(double points) = 0;
};

} // namespace analysis
