/*
 * Builds and drives the 1-channel adaptive and reference canceller windows from one AdaptivePanel
 * class. Its AdaptiveVariant supplies the names, the model member pointers, the count of
 * conditions, the meter scale and the size. The constructor lays out the frames in twips.
 * InitControls copies the stage's model values into the controls; with ShouldUpdate false, the
 * handlers it triggers store values without marking the window touched. A user edit runs from the
 * slider handler into the model, then into the text boxes, then marks the window. A text box
 * commits by moving its slider, so clamping and stepping stay in the slider handlers. A 100 ms
 * timer feeds the level bar and the adapting light from device status, and the adapt and clear
 * buttons forward to the main window's.
 */
#include "panels/adaptive/adaptive_panels.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/device_state.h"
#include "config/kept_filters.h"
#include "config/level_conversions.h"
#include "config/link_senders.h"
#include "config/readback.h"
#include "config/stage_mapping.h"
#include "device/link_state.h"
#include "panels/adaptive/adaptive_meter.h"
#include "panels/adaptive/adaptive_rules.h"
#include "panels/fixed/level_meter.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"
#include "settings/adaptive_coefs.h"
#include "settings/dsp_limits.h"
#include "settings/indiv_settings.h"

namespace panels {

namespace {

using settings::ConfigModel;

// Widths and positions in twips (1440 per inch). The middle column starts 60 after the left one
// ends (120 + 4320 = 4440), and the right column 120 after the middle one ends (4500 + 3240 + 120
// = 7860).
constexpr int leftWidth = 4320;
constexpr int middleLeft = 4500;
constexpr int middleWidth = 3240;
constexpr int rightLeft = 7860;
constexpr int rightWidth = 3000;
constexpr int spanHeight = 1260;
constexpr int delayHeight = 720;
constexpr int sizeHeight = 1560;
// Each option sits 270 twips below the previous, from 480; the Adapting frame's top uses the same
// pitch.
constexpr int optionPitch = 270;
// Pointer colours of the threshold slider while the threshold applies and while it is greyed.
constexpr common::OleColor thresholdOn = 0x800000;
constexpr common::OleColor thresholdOff = 0xC0C0C0;

// A variant shows only the first `conditions` of these: 5 for the 1-channel window, 7 for the
// reference canceller. ShowLevelSource relies on this order: 1–2 Input, 3–4 Rejected, 5–6
// Reference.
const char* const conditionCaptions[] = {"Always",
                                         "If Input > Threshold",
                                         "If Input < Threshold",
                                         "If Normal Output > Threshold",
                                         "If Normal Output < Threshold",
                                         "If Reference > Threshold",
                                         "If Reference < Threshold"};

QRect twips(int x, int y, int w, int h) { return common::twipsRect(x, y, w, h); }

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h = 240,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(twips(x, y, w, h));
    l->setAlignment(align);
    return l;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setGeometry(twips(x, y, w, h));
    return f;
}

// Every box is 300 twips high; the width defaults to 800.
common::NumericBox* box(QWidget* parent, const char* name, int x, int y, int w = 800)
{
    auto* b = new common::NumericBox(parent);
    b->setObjectName(name);
    b->setGeometry(twips(x, y, w, 300));
    applyBoxLook(b);
    return b;
}

// A count with its unit and the same in milliseconds, in one row of a middle-column frame; the
// boxes are as narrow as their longest values ("6144", "142.222") allow, so that "milliseconds"
// fits.
void addTimeRow(QGroupBox* f, const char* countName, const char* unit, const char* timeName,
                common::NumericBox*& count, common::NumericBox*& time)
{
    count = box(f, countName, 90, 300, 600);
    label(f, unit, 735, 300, 720, 300);
    time = box(f, timeName, 1470, 300, 780);
    label(f, "milliseconds", 2295, 300, 915, 300);
}

// The slider starts at its minimum; arrow and page keys both move it by one unit.
common::Slider* slider(QWidget* parent, const char* name, Qt::Orientation o, double min, double max, QRect place)
{
    auto* s = new common::Slider(o, parent);
    s->setObjectName(name);
    s->setGeometry(place);
    s->setPositionMax(max);
    s->setPositionMin(min);
    s->setPosition(min);
    s->setKeyArrowStepSize(1);
    s->setKeyPageStepSize(1);
    return s;
}

common::GraphicButton* toggle(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* b = new common::GraphicButton(parent);
    b->setObjectName(name);
    b->setStyle(common::GraphicButton::styleToggle);
    // 1380 by 405 twips, the same size as the push buttons in buildButtons, so the rows line up.
    b->setCaption(caption, QSize(common::twipsToPixels(1380), common::twipsToPixels(405)));
    b->move(common::twipsToPixels(x), common::twipsToPixels(y));
    return b;
}

// A slider set from the model: its range changes run no handler, so a range that moved under
// the slider cannot store the old position clamped. The handler then runs when the position
// moved, or when the stored value lies outside the range and is stored clamped.
void setFromModel(common::Slider* s, double min, double max, double value, const std::function<void(double)>& handler)
{
    double old = 0;
    {
        const QSignalBlocker quiet(s);
        old = s->Position();
        // std::max keeps the range from inverting: a maximum of 3 with a minimum of 4 gives the
        // range 4..4.
        s->setPositionMax(std::max(min, max));
        s->setPositionMin(min);
        s->setPosition(value);
    }
    // With an old position of 10, a value of 60 and a range of 1..50, the position becomes 50.
    // That differs from 60, so the handler stores 50. With old and value both 20 inside the range,
    // no handler runs.
    if (s->Position() != old || s->Position() != value)
        handler(s->Position());
}

// Code selects an option as a click does, when it was not selected.
void select(const std::vector<QRadioButton*>& options, int index, const std::function<void(int)>& handler)
{
    // An index out of range, or an option already checked, changes nothing and runs no handler, so
    // nothing is marked.
    if (index < 0 || index >= static_cast<int>(options.size()) || options[index]->isChecked())
        return;
    // setChecked emits no clicked, so the handler is called here by hand.
    options[index]->setChecked(true);
    handler(index);
}

int16_t rounded(double position) { return common::roundToInt16(position); }

float sampleRate() { return currentRate().sampleRate; }

} // namespace

