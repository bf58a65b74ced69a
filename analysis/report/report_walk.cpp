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

} // namespace

std::vector<ReportItem> WalkReport(const std::string& r)
{
    std::vector<ReportItem> items;
    std::string line;
    const std::size_t n = r.size();
    std::size_t p = 0;
    while (p < n) {
        const char c = r[p];
        const std::string_view tag = c == '%' ? std::string_view(r).substr(p, 3) : std::string_view();
        if (tag == "%NP" || tag == "%SA") {
            items.push_back({tag == "%NP" ? ReportItemKind::NewPage : ReportItemKind::Analyser, {}, false, {}, 0});
            line.clear();
            p += 3;  // onto the character behind the tag (its CR), which is skipped below
        } else if (isGraphTag(tag)) {
            if (p + 3 >= n || r[p + 3] < '0' || r[p + 3] > '9') {
                items.push_back({ReportItemKind::BadGraph, {}, false, std::string(tag), 0});
                return items;
            }
            items.push_back({ReportItemKind::Graph, {}, false, std::string(tag), r[p + 3] - '0'});
            line.clear();
            p += 4;
        } else if (c == '\r') {
            const bool twice = p + 1 < n && r[p + 1] == '\r';
            items.push_back({ReportItemKind::Line, line, twice, {}, 0});
            line.clear();
            if (twice)
                ++p;
        } else {
            line += c;
        }
        if (p + 1 < n && r[p + 1] == '\n')
            ++p;
        ++p;
    }
    if (!line.empty())
        items.push_back({ReportItemKind::Unfinished, line, false, {}, 0});
    return items;
}

} // namespace analysis
