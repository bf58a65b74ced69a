/*
 * Turns a report into text-file lines and writes them. ReportFileLines walks the report items and
 * keeps only printed lines and a two-line note for each graph. WriteReportFile refuses
 * write-protected files, joins the lines with CR LF and passes them to WriteTextFile, either
 * replacing the file or appending to it.
 */
#include "analysis/report/report_file.h"

#include "analysis/report/report_walk.h"
#include "common/files.h"

#include <cerrno>
#include <cstring>

namespace analysis {

std::vector<std::string> ReportFileLines(const std::string& report, bool doubleSpaced, bool& complete)
{
    std::vector<std::string> lines;
    // Only a BadGraph item clears complete; the walk still runs on to the end and keeps collecting
    // lines.
    complete = true;
    for (const ReportItem& item : WalkReport(report)) {
        switch (item.kind) {
        case ReportItemKind::Line:
            lines.push_back(item.text);
            // A line marked with a blank after it, or any line when double spaced, gets one empty
            // line after it; both together still give only one.
            if (item.emptyAfter || doubleSpaced)
                lines.emplace_back();
            break;
        case ReportItemKind::Graph:
            lines.emplace_back("     (Graphics Display only available when printing");
            lines.emplace_back("      report directly from the Master Control Panel.)");
            break;
        case ReportItemKind::BadGraph: complete = false; break;
        case ReportItemKind::NewPage:
        case ReportItemKind::Analyser:
        case ReportItemKind::Unfinished: break;
        }
    }
    return lines;
}

bool WriteReportFile(const std::string& report, const std::string& path, bool append, bool doubleSpaced,
                     std::string* why)
{
    // Nothing to write may still not go into a file the user made read-only.
    if (common::isWriteProtected(path)) {
        common::tellSaveFailed(path, std::strerror(EACCES));
        if (why)
            *why = std::strerror(EACCES);
        return false;
    }
    bool complete = true;
    const std::vector<std::string> lines = ReportFileLines(report, doubleSpaced, complete);
    // A walk that broke off writes nothing, so an old file stays as it was.
    if (!complete) {
        if (why)
            *why = "the report holds a graph without its stage";
        return false;
    }
    // With no lines, appending to an existing file leaves it untouched and succeeds; otherwise an
    // empty file is written atomically, which creates it or empties it.
    if (lines.empty())
        return (append && common::FileExists(path)) || common::writeFileAtomically(path, "", why);
    // CR LF goes between lines only: lines "a" and "b" give "a\r\nb".
    std::string text = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i)
        text += "\r\n" + lines[i];
    // WriteTextFile ends the last line and converts to Windows-1252.
    return common::WriteTextFile(path, text, append ? common::wtfAppend : common::wtfReplace, why);
}

} // namespace analysis