void FilterSizeChanged(int stage, bool mark)
{
    // The drop always runs; mark only decides whether the slot is also marked changed.
    config::FilterDropped(settings::Model(), static_cast<int16_t>(stage), true);
    if (mark)
        MarkSlotChanged(SlotKind::General, stage, 7);
    config::Device().CoefDisplayStale = -1;
}

AdaptivePanel::AdaptivePanel(const AdaptiveVariant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, SlotKind::General, variant.size, parent), variant_(variant)
{
    buildCondition();
    // The frames stack down the middle column with 60 twips between them. For the reference
    // canceller, span sits at 60, delay at 1380 and filter size at 2160; otherwise filter size
    // sits at 1380.
    buildSpan(60);
    if (variant_.referenceCanceller) {
        buildDelayChannel(60 + spanHeight + 60);
        buildFilterSize(60 + spanHeight + 60 + delayHeight + 60);
    } else {
        buildFilterSize(60 + spanHeight + 60);
    }
    buildAdaptRate();
    buildProcessorOutput();
    buildButtons();

    tmrInputLevel.setObjectName("tmrInputLevel");
    // Ten meter readings a second.
    tmrInputLevel.setInterval(100);
    connect(&tmrInputLevel, &QTimer::timeout, this, &AdaptivePanel::tmrInputLevel_Timer);
}

std::vector<QRadioButton*> AdaptivePanel::addOptions(QGroupBox* f, const char* name,
                                                     const std::vector<const char*>& captions,
                                                     void (AdaptivePanel::*handler)(int))
{
    std::vector<QRadioButton*> options;
    for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
        auto* o = new QRadioButton(captions[i], f);
        o->setObjectName(QString("%1(%2)").arg(name).arg(i));
        // Options stack from 480 twips down, one optionPitch apart; callers that want them side by
        // side move them afterwards.
        o->setGeometry(twips(120, 480 + optionPitch * i, 2520, 255));
        // QRadioButton emits clicked only for a click, so code that checks an option must call the
        // handler itself, as select does.
        connect(o, &QRadioButton::clicked, this, [this, handler, i] { (this->*handler)(i); });
        options.push_back(o);
    }
    return options;
}

