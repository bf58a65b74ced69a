// "Check Printer": the printer list, the current printer preselected, the messages of an empty
// list, a failed build and a failed print; and the whole report printed to PDF from the menu.
#include "report/report_fixture.h"

#include "printing/pdf_fixture.h"

#include "analysis/frm_coeff_disp.h"
#include "analysis/printing/page_context_source.h"
#include "analysis/printing/printer_choice.h"
#include "analysis/report/chk_printer_form.h"
#include "analysis/report/report_menus.h"
#include "analysis/spec_disp.h"
#include "common/widgets/graphic_button.h"
#include "common/files.h"
#include "support/test_support.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>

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
    QStringList proposedPdfFiles;
    QString pdfAnswer;          // the file name the PDF dialog gives; "" is Cancel
    std::vector<bool> printed;  // doubleSpaced of every print
    QStringList printedTo;      // the current printer's output file at every print; "" a queue
    bool printResult = true;
    int beeps = 0;

    void SetUp() override
    {
        ReportFixture::SetUp();
        resetPrinter();
        // Choosing a queue acts on the program's printer as it does without the test.
        previousSystem = analysis::setPrinterSystem(
            {[this] { return printers; }, [this] { return current; },
             [this](const QString& name) {
                 chosen.push_back(name);
                 analysis::UsePrintQueue(analysis::CurrentPrinter(), name);
             },
             [this](QWidget*, const QString& proposed) {
                 proposedPdfFiles.push_back(proposed);
                 return pdfAnswer;
             }});
        previousPrinting = analysis::setReportPrinting([this](master::MasterControl&, const std::string&, bool twice,
                                                                std::string&) {
            printed.push_back(twice);
            printedTo.push_back(analysis::CurrentPrinter().outputFileName());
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
        resetPrinter();
        ReportFixture::TearDown();
    }
    static void resetPrinter()
    {
        analysis::CurrentPrinter().setOutputFileName({});
        analysis::CurrentPrinter().setOutputFormat(QPrinter::NativeFormat);
    }
};

TEST_F(ChkPrinterFormTest, WithoutPrintQueuesTheReportGoesToAPdfFileTheUserNames)
{
    testsupport::TempDir dir;
    settings::Model().WorkingFolder = dir.path().string();
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    ASSERT_EQ(form.cmbPrinters->count(), 1);
    EXPECT_EQ(form.cmbPrinters->currentText(), "PDF file");
    // Cancel in the file dialog: nothing printed, the dialog stays.
    form.btnOK_Click();
    EXPECT_EQ(proposedPdfFiles, QStringList{QString::fromStdString((dir / "SETTINGS.pdf").string())});
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(shown.empty());

    pdfAnswer = QString::fromStdString((dir / "chosen.pdf").string());
    form.btnOK_Click();
    EXPECT_EQ(printed, std::vector<bool>{false});
    EXPECT_EQ(analysis::CurrentPrinter().outputFileName(), pdfAnswer);
    EXPECT_EQ(analysis::CurrentPrinter().outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The printer's PDF file may be a display's print: the report's PDF dialog proposes the report's
// own last file, or its usual name, never that one; a second print through the menu proposes the
// file the report went to.
TEST_F(ChkPrinterFormTest, TheReportsPdfDialogProposesTheReportsOwnFile)
{
    testsupport::TempDir dir;
    settings::Model().WorkingFolder = dir.path().string();
    const QString analyserPdf = QString::fromStdString((dir / "a.pdf").string());
    const QString reportPdf = QString::fromStdString((dir / "r.pdf").string());
    const QString usual = QString::fromStdString((dir / "SETTINGS.pdf").string());
    QPrinter& printer = analysis::CurrentPrinter();
    analysis::ReportMenus menus(*window);
    const auto printFromMenu = [&] {
        QTimer::singleShot(0, [&] { window->findChild<analysis::ChkPrinterForm*>()->btnOK_Click(); });
        window->findChild<QAction*>("mnuPrintReport")->trigger();
    };
    struct Step {
        const char* what;
        QString answer;    // the file the user names in the PDF dialog
        QString proposed;  // what the dialog proposes
    };
    const Step steps[] = {
        {"the first report print", reportPdf, usual},
        {"the next report print", reportPdf, reportPdf},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A display was printed to a.pdf just before.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(analyserPdf);
        proposedPdfFiles.clear();
        printedTo.clear();
        pdfAnswer = step.answer;
        printFromMenu();
        EXPECT_EQ(proposedPdfFiles, QStringList{step.proposed});
        EXPECT_EQ(printedTo, QStringList{reportPdf});
    }
}

TEST_F(ChkPrinterFormTest, TheCurrentPrinterIsPreselectedAndAChoiceStays)
{
    printers = {"Office", "Lab", "Lab"};
    current = "Lab";
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    ASSERT_EQ(form.cmbPrinters->count(), 4);
    EXPECT_EQ(form.cmbPrinters->itemText(3), "PDF file");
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
    EXPECT_TRUE(proposedPdfFiles.isEmpty());
}

TEST_F(ChkPrinterFormTest, AShownQueueThatMatchedNothingIsMadeCurrentAtOk)
{
    printers = {"Office", "Lab"};
    current = "Gone";
    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    EXPECT_EQ(form.cmbPrinters->currentText(), "Office");
    EXPECT_TRUE(chosen.isEmpty());
    form.btnOK_Click();
    EXPECT_EQ(chosen, QStringList{"Office"});
    EXPECT_EQ(printed.size(), 1u);
}

// A PDF file chosen earlier, in a display window's print dialog say, shows as the "PDF file"
// entry; choosing a queue takes the output away from it, so the report never lands in it. The
// report itself is not printed: the queue is the machine's.
TEST_F(ChkPrinterFormTest, AQueueChosenAfterAPdfFileLeavesTheFileAlone)
{
    testsupport::TempDir dir;
    const fs::path old = dir / "spectrum.pdf";
    QPrinter& printer = analysis::CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(old.string()));
    printers = {"Office", "Lab"};
    current = "Lab";

    analysis::ChkPrinterForm form(*window);
    form.Form_Load();
    EXPECT_EQ(form.cmbPrinters->currentText(), "PDF file");
    form.cmbPrinters->setCurrentIndex(1);
    form.cmbPrinters_Click();
    EXPECT_EQ(chosen, QStringList{"Lab"});
    EXPECT_TRUE(printer.outputFileName().isEmpty());
    // Without a print queue on the machine Qt keeps its PDF engine, with no file to write.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    }
    form.btnOK_Click();
    EXPECT_TRUE(proposedPdfFiles.isEmpty());
    EXPECT_EQ(printedTo, QStringList{QString()}) << "printed to the queue, not to a file";
    EXPECT_TRUE(printer.outputFileName().isEmpty());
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
    testsupport::saveReadableScreenshot(form, "ChkPrinterForm");
}

std::string run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

// The report printed from the menu to a PDF file through the dialog's "PDF file" entry, against
// the simulated unit: every page header's total is the number of pages the file holds.
class ReportPdfTest : public ReportFixture {
protected:
    // Starts with the program's own display windows, whose graphs the report prints.
    void startWithProgramDisplays()
    {
        master::Hooks().makeSpecDisplay = [](master::MasterControl& w) -> std::unique_ptr<master::DisplayWindow> {
            return std::make_unique<analysis::SpecDisp>(w);
        };
        master::Hooks().makeCoeffDisplay = [](master::MasterControl& w) -> std::unique_ptr<master::DisplayWindow> {
            return std::make_unique<analysis::FrmCoeffDisp>(w);
        };
        startWithWindows(true);
    }
    // A display printed with its Print button; one display is shown at a time.
    void printShown(common::GraphicButton* show, QWidget& display, common::GraphicButton* print)
    {
        if (display.isHidden()) {
            show->Click();
            settle();
        }
        ASSERT_FALSE(display.isHidden());
        print->Click();
    }
};

TEST_F(ReportPdfTest, PdfFileEntryPrintsEveryPageWithTheRightTotal)
{
    startWithProgramDisplays();
    settle();
    settings::ConfigModel& m = settings::Model();
    m.SetupDescription = "Bench A\r\nMic 2";
    m.ChannelConfig = settings::cmStereoIndependent;
    m.NumFilters = 3;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.StageType[2] = settings::ftSpectralInverse;
    m.StageType[3] = settings::ftLowpass;
    m.LpfCutoff[3] = 1000;
    for (int s = 1; s <= 6; ++s)
        m.StageActive[s] = s <= 3 ? 1 : 0;
    m.BbType[1] = settings::bbAsif;
    m.BbActive[1] = 1;
    m.BbActive[2] = 0;
    m.EqActive[1] = 0;
    m.EqActive[2] = 0;
    showModel();
    settle();
    analysis::ReportMenus menus(*window);

    const fs::path dir = testsupport::buildBinDir() / "report_pdf";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        common::GraphicButton* display;  // the display shown while the report prints
    };
    const Case cases[] = {{"analyser", window->btnSpecAnalyzer}, {"coefficients", window->btnCoeffDisplay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.display->Click();
        if (c.display == window->btnCoeffDisplay) {
            ASSERT_NE(window->CoeffDisplay(), nullptr);
            window->CoeffDisplay()->DisplayFilter(1);
        }
        settle();
        std::string built;
        ASSERT_TRUE(analysis::BuildCurrentSetupReport(*window, built));
        ASSERT_NE(built.find(c.display == window->btnSpecAnalyzer ? "\r\n%SA\r\n" : "\r\n%CO1\r\n"), std::string::npos)
            << built;
        for (const char* graph : {"\r\n%SI2\r\n", "\r\n%AS1\r\n"})
            ASSERT_NE(built.find(graph), std::string::npos) << graph;

        const QString pdf = QString::fromStdString((dir / (std::string(c.name) + ".pdf")).string());
        QFile::remove(pdf);
        const analysis::PrinterSystem previous = analysis::setPrinterSystem(
            {[] { return QStringList{}; }, [] { return QString(); }, [](const QString&) {},
             [&](QWidget*, const QString&) { return pdf; }});
        analysis::CurrentPrinter().setPageSize(QPageSize(QPageSize::Letter));
        analysis::CurrentPrinter().setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        shown.clear();
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            auto* form = window->findChild<analysis::ChkPrinterForm*>();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->cmbPrinters->currentText(), "PDF file");
            form->btnOK_Click();
            clicked = true;
        });
        window->findChild<QAction*>("mnuPrintReport")->trigger();
        analysis::setPrinterSystem(previous);
        ASSERT_TRUE(clicked);
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].prompt);

        const std::string info = run("pdfinfo", {pdf});
        const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
        ASSERT_TRUE(match.hasMatch()) << info;
        const int pages = match.captured(1).toInt();
        EXPECT_GE(pages, 3);
        const std::string text = run("pdftotext", {"-layout", pdf, "-"});
        std::vector<int> numbers;
        auto headers = QRegularExpression("Page (\\d+) of (\\d+)").globalMatch(QString::fromStdString(text));
        while (headers.hasNext()) {
            const auto h = headers.next();
            numbers.push_back(h.captured(1).toInt());
            EXPECT_EQ(h.captured(2).toInt(), pages) << h.captured(0).toStdString();
        }
        std::vector<int> expected(static_cast<std::size_t>(pages));
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(numbers, expected) << "one header per page, in order";
        EXPECT_NE(text.find("Bench A"), std::string::npos);
        EXPECT_NE(text.find("Mic 2"), std::string::npos);
        EXPECT_EQ(text.find("Bench AMic 2"), std::string::npos);
        EXPECT_NE(text.find("Cutoff Frequency: 1000 Hz"), std::string::npos);
        for (const char* placeholder : {"%SA", "%CO", "%SI", "%AS", "%NP"})
            EXPECT_EQ(text.find(placeholder), std::string::npos) << placeholder;
        run("pdftoppm", {"-r", "50", "-png", pdf, QString::fromStdString((dir / c.name).string())});
    }
}

