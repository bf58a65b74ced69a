/*
 * Hooks up the main window's three report actions and carries them out. Printing opens the Check
 * Printer dialog, with a PDF name kept for the next print. Filing asks for a file through a
 * replaceable chooser, builds the report, asks for single or double spacing and writes the file.
 * The chooser lives in a function-local static, so tests can swap it, and an empty function puts
 * the file dialog back. The names chosen are kept in the ReportMenus object for the next command.
 */
#include "analysis/report/report_menus.h"

#include "analysis/report/chk_printer_form.h"
#include "analysis/report/current_report.h"
#include "analysis/report/report_file.h"
#include "common/app_paths.h"
#include "common/message_box.h"
#include "main/master_control.h"
#include "config/link_senders.h"
#include "settings/config_model.h"
#include "settings/setup_file.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace analysis {

namespace {

// Gives the first selected file, or nothing when the dialog was cancelled or returned no
// selection.
std::optional<QString> chooseWithDialog(QWidget* owner, const ReportFileRequest& request)
{
    // "*" and not "*.*": names without a dot are files too.
    QFileDialog dialog(owner, request.title, request.startName, QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (request.append) {
        // Only an existing file can be appended to.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Only a new name gets ".txt"; an existing file is appended to under its own name.
        dialog.setDefaultSuffix(QStringLiteral("txt"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

ReportFileChooser& chooser()
{
    // Made on first use with the file dialog as the chooser.
    static ReportFileChooser current = chooseWithDialog;
    return current;
}

} // namespace

ReportFileChooser setReportFileChooser(ReportFileChooser next)
{
    // The old chooser is moved out before the new one is stored, so the caller can put it back
    // later.
    ReportFileChooser previous = std::move(chooser());
    chooser() = next ? std::move(next) : ReportFileChooser(chooseWithDialog);
    return previous;
}

// Example: with an empty working folder and an existing documents folder, the result is name
// inside the documents folder. Empty candidates and candidates that are not directories are
// skipped.
QString FirstReportFile(const std::string& workingFolder, const QString& name)
{
    // Never the folder the program was started from: a relative name would land there.
    const QString candidates[] = {QString::fromStdString(workingFolder),
                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir(folder).filePath(name);
    // The program data folder is used when neither candidate is a directory; it is not checked
    // here.
    return QDir(QString::fromStdString(common::programDataDir().string())).filePath(name);
}

void ShowReportBuildError()
{
    common::MsgBox("Error generating report.  There may not be enough free memory available."
                   " Close any open applications and repeat the operation.  If this problem"
                   " persists contact JVX.",
                   common::vbCritical, "Error!");
}

// With the main window as QObject parent, Qt deletes this object together with that window.
ReportMenus::ReportMenus(master::MasterControl& master)
    : QObject(&master), master_(master)
{
    // Each action is found by object name among the window's children. A missing action is skipped
    // and left as it was.
    const std::pair<const char*, void (ReportMenus::*)()> entries[] = {
        {"mnuPrintReport", &ReportMenus::mnuPrintReport_Click},
        {"mnuFileReport", &ReportMenus::mnuFileReport_Click},
        {"mnuAppendFileReport", &ReportMenus::mnuAppendFileReport_Click},
    };
    for (const auto& [name, handler] : entries) {
        if (auto* action = master.findChild<QAction*>(name)) {
            action->setEnabled(true);
            // The connection is tied to this object as receiver, so it ends when this object is
            // destroyed.
            connect(action, &QAction::triggered, this, handler);
        }
    }
}

void ReportMenus::mnuPrintReport_Click()
{
    // The dialog proposes pdfName_ and stores back the PDF file it prints to.
    ChkPrinterForm form(master_, &pdfName_);
    // Form_Load fills the dialog before it is shown modally.
    form.Form_Load();
    form.exec();
}

void ReportMenus::mnuFileReport_Click() { reportToFile(false); }

void ReportMenus::mnuAppendFileReport_Click() { reportToFile(true); }

void ReportMenus::reportToFile(bool append)
{
    // Only the first command gets the default start name; after that the last chosen name is
    // proposed.
    if (fileName_.isEmpty())
        fileName_ = FirstReportFile(settings::Model().WorkingFolder, QStringLiteral("SETTINGS.TXT"));
    const ReportFileRequest request{append ? QStringLiteral("Append Report To File") : QStringLiteral("Print Report To File"),
                                    fileName_, append};
    const std::optional<QString> chosen = chooser()(&master_, request);
    if (!chosen)
        return;
    // The name is kept even when the build or the write fails, so the next dialog starts from it.
    fileName_ = *chosen;
    bool written = true;
    std::string why;
    {
        // The busy pointer ends with this block, before the write-failure message below appears.
        const config::BusyPointer busy;
        std::string text;
        if (BuildCurrentSetupReport(master_, text)) {
            // vbDefaultButton2 makes No the default answer, and No means double spaced.
            const int answer = common::MsgBox("Do you wish for your report to be single-spaced (Yes) or double-spaced (No)?",
                                              common::vbYesNo | common::vbExclamation | common::vbDefaultButton2,
                                              "File Single/Double Space");
            written = WriteReportFile(text, fileName_.toStdString(), append, answer == common::vbNo, &why);
        } else {
            // A build failure shows its own message and leaves written true, so no write-error
            // message follows it.
            ShowReportBuildError();
        }
    }
    if (!written)
        common::MsgBox("Error writing to settings file, disk may be full." + settings::ReasonLine(why),
                       common::vbCritical, "File Creation Error");
}

} // namespace analysis
