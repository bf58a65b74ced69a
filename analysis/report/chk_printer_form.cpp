#include "analysis/report/chk_printer_form.h"

#include "analysis/printing/printer_choice.h"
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

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

namespace analysis {

namespace {

PrinterSystem systemPrinters()
{
    return {[] { return QPrinterInfo::availablePrinterNames(); },
            [] { return CurrentPrinter().printerName(); },
            [](const QString& name) {
                CurrentPrinter().setOutputFormat(QPrinter::NativeFormat);
                CurrentPrinter().setPrinterName(name);
            }};
}

PrinterSystem& printerSystem()
{
    static PrinterSystem current = systemPrinters();
    return current;
}

ReportPrinting& printing()
{
    static ReportPrinting current = PrintSetupReport;
    return current;
}

using common::twipsRect;

} // namespace

PrinterSystem setPrinterSystem(PrinterSystem next)
{
    PrinterSystem previous = std::move(printerSystem());
    printerSystem() = next.names ? std::move(next) : systemPrinters();
    return previous;
}

ReportPrinting setReportPrinting(ReportPrinting next)
{
    ReportPrinting previous = std::move(printing());
    printing() = next ? std::move(next) : ReportPrinting(PrintSetupReport);
    return previous;
}

ChkPrinterForm::ChkPrinterForm(master::MasterControl& master) : QDialog(&master), master_(master)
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
        printersAvailable = true;
    }
    if (!printersAvailable)
        return;
    // With two equal names the later one stays selected.
    const QString current = printerSystem().current();
    for (int i = 0; i < cmbPrinters->count(); ++i) {
        if (cmbPrinters->itemText(i) == current) {
            cmbPrinters->setCurrentIndex(i);
            cmbPrinters_Click();
        }
    }
}

void ChkPrinterForm::cmbPrinters_Click()
{
    const int index = cmbPrinters->currentIndex();
    if (index >= 0 && index < printers_.size())
        printerSystem().choose(printers_[index]);
}

void ChkPrinterForm::btnCancel_Click() { reject(); }

void ChkPrinterForm::btnOK_Click()
{
    if (!printersAvailable) {
        common::MsgBox("No Printers Available!", common::vbExclamation, "No Printers");
        return;
    }
    setEnabled(false);
    bool built = false;
    bool printed = true;
    {
        const config::BusyPointer busy;
        std::string report;
        built = BuildCurrentSetupReport(master_, report);
        if (built)
            printed = printing()(master_, report, optDoubleSpaced->isChecked());
    }
    if (!built) {
        ShowReportBuildError();
    } else if (!printed) {
        panels::Beep();
        common::MsgBox("Printer not ready.  Please check printer and/or printer driver.", common::vbExclamation,
                       "Unable to Print");
    }
    accept();
}

} // namespace analysis
