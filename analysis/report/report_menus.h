// The Report-Generator menu of the main window: print the setup report through the "Check
// Printer" dialog, or save or append it as a text file.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace master {
class MasterControl;
}

namespace analysis {

// The file dialog of the report commands: a name to save to (append: an existing file), or none
// when the user cancelled. Tests replace it.
struct ReportFileRequest {
    QString title;
    QString startName;
    bool append = false;
};
using ReportFileChooser = std::function<std::optional<QString>(QWidget* owner, const ReportFileRequest& request)>;
ReportFileChooser setReportFileChooser(ReportFileChooser chooser);

// Enables the three report entries and carries their commands out while it lives.
class ReportMenus : public QObject {
public:
    explicit ReportMenus(master::MasterControl& master);

    void mnuPrintReport_Click();
    void mnuFileReport_Click();
    void mnuAppendFileReport_Click();

private:
    void reportToFile(bool append);

    master::MasterControl& master_;
    QString fileName_;  // the name chosen last, for the rest of the run; "" before the first
    QString pdfName_;   // the PDF file the report was printed to last; "" before the first
};

// Where a report file dialog starts before the user chose a file: name in the working folder, or
// in the user's documents folder while there is none, or else in the program data folder.
QString FirstReportFile(const std::string& workingFolder, const QString& name);

// The message of a report that could not be built.
void ShowReportBuildError();

} // namespace analysis
