/*
 * Draws the printed spectrum graph and the text of the setup report pages on a PrintSurface. The
 * graph routines take their origin from the print position and draw the frame, the dotted grid and
 * the scale labels, and SpectrumLevelToPrintY places level bytes on that same scale. Text lines go
 * through printKeptOnPage, which calls StartHeadedPage when a line would run below the paper and
 * splits wide lines with FitToWidth. PrintStandaloneOpening runs each report line as its own
 * PrintSteps step, so a failing line is skipped and the lines after it still print.
 */
#include "analysis/printing/print_graph.h"

#include "common/number_text.h"
#include "common/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace analysis {

namespace {

namespace g = spectrum_graph;

// Tab columns for body text and headings; HeaderWidth is the character width of the header field
// that comes before the page number and the initials.
constexpr int TextColumn = 15;
constexpr int HeaderColumn = 10;
constexpr std::size_t HeaderWidth = 65;

bool isContinuationByte(char c)
{
    // UTF-8 continuation bytes have 10 as their top bits, so counting the other bytes counts
    // characters; é takes two bytes and counts once.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length in characters of UTF-8 text.
std::size_t characterCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// The first count characters.
std::string leftCharacters(const std::string& text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the first byte of character count + 1 the text is cut: for "abc" with a count of 2,
        // the cut falls at index 2 and gives "ab". Shorter text is returned whole.
        if (!isContinuationByte(text[i]) && seen++ == count)
            return text.substr(0, i);
    }
    return text;
}

std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t length = characterCount(text);
    // Text already at or past the width is returned as it is, not shortened.
    return length >= width ? text : text + std::string(width - length, ' ');
}

int16_t roundedTwips(double value)
{
    return common::roundToInt16(value);
}

void printAt(PrintSurface& printer, double x, double y, std::string_view text)
{
    printer.setPosition(x, y);
    printer.printLine(text);
}

void printAtColumn(PrintSurface& printer, int column, std::string_view text)
{
    printer.tab(column);
    printer.printLine(text);
}

// A line of a page that may run longer or wider than the paper: a line that would end below it
// goes on a headed new page, and what does not fit beside its column on the next lines there.
void printKeptOnPage(PrintSurface& printer, const PageContext& context, int column, std::string_view text)
{
    const auto toColumn = [&] {
        // The bottom is checked before tabbing, so on a new page the tab lands on the line below
        // the header.
        if (printer.currentY() + printer.textHeight() > printer.pageHeight())
            StartHeadedPage(printer, context);
        printer.tab(column);
    };
    toColumn();
    // Pieces are measured from the column's x, and each later piece goes back to that same column.
    const std::vector<std::string> pieces = FitToWidth(printer, printer.currentX(), text);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            toColumn();
        printer.printLine(pieces[i]);
    }
}

} // namespace

void PrintGraphFrame(PrintSurface& printer, int16_t x, int16_t y)
{
    printer.setLineStyle(LineStyle::Solid);
    printer.line(x + g::FrameLeft, y + g::FrameTop, x + g::FrameLeft, y + g::Bottom);
    printer.line(x + g::FrameLeft, y + g::Bottom, x + g::FrameRight, y + g::Bottom);
    printer.line(x + g::FrameRight, y + g::Bottom, x + g::FrameRight, y + g::FrameTop);
    printer.line(x + g::FrameRight, y + g::FrameTop, x + g::FrameLeft, y + g::FrameTop);
}

void PrintGraphColumns(PrintSurface& printer, int16_t x, int16_t y)
{
    printer.setLineStyle(LineStyle::Dotted);
    for (int k = 1; k <= 7; ++k) {
        // Columns fall at 1305, 2110 and so on up to 6135 twips from the origin.
        const int columnX = x + 500 + 805 * k;
        printer.line(columnX, y + g::Top, columnX, y + g::Bottom);
    }
}

void PrintGraphGrid(PrintSurface& printer, int16_t x, int16_t y)
{
    printer.setLineStyle(LineStyle::Dotted);
    for (int k = 1; k <= 6; ++k) {
        // Rows fall at 495 through 2470; with Top and Bottom (100 + 395 × 7 = 2865) they make
        // seven 10 dB bands. The rows stop one twip inside the frame's right edge.
        const int rowY = y + g::Top + g::LabelStep * k;
        printer.line(x + g::Left, rowY, x + 6938, rowY);
    }
    PrintGraphColumns(printer, x, y);
}

void PrintSpectrumScale(PrintSurface& printer, int16_t x, int16_t y, const std::string& topFrequency)
{
    static const std::array<const char*, 8> levels{"0dB", "-10", "-20", "-30", "-40", "-50", "-60", "-70"};
    printer.setLineStyle(LineStyle::Solid);
    for (int k = 0; k < 8; ++k)
        printAt(printer, x, y + g::LabelStep * k, levels[static_cast<std::size_t>(k)]);
    printAt(printer, x + 480, y + g::FrequencyLabelY, "0");
    printAt(printer, x + 6500, y + g::FrequencyLabelY, topFrequency + " Hz");
}

