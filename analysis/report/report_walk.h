// The report text as its writers walk it: printed lines, page breaks and graph placeholders. The
// printer and the text-file writer read the same walk, so they treat every line end and every
// "%" alike: lines end at CR (an LF after a character is skipped; CR CR is a line and an empty
// line); a placeholder ("%NP", "%SA", or "%CO", "%SI", "%AS", "%SG", "%EG" with a digit) is a
// whole line with no indent, as the report builder writes them; a "%" anywhere else is text.
#pragma once

#include <string>
#include <vector>

namespace analysis {

enum class ReportItemKind {
    Line,       // text, ended by a CR
    NewPage,    // "%NP"
    Analyser,   // "%SA"
    Graph,      // tag and digit
    BadGraph,   // a graph placeholder without its digit: the walk ends here
    Unfinished, // text at the end without a CR: never output, but the page it would go on is headed
};

struct ReportItem {
    ReportItemKind kind = ReportItemKind::Line;
    std::string text;          // Line, Unfinished
    bool emptyAfter = false;   // Line ended by CR CR: an empty line follows whatever the spacing
    std::string tag;           // Graph: "%CO", "%SI", "%AS", "%SG", "%EG"
    int number = 0;            // Graph: the stage digit
};

std::vector<ReportItem> WalkReport(const std::string& report);

} // namespace analysis