void AdaptivePanel::buildCondition()
{
    // The condition frame spans the window's height less 120 twips, and the threshold slider and
    // level bar take their heights from it.
    const int height = variant_.size.height() - 120;
    QGroupBox* f = frame(this, "fraCondition", "Conditional Adaptation", 120, 60, leftWidth, height);
    label(f, "Filter will adapt:", 120, 240, 2000);
    // Takes the first variant_.conditions captions, which must not exceed the seven in
    // conditionCaptions.
    AdaptSelect = addOptions(f, "AdaptSelect",
                             std::vector<const char*>(conditionCaptions, conditionCaptions + variant_.conditions),
                             &AdaptivePanel::AdaptSelect_Click);

    // Centred over the box and slider, clear of the level bar's caption.
    lblThreshold = label(f, "Threshold", 2580, 240, 780, 240, Qt::AlignHCenter | Qt::AlignVCenter);
    lblThreshold->setObjectName("lblThreshold");
    txtThresh = box(f, "txtThresh", 2700, 480, 540);
    lblThreshVal = label(f, "dB", 3270, 480, 240, 300);
    lblThreshVal->setObjectName("lblThreshVal");
    // The slider holds the threshold negated: position 20 is -20 dB, so its range 1..50 covers
    // -1..-50 dB.
    sldrThresh = slider(f, "sldrThresh", Qt::Vertical, 1, 50, twips(2790, 840, 375, height - 1020));
    sldrThresh->setReverseScale(true);
    connect(sldrThresh, &common::Slider::positionChanged, this, &AdaptivePanel::sldrThresh_Change);
    connect(txtThresh, &common::NumericBox::commit, this, &AdaptivePanel::txtThresh_Commit);

    lblInput = label(f, "Input", 3420, 240, 840);
    lblInput->setObjectName("lblInput");
    // The bar starts a little below the box beside it, so that its "OL" stays clear of the
    // longest caption ("Reference") over it.
    LevelMeter meter = addLevelMeter(f, "lbInput", QRect(3540, 540, 240, height - 720), variant_.scale,
                                     "lblThreshBargraph");
    lbInput = meter.bar;
    lblThreshBargraph = meter.scale;
    // The meter's marker is the threshold line, drawn solid as on the main window's meters.
    lbInput->setMarkerStyle(0);
    if (variant_.markerWidth > 0)
        lbInput->setMarkerWidth(variant_.markerWidth);

    // The frame sits 120 twips below the last option: with 5 conditions, 480 + 1350 + 120 = 1950.
    const int ledTop = 480 + optionPitch * variant_.conditions + 120;
    QGroupBox* adapting = frame(f, "fraAdapting", "Adapting", 120, ledTop, 1200, 720);
    auto led = [adapting](const char* name, const char* colour) {
        auto* l = new QLabel(adapting);
        l->setObjectName(name);
        // Both lights share one place; the timer shows exactly one of them.
        l->setGeometry(twips(450, 300, 300, 300));
        l->setStyleSheet(QString("background:%1; border:1px solid #303030; border-radius:%2px;")
                             .arg(colour)
                             .arg(common::twipsToPixels(150)));
        return l;
    };
    imgLedOff = led("imgLedOff", "#004000");
    imgLedOn = led("imgLedOn", "#00ff00");
    imgLedOn->hide();
}

void AdaptivePanel::buildSpan(int top)
{
    QGroupBox* f = frame(this, "fraPredSpan", variant_.spanCaption, middleLeft, top, middleWidth, spanHeight);
    addTimeRow(f, "txtPredSpan", "samples", "txtPredSpanTime", txtPredSpan, txtPredSpanTime);
    sldrPredSpan = slider(f, "sldrPredSpan", Qt::Horizontal, 0, 1, twips(120, 720, middleWidth - 240, 375));
    connect(sldrPredSpan, &common::Slider::positionChanged, this, &AdaptivePanel::sldrPredSpan_Change);
    connect(txtPredSpan, &common::NumericBox::commit, this, &AdaptivePanel::txtPredSpan_Commit);
    connect(txtPredSpanTime, &common::NumericBox::commit, this, &AdaptivePanel::txtPredSpanTime_Commit);
}

