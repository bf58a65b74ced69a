/*
 * Builds the read-only object listing dialog: a non-wrapping text box above a centred OK button
 * that accepts it, sized from twips at the screen's logical DPI and filled once, when constructed,
 * from ListObjects.
 */
#include "common/widgets/frm_debug.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace common {

namespace {
int twipsToPixels(int twips, double dpi)
{
    // 1440 twips to the inch, rounding half up for non-negative values: at 96 dpi, 4095 twips give
    // 273 pixels and 8445 give 563.
    return static_cast<int>(twips * dpi / 1440.0 + 0.5);
}
} // namespace

FrmDebug::FrmDebug(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , txtInfo_(new QPlainTextEdit(this))
    , btnOk_(new QPushButton(tr("&OK"), this))
{
    setObjectName("FrmDebug");
    setWindowTitle("Objects In Memory");
    txtInfo_->setObjectName("txtInfo");
    txtInfo_->setReadOnly(true);
    txtInfo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnOk_->setObjectName("btnOk");
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtInfo_, 1);
    layout->addWidget(btnOk_, 0, Qt::AlignHCenter);

    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    resize(twipsToPixels(4095, dpi), twipsToPixels(8445, dpi));

    std::string listing;
    ListObjects(listing);
    // The listing ends its lines with CR LF; the text box wants plain line breaks.
    txtInfo_->setPlainText(QString::fromUtf8(listing.data(), static_cast<qsizetype>(listing.size())).remove('\r'));
}

} // namespace common
