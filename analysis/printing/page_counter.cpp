#include "analysis/printing/page_counter.h"

#include <exception>
#include <iostream>

namespace analysis {

void PageCounter::print(std::string_view text, bool endLine)
{
    if (!text.empty())
        drawnPage_ = inner_.pageNumber();
    inner_.print(text, endLine);
}

void PageCounter::line(double x1, double y1, double x2, double y2)
{
    drawnPage_ = inner_.pageNumber();
    inner_.line(x1, y1, x2, y2);
}

int CountPages(PrintSurface& counter, const std::function<void(PrintSurface&)>& document)
{
    PageCounter pages(counter);
    try {
        document(pages);
    } catch (const std::exception& e) {
        std::cerr << "Printing: counting pages: " << e.what() << '\n';
    }
    return pages.pagesDrawn();
}

} // namespace analysis
