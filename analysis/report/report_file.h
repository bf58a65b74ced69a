// The setup report as a text file: the printed lines, single or double spaced, with a note in
// place of each graph and nothing for page breaks; Windows-1252 with CR LF line ends.
#pragma once

#include <string>
#include <vector>

namespace analysis {

// The file's lines (UTF-8, as the program holds text); complete is False when the walk broke off.
std::vector<std::string> ReportFileLines(const std::string& report, bool doubleSpaced, bool& complete);

// Replaces the file, or appends to it (creating it when missing). A failure, or a report whose
// walk breaks off, leaves the old file as it was and gives False; why (when given) gets the reason.
bool WriteReportFile(const std::string& report, const std::string& path, bool append, bool doubleSpaced,
                     std::string* why = nullptr);

} // namespace analysis
