/*
 * PageCounter passes each drawing call to the surface it wraps. It records the page number when
 * anything visible is drawn and keeps the first exception message, while still letting the
 * exception through. CountPages runs a document on it and gives the last drawn page, or nothing on
 * any failure.
 */
#include "analysis/printing/page_counter.h"

#include <exception>
#include <iostream>

namespace analysis {

template <class Step>
void PageCounter::noted(Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        if (failure_.empty())
            failure_ = e.what();
        throw;
    }
}

void PageCounter::print(std::string_view text, bool endLine)
{
    // Empty text moves the position but draws nothing, so it never marks a page as drawn.
    if (!text.empty())
        drawnPage_ = inner_.pageNumber();
    noted([&] { inner_.print(text, endLine); });
}

void PageCounter::line(double x1, double y1, double x2, double y2)
{
    drawnPage_ = inner_.pageNumber();
    noted([&] { inner_.line(x1, y1, x2, y2); });
}

void PageCounter::newPage()
{
    noted([&] { inner_.newPage(); });
}

std::optional<int> CountPages(PrintSurface& counter, const std::function<void(PrintSurface&)>& document,
                              std::string* why)
{
    PageCounter pages(counter);
    std::string failure;
    try {
        document(pages);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The surface's own failure first: a document may have gone on past it.
    if (!pages.failure().empty())
        failure = pages.failure();
    // A document that drew nothing counts as 0 pages.
    if (failure.empty())
        return pages.pagesDrawn();
    std::cerr << "Printing: the pages could not be counted: " << failure << '\n';
    if (why)
        *why = failure;
    return std::nullopt;
}

} // namespace analysis