void PrintSpectrumGraphFrame(PrintSurface& printer, int16_t& x, int16_t& y, const std::string& topFrequency)
{
    // The rounded position is returned through x and y, so the caller plots relative to the same
    // origin.
    x = roundedTwips(printer.currentX());
    y = roundedTwips(printer.currentY());
    PrintGraphFrame(printer, x, y);
    PrintGraphGrid(printer, x, y);
    PrintSpectrumScale(printer, x, y, topFrequency);
    printer.setPosition(x + g::Left, y + g::Bottom);
}

int16_t SpectrumLevelToPrintY(int16_t level)
{
    // 2765 is Bottom − Top. Level 192 gives 0 + 100 = 100; level 7 gives 2765 + 100 = 2865. Levels
    // below 7 and above 192 are clamped to the plot.
    const double v = common::roundEven((192.0 - level) * 2765.0 / 185.0) + g::Top;
    return static_cast<int16_t>(std::clamp(v, double(g::Top), double(g::Bottom)));
}

bool PrintPageHeader(PrintSurface& printer, const std::string& description, const std::string& date,
                     int16_t totalPages)
{
    PrintSteps steps;
    steps("page header", [&] {
        // When there is no CR or LF, npos takes the whole description.
        const std::string firstLine = description.substr(0, description.find_first_of("\r\n"));
        const std::string dated = "Date Printed: " + date;
        const std::string page =
            "   Page " + common::formatInteger(printer.pageNumber()) + " of " + common::formatInteger(totalPages);
        const std::string initials = "   Initials:";
        printer.tab(HeaderColumn);
        // On narrow paper the field before the page number and the initials narrows, so that
        // both stay on the paper and one above the other.
        const double room = printer.pageWidth() - printer.currentX();
        std::size_t width = HeaderWidth;
        const auto field = [&](const std::string& text) { return padded(leftCharacters(text, width), width); };
        // The field shrinks one character at a time until both lines fit; at width 0 the field is
        // empty and the lines print as they are.
        while (width > 0 && (printer.textWidth(field(firstLine) + page) > room ||
                             printer.textWidth(field(dated) + initials) > room))
            --width;
        printer.printLine(field(firstLine) + page);
        printAtColumn(printer, HeaderColumn, field(dated) + initials);
        printer.tab(5);
        std::string rule(90, '_');
        // The rule starts at 90 underscores, is cut down until it fits from column 5, and always
        // keeps at least one.
        while (rule.size() > 1 && printer.textWidth(rule) > printer.pageWidth() - printer.currentX())
            rule.pop_back();
        printer.printLine(rule);
        printer.newLine();
    });
    // Failures on the surface are caught by the step and turned into a false result.
    return steps.ok();
}

std::vector<std::string> WrapDescription(const std::string& description)
{
    std::vector<std::string> lines;
    std::string line;
    int count = 0;
    for (std::size_t i = 0; i < description.size(); ++i) {
        const char c = description[i];
        bool blank = c == ' ';
        // A lone LF, as files of earlier builds hold between lines, ends a line like CR LF.
        const bool loneLineFeed = c == '\n' && (i == 0 || description[i - 1] != '\r');
        // A count of 61 forces the flush below, so the line ends right there; the CR itself is not
        // kept.
        if (c == '\r' || loneLineFeed) {
            count = 61;
            blank = true;
        } else if (c != '\n') {
            // A blank is added before the check, so a wrapped line ends with its blank. For
            // "ab\r\ncd", the CR flushes "ab", the following LF adds nothing, and the last
            // character flushes "cd". An empty description gives no lines.
            line += c;
            if (!isContinuationByte(c))
                ++count;
        }
        if ((count > 60 && blank) || i + 1 == description.size()) {
            lines.push_back(line);
            line.clear();
            count = 0;
        }
        // The LF of a CR LF at the end flushes one more, empty line; a lone LF does the same.
        if (loneLineFeed && i + 1 == description.size())
            lines.emplace_back();
    }
    return lines;
}