void AdaptivePanel::buildDelayChannel(int top)
{
    QGroupBox* f = frame(this, "fraDelayChan", "Delay Channel", middleLeft, top, middleWidth, delayHeight);
    DelayChan = addOptions(f, "DelayChan", {"Input", "Reference"}, &AdaptivePanel::DelayChan_Click);
    // Moved side by side after addOptions stacked them.
    DelayChan[0]->move(common::twipsToPixels(240), common::twipsToPixels(300));
    DelayChan[1]->move(common::twipsToPixels(1800), common::twipsToPixels(300));
    DelayChan[0]->resize(common::twipsToPixels(1400), DelayChan[0]->height());
    DelayChan[1]->resize(common::twipsToPixels(1400), DelayChan[1]->height());
}

void AdaptivePanel::buildFilterSize(int top)
{
    fraFilterSize = frame(this, "fraFilterSize", "Filter Size", middleLeft, top, middleWidth, sizeHeight);
    addTimeRow(fraFilterSize, "txtTaps", "taps", "txtTapsTime", txtTaps, txtTapsTime);
    // InitControls widens the range from 4..5 to 4 up to the stage's maximum taps.
    sldrTaps = slider(fraFilterSize, "sldrTaps", Qt::Horizontal, 4, 5, twips(120, 720, middleWidth - 240, 375));
    btnAdjustMaximum = addPushButton(fraFilterSize, "btnAdjustMaximum", "Adjust Maximum", {840, 1110, 1620, 360});
    connect(sldrTaps, &common::Slider::pressed, this,
            [this] { tapsAtPress_ = value(variant_.values.filterSize); });
    connect(sldrTaps, &common::Slider::positionChanged, this, &AdaptivePanel::sldrTaps_Change);
    connect(txtTaps, &common::NumericBox::commit, this, &AdaptivePanel::txtTaps_Commit);
    connect(txtTapsTime, &common::NumericBox::commit, this, &AdaptivePanel::txtTapsTime_Commit);
    connect(btnAdjustMaximum, &common::GraphicButton::clicked, this, &AdaptivePanel::btnAdjustMaximum_Click);
}

void AdaptivePanel::buildAdaptRate()
{
    QGroupBox* f = frame(this, "fraAdaptRate", "Adapt Rate", rightLeft, 60, rightWidth, 1560);
    label(f, "Mu =", 120, 300, 540, 300, Qt::AlignRight | Qt::AlignVCenter);
    txtAdapt = box(f, "txtAdapt", 720, 300);
    label(f, "x 2<sup>-14</sup>", 1560, 270, 900, 330)->setTextFormat(Qt::RichText);
    sldrAdapt = slider(f, "sldrAdapt", Qt::Horizontal, 1, 2047, twips(120, 720, rightWidth - 240, 375));
    btnAutoNormalize = toggle(f, "btnAutoNormalize", "Auto Normalize", 780, 1110);
    connect(sldrAdapt, &common::Slider::positionChanged, this, &AdaptivePanel::sldrAdapt_Change);
    connect(txtAdapt, &common::NumericBox::commit, this, &AdaptivePanel::txtAdapt_Commit);
    connect(btnAutoNormalize, &common::GraphicButton::clicked, this, &AdaptivePanel::btnAutoNormalize_Click);
}

void AdaptivePanel::buildProcessorOutput()
{
    QGroupBox* f = frame(this, "fraProcOutput", "Processor Output", rightLeft, 1680, rightWidth, 720);
    ProcessOutput = addOptions(f, "ProcessOutput", {"Normal", "Rejected"}, &AdaptivePanel::ProcessOutput_Click);
    ProcessOutput[0]->setGeometry(twips(240, 300, 1200, 255));
    ProcessOutput[1]->setGeometry(twips(1560, 300, 1300, 255));
}

