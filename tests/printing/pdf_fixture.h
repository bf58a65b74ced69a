// Printing to a PDF file in place of the printer dialog, and reading the file back with the
// poppler tools: its text, where its words lie (in points), its pages and its pixels.
#pragma once

#include "analysis/printing/page_context_source.h"
#include "analysis/printing/printer_choice.h"
#include "common/message_box.h"
#include "support/test_support.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace printtest {

// While it lives, a write that takes a file past the size fails with EFBIG, as a full disk fails
// a write, and the process goes on.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

struct PdfWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

inline std::string runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// A PDF file in place of the printer the dialog would give, at a fixed date and time.
class PdfOutput {
public:
    testsupport::TempDir dir;
    std::string pdfPath = (dir / "page.pdf").string();
    std::unique_ptr<QPrinter> pdf;
    int dialogs = 0;
    bool cancel = false;

    PdfOutput()
    {
        pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pdf->setOutputFormat(QPrinter::PdfFormat);
        pdf->setOutputFileName(QString::fromStdString(pdfPath));
        pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(36, 36, 36, 36), QPageLayout::Point));
        previousChooser_ = analysis::setPrinterChooser([this](QWidget*) -> QPrinter* {
            ++dialogs;
            return cancel ? nullptr : pdf.get();
        });
        previousClock_ = analysis::setPrintClock([] { return QDateTime(QDate(2026, 12, 14), QTime(18, 30, 5)); });
    }
    ~PdfOutput()
    {
        analysis::setPrinterChooser(previousChooser_);
        analysis::setPrintClock(previousClock_);
    }
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    std::string layoutText() const { return runTool("pdftotext", {"-layout", QString::fromStdString(pdfPath), "-"}); }
    // The layout text with every run of blanks made one: the layout's column guess varies.
    std::string plainText() const { return squeezed(layoutText()); }
    static std::string squeezed(const std::string& text)
    {
        return QString::fromStdString(text).replace(QRegularExpression(" +"), " ").toStdString();
    }
    std::string pdfInfo() const { return runTool("pdfinfo", {QString::fromStdString(pdfPath)}); }
    // The number of pages pdfinfo reports; 0 when it reports none.
    int pageCount() const
    {
        const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromStdString(pdfInfo()));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // The plain text of one page.
    std::string pageText(int page) const
    {
        const QString n = QString::number(page);
        return squeezed(runTool("pdftotext", {"-layout", "-f", n, "-l", n, QString::fromStdString(pdfPath), "-"}));
    }

    // The words of one page, or of every page (0).
    std::vector<PdfWord> words(int page = 0) const
    {
        QStringList arguments{"-bbox"};
        if (page > 0)
            arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
        const std::string html = runTool("pdftotext", arguments << QString::fromStdString(pdfPath) << "-");
        static const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<PdfWord> found;
        auto it = word.globalMatch(QString::fromStdString(html));
        while (it.hasNext()) {
            const auto m = it.next();
            found.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5).toStdString()});
        }
        return found;
    }
    // The first word with that text.
    PdfWord word(const std::string& text) const
    {
        for (const PdfWord& w : words())
            if (w.text == text)
                return w;
        ADD_FAILURE() << "no word " << text;
        return {};
    }

    // Renders a page at the resolution into the build tree's screenshots folder as name.png.
    QImage render(int dpi, const std::string& name, int page = 1) const
    {
        const auto folder = testsupport::buildBinDir() / "screenshots";
        std::filesystem::create_directories(folder);
        const std::string base = (folder / name).string();
        const QString n = QString::number(page);
        runTool("pdftoppm", {"-r", QString::number(dpi), "-png", "-f", n, "-l", n, "-singlefile",
                             QString::fromStdString(pdfPath), QString::fromStdString(base)});
        return QImage(QString::fromStdString(base + ".png"));
    }

    // Printable area in points.
    QRectF printable() const { return pdf->pageLayout().paintRect(QPageLayout::Point); }

private:
    analysis::PrinterChooser previousChooser_;
    analysis::PrintClock previousClock_;
};

// A PDF output and a message box that records "title: text".
struct PdfPrinting : ::testing::Test {
    PdfOutput out;
    std::vector<std::string> boxes;
    common::MessageSink previousSink;

    void SetUp() override
    {
        previousSink = common::setMessageSink([this](const std::string& text, int, const std::string& title) {
            boxes.push_back(title + ": " + text);
            return common::vbOK;
        });
    }
    void TearDown() override { common::setMessageSink(previousSink); }
};

// True when a pixel outside the rectangle (grown by a pixel for antialiasing) is not white.
inline bool inkOutside(const QImage& image, const QRectF& area)
{
    const QRectF grown = area.adjusted(-1, -1, 1, 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!grown.contains(x + 0.5, y + 0.5) && image.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

inline bool inkInside(const QImage& image, const QRectF& area)
{
    for (int y = int(area.top()); y < int(area.bottom()); ++y)
        for (int x = int(area.left()); x < int(area.right()); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

} // namespace printtest
