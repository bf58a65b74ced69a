/*
 * Builds a fixed-size modal dialog of six number boxes and a smoothing toggle over the
 * noise-parameter record of the current broadband slot. Every button stores the preset the toggle
 * picks, smoothed or default, into that record. Typed text is only parsed to report bad input and
 * never reaches the record.
 */
#include "panels/adaptive/noise_parms_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <limits>
#include <optional>

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/twips.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/panel_look.h"
#include "settings/config_model.h"

namespace panels {

namespace {

// Vertical step between rows in twips: rows start at 300, 690 and so on up to 2250, and each
// 300-twip box leaves a 90-twip gap below it.
constexpr int rowPitch = 390;

QString singleText(float v) { return QString::fromStdString(common::formatSingleShown(v)); }

// CLng and CSng of a box's text: none when it is no number or beyond the type.
std::optional<int32_t> longOf(const common::NumericBox& box)
{
    const std::optional<double> v = box.number();
    if (!v)
        return std::nullopt;
    // nearbyint in the default mode rounds halves to even, so 2.5 becomes 2 and 3.5 becomes 4.
    // Because the range test is written negated, it also turns away NaN.
    const double r = std::nearbyint(*v);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<float> singleOf(const common::NumericBox& box)
{
    const std::optional<double> v = box.number();
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*v);
}

} // namespace

CtlNoiseParms::CtlNoiseParms(QWidget* parent) : QDialog(parent)
{
    setObjectName("CtlNoiseParms");
    setWindowTitle("Noise Filter Parameters");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(common::twipsToPixels(7200), common::twipsToPixels(3480));
    applyPanelLook(this);

    auto* values = new QGroupBox("Paramter Values", this);
    values->setGeometry(common::twipsRect(120, 60, 4680, 2640 + 240));
    const char* const captions[] = {"Minimization Buffers:",   "Signal Averaging Value:",
                                    "Average Spectrum Value:", "Noise Average Value:",
                                    "Noise Estimation Compensation:", "Noise Subtraction Floor:"};
    const char* const names[] = {"txtMinimBufs", "txtSigAvg", "txtAvgSpec", "txtNoiseAvg", "txtNoiseEst", "txtNoiseFloor"};
    // The three arrays run in the same order, so row i gets captions[i] and names[i], and is
    // written into the member that boxes[i] points to.
    QLineEdit** boxes[] = {&txtMinimBufs, &txtSigAvg, &txtAvgSpec, &txtNoiseAvg, &txtNoiseEst, &txtNoiseFloor};
    for (int i = 0; i < 6; ++i) {
        const int y = 300 + rowPitch * i;
        auto* l = new QLabel(captions[i], values);
        l->setGeometry(common::twipsRect(120, y, 3000, 300));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* b = new common::NumericBox(values);
        b->setObjectName(names[i]);
        b->setGeometry(common::twipsRect(3240, y, 1260, 300));
        applyBoxLook(b);
        *boxes[i] = b;
    }

    auto* controls = new QGroupBox("Paramter Controls", this);
    controls->setGeometry(common::twipsRect(4920, 60, 2160, 2880));
    auto* smoothing = new QLabel("Noise Smoothing", controls);
    smoothing->setGeometry(common::twipsRect(120, 300, 1920, 240));
    smoothing->setAlignment(Qt::AlignCenter);
    btnActive = new common::GraphicButton(controls);
    btnActive->setObjectName("btnActive");
    btnActive->setStyle(common::GraphicButton::styleToggle);
    btnActive->setCaption("Active", QSize(common::twipsToPixels(1485), common::twipsToPixels(405)));
    btnActive->move(common::twipsToPixels(337), common::twipsToPixels(600));
    btnReset = addPushButton(controls, "btnReset", "Reset Defaults", {240, 1380, 1680, 405});
    btnActivate = addPushButton(controls, "btnActivate", "Activate", {240, 2040, 1680, 405});
    connect(btnActive, &common::GraphicButton::clicked, this, &CtlNoiseParms::btnActive_Click);
    connect(btnReset, &common::GraphicButton::clicked, this, &CtlNoiseParms::btnReset_Click);
    connect(btnActivate, &common::GraphicButton::clicked, this, &CtlNoiseParms::btnActivate_Click);

    LoadNoiseParmsControls();
}

settings::NoiseParams& CtlNoiseParms::record() const
{
    // The slot is looked up on every call, so the reference follows whichever broadband slot is
    // current at that moment.
    return settings::Model().BroadbandParams[CurrentSlot(SlotKind::Broadband)];
}

void CtlNoiseParms::ShowNoiseParams(const settings::NoiseParams& r)
{
    // Recentres each time values are shown, over the master form's widget when there is one and
    // with null otherwise.
    common::CenterForm(this, MasterForm() ? MasterForm()->form() : nullptr);
    txtMinimBufs->setText(QString::fromStdString(common::formatInteger(r.minimizationBuffers)));
    txtSigAvg->setText(singleText(r.signalAveraging));
    txtAvgSpec->setText(singleText(r.averageSpectrum));
    txtNoiseAvg->setText(singleText(r.noiseAverage));
    txtNoiseEst->setText(singleText(r.noiseEstCompensation));
    txtNoiseFloor->setText(singleText(r.noiseSubtractionFloor));
}

void CtlNoiseParms::LoadNoiseParmsControls()
{
    // The toggle shows 1 only when the record equals the smoothed preset of the current bandwidth;
    // a record holding any other values shows 0.
    btnActive->setValue(settings::IsSmoothedNoiseParams(record(), settings::Model().BandwidthIndex) ? 1 : 0);
    ShowNoiseParams(record());
}

bool CtlNoiseParms::ParseNoiseParams(settings::NoiseParams& r)
{
    auto box = [](QLineEdit* b) -> const common::NumericBox& { return *static_cast<common::NumericBox*>(b); };
    bool ok = false;
    // The buffer count is written before the five singles are checked, so a failure further on
    // leaves the record partly updated. If this first box fails, nothing is written.
    if (std::optional<int32_t> buffers = longOf(box(txtMinimBufs))) {
        r.minimizationBuffers = *buffers;
        float* singles[] = {&r.signalAveraging, &r.averageSpectrum, &r.noiseAverage, &r.noiseEstCompensation,
                            &r.noiseSubtractionFloor};
        QLineEdit* boxes[] = {txtSigAvg, txtAvgSpec, txtNoiseAvg, txtNoiseEst, txtNoiseFloor};
        ok = true;
        for (int i = 0; i < 5 && ok; ++i) {
            const std::optional<float> v = singleOf(box(boxes[i]));
            ok = v.has_value();
            if (ok)
                *singles[i] = *v;
        }
    }
    // One message covers every failure and does not say which box was bad.
    if (!ok)
        common::MsgBox("Invalid Paramter", common::vbOKOnly | common::vbExclamation, common::AppTitle());
    return ok;
}

void StoreNoisePreset(int slot, bool smoothed)
{
    settings::ConfigModel& m = settings::Model();
    // The preset depends on BandwidthIndex, so the same toggle state writes different values at
    // different bandwidths.
    if (smoothed)
        settings::SmoothedNoiseParams(m.BroadbandParams[slot], m.BandwidthIndex);
    else
        settings::DefaultNoiseParams(m.BroadbandParams[slot], m.BandwidthIndex);
}

bool NoiseSmoothed(int slot)
{
    const settings::ConfigModel& m = settings::Model();
    return settings::IsSmoothedNoiseParams(m.BroadbandParams[slot], m.BandwidthIndex);
}

// Toggle value 1 selects the smoothed preset; any other value selects the default one.
void CtlNoiseParms::storePreset() { StoreNoisePreset(CurrentSlot(SlotKind::Broadband), btnActive->Value() == 1); }

// The typed values are only checked: the record takes the preset of the smoothing switch.
void CtlNoiseParms::ActivateNoiseParams()
{
    // The parse result is ignored and the scratch record dropped; the preset is stored whether or
    // not the text was valid.
    settings::NoiseParams scratch{};
    ParseNoiseParams(scratch);
    storePreset();
}

void CtlNoiseParms::btnActive_Click()
{
    storePreset();
    ShowNoiseParams(record());
    MarkSlotChanged(SlotKind::Broadband, CurrentSlot(SlotKind::Broadband));
}

void CtlNoiseParms::btnReset_Click()
{
    storePreset();
    // Reloads both the toggle and the boxes from the record just written; no slot is marked here.
    LoadNoiseParmsControls();
}

// The boxes show the record afterwards, so they never show values that are not in force.
void CtlNoiseParms::btnActivate_Click()
{
    ActivateNoiseParams();
    MarkSlotChanged(SlotKind::Broadband, CurrentSlot(SlotKind::Broadband));
    ShowNoiseParams(record());
}

void ShowNoiseParms(QWidget* owner)
{
    // The dialog lives on the stack: exec blocks until it closes and the object is destroyed on
    // return. Application modality blocks input to every other window meanwhile.
    CtlNoiseParms dialog(owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

} // namespace panels