// Each print proposes its own file. The analyser and the report printed in turn to PDF files the
// user names: each dialog proposes the file its own print went to last (the report first its
// usual name), never the other's, and each file holds its own print.
TEST_F(ReportPdfTest, EachPrintProposesItsOwnPdfFile)
{
    startWithProgramDisplays();
    settle();
    settings::Model().NumFilters = 1;
    showModel();
    settle();
    analysis::ReportMenus menus(*window);
    window->btnSpecAnalyzer->Click();
    settle();
    auto* analyser = dynamic_cast<analysis::SpecDisp*>(window->SpecDisplay());
    ASSERT_NE(analyser, nullptr);

    testsupport::TempDir dir;
    settings::Model().WorkingFolder = dir.path().string();
    const QString a = QString::fromStdString((dir / "a.pdf").string());
    const QString r = QString::fromStdString((dir / "r.pdf").string());
    QPrinter& printer = analysis::CurrentPrinter();
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QStringList proposed;  // by every dialog, in turn
    QString answer;
    const analysis::PrinterSystem previousSystem = analysis::setPrinterSystem(
        {[] { return QStringList{}; }, [] { return QString(); }, [](const QString&) {},
         [&](QWidget*, const QString& name) {
             proposed.push_back(name);
             return answer;
         }});
    // The print dialog shows the printer's output file; the user names the file and prints.
    const analysis::PrinterChooser previousChooser = analysis::setPrinterChooser([&](QWidget*) {
        proposed.push_back(printer.outputFileName());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer);
        return &printer;
    });
    const auto printReport = [&] {
        QTimer::singleShot(0, [&] { window->findChild<analysis::ChkPrinterForm*>()->btnOK_Click(); });
        window->findChild<QAction*>("mnuPrintReport")->trigger();
    };
    const auto printAnalyser = [&] { analyser->btnPrint->Click(); };
    struct Step {
        const char* what;
        std::function<void()> print;
        QString answer;
        QString proposed;
    };
    const Step steps[] = {
        {"analyser", printAnalyser, a, QString()},
        {"report", printReport, r, QString::fromStdString((dir / "SETTINGS.pdf").string())},
        {"analyser again", printAnalyser, a, a},
        {"report again", printReport, r, r},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        proposed.clear();
        shown.clear();
        answer = step.answer;
        step.print();
        EXPECT_EQ(proposed, QStringList{step.proposed});
        EXPECT_TRUE(shown.empty()) << shown.front().prompt;
    }
    analysis::setPrinterChooser(previousChooser);
    analysis::setPrinterSystem(previousSystem);
    printer.setOutputFileName({});
    const std::string analyserText = run("pdftotext", {a, "-"});
    const std::string reportText = run("pdftotext", {r, "-"});
    EXPECT_NE(analyserText.find("Spectrum Analyzer Data"), std::string::npos);
    EXPECT_EQ(analyserText.find("Input Processor:"), std::string::npos);
    EXPECT_NE(reportText.find("Input Processor:"), std::string::npos);
}

