// "Check Printer": the printer and the line spacing of the printed setup report; OK builds the
// report and prints it on the chosen printer, which stays the program's current printer.
#pragma once

#include "common/object_registry.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QRadioButton;

namespace common {
class GraphicButton;
}
namespace master {
class MasterControl;
}

namespace analysis {

// The system's printers as the dialog sees them; tests give their own.
struct PrinterSystem {
    std::function<QStringList()> names;        // device names of the print queues, in the system's order
    std::function<QString()> current;          // the current print queue's name
    std::function<void(const QString&)> choose;  // makes a print queue the current one
    // Asks for the PDF file to print to (save mode, ".pdf"), starting at proposed; "" on Cancel.
    std::function<QString(QWidget* owner, const QString& proposed)> pdfFile;
};
PrinterSystem setPrinterSystem(PrinterSystem system);

// Prints a built report on the current printer; false when it did not print, with fileFailure
// telling why a PDF file was not saved. Tests replace it.
using ReportPrinting = std::function<bool(master::MasterControl& master, const std::string& report, bool doubleSpaced,
                                          std::string& fileFailure)>;
ReportPrinting setReportPrinting(ReportPrinting printing);

// The entry that prints to a PDF file, after the print queues.
inline const QString PdfFileEntry = QStringLiteral("PDF file");

class ChkPrinterForm : public QDialog {
public:
    // lastPdf keeps the PDF file the report was printed to last, for the next dialog to propose;
    // without one the dialog keeps it for itself.
    explicit ChkPrinterForm(master::MasterControl& master, QString* lastPdf = nullptr);

    void Form_Load();
    void cmbPrinters_Click();
    void btnOK_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QComboBox* cmbPrinters;
    QRadioButton* optSingleSpaced;
    QRadioButton* optDoubleSpaced;
    common::GraphicButton* btnCancel;
    common::GraphicButton* btnOK;

private:
    bool pdfEntryShown() const;
    // Makes the shown entry the current printer; false when the user cancelled the PDF file name.
    bool useShownEntry();

    common::LiveObject registration_{"ChkPrinterForm"};
    master::MasterControl& master_;
    QStringList printers_;
    bool printersAvailable = false;
    QString ownPdf_;
    QString* lastPdf_;
};

} // namespace analysis
