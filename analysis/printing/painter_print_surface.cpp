/*
 * Draws the PrintSurface calls with a QPainter on a paged device, in twips: the painter is scaled
 * by logicalDpiX / 1440. The document begins at the first drawing through ensurePage. newPage only
 * marks a page as pending, so the device starts that page when something is next drawn. A printer
 * with an output file name paints through a PdfFileSave, which endDoc commits only when the
 * printer took the document. Failures throw PrintError. refused_ stops any later attempt to begin,
 * and fileFailure_ keeps why the file was not saved.
 */
#include "analysis/printing/painter_print_surface.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPrinter>

#include <cmath>

namespace analysis {

namespace {

constexpr double TwipsPerInch = 1440;
constexpr double TwipsPerPoint = 20;
// Qt measures dash patterns in pen widths. At 600 dpi the pen is 2.4 twips wide, so the pattern
// becomes 8.33 widths of ink and 16.67 of gap.
constexpr double DottedDash = 20;  // twips of ink, then twice as much of gap
constexpr double DottedGap = 40;

} // namespace

PainterPrintSurface::PainterPrintSurface(QPrinter& printer) : PainterPrintSurface(printer, &printer) {}

PainterPrintSurface::PainterPrintSurface(QPdfWriter& scratch) : PainterPrintSurface(scratch, nullptr) {}

PainterPrintSurface::PainterPrintSurface(QPagedPaintDevice& device, QPrinter* printer)
    : device_(device), printer_(printer)
{
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font_.setHintingPreference(QFont::PreferNoHinting);
    // 9 points becomes a pixel size of 180 in the twips scale.
    setFontSize(9);
}

PainterPrintSurface::~PainterPrintSurface()
{
    // A document never ended leaves the user's file as it was.
    if (begun_ && !ended_)
        painter_.end();
    // Dropping save_ without commit() discards the PDF save.
    output_ = &device_;
    save_.reset();
}

void PainterPrintSurface::setPosition(double x, double y)
{
    x_ = x;
    y_ = y;
}

void PainterPrintSurface::print(std::string_view text, bool endLine)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetricsF metrics(font_);
    if (!s.isEmpty()) {
        ensurePage();
        // Text is placed by its top-left corner; Qt draws from the baseline.
        painter_.drawText(QPointF(x_, y_ + metrics.ascent()), s);
    }
    // With endLine, even empty text moves down one line and back to x = 0.
    if (endLine) {
        x_ = 0;
        y_ += metrics.lineSpacing();
    } else {
        x_ += metrics.horizontalAdvance(s);
    }
}

void PainterPrintSurface::tab(int column)
{
    // Column 1 is the left edge, and column 15 is 14 average character widths in. A position
    // already past the target goes down one line first.
    const double target = QFontMetricsF(font_).averageCharWidth() * (column - 1);
    if (x_ > target)
        y_ += textHeight();
    x_ = target;
}

double PainterPrintSurface::textHeight() const
{
    return QFontMetricsF(font_).lineSpacing();
}

