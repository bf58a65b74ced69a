// "Check Printer": the printer list, the current printer preselected, the messages of an empty
// list, a failed build and a failed print; and the whole report printed to PDF from the menu.
#include "report/report_fixture.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/printing/printer_choice.h"
#include "analysis/report/chk_printer_form.h"
#include "analysis/report/report_menus.h"
#include "support/test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>

namespace reporttest {
namespace {

namespace fs = std::filesystem;

class ChkPrinterFormTest : public ReportFixture {
protected:
    analysis::PrinterSystem previousSystem;
    analysis::ReportPrinting previousPrinting;
    panels::BeepSound previousBeep;
    QStringList printers;
    QString current;
    QStringList chosen;
    std::vector<bool> printed;  // doubleSpaced of every print
    bool printResult = true;
    int beeps = 0;

    void SetUp() override
    {
        ReportFixture::SetUp();
        previousSystem = analysis::setPrinterSystem({[this] { return printers; }, [this] { return current; },
                                                     [this](const QString& name) { chosen.push_back(name); }});
        previousPrinting = analysis::setReportPrinting([this](master::MasterControl&, const std::string&, bool twice) {
            printed.push_back(twice);
            return printResult;
        });
        previousBeep = panels::setBeepSound([this] { ++beeps; });
        startWithWindows(false);
        settings::ConfigModel& m = settings::Model();
        m.NumFilters = 1;
        m.StageType[1] = settings::ftLowpass;
        m.StageActive[1] = 1;
        m.BbActive[1] = 0;
        m.EqActive[1] = 0;
        showModel();
        shown.clear();
    }
    void TearDown() override
    {
        panels::setBeepSound(previousBeep);
        analysis::setReportPrinting(previousPrinting);
        analysis::setPrinterSystem(previousSystem);
        ReportFixture::TearDown();
    }
};

TEST_F(ChkPrinterFormTest, NoPrintersKeepsTheDialogOpen)
{
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    EXPECT_EQ(form.cmbPrinters->count(), 0);
    form.btnOK_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "No Printers Available!");
    EXPECT_EQ(shown[0].title, "No Printers");
    EXPECT_EQ(shown[0].style, common::vbExclamation);
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(printed.empty());
}

TEST_F(ChkPrinterFormTest, TheCurrentPrinterIsPreselectedAndAChoiceStays)
{
    printers = {"Office", "Lab", "Lab"};
    current = "Lab";
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    EXPECT_EQ(form.cmbPrinters->count(), 3);
    EXPECT_EQ(form.cmbPrinters->currentIndex(), 2) << "with two equal names the later one";
    EXPECT_TRUE(form.optSingleSpaced->isChecked());
    form.cmbPrinters->setCurrentIndex(0);
    form.cmbPrinters_Click();
    EXPECT_EQ(chosen.back(), "Office");
    form.optDoubleSpaced->setChecked(true);
    form.btnOK_Click();
    EXPECT_EQ(printed, std::vector<bool>{true});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ChkPrinterFormTest, FailedBuildAndFailedPrint)
{
    printers = {"Office"};
    {
        settings::Model().NumFilters = 0;  // its line cannot be read: the build fails
        analysis::ChkPrinterForm form(*window);
        form.Form_Load();
        form.btnOK_Click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Error!");
        EXPECT_EQ(shown[0].style, common::vbCritical);
        EXPECT_TRUE(printed.empty());
        settings::Model().NumFilters = 1;
    }
    shown.clear();
    printResult = false;
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    form.btnOK_Click();
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Printer not ready.  Please check printer and/or printer driver.");
    EXPECT_EQ(shown[0].title, "Unable to Print");
    EXPECT_EQ(shown[0].style, common::vbExclamation);
}

TEST_F(ChkPrinterFormTest, Screenshot)
{
    printers = {"Office", "Lab"};
    current = "Lab";
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    EXPECT_TRUE(form.grab().save(dir + "/ChkPrinterForm.png"));
}

std::string run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

// The report printed from the menu on a PDF printer, against the simulated unit.
class ReportPdfTest : public ReportFixture {};

TEST_F(ReportPdfTest, PrintedFromTheMenuOnAPdfPrinter)
{
    startWithWindows(true);
    settle();
    settings::ConfigModel& m = settings::Model();
    m.SetupDescription = "PDF report";
    m.NumFilters = 2;
    m.StageType[1] = settings::ftLowpass;
    m.StageActive[1] = 1;
    m.LpfCutoff[1] = 1000;
    m.StageType[2] = settings::ftHiResGraphic;
    m.StageActive[2] = 1;
    for (int i = 0; i <= 459; ++i)
        m.HiResCurve(2, i) = -35.0f;
    m.BbActive[1] = 0;
    m.EqType[1] = settings::eqSpectralGraphic;
    m.EqActive[1] = 1;
    showModel();
    analysis::ReportMenus menus(*window);
    shown.clear();

    const fs::path dir = testsupport::buildBinDir() / "report_pdf";
    fs::create_directories(dir);
    const QString pdf = QString::fromStdString((dir / "report.pdf").string());
    QFile::remove(pdf);
    QPrinter& printer = analysis::CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    const analysis::PrinterSystem previous = analysis::setPrinterSystem(
        {[] { return QStringList{"PDF"}; }, [] { return QString("PDF"); }, [](const QString&) {}});

    bool clicked = false;
    QTimer::singleShot(0, [&] {
        auto* form = window->findChild<analysis::ChkPrinterForm*>();
        ASSERT_NE(form, nullptr);
        form->optDoubleSpaced->setChecked(true);
        form->btnOK_Click();
        clicked = true;
    });
    window->findChild<QAction*>("mnuPrintReport")->trigger();
    analysis::setPrinterSystem(previous);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].prompt);

    const std::string info = run("pdfinfo", {pdf});
    QRegularExpression pagesLine("Pages:\\s+(\\d+)");
    const auto match = pagesLine.match(QString::fromStdString(info));
    ASSERT_TRUE(match.hasMatch()) << info;
    const int pages = match.captured(1).toInt();
    EXPECT_GE(pages, 3);
    const std::string text = run("pdftotext", {"-layout", pdf, "-"});
    for (int i = 1; i <= pages; ++i)
        EXPECT_NE(text.find("Page " + std::to_string(i) + " of " + std::to_string(pages)), std::string::npos) << i;
    EXPECT_EQ(text.find("Page " + std::to_string(pages + 1) + " of"), std::string::npos);
    EXPECT_NE(text.find("Cutoff Frequency: 1000 Hz"), std::string::npos);
    EXPECT_NE(text.find("Mode: Hi-Res Graphic"), std::string::npos);
    EXPECT_EQ(text.find("%SG"), std::string::npos);
    EXPECT_EQ(text.find("%NP"), std::string::npos);
    // The curve graphs print their frequency labels.
    EXPECT_NE(text.find("3234 Hz"), std::string::npos);
    run("pdftoppm", {"-r", "50", "-png", pdf, QString::fromStdString((dir / "report_page").string())});
    EXPECT_TRUE(fs::exists(dir / "report_page-1.png") || fs::exists(dir / "report_page-01.png"));
}

} // namespace
} // namespace reporttest
