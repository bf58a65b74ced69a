/*
 * Builds the edit-drop dialog in twips: two instruction labels, eight drop options in two columns
 * of four, and the Cancel and Proceed buttons. Load must run before each showing, because it
 * centres the dialog on the master form and resets the shared answers to no drop and cancel.
 * Picking an option writes its drop to EditDropDb at once. The buttons write EditDropProceed and
 * close the dialog with reject or accept, so the caller reads both globals after the dialog ends.
 */
#include "panels/curves/edge_drop.h"

#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/twips.h"
#include "panels/curves/curve_drawing.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/panel_look.h"

#include <QLabel>
#include <QRadioButton>

namespace panels {

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const char* text, QRect twips)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each twips field is converted to pixels on its own, so the label keeps the design's layout.
    label->setGeometry(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                       twipsToPixels(twips.height()));
    return label;
}

} // namespace

EDGEDrop::EDGEDrop(QWidget* parent) : QDialog(parent), registration_("EDGEDrop")
{
    setObjectName("EDGEDrop");
    setWindowTitle("Spectral Graphic Edit");
    // No close box: the dialog is left through its buttons (or Escape, which cancels).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipsToPixels(5715), twipsToPixels(3765));
    applyPanelLook(this);
    addLabel(this, "Label1",
             "Select amount in dB by which to drop the trace prior to editing.  Click on Proceed to drop trace and "
             "continue edit, or click on Cancel to abort.",
             {360, 120, 5055, 585});
    addLabel(this, "Label2",
             "NOTE:  If you select Proceed, you will next need to define the portion of the trace to be edited by "
             "clicking on the left and right edges of the edit region.",
             {330, 720, 4995, 705});
    const char* captions[8] = {"0dB (No Drop)", "5dB", "10dB", "15dB", "20dB", "25dB", "30dB", "35dB"};
    for (int i = 0; i < 8; ++i) {
        auto* option = new QRadioButton(captions[i], this);
        option->setObjectName(QString("optDropSelect(%1)").arg(i));
        // Options 0..3 go in the left column at x 1170 and options 4..7 at x 3270. Each column
        // steps 360 twips down from 1590, so option 6 sits at y 1590 + 360 × 2 = 2310.
        option->setGeometry(twipsToPixels(i < 4 ? 1170 : 3270), twipsToPixels(1590 + 360 * (i % 4)),
                            twipsToPixels(1575), twipsToPixels(255));
        // Only a user click writes the drop, because setChecked does not emit clicked; that is why
        // Load sets EditDropDb itself.
        connect(option, &QRadioButton::clicked, this, [this, i] { optDropSelect_Click(i); });
        optDropSelect[i] = option;
    }
    btnCancel = addPushButton(this, "btnCancel", "Cancel", {900, 3210, 735, 405});
    btnOK = addPushButton(this, "btnOK", "Proceed", {3630, 3210, 735, 405});
    // The labels and options take the dialog's font and colours, whatever the style gives them.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setFont(font());
        child->setPalette(palette());
    }
    connect(btnCancel, &common::GraphicButton::clicked, this, [this] {
        CurveEditGlobals().EditDropProceed = 0;
        reject();
    });
    connect(btnOK, &common::GraphicButton::clicked, this, [this] {
        CurveEditGlobals().EditDropProceed = 1;
        accept();
    });
}

void EDGEDrop::Load()
{
    MasterLink* master = MasterForm();
    common::CenterForm(this, master ? master->form() : nullptr);
    CurveEditGlobals().EditDropDb = 0;
    // Anything but Proceed cancels, whatever an earlier dialog answered.
    CurveEditGlobals().EditDropProceed = 0;
    optDropSelect[0]->setChecked(true);
}

// The option index times 5 gives the drop, so option 3 ("15dB") stores 15 and option 7 stores 35.
void EDGEDrop::optDropSelect_Click(int index) { CurveEditGlobals().EditDropDb = 5.0f * index; }

} // namespace panels
