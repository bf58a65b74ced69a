// Keeps every test program off the machine's print queues. Unless a test puts its own in their
// place, the printer dialog is cancelled, the printer list holds no queue and its PDF file dialog
// is cancelled, and the setup report prints only where the current printer writes a PDF file.
// A test that would have printed to a queue fails.
#pragma once

#include "analysis/printing/printer_choice.h"
#include "analysis/report/chk_printer_form.h"
#include "analysis/report/program_report_print.h"

#include <QPrinter>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// The setup report printed only to a PDF file: the program's own printing behind a check.
inline bool printReportToPdfOnly(master::MasterControl& master, const std::string& report, bool doubleSpaced,
                                 std::string& fileFailure)
{
    const QPrinter& printer = analysis::CurrentPrinter();
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        ADD_FAILURE() << "the setup report went to the print queue \"" << printer.printerName().toStdString()
                      << "\": a test prints only to a PDF file";
        return false;
    }
    return analysis::PrintSetupReport(master, report, doubleSpaced, fileFailure);
}

inline void keepOffPrintQueues()
{
    analysis::setPrinterChooser([](QWidget*) -> QPrinter* {
        ADD_FAILURE() << "the printer dialog would open: a test that prints puts its own printer in its place";
        return nullptr;
    });
    analysis::setPrinterSystem({[] { return QStringList{}; }, [] { return QString(); },
                                [](const QString& name) {
                                    ADD_FAILURE() << "print queue \"" << name.toStdString() << "\" chosen";
                                },
                                [](QWidget*, const QString&) { return QString(); }});
    analysis::setReportPrinting(printReportToPdfOnly);
}

} // namespace testsupport