// Each display names its own PDF file. The print dialog on X proposes the printer's output file,
// or, when it has none, the document's name + ".pdf" ("print.pdf" for a document without a name).
// The analyser printed first and the coefficient display after it, each to the file its dialog
// proposed: the two proposals differ, the analyser's file keeps its page, and each display then
// proposes its own last file.
TEST_F(ReportPdfTest, TheDisplaysFirstPrintsProposeFilesOfTheirOwn)
{
    startWithProgramDisplays();
    settle();
    settings::Model().NumFilters = 1;
    showModel();
    settle();
    auto* analyser = dynamic_cast<analysis::SpecDisp*>(window->SpecDisplay());
    auto* coefficients = dynamic_cast<analysis::FrmCoeffDisp*>(window->CoeffDisplay());
    ASSERT_TRUE(analyser && coefficients);

    testsupport::TempDir dir;
    const auto inDir = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
    QPrinter& printer = analysis::CurrentPrinter();
    printer.setOutputFileName({});
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QStringList proposed;
    // OK on what the dialog proposes (and Yes when it asks to replace a file).
    const analysis::PrinterChooser previousChooser = analysis::setPrinterChooser([&](QWidget*) {
        QString file = printer.outputFileName();
        if (file.isEmpty())
            file = inDir("") + (printer.docName().isEmpty() ? QStringLiteral("print") : printer.docName()) + ".pdf";
        proposed.push_back(file);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return &printer;
    });
    const auto printAnalyser = [&] { printShown(window->btnSpecAnalyzer, *analyser, analyser->btnPrint); };
    const auto printCoefficients = [&] {
        printShown(window->btnCoeffDisplay, *coefficients, coefficients->btnPrint);
    };
    struct Step {
        const char* what;
        std::function<void()> print;
        QString proposed;
        const char* title;  // the page's title
    };
    const Step steps[] = {
        {"analyser", printAnalyser, inDir("Spectrum Analyzer.pdf"), "Spectrum Analyzer Data"},
        {"coefficient display", printCoefficients, inDir("Coefficient Display.pdf"), "Coefficient Display Data"},
        {"analyser again", printAnalyser, inDir("Spectrum Analyzer.pdf"), "Spectrum Analyzer Data"},
        {"coefficient display again", printCoefficients, inDir("Coefficient Display.pdf"),
         "Coefficient Display Data"},
    };
    std::map<QString, std::string> printedTitles;  // every file printed so far, with its page's title
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        proposed.clear();
        shown.clear();
        step.print();
        EXPECT_EQ(proposed.join(", ").toStdString(), step.proposed.toStdString());
        EXPECT_TRUE(shown.empty()) << shown.front().prompt;
        printedTitles[step.proposed] = step.title;
        // Each file holds the page printed to it last, and no other.
        for (const auto& [file, title] : printedTitles) {
            const std::string text = run("pdftotext", {file, "-"});
            EXPECT_NE(text.find(title), std::string::npos) << file.toStdString() << ":\n" << text;
            for (const char* other : {"Spectrum Analyzer Data", "Coefficient Display Data"})
                if (title != other)
                    EXPECT_EQ(text.find(other), std::string::npos) << file.toStdString();
        }
    }
    analysis::setPrinterChooser(previousChooser);
    printer.setOutputFileName({});
    EXPECT_FALSE(fs::exists(dir / "print.pdf"));
}