std::vector<std::string> FitToWidth(const PrintSurface& printer, double x, std::string_view text)
{
    const double room = printer.pageWidth() - x;
    std::vector<std::string> pieces;
    std::string_view rest = text;
    // Text that already fits comes back as a single piece.
    while (printer.textWidth(rest) > room) {
        // Ends of the characters; the longest start that fits, at least one character.
        std::vector<std::size_t> ends;
        for (std::size_t i = 1; i <= rest.size(); ++i)
            if (i == rest.size() || !isContinuationByte(rest[i]))
                ends.push_back(i);
        // ends[0] is the end of the first character, so a piece always takes at least one
        // character even when nothing fits; the search looks for the longest prefix that still
        // fits.
        std::size_t fits = 0;
        std::size_t lo = 1;
        std::size_t hi = ends.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (printer.textWidth(rest.substr(0, ends[mid])) <= room) {
                fits = mid;
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        std::size_t cut = ends[fits];
        const std::size_t next = rest.find_first_not_of(' ', cut);
        if (next == std::string_view::npos)
            break;  // only blanks left over: they print nothing
        // When the cut lands on blanks, they stay with this piece.
        if (next > cut) {
            cut = next;
        } else {
            // Inside a word: the word goes to the next line, unless it is the line's first.
            const std::size_t blank = rest.substr(0, cut).find_last_of(' ');
            if (blank != std::string_view::npos && rest.substr(0, blank).find_first_not_of(' ') != std::string_view::npos)
                cut = blank + 1;
        }
        pieces.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    pieces.emplace_back(rest);
    return pieces;
}

void PrintDescription(PrintSurface& printer, const PageContext& context)
{
    for (const std::string& line : WrapDescription(context.description))
        printKeptOnPage(printer, context, TextColumn, line);
}

void StartHeadedPage(PrintSurface& printer, const PageContext& context)
{
    // StartHeadedPage is the only place where the header follows a new page; a new-page request
    // alone starts no page until something is drawn.
    printer.newPage();
    if (!PrintPageHeader(printer, context.description, context.date, context.totalPages))
        throw PrintError("page header not printed");
}

bool MakeRoomForGraph(PrintSurface& printer, const PageContext& context)
{
    // For example, with a page height of 15000, any y above 10500 starts a new page.
    if (printer.currentY() <= printer.pageHeight() - GraphRoom)
        return false;
    StartHeadedPage(printer, context);
    return true;
}

void PrintStandaloneOpening(PrintSurface& printer, const PageContext& context, StandalonePage page,
                            PrintSteps& steps)
{
    const bool coefficients = page == StandalonePage::Coefficients;
    auto line = [&](int column, std::string_view text) { printKeptOnPage(printer, context, column, text); };
    steps("font", [&] {
        const std::string preferred = "Courier New";
        // When Courier New is not a fixed-pitch font here, the system's fixed-pitch font is used.
        printer.setFontName(printer.isFixedPitch(preferred) ? preferred : printer.systemFixedFont());
    });
    steps("font size", [&] { printer.setFontSize(9); });
    steps("page header", [&] {
        // The header's false result is turned into an exception so that this step is recorded as
        // failed too.
        if (!PrintPageHeader(printer, context.description, context.date, context.totalPages))
            throw PrintError("page header not printed");
    });
    steps("empty lines", [&] {
        // The coefficients page takes two empty lines, the spectrum page one.
        for (int i = coefficients ? 2 : 1; i > 0; --i)
            printer.newLine();
    });
    steps("title", [&] { line(HeaderColumn, coefficients ? "Coefficient Display Data" : "Spectrum Analyzer Data"); });
    steps("empty line", [&] { printer.newLine(); });
    steps("version", [&] {
        line(HeaderColumn, context.appTitle + " Master Control Version " + common::formatInteger(context.versionMajor) +
                               "." + common::formatInteger(context.versionMinor));
    });
    steps("date", [&] { line(HeaderColumn, "Setup Report for " + context.date + " " + context.time); });
    steps("description title", [&] { line(HeaderColumn, "Description:"); });
    steps("description", [&] { PrintDescription(printer, context); });
    steps("empty line", [&] { printer.newLine(); });
    steps("settings title", [&] { line(HeaderColumn, "System Settings:"); });
    steps("bandwidth", [&] { line(TextColumn, "Bandwidth: " + context.bandwidthText); });
    steps("sample frequency", [&] {
        line(TextColumn, "Sample Frequency: " + common::formatFixed(context.sampleRate / 1000, 4) + " kHz");
    });
    steps("configuration", [&] { line(TextColumn, "Configuration: " + context.configText); });
    steps("stages", [&] { line(TextColumn, "Number DSP Stages: " + context.numFiltersText.value()); });
    if (coefficients)
        steps("broadband stages", [&] { line(TextColumn, "Number Broadband Stages: 1"); });
    steps("eq stages", [&] { line(TextColumn, "Number EQ Stages: 1"); });
    steps("adaptation", [&] {
        line(TextColumn, std::string("Adaptation: ") + (context.adaptEnabled ? "Enabled" : "Disabled"));
    });
    steps("processor", [&] { line(TextColumn, std::string("Processor: ") + (context.procEnabled ? "In" : "Out")); });
}

} // namespace analysis