void AdaptivePanel::buildButtons()
{
    const int bottom = variant_.size.height() - 540;
    btnStore = addPushButton(this, "btnStore", "Store", {rightLeft, 2520, 1380, 405});
    btnAdapt = toggle(this, "btnAdapt", "Adapt", rightLeft + 1560, 2520);
    btnRecall = addPushButton(this, "btnRecall", "Recall", {rightLeft, 3000, 1380, 405});
    btnClear = addPushButton(this, "btnClear", "Clear", {rightLeft + 1560, 3000, 1380, 405});
    placeButtons({rightLeft, bottom}, {rightLeft + 1560 + 645, bottom});
    connect(btnStore, &common::GraphicButton::clicked, this, &AdaptivePanel::btnStore_Click);
    connect(btnRecall, &common::GraphicButton::clicked, this, &AdaptivePanel::btnRecall_Click);
    connect(btnAdapt, &common::GraphicButton::clicked, this, &AdaptivePanel::btnAdapt_Click);
    connect(btnClear, &common::GraphicButton::clicked, this, &AdaptivePanel::btnClear_Click);
}

void AdaptivePanel::mark(int16_t countdown)
{
    if (ShouldUpdate)
        Touch(countdown);
}

void AdaptivePanel::InitControls(bool shouldUpdate)
{
    const AdaptiveValues& v = variant_.values;
    const int stage = slot();
    const config::DspLimits& lim = config::Limits();
    ShouldUpdate = shouldUpdate;
    // Recomputed from the channel configuration on every load, so it follows a configuration
    // change.
    if (variant_.referenceCanceller)
        value(&ConfigModel::RefSecondChannel) =
            adaptive::RefSecondChannelOf(settings::Model().ChannelConfig, stage);
    // Clamped in the model: a stored 6 in the 1-channel window becomes 4.
    common::ClampInteger(value(v.condition), 0, static_cast<int16_t>(variant_.conditions - 1));
    fraFilterSize->setTitle(QString("Filter Size (%1 taps max)").arg(lim.AdMaxTaps[stage]));
    TapsChanging = false;

    const int16_t threshold = value(v.threshold);
    // The slider takes the threshold negated: a stored -20 puts it at 20.
    setFromModel(sldrThresh, 1, 50, -threshold, [this](double p) { sldrThresh_Change(p); });
    txtThresh->setText(QString::number(value(v.threshold)));
    lbInput->setMarkerValue(config::DbToBarPosition(value(v.threshold)));

    // If the option is already checked, no handler runs, so the threshold enabling and the level
    // caption are not refreshed here.
    select(AdaptSelect, value(v.condition), [this](int i) { AdaptSelect_Click(i); });

    // The range follows the stage's current maximum taps; a stored size above it is stored back
    // clamped.
    setFromModel(sldrTaps, 4, lim.AdMaxTaps[stage], value(v.filterSize), [this](double p) { sldrTaps_Change(p); });
    txtTaps->setText(integerText(sldrTaps->Position()));
    txtTapsTime->setText(QString::fromStdString(adaptive::FormatTapsTime(value(v.filterSize), sampleRate())));

    setFromModel(sldrPredSpan, 0, lim.AdMaxPredSpan[stage], value(v.span),
                 [this](double p) { sldrPredSpan_Change(p); });
    showSpan();

    setFromModel(sldrAdapt, 1, 2047, value(v.mu), [this](double p) { sldrAdapt_Change(p); });
    txtAdapt->setText(QString::number(adaptive::MuShown(value(v.mu))));

    // The option arrays offer 0 and 1 only.
    auto option = [this](settings::PerStage<int16_t> ConfigModel::*array) {
        // A stored 2 selects option 1, and a stored -1 selects option 0.
        return std::clamp<int>(value(array), 0, 1);
    };
    auto procOutput = [&] { select(ProcessOutput, option(v.procOutput), [this](int i) { ProcessOutput_Click(i); }); };
    auto autoNormalize = [&] { btnAutoNormalize->setValue(value(v.autoNormalize) == 1 ? 1 : 0); };
    if (variant_.referenceCanceller) {
        procOutput();
        autoNormalize();
        // Only the low bit counts: 2 selects Input and 3 selects Reference.
        select(DelayChan, value(&ConfigModel::RcDelayChannel) & 1, [this](int i) { DelayChan_Click(i); });
    } else {
        autoNormalize();
        procOutput();
    }

    // The stage's states from the model, enabled as the main window's buttons: a disabled
    // button still shows whether the stage adapts and is switched in.
    btnAdapt->setValue(settings::Model().StageAdapt[stage] == 1 ? 1 : 0);
    btnFilterActive->setValue(SlotActive(SlotKind::General, stage) == 1 ? 1 : 0);
    if (MasterLink* master = MasterForm()) {
        if (common::GraphicButton* adapt = master->adaptButton(stage))
            btnAdapt->setEnabled(adapt->Enabled());
        if (common::GraphicButton* active = master->activeButton(SlotKind::General, stage))
            btnFilterActive->setEnabled(active->Enabled());
    }
    // Store and Recall stay disabled while the channels are stereo linked.
    const bool linked = settings::Model().ChannelConfig == settings::cmStereoLinked;
    btnStore->setEnabled(!linked);
    btnRecall->setEnabled(!linked);
    // From here on, handlers mark the window again, whatever was passed in.
    ShouldUpdate = true;
}

