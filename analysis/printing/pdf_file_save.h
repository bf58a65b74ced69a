// A print to a file is a save: the PDF goes to a temporary file beside the file the user named,
// and only a whole PDF replaces that file. Anything less leaves the old file as it was.
#pragma once

#include <QPrinter>

#include <string>

namespace analysis {

class PdfFileSave {
public:
    // A PDF printer like the one given, writing a new temporary file beside its output file (a
    // link is followed to its target). Throws PrintError naming the file and the reason when
    // there can be none.
    explicit PdfFileSave(const QPrinter& like);
    // A temporary file not committed goes.
    ~PdfFileSave();
    PdfFileSave(const PdfFileSave&) = delete;
    PdfFileSave& operator=(const PdfFileSave&) = delete;

    // A printer of its own for every document: Qt's PDF writer stays silent for good once a
    // write failed, so the user's printer never meets a full disk.
    QPrinter& printer() { return printer_; }
    // Once the document has ended: a whole PDF replaces the file. Throws PrintError naming the
    // file and the reason when it was not replaced.
    void commit();

private:
    [[noreturn]] void fail(const std::string& why);

    std::string named_;  // the output file the user named
    std::string file_;   // the file replaced: the named one, or a link's target
    std::string temp_;   // empty once renamed or removed
    QPrinter printer_{QPrinter::HighResolution};
};

// True when a PDF file's bytes end with its trailer ("%%EOF", blanks and line ends after it).
bool EndsWithPdfTrailer(const std::string& path);

} // namespace analysis