// A print to a PDF file is a save. The report and each display printed into a folder with too
// little room: the box tells why, the file printed before stays byte for byte, and no temporary
// file is left; with room the file is replaced by a whole PDF and keeps its permissions.
TEST_F(ReportPdfTest, APdfThatDoesNotFitLeavesTheOldFile)
{
    startWithProgramDisplays();
    settle();
    settings::ConfigModel& m = settings::Model();
    m.SetupDescription = "Bench A";
    m.NumFilters = 1;
    m.StageType[1] = settings::ftLowpass;
    m.StageActive[1] = 1;
    showModel();
    settle();
    analysis::ReportMenus menus(*window);
    window->btnSpecAnalyzer->Click();
    settle();
    auto* analyser = dynamic_cast<analysis::SpecDisp*>(window->SpecDisplay());
    auto* coefficients = dynamic_cast<analysis::FrmCoeffDisp*>(window->CoeffDisplay());
    ASSERT_NE(analyser, nullptr);
    ASSERT_NE(coefficients, nullptr);

    testsupport::TempDir dir;
    const fs::path pdf = dir / "out.pdf";
    const QString pdfName = QString::fromStdString(pdf.string());
    QPrinter& printer = analysis::CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfName);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    const analysis::PrinterSystem previousSystem = analysis::setPrinterSystem(
        {[] { return QStringList{}; }, [] { return QString(); }, [](const QString&) {},
         [&](QWidget*, const QString&) { return pdfName; }});
    // The user names out.pdf in a display's print dialog too.
    const analysis::PrinterChooser previousChooser = analysis::setPrinterChooser([&](QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfName);
        return &printer;
    });

    const auto printReport = [&] {
        QTimer::singleShot(0, [&] {
            auto* form = window->findChild<analysis::ChkPrinterForm*>();
            ASSERT_NE(form, nullptr);
            form->btnOK_Click();
        });
        window->findChild<QAction*>("mnuPrintReport")->trigger();
    };
    struct Case {
        const char* what;
        std::function<void()> print;
        std::string title;
        std::string prompt;
        std::string printedText;  // a text the whole file shows
    };
    const Case cases[] = {
        {"report", printReport, "Unable to Print", "Printer not ready.  Please check printer and/or printer driver.",
         "Setup Report for"},
        {"analyser", [&] { printShown(window->btnSpecAnalyzer, *analyser, analyser->btnPrint); }, "Print Error",
         "Error printing Spectrum Analyzer, check printer.", "Spectrum Analyzer Data"},
        {"coefficients", [&] { printShown(window->btnCoeffDisplay, *coefficients, coefficients->btnPrint); },
         "Print Error",
         "Error printing coefficient display, check printer.", "Coefficient Display Data"},
    };
    std::string old = "%PDF-1.4\n% printed before\n";
    for (int i = 0; i < 400; ++i)
        old += "old line " + std::to_string(i) + "\n";
    old += "%%EOF\n";
    const auto folder = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(common::writeFileAtomically(pdf, old));
        fs::permissions(pdf, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        shown.clear();
        {
            const printtest::FileSizeLimit tooLittleRoom(old.size());
            c.print();
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, c.title);
        EXPECT_EQ(shown[0].prompt, c.prompt + "\n\n" + pdf.string() + " could not be saved: File too large.");
        std::string kept;
        ASSERT_TRUE(common::readWholeFile(pdf, kept));
        EXPECT_EQ(kept, old);
        EXPECT_EQ(folder(), std::vector<std::string>{"out.pdf"});
        EXPECT_EQ(printer.outputFileName(), pdfName);

        shown.clear();
        c.print();
        EXPECT_TRUE(shown.empty()) << shown.front().prompt;
        std::string whole;
        ASSERT_TRUE(common::readWholeFile(pdf, whole));
        EXPECT_EQ(whole.substr(0, 5), "%PDF-");
        EXPECT_EQ(QString::fromStdString(whole).trimmed().right(5), "%%EOF");
        EXPECT_GT(whole.size(), old.size());
        EXPECT_NE(run("pdftotext", {pdfName, "-"}).find(c.printedText), std::string::npos);
        EXPECT_EQ(fs::status(pdf).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(folder(), std::vector<std::string>{"out.pdf"});
    }
    analysis::setPrinterChooser(previousChooser);
    analysis::setPrinterSystem(previousSystem);
    printer.setOutputFileName({});
}

} // namespace
} // namespace reporttest