void AdaptivePanel::AdaptSelect_Click(int index)
{
    value(variant_.values.condition) = static_cast<int16_t>(index);
    ShowLevelSource(index);
    // The threshold matters only for conditions other than Always.
    EnableThreshold(index != settings::acAlways);
    mark();
}

void AdaptivePanel::ShowLevelSource(int condition)
{
    // For example, condition 3 ("If Normal Output > Threshold") shows "Rejected".
    lblInput->setText(condition <= 2 ? "Input" : condition <= 4 ? "Rejected" : "Reference");
}

// The bar is greyed as a control, not switched off as a meter: it goes on showing the level.
void AdaptivePanel::EnableThreshold(bool enabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtThresh, lblThreshVal, lblThreshold, sldrThresh, lblInput, lbInput})
        w->setEnabled(enabled);
    for (QLabel* l : lblThreshBargraph)
        l->setEnabled(enabled);
    // The pointer colour signals the greyed state as well, besides setEnabled.
    sldrThresh->setPointerColor(enabled ? thresholdOn : thresholdOff);
}

void AdaptivePanel::sldrThresh_Change(double position)
{
    int16_t& threshold = value(variant_.values.threshold);
    // Position 18.4 rounds to 18 and stores -18.
    threshold = static_cast<int16_t>(-rounded(position));
    txtThresh->setText(QString::number(threshold));
    lbInput->setMarkerValue(config::DbToBarPosition(threshold));
    mark();
}

void AdaptivePanel::txtThresh_Commit()
{
    if (std::optional<int16_t> typed = txtThresh->integer()) {
        // Typing -25 moves the slider to 25, whose handler stores -25. Typing 10 asks for -10,
        // which clamps to 1 and stores -1. The text is then rewritten from the model, so a
        // rejected entry reverts.
        int v = -static_cast<int>(*typed);
        v = std::clamp<int>(v, rounded(sldrThresh->PositionMin()), rounded(sldrThresh->PositionMax()));
        sldrThresh->setPosition(v);
    }
    txtThresh->setText(QString::number(value(variant_.values.threshold)));
}

void AdaptivePanel::sldrTaps_Change(double position)
{
    const int p = rounded(position);
    int16_t& size = value(variant_.values.filterSize);
    if (!TapsChanging) {
        if (p != size) {
            // A drag rounds from the size it began at: rounded from the last step's size, the
            // size would turn back against the mouse.
            const int from = sldrTaps->isSliderDown() ? tapsAtPress_ : size;
            const int16_t before = size;
            // The slider position becomes a stepped size, taken from the press size while dragging
            // and from the stored size otherwise.
            size = static_cast<int16_t>(adaptive::SteppedFilterSize(p, from));
            if (p >= adaptive::FineSizeLimit)
                sldrTaps->setPosition(size);
            // A drag step that rounds to the size it had changes nothing: the adapted filter stays.
            TapsChanging = size != before;
        } else {
            TapsChanging = false;
        }
    }
    if (!TapsChanging)
        return;
    showTaps();
    TapsChanging = false;
    // Marks the slot only when ShouldUpdate is set, so a load does not count as a change.
    FilterSizeChanged(slot(), ShouldUpdate);
}

