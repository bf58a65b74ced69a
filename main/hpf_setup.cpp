#include "main/hpf_setup.h"

#include "common/numeric.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/send_config.h"
#include "main/dialog_parts.h"
#include "main/master_control.h"
#include "panels/fixed/panel_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>

namespace master {

namespace {

constexpr int CutoffMin = 100;
constexpr int CutoffMax = 500;
constexpr int CutoffStep = 10;  // the cutoff is stored in whole tens of Hz
constexpr int CutoffPage = 50;

// Whole tens of Hz, ties to the even tens digit (145 -> 140, 155 -> 160).
int roundedCutoff(double position)
{
    return common::saturateToInt16(position / CutoffStep) * CutoffStep;
}

// A key press moves the stored cutoff, not only the pointer: n steps of the given size from the
// cutoff the slider stands for, also after a drag left it between two tens.
common::Slider::ArrowSteps stepsOf(int hz)
{
    return [hz](double position, int n) { return static_cast<double>(roundedCutoff(position) + n * hz); };
}

} // namespace

HpfSetup::HpfSetup(const char* name, const QString& caption, int16_t settings::ConfigModel::*cutoff,
                   common::GraphicButton* MasterControl::*mirrored, QWidget* owner)
    : SectionSetup(name, caption, mirrored, owner), cutoff_(cutoff)
{
    lblCutoff = new QLabel("Cutoff Frequency", this);
    lblCutoff->setObjectName("lblCutoff");
    txtCutoff = new common::NumericBox(this);
    txtCutoff->setObjectName("txtCutoff");
    txtCutoff->setMaxLength(4);
    panels::applyBoxLook(txtCutoff);
    txtCutoff->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtCutoff->setFixedWidth(48);
    lblHz = new QLabel("Hz", this);
    lblHz->setObjectName("lblHz");
    // The range is there from the start, so that Load's position cannot be clamped by it.
    sldrCutoff = new common::Slider(Qt::Horizontal, this);
    sldrCutoff->setObjectName("sldrCutoff");
    sldrCutoff->setPositionMin(CutoffMin);
    sldrCutoff->setPositionMax(CutoffMax);
    sldrCutoff->setKeyArrowStepSize(CutoffStep);
    sldrCutoff->setKeyPageStepSize(CutoffPage);
    sldrCutoff->setArrowSteps(stepsOf(CutoffStep));
    sldrCutoff->setPageSteps(stepsOf(CutoffPage));
    sldrCutoff->setFixedSize(240, 28);
    btnActive = makeOnOffButton("btnActive");

    auto* layout = new QVBoxLayout(this);
    auto* entry = new QHBoxLayout;
    entry->addWidget(lblCutoff);
    entry->addStretch();
    entry->addWidget(txtCutoff);
    entry->addWidget(lblHz);
    layout->addLayout(entry);
    layout->addWidget(sldrCutoff);
    addButtonRow(layout, btnActive, btnOK);

    connect(sldrCutoff, &common::Slider::positionChanged, this, &HpfSetup::sldrCutoff_Change);
    connect(txtCutoff, &common::NumericBox::commit, this, &HpfSetup::txtCutoff_Commit);
    // A typed cutoff the slider already stands at (moved there by a key) shows as stored.
    txtCutoff->setStoredText([this] { return cutoffText(roundedCutoff(sldrCutoff->Position())); });
}

QString HpfSetup::cutoffText(int cutoff)
{
    return (cutoff < 0 ? "" : " ") + QString::number(cutoff);
}

void HpfSetup::Load()
{
    showOnOffState();
    txtCutoff->setText(cutoffText(roundedCutoff(sldrCutoff->Position())));
    const double before = sldrCutoff->Position();
    sldrCutoff->setPosition(roundedCutoff(settings::Model().*cutoff_));
    // Where the slider did not move, its change did not run: store what it shows all the same.
    if (sldrCutoff->Position() == before)
        sldrCutoff_Change();
    setFixedSize(sizeHint());
    common::CenterForm(this, MasterForm());
}

void HpfSetup::sldrCutoff_Change()
{
    const auto cutoff = static_cast<int16_t>(roundedCutoff(sldrCutoff->Position()));
    txtCutoff->setText(cutoffText(cutoff));
    settings::Model().*cutoff_ = cutoff;
    config::RefreshCountdown() = 5;
}

void HpfSetup::txtCutoff_Commit()
{
    // Read as a number, so that a figure too large for 16 bits still gives the maximum. Text that
    // is no number changes nothing: the box shows the stored cutoff again.
    const std::optional<double> typed = txtCutoff->number();
    if (!typed)
        return;
    const double v = static_cast<double>(common::saturateRound(*typed, CutoffMin, CutoffMax));
    sldrCutoff->setPosition(v);
    if (*typed != v)
        sldrCutoff_Change();
}

void HpfSetup::mousePressEvent(QMouseEvent* event)
{
    SectionSetup::mousePressEvent(event);
    btnOK->setFocus();
}

IHPFSetup::IHPFSetup(QWidget* owner)
    : HpfSetup("IHPFSetup", "Input HPF Config", &settings::ConfigModel::InputHpfCutoff, &MasterControl::btnIhpf, owner)
{
}

OHPFSetup::OHPFSetup(QWidget* owner)
    : HpfSetup("OHPFSetup", "Output HPF Config", &settings::ConfigModel::OutputHpfCutoff, &MasterControl::btnOhpf,
               owner)
{
}

} // namespace master
