/*
 * Splits report text into items. Each CR ends a line, and an LF directly after any character is
 * skipped. A whole line that matches a placeholder becomes a page-break, analyser or graph item. A
 * graph tag without its digit stops the walk at once, and trailing text with no CR becomes an
 * Unfinished item.
 */
#include "analysis/report/report_walk.h"

#include <array>
#include <string_view>

namespace analysis {

namespace {

constexpr std::array<std::string_view, 5> GraphTags = {"%CO", "%SI", "%AS", "%SG", "%EG"};

bool isGraphTag(std::string_view tag)
{
    for (std::string_view t : GraphTags)
        if (t == tag)
            return true;
    return false;
}

// The item a whole line stands for when it is a placeholder; a Line item otherwise.
ReportItem placeholderOf(const std::string& line)
{
    if (line == "%NP")
        return {ReportItemKind::NewPage, {}, false, {}, 0};
    if (line == "%SA")
        return {ReportItemKind::Analyser, {}, false, {}, 0};
    const std::string_view tag = std::string_view(line).substr(0, 3);
    if (isGraphTag(tag)) {
        if (line.size() == 3)
            return {ReportItemKind::BadGraph, {}, false, std::string(tag), 0};
        // A tag must be followed by exactly one digit. For example, "%SI3" gives Graph "%SI" with
        // number 3, while "%SI12" or "%SIx" fall through to plain text.
        if (line.size() == 4 && line[3] >= '0' && line[3] <= '9')
            return {ReportItemKind::Graph, {}, false, std::string(tag), line[3] - '0'};
    }
    return {ReportItemKind::Line, line, false, {}, 0};
}

} // namespace

std::vector<ReportItem> WalkReport(const std::string& r)
{
    std::vector<ReportItem> items;
    std::string line;
    const std::size_t n = r.size();
    for (std::size_t p = 0; p < n; ++p) {
        const char c = r[p];
        if (c == '\r') {
            ReportItem item = placeholderOf(line);
            line.clear();
            if (item.kind == ReportItemKind::BadGraph) {
                items.push_back(std::move(item));
                return items;
            }
            // A placeholder takes its own line end only.
            if (item.kind == ReportItemKind::Line && p + 1 < n && r[p + 1] == '\r') {
                item.emptyAfter = true;
                ++p;
            }
            items.push_back(std::move(item));
        } else {
            line += c;
        }
        // This runs after both branches, so an LF is dropped after a CR and after an ordinary
        // character alike. An LF that opens the text stays in the line.
        if (p + 1 < n && r[p + 1] == '\n')
            ++p;
    }
    if (!line.empty()) {
        ReportItem item = placeholderOf(line);
        // Only plain text is marked Unfinished. A trailing digitless tag such as a final "%CO"
        // stays BadGraph.
        if (item.kind == ReportItemKind::Line)
            item.kind = ReportItemKind::Unfinished;
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace analysis