void AdaptivePanel::showTaps()
{
    const int16_t size = value(variant_.values.filterSize);
    txtTaps->setText(QString::number(size));
    txtTapsTime->setText(QString::fromStdString(adaptive::FormatTapsTime(size, sampleRate())));
}

void AdaptivePanel::txtTaps_Commit()
{
    CommitInteger(*txtTaps, *sldrTaps);
    showTaps();
}

void AdaptivePanel::txtTapsTime_Commit()
{
    if (std::optional<double> ms = txtTapsTime->number())
        CommitPosition(*sldrTaps, adaptive::TapsForTime(*ms, sampleRate()));
    showTaps();
}

void AdaptivePanel::sldrPredSpan_Change(double position)
{
    value(variant_.values.span) = rounded(position);
    showSpan();
    mark();
}

void AdaptivePanel::showSpan()
{
    const int16_t span = value(variant_.values.span);
    // The span is shown one higher than stored: a stored 0 reads 1, and the commit below subtracts
    // it again.
    txtPredSpan->setText(QString::number(span + 1));
    txtPredSpanTime->setText(QString::fromStdString(adaptive::FormatSpanTime(span, sampleRate())));
}

void AdaptivePanel::txtPredSpan_Commit()
{
    if (std::optional<int16_t> typed = txtPredSpan->integer()) {
        // A typed 0 becomes -1 and is clamped to the slider minimum of 0.
        const int v = std::clamp<int>(*typed - 1, rounded(sldrPredSpan->PositionMin()), rounded(sldrPredSpan->PositionMax()));
        sldrPredSpan->setPosition(v);
    }
    showSpan();
}

void AdaptivePanel::txtPredSpanTime_Commit()
{
    if (std::optional<double> ms = txtPredSpanTime->number())
        CommitPosition(*sldrPredSpan, adaptive::SpanForTime(*ms, sampleRate()));
    showSpan();
}

void AdaptivePanel::sldrAdapt_Change(double position)
{
    value(variant_.values.mu) = rounded(position);
    txtAdapt->setText(QString::number(adaptive::MuShown(value(variant_.values.mu))));
    mark();
}

void AdaptivePanel::txtAdapt_Commit()
{
    if (std::optional<int16_t> typed = txtAdapt->integer()) {
        // The shown mu becomes a slider value before clamping to 1..2047; the box is then
        // rewritten from the model.
        const int s = std::clamp<int>(adaptive::MuSliderValue(*typed), rounded(sldrAdapt->PositionMin()),
                                 rounded(sldrAdapt->PositionMax()));
        sldrAdapt->setPosition(s);
    }
    txtAdapt->setText(QString::number(adaptive::MuShown(value(variant_.values.mu))));
}

void AdaptivePanel::btnAutoNormalize_Click()
{
    // Any nonzero button value stores 1.
    value(variant_.values.autoNormalize) = btnAutoNormalize->Value() == 0 ? 0 : 1;
    mark();
}

void AdaptivePanel::ProcessOutput_Click(int index)
{
    value(variant_.values.procOutput) = static_cast<int16_t>(index);
    mark();
}

void AdaptivePanel::DelayChan_Click(int index)
{
    value(&ConfigModel::RcDelayChannel) = static_cast<int16_t>(index);
    mark();
}

void AdaptivePanel::tmrInputLevel_Timer()
{
    // The blocks depend on the stage and on the channel configuration; MeterLevel also floors the
    // stored words at 1.
    const adaptive::MeterBlocks blocks = adaptive::StageBlocks(slot(), settings::Model().ChannelConfig);
    const int32_t level = adaptive::MeterLevel(device::Status().BlockLevelWord, blocks);
    lbInput->setValue(config::DbToBarPosition(config::LevelToDb(level)));
    // The adapting light follows only the first of the blocks.
    const bool adapting = adaptive::IsAdapting(device::Status().UnitStatusWord2, blocks.first);
    imgLedOn->setVisible(adapting);
    imgLedOff->setVisible(!adapting);
}

