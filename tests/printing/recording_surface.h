// A print surface that records what is printed, with fixed text metrics: a line is 200 twips
// high and a character 108 wide (9-point Courier), the printable area 10800 x 15000 twips (the
// width of Letter paper with half-inch margins).
// A test can make chosen operations fail.
#pragma once

#include "analysis/printing/print_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace printtest {

using analysis::LineStyle;

struct PrintOp {
    enum Kind { Text, Line, Style, NewPage, EndDoc, FontName, FontSize } kind = Text;
    double x = 0, y = 0, x2 = 0, y2 = 0;  // text: where it starts; line: its two points
    std::string text;                     // text, or the font name
    bool endLine = false;
    LineStyle style = LineStyle::Solid;   // lines: the style they were drawn in
    int page = 1;
    double size = 0;

    static PrintOp of(Kind kind)
    {
        PrintOp op;
        op.kind = kind;
        return op;
    }
    // Character column (from 1) of a text.
    int column() const { return static_cast<int>(x / 108) + 1; }
};

class RecordingSurface : public analysis::PrintSurface {
public:
    static constexpr double LineHeight = 200;
    static constexpr double CharWidth = 108;

    std::vector<PrintOp> ops;
    double printableHeight = 15000;
    double printableWidth = 10800;
    std::set<std::string> fixedPitchFonts{"Courier New"};
    std::string fixedFont = "Liberation Mono";
    // An operation for which this returns true throws PrintError instead of being recorded.
    std::function<bool(const PrintOp&)> failWhen;

    double currentX() const override { return x_; }
    double currentY() const override { return y_; }
    void setPosition(double x, double y) override
    {
        x_ = x;
        y_ = y;
    }

    void print(std::string_view text, bool endLine) override
    {
        PrintOp op = PrintOp::of(PrintOp::Text);
        op.x = x_;
        op.y = y_;
        op.text = std::string(text);
        op.endLine = endLine;
        record(op);
        if (endLine) {
            x_ = 0;
            y_ += LineHeight;
        } else {
            x_ += CharWidth * double(text.size());
        }
    }
    void tab(int column) override
    {
        const double target = CharWidth * (column - 1);
        if (x_ > target)
            y_ += LineHeight;
        x_ = target;
    }
    double textHeight() const override { return LineHeight; }
    double textWidth(std::string_view text) const override { return CharWidth * double(text.size()); }

    void setLineStyle(LineStyle style) override
    {
        PrintOp op = PrintOp::of(PrintOp::Style);
        op.style = style;
        record(op);
        style_ = style;
    }
    void line(double x1, double y1, double x2, double y2) override
    {
        PrintOp op = PrintOp::of(PrintOp::Line);
        op.x = x1;
        op.y = y1;
        op.x2 = x2;
        op.y2 = y2;
        op.style = style_;
        record(op);
        x_ = x2;
        y_ = y2;
    }

    int pageNumber() const override { return page_; }
    double pageHeight() const override { return printableHeight; }
    double pageWidth() const override { return printableWidth; }
    void newPage() override
    {
        record(PrintOp::of(PrintOp::NewPage));
        ++page_;
        x_ = y_ = 0;
    }
    void endDoc() override { record(PrintOp::of(PrintOp::EndDoc)); }

    bool isFixedPitch(const std::string& family) const override { return fixedPitchFonts.count(family) > 0; }
    std::string systemFixedFont() const override { return fixedFont; }
    void setFontName(const std::string& family) override
    {
        PrintOp op = PrintOp::of(PrintOp::FontName);
        op.text = family;
        record(op);
    }
    void setFontSize(double points) override
    {
        PrintOp op = PrintOp::of(PrintOp::FontSize);
        op.size = points;
        record(op);
    }

    LineStyle lineStyle() const { return style_; }

    std::vector<PrintOp> all(PrintOp::Kind kind) const
    {
        std::vector<PrintOp> found;
        for (const PrintOp& op : ops)
            if (op.kind == kind)
                found.push_back(op);
        return found;
    }
    std::vector<PrintOp> texts() const { return all(PrintOp::Text); }
    std::vector<PrintOp> lines() const { return all(PrintOp::Line); }
    // The first text op holding the text; a failed test if there is none.
    const PrintOp* find(const std::string& text) const
    {
        for (const PrintOp& op : ops)
            if (op.kind == PrintOp::Text && op.text == text)
                return &op;
        return nullptr;
    }
    int count(PrintOp::Kind kind) const { return static_cast<int>(all(kind).size()); }

private:
    void record(PrintOp op)
    {
        op.page = page_;
        if (failWhen && failWhen(op))
            throw analysis::PrintError("printer refused");
        ops.push_back(std::move(op));
    }

    double x_ = 0;
    double y_ = 0;
    int page_ = 1;
    LineStyle style_ = LineStyle::Solid;
};

// The pages anything was drawn on: each begins with its header line ("... Page <i> of <pages>"),
// and no text or line runs below the printable area (an empty line prints nothing).
inline void expectHeadedPagesOnPaper(const RecordingSurface& printer, int pages, const std::string& what)
{
    int last = 0;
    for (const PrintOp& op : printer.ops)
        if (op.kind == PrintOp::Text || op.kind == PrintOp::Line)
            last = std::max(last, op.page);
    EXPECT_EQ(last, pages) << what;
    for (int page = 1; page <= last; ++page) {
        const auto first = std::find_if(printer.ops.begin(), printer.ops.end(), [&](const PrintOp& op) {
            return op.kind == PrintOp::Text && op.page == page;
        });
        ASSERT_NE(first, printer.ops.end()) << what << ": page " << page;
        const std::string header = "   Page " + std::to_string(page) + " of " + std::to_string(pages);
        EXPECT_TRUE(first->text.ends_with(header)) << what << ": page " << page << " begins with " << first->text;
        EXPECT_EQ(first->y, 0) << what << ": page " << page;
    }
    for (const PrintOp& op : printer.ops) {
        if (op.kind == PrintOp::Text && !op.text.empty()) {
            EXPECT_LE(op.y + RecordingSurface::LineHeight, printer.printableHeight) << what << ": " << op.text;
        } else if (op.kind == PrintOp::Line) {
            EXPECT_LE(std::max(op.y, op.y2), printer.printableHeight) << what << ": a line on page " << op.page;
        }
    }
}

} // namespace printtest