double PainterPrintSurface::textWidth(std::string_view text) const
{
    return QFontMetricsF(font_).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QPen PainterPrintSurface::pen() const
{
    // One dot of the printer, as its own pen is; never cosmetic, so that a PDF keeps the dots.
    const double width = TwipsPerInch / output_->logicalDpiX();
    QPen pen(Qt::black, width, Qt::SolidLine, Qt::FlatCap);
    if (style_ == LineStyle::Dotted)
        pen.setDashPattern({DottedDash / width, DottedGap / width});
    return pen;
}

void PainterPrintSurface::line(double x1, double y1, double x2, double y2)
{
    ensurePage();
    painter_.setPen(pen());
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    // The position ends at the line's far end.
    x_ = x2;
    y_ = y2;
}

double PainterPrintSurface::pageHeight() const
{
    // The paint rectangle in points times 20 gives twips.
    return device_.pageLayout().paintRect(QPageLayout::Point).height() * TwipsPerPoint;
}

double PainterPrintSurface::pageWidth() const
{
    return device_.pageLayout().paintRect(QPageLayout::Point).width() * TwipsPerPoint;
}

void PainterPrintSurface::newPage()
{
    // A page still pending is started first. Two newPage calls in a row therefore leave a blank
    // page between them, and a document not yet begun begins here.
    ensurePage();
    pagePending_ = true;
    ++page_;
    x_ = 0;
    y_ = 0;
}

void PainterPrintSurface::endDoc()
{
    if (!begun_ || ended_)
        return;  // nothing printed: nothing to send
    ended_ = true;
    const auto* printer = dynamic_cast<const QPrinter*>(output_);
    // The document counts as taken only if the painter ends and the printer is not in its error
    // state.
    const bool taken = painter_.end() && !(printer && printer->printerState() == QPrinter::Error);
    if (save_) {
        // save_ is moved out so that neither a second endDoc nor the destructor touches it again.
        const std::unique_ptr<PdfFileSave> save = std::move(save_);
        output_ = &device_;
        if (taken) {
            try {
                // A failed commit keeps its reason in fileFailure_ and passes the error on.
                save->commit();
            } catch (const PrintError& e) {
                fileFailure_ = e.what();
                throw;
            }
        }
    }
    if (!taken)
        throw PrintError("the printer did not take the document");
}

void PainterPrintSurface::ensurePage()
{
    if (ended_)
        throw PrintError("the document has ended");
    if (!begun_) {
        // A printer that refused the document once is not asked again.
        if (refused_)
            throw PrintError("the printer cannot start a document");
        // Only a real printer with an output file name paints through a PdfFileSave; the scratch
        // surface never does.
        const QString file = printer_ ? printer_->outputFileName() : QString();
        if (!file.isEmpty()) {
            try {
                save_ = std::make_unique<PdfFileSave>(*printer_);
                output_ = &save_->printer();
            } catch (const PrintError& e) {
                refused_ = true;
                fileFailure_ = e.what();
                throw;
            }
        }
        // When begin fails, the surface goes back to the plain device and drops the save, then
        // refuses every later begin.
        if (!painter_.begin(output_)) {
            refused_ = true;
            output_ = &device_;
            save_.reset();
            if (!file.isEmpty())
                fileFailure_ = file.toStdString() + " could not be saved: the PDF could not be started.";
            throw PrintError("the printer cannot start a document" +
                             (file.isEmpty() ? std::string() : " in " + file.toStdString()));
        }
        begun_ = true;
        pagePending_ = false;
        // After this scale, 1440 units are one inch on the output.
        const double scale = output_->logicalDpiX() / TwipsPerInch;
        painter_.scale(scale, scale);
        painter_.setFont(font_);
        return;
    }
    // The device page requested by newPage is started only now, when something is drawn on it.
    if (pagePending_) {
        if (!output_->newPage())
            throw PrintError("the printer cannot start a page");
        pagePending_ = false;
    }
}

bool PainterPrintSurface::isFixedPitch(const std::string& family) const
{
    const QFont font(QString::fromStdString(family));
    // QFontInfo describes the font actually matched, so a family that is not installed reports its
    // substitute's pitch.
    const QFontInfo info(font);
    return info.fixedPitch();
}

std::string PainterPrintSurface::systemFixedFont() const
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
}

void PainterPrintSurface::setFontName(const std::string& family)
{
    font_.setFamily(QString::fromStdString(family));
    if (begun_)
        painter_.setFont(font_);
}

void PainterPrintSurface::setFontSize(double points)
{
    // Pixels of the twips scale.
    font_.setPixelSize(static_cast<int>(std::lround(points * TwipsPerPoint)));
    if (begun_)
        painter_.setFont(font_);
}

// The PDF in memory takes the printer's resolution and page layout, so page breaks counted on it
// match the real print.
ScratchPrinter::ScratchPrinter(const QPrinter& like)
{
    buffer_.open(QIODevice::WriteOnly);
    writer_.setResolution(like.resolution());
    writer_.setPageLayout(like.pageLayout());
}

} // namespace analysis