// The main window's buttons do the work; ours have already changed under the click.
void AdaptivePanel::btnAdapt_Click()
{
    if (MasterLink* master = MasterForm())
        if (common::GraphicButton* adapt = master->adaptButton(slot()))
            adapt->Click();
}

void AdaptivePanel::btnClear_Click()
{
    if (MasterLink* master = MasterForm())
        if (common::GraphicButton* clear = master->clearButton(slot()))
            clear->Click();
}

// The meter starts again with the next activation of the window.
void AdaptivePanel::btnAdjustMaximum_Click()
{
    tmrInputLevel.stop();
    if (MasterLink* master = MasterForm())
        master->ShowFSAdjust(this);
    // Re-reads the limits, so the frame title and the taps range show the maximum as it now
    // stands; true marks any value that clamping changed.
    InitControls(true);
}

// false selects a store; btnRecall_Click passes true for a recall.
void AdaptivePanel::btnStore_Click() { SelectMemory(variant_.memoryType, false); }

// The recall has put the file's values and coefficients into the model; the refit brings them
// to the unit, clearing only this stage unless its record moves the fit. After a failed upload
// the stage holds a cleared, frozen filter: it is not switched in.
void AdaptivePanel::btnRecall_Click()
{
    // A selection that fails or is given up stops here, before any refit.
    if (!SelectMemory(variant_.memoryType, true))
        return;
    BusyCursor busy;
    config::SendContext ctx = config::ProgramContext();
    const bool uploaded = config::RefitAdaptiveStage(ctx, slot());
    if (!uploaded)
        common::MsgBox("Error transmitting the coefficients to the Brimvale.  Please retry recalling the coefficients",
                       common::vbOKOnly | common::vbCritical, common::AppTitle());
    // Without a full configuration no redraw shows the stage frozen on the main window.
    if (MasterLink* master = MasterForm())
        if (common::GraphicButton* adapt = master->adaptButton(slot()))
            adapt->setValue(settings::Model().StageAdapt[slot()] == 1 ? 1 : 0);
    // The recalled values are shown without marking the window, since they are already in the
    // model and on the unit.
    InitControls(false);
    if (uploaded)
        AutoActivate();
}

namespace {

// Window name, caption, the stage's model fields, 5 conditions, span caption, no delay channel,
// meter scale, marker width 0 (default kept), memory type, size in twips.
const AdaptiveVariant oneChannel{
    "Ctl1CH",
    "1-Channel Adaptive",
    {&ConfigModel::OneChFilterSize, &ConfigModel::OneChMu, &ConfigModel::OneChPredSpan,
     &ConfigModel::OneChAutoNormalize, &ConfigModel::OneChProcOutput, &ConfigModel::OneChAdaptCondition,
     &ConfigModel::OneChThreshold},
    5,
    "Prediction Span",
    false,
    {"OL", "0", "-6", "-12", "-18", "-30", "-48", "-66"},
    0,
    settings::istOneChannelAdaptive,
    {11055, 4185}};

// 7 conditions, the span labelled "Delay", a delay channel frame, a finer scale and a marker 2
// wide.
const AdaptiveVariant referenceCanceller{
    "Ctl2CH",
    "Reference Canceller",
    {&ConfigModel::RcFilterSize, &ConfigModel::RcMu, &ConfigModel::RcDelay, &ConfigModel::RcAutoNormalize,
     &ConfigModel::RcProcOutput, &ConfigModel::RcAdaptCondition, &ConfigModel::RcThreshold},
    7,
    "Delay",
    true,
    {"OL", "+3", "0", "-3", "-6", "-9", "-12", "-15", "-18", "-24", "-30", "-39", "-48", "-57", "-66"},
    2,
    settings::istReferenceCanceller,
    {10965, 4920}};

} // namespace

Ctl1CH::Ctl1CH(QWidget* parent) : AdaptivePanel(oneChannel, parent) {}

Ctl2CH::Ctl2CH(QWidget* parent) : AdaptivePanel(referenceCanceller, parent) {}

} // namespace panels
