/*
 * Lays out the report on a print surface. walk sets the report font, measures lines per page and
 * per graph, and runs a ReportWalker over the report items; the walker prints and wraps lines,
 * heads and breaks pages and places graphs through the job's graph printer. PrintReport walks
 * twice: first on a counting surface with a total of zero and silent measuring, to learn the page
 * count, then on the real printer with that count in every header. It ends the document even after
 * a failure. The walker's line count lines_ steers all paging: zero marks a page nothing has been
 * printed on, and heading a page sets it to HeaderLines.
 */
#include "analysis/report/report_printer.h"

#include "analysis/printing/print_graph.h"
#include "analysis/report/report_walk.h"
#include "common/message_box.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace analysis {

namespace {

// Lines a page header takes; after heading a page the walker's count starts at this value.
constexpr int16_t HeaderLines = 4;
constexpr double FontPoints = 9;
// Divided by the text height, this gives the lines a graph takes.
constexpr double GraphHeight = 3200;  // twips of a graph in the report

int16_t roundToInt16(double v) { return static_cast<int16_t>(std::nearbyint(v)); }

void useReportFont(PrintSurface& printer)
{
    const std::string preferred = "Courier New";
    // Courier New when the surface reports it as fixed pitch, otherwise the system's fixed font.
    printer.setFontName(printer.isFixedPitch(preferred) ? preferred : printer.systemFixedFont());
    printer.setFontSize(FontPoints);
}

// The highest stage number of a graph placeholder.
int lastStageOf(const std::string& tag) { return tag == "%AS" || tag == "%EG" ? 2 : 6; }

// Walks the report items on one surface, keeping count of the lines used on the present page.
class ReportWalker {
public:
    ReportWalker(PrintSurface& printer, const ReportPrintJob& job, int16_t totalPages, int16_t linesPerPage,
                 int16_t linesPerGraph)
        : p_(printer), job_(job), total_(totalPages), perPage_(linesPerPage), perGraph_(linesPerGraph)
    {
    }

    bool run()
    {
        bool result = true;
        // Once a step gives false, the loop still does the page check for that item and then
        // stops.
        for (const ReportItem& item : WalkReport(job_.report)) {
            // A blank line at the top of a page would head a page that shows nothing of the report.
            if (lines_ == 0 && isBlank(item))
                continue;
            // A page is headed only for something printed on it.
            if (lines_ == 0 && prints(item))
                result = headPage();
            result = step(item, result);
            // A break follows as soon as the count exceeds the page: with 64 lines per page, a
            // count of 65 breaks.
            if (lines_ > perPage_)
                pageBreak();
            if (!result)
                break;
        }
        return result;
    }

private:
    bool header() { return PrintPageHeader(p_, job_.description, job_.date, total_); }

    bool headPage()
    {
        lines_ = HeaderLines;
        return header();
    }

    static bool isBlank(const ReportItem& item)
    {
        // Text of spaces only, including empty text, is blank.
        return item.kind == ReportItemKind::Line && item.text.find_first_not_of(' ') == std::string::npos;
    }

    bool prints(const ReportItem& item)
    {
        switch (item.kind) {
        case ReportItemKind::Line:
        case ReportItemKind::Analyser: return true;
        case ReportItemKind::Graph:
            if (item.number < 1 || item.number > lastStageOf(item.tag))
                return false;
            return item.tag != "%CO" || job_.graphs.ShowsCoefficients(item.number);
        case ReportItemKind::NewPage:
        case ReportItemKind::BadGraph:
        case ReportItemKind::Unfinished: return false;
        }
        return false;
    }

    // A line wider than the paper goes on on the next lines at its indent; a page it fills
    // is broken within it.
    bool printLine(const ReportItem& item, bool result)
    {
        // For all-space text find_first_not_of gives npos, and min caps it at the size, so the
        // whole text becomes the lead. "   Gain" gives indent 3 and lead "   ".
        const std::size_t indent = std::min(item.text.find_first_not_of(' '), item.text.size());
        const std::string lead = item.text.substr(0, indent);
        const std::vector<std::string> pieces =
            FitToWidth(p_, p_.currentX() + p_.textWidth(lead), std::string_view(item.text).substr(indent));
        // Every piece but the last is printed here, with page breaks between them; the last piece
        // is printed below, so the spacing after the line applies only once.
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            p_.printLine(lead + pieces[i]);
            ++lines_;
            if (lines_ > perPage_) {
                pageBreak();
                result = headPage();
            }
        }
        p_.printLine(lead + pieces.back());
        // A line followed by a blank takes two lines of the count.
        if (item.emptyAfter || job_.doubleSpaced) {
            p_.newLine();
            lines_ = static_cast<int16_t>(lines_ + 2);
        } else {
            ++lines_;
        }
        return result;
    }

    void pageBreak()
    {
        p_.newPage();
        p_.setFontSize(FontPoints);
        lines_ = 0;
    }

    // A new headed page when the graph does not fit on this one.
    void makeRoomForGraph()
    {
        // Example: with 64 lines per page, 50 used and 14 per graph, 14 lines remain, which is not
        // fewer than 14, so the graph stays on this page and the count becomes 64.
        if (perPage_ - lines_ < perGraph_) {
            p_.newPage();
            p_.setFontSize(FontPoints);
            header();
            // The new page holds the header and the graph.
            lines_ = static_cast<int16_t>(perGraph_ + HeaderLines);
        } else {
            lines_ = static_cast<int16_t>(lines_ + perGraph_);
        }
    }

