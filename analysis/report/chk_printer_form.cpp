/*
 * Runs the Check Printer dialog shown before the setup report prints. Form_Load lists the system's
 * print queues plus a final PDF-file entry and selects the current queue. Picking a queue routes
 * CurrentPrinter to it immediately. OK either keeps that queue or asks for a PDF file, then builds
 * the report and prints it with the chosen line spacing. Printer access and report printing go
 * through the replaceable printerSystem and printing function sets, which setPrinterSystem and
 * setReportPrinting swap and which return the previous set for restoring.
 */
#include "analysis/report/chk_printer_form.h"

#include "analysis/printing/printer_choice.h"
#include "analysis/printing/standalone_print.h"
#include "analysis/report/current_report.h"
#include "analysis/report/program_report_print.h"
#include "analysis/report/report_menus.h"
#include "common/widgets/form_placement.h"
#include "common/message_box.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/twips.h"
#include "main/master_control.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/panel_look.h"
#include "config/link_senders.h"
#include "settings/config_model.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

namespace analysis {

namespace {

// Returns an empty string on Cancel or when nothing is selected. A name typed without an extension
// gets ".pdf" appended.
QString askPdfFile(QWidget* owner, const QString& proposed)
{
    QFileDialog dialog(owner, QStringLiteral("Print Report To PDF File"), proposed,
                       QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Lists the queues, reads the current queue's name, points CurrentPrinter at a queue and asks for
// a PDF file, all through the real system.
PrinterSystem systemPrinters()
{
    return {[] { return QPrinterInfo::availablePrinterNames(); },
            [] { return CurrentPrinter().printerName(); },
            [](const QString& name) { UsePrintQueue(CurrentPrinter(), name); },
            askPdfFile};
}

// Where the PDF file dialog starts: the report's last PDF file, else the working folder (or the
// user's documents folder) with the report's usual name. Never the printer's own output file: a
// display's print may have put it there.
QString proposedPdfFile(const QString& last)
{
    return last.isEmpty() ? FirstReportFile(settings::Model().WorkingFolder, QStringLiteral("SETTINGS.pdf")) : last;
}

PrinterSystem& printerSystem()
{
    // Built on first use and kept for the program's life, until setPrinterSystem replaces it.
    static PrinterSystem current = systemPrinters();
    return current;
}

ReportPrinting& printing()
{
    // Prints through PrintSetupReport until setReportPrinting installs another function.
    static ReportPrinting current = PrintSetupReport;
    return current;
}

using common::twipsRect;

} // namespace

PrinterSystem setPrinterSystem(PrinterSystem next)
{
    // Returns the previous set so the caller can put it back.
    PrinterSystem previous = std::move(printerSystem());
    const PrinterSystem system = systemPrinters();
    // Without a names function the whole set falls back to the system's. A missing pdfFile alone
    // is filled in separately, so a test can fake the queues but keep the real file dialog.
    if (!next.names)
        next = system;
    if (!next.pdfFile)
        next.pdfFile = system.pdfFile;
    printerSystem() = std::move(next);
    return previous;
}

ReportPrinting setReportPrinting(ReportPrinting next)
{
    ReportPrinting previous = std::move(printing());
    // An empty function restores PrintSetupReport instead of leaving printing unset.
    printing() = next ? std::move(next) : ReportPrinting(PrintSetupReport);
    return previous;
}

// Without a caller's lastPdf, the remembered PDF file lives only as long as this form.
ChkPrinterForm::ChkPrinterForm(master::MasterControl& master, QString* lastPdf)
    : QDialog(&master), master_(master), lastPdf_(lastPdf ? lastPdf : &ownPdf_)
{
    setObjectName("ChkPrinterForm");
    setWindowTitle("Check Printer");
    setFixedSize(common::twipsToPixels(7095), common::twipsToPixels(1590));
    panels::applyPanelLook(this);
    Label1 = new QLabel("Please select the appropriate printer and line spacing, then press OK when you are ready "
                        "to print the report.",
                        this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont font = panels::panelFont();
    font.setPointSizeF(9.75);
    Label1->setFont(font);
    Label1->setGeometry(twipsRect(120, 60, 6855, 480));
    cmbPrinters = new QComboBox(this);
    cmbPrinters->setObjectName("cmbPrinters");
    cmbPrinters->setEditable(false);
    cmbPrinters->setStyleSheet("QComboBox { background-color: rgb(192, 192, 255); }");
    cmbPrinters->setGeometry(twipsRect(120, 600, 4200, 315));
    optSingleSpaced = new QRadioButton("Single Spaced", this);
    optSingleSpaced->setObjectName("optSingleSpaced");
    optSingleSpaced->setGeometry(twipsRect(4560, 570, 2400, 255));
    optSingleSpaced->setChecked(true);
    optDoubleSpaced = new QRadioButton("Double Spaced", this);
    optDoubleSpaced->setObjectName("optDoubleSpaced");
    optDoubleSpaced->setGeometry(twipsRect(4560, 840, 2400, 255));
    btnCancel = panels::addPushButton(this, "btnCancel", "Cancel", QRect(120, 1110, 1215, 405));
    btnOK = panels::addPushButton(this, "btnOK", "OK", QRect(5760, 1110, 1215, 405));
    // activated fires only on a user's choice, not on setCurrentIndex, so Form_Load calls
    // cmbPrinters_Click itself.
    connect(cmbPrinters, &QComboBox::activated, this, [this] { cmbPrinters_Click(); });
    connect(btnCancel, &common::GraphicButton::clicked, this, &ChkPrinterForm::btnCancel_Click);
    connect(btnOK, &common::GraphicButton::clicked, this, &ChkPrinterForm::btnOK_Click);
}

void ChkPrinterForm::Form_Load()
{
    common::CenterForm(this, &master_);
    printersAvailable = false;
    printers_ = printerSystem().names();
    for (const QString& name : printers_) {
        cmbPrinters->addItem(name);
        // Set only when at least one queue was listed.
        printersAvailable = true;
    }
    // Also without any print queue the report can be printed, to a file.
    cmbPrinters->addItem(PdfFileEntry);
    // A printer already writing to a file shows the PDF entry and keeps the current queue
    // untouched until OK asks for a file.
    if (!CurrentPrinter().outputFileName().isEmpty()) {
        cmbPrinters->setCurrentIndex(cmbPrinters->count() - 1);
        return;
    }
    if (!printersAvailable)
        return;
    // With two equal names the later one stays selected.
    const QString current = printerSystem().current();
    for (int i = 0; i < printers_.size(); ++i) {
        if (cmbPrinters->itemText(i) == current) {
            cmbPrinters->setCurrentIndex(i);
            cmbPrinters_Click();
        }
    }
}

// True only for the final PDF-file entry.
bool ChkPrinterForm::pdfEntryShown() const { return cmbPrinters->currentIndex() == printers_.size(); }

void ChkPrinterForm::cmbPrinters_Click()
{
    const int index = cmbPrinters->currentIndex();
    // Excludes both the PDF entry and index -1, so neither changes the printer's queue.
    if (index >= 0 && index < printers_.size()) {
        // A PDF file chosen before, here or in a display's print dialog, no longer takes the output.
        CurrentPrinter().setOutputFileName({});
        printerSystem().choose(printers_[index]);
    }
}

bool ChkPrinterForm::useShownEntry()
{
    // A non-editable combo selects its first item when filled, so an unmatched current printer
    // still leaves a queue shown for OK.
    if (!pdfEntryShown()) {
        // Also when the current printer matched no entry and the user kept the one shown.
        cmbPrinters_Click();
        return true;
    }
    // Cancelling the file dialog returns false, and the form stays open for another choice.
    const QString file = printerSystem().pdfFile(this, proposedPdfFile(*lastPdf_));
    if (file.isEmpty())
        return false;
    *lastPdf_ = file;
    // Sets the file on the shared printer, so later prints also write to this PDF until a queue is
    // picked again.
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setOutputFileName(file);
    return true;
}

void ChkPrinterForm::btnCancel_Click() { reject(); }

void ChkPrinterForm::btnOK_Click()
{
    if (cmbPrinters->currentIndex() < 0) {
        common::MsgBox("No Printers Available!", common::vbExclamation, "No Printers");
        return;
    }
    if (!useShownEntry())
        return;
    // Disabled during building and printing so OK and Cancel cannot be pressed again meanwhile.
    setEnabled(false);
    bool built = false;
    // Starts true, so a failed build shows only the build error and no printer message.
    bool printed = true;
    std::string fileFailure;
    {
        // The busy pointer is scoped to this block and is gone before any message box appears.
        const config::BusyPointer busy;
        std::string report;
        built = BuildCurrentSetupReport(master_, report);
        if (built)
            printed = printing()(master_, report, optDoubleSpaced->isChecked(), fileFailure);
    }
    if (!built) {
        ShowReportBuildError();
    } else if (!printed) {
        panels::Beep();
        common::MsgBox(WithPrintFailure("Printer not ready.  Please check printer and/or printer driver.", fileFailure),
                       common::vbExclamation, "Unable to Print");
    }
    // Closes the form after any attempt, failed or not; only a cancelled PDF file choice keeps it
    // open.
    accept();
}

} // namespace analysis