    bool step(const ReportItem& item, bool result)
    {
        switch (item.kind) {
        case ReportItemKind::Line: return printLine(item, result);
        case ReportItemKind::NewPage:
            // A page that holds nothing yet needs no break.
            if (lines_ != 0)
                pageBreak();
            return result;
        case ReportItemKind::Analyser: {
            // The analyser takes a page of its own: a page with more than the header on it is left
            // for a new headed page first.
            if (lines_ > HeaderLines) {
                p_.newPage();
                p_.setFontSize(FontPoints);
                header();
            }
            const bool printed = job_.graphs.Analyser(p_, total_);
            // The break after the graph starts the next item on a fresh page.
            pageBreak();
            return printed;
        }
        case ReportItemKind::Graph: return graph(item, result);
        case ReportItemKind::BadGraph:
            // A BadGraph gives false, which ends the walk.
            std::cerr << "Report: " << item.tag << " without its stage\n";
            return false;
        case ReportItemKind::Unfinished: return result;
        }
        return result;
    }

    bool graph(const ReportItem& item, bool result)
    {
        const int n = item.number;
        // %AS and %EG graphs name stages 1 to 2, the others 1 to 6; "%SI" with 7 fails here.
        if (n < 1 || n > lastStageOf(item.tag)) {
            std::cerr << "Report: " << item.tag << n << " names no stage\n";
            return false;
        }
        if (item.tag == "%CO") {
            // A coefficient graph the display does not show takes no room and keeps the result.
            if (!job_.graphs.ShowsCoefficients(n))
                return result;
            makeRoomForGraph();
            return job_.graphs.Coefficients(p_);
        }
        makeRoomForGraph();
        if (item.tag == "%SI")
            return job_.graphs.Sif(p_, n);
        if (item.tag == "%AS")
            return job_.graphs.Asif(p_, n);
        // Tags not handled above print curves, and %EG marks an equaliser curve.
        return job_.graphs.Curve(p_, n, item.tag == "%EG");
    }

    PrintSurface& p_;
    const ReportPrintJob& job_;
    int16_t total_;
    int16_t perPage_;
    int16_t perGraph_;
    int16_t lines_ = 0;
};

int16_t linesPerPage(const PrintSurface& printer)
{
    const double height = printer.textHeight();
    // Page height over text height, rounded, less two: 15840 twips over 240 gives 66, so 64 lines.
    // A text height of zero or below gives zero.
    return height > 0 ? static_cast<int16_t>(roundToInt16(printer.pageHeight() / height) - 2) : 0;
}

int16_t linesPerGraph(const PrintSurface& printer)
{
    const double height = printer.textHeight();
    // Graph height over text height, rounded, plus one: 3200 over 240 gives 13, so 14 lines.
    return height > 0 ? static_cast<int16_t>(roundToInt16(GraphHeight / height) + 1) : 0;
}

// Lines per page and per graph, or none when a page cannot hold a graph below its header.
// Only the printing run tells the user that the printer cannot measure its text; the
// counting run before it stays silent.
bool measure(PrintSurface& printer, int16_t& perPage, int16_t& perGraph, bool tell)
{
    useReportFont(printer);
    perPage = tell ? CalculateLinesPerPage(printer) : linesPerPage(printer);
    perGraph = tell ? CalculateLinesPerGraph(printer) : linesPerGraph(printer);
    // A page must hold its header and a whole graph: 64 lines per page with 14 per graph passes,
    // because 64 is at least 14 plus 4.
    return perPage > HeaderLines && perGraph > 0 && perPage >= perGraph + HeaderLines;
}

bool walk(PrintSurface& printer, const ReportPrintJob& job, int16_t totalPages, bool tell)
{
    int16_t perPage = 0;
    int16_t perGraph = 0;
    if (!measure(printer, perPage, perGraph, tell)) {
        std::cerr << "Report: a page of " << perPage << " lines cannot hold a graph of " << perGraph << " lines\n";
        return false;
    }
    return ReportWalker(printer, job, totalPages, perPage, perGraph).run();
}

} // namespace

int16_t CalculateLinesPerPage(const PrintSurface& printer)
{
    // The message only warns; the line count is still computed and comes out as zero.
    if (printer.textHeight() <= 0)
        common::MsgBox("CalculateLinesPerPage Error", common::vbCritical, "Error!");
    return linesPerPage(printer);
}

int16_t CalculateLinesPerGraph(const PrintSurface& printer)
{
    if (printer.textHeight() <= 0)
        common::MsgBox("CalculateLinesPerGraph Error", common::vbCritical, "Error!");
    return linesPerGraph(printer);
}

std::optional<int> CountReportPages(PrintSurface& counter, const ReportPrintJob& job, std::string* why)
{
    // The walk's own result is ignored; CountPages takes the page count from the surface the walk
    // drew on.
    return CountPages(counter, [&](PrintSurface& pages) { walk(pages, job, 0, false); }, why);
}

bool PrintReport(PrintSurface& printer, PrintSurface& counter, const ReportPrintJob& job, std::string* countFailure)
{
    // Without a page count nothing is printed, and countFailure holds the reason.
    const std::optional<int> pages = CountReportPages(counter, job, countFailure);
    if (!pages)
        return false;
    bool result = false;
    try {
        // The count is capped at 32767 so it fits int16_t.
        result = walk(printer, job, static_cast<int16_t>(std::min(*pages, 32767)), true);
    } catch (const std::exception& e) {
        std::cerr << "Report: printing: " << e.what() << '\n';
    }
    try {
        // The document is ended even after a failed or thrown walk; an exception here makes the
        // whole print fail.
        printer.endDoc();
    } catch (const std::exception& e) {
        std::cerr << "Report: ending the document: " << e.what() << '\n';
        result = false;
    }
    return result;
}

} // namespace analysis
