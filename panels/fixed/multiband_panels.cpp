/*
 * Builds the multiple notch and multiple slot windows, which differ only in captions and in which
 * model arrays the Variant's member pointers pick. Each band's slider writes the model and
 * rewrites its box when it moves, and a committed box is handed to the slider, after which the box
 * is rewritten from the model. The depth slider works the same way but also marks the window
 * through Touch. A copy of the bands taken at load and after every send lets UnloadControls send
 * only when a band differs. Destroy and DTMF work by moving sliders, so the band handlers do the
 * storing.
 */
#include "panels/fixed/multiband_panels.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <cmath>
#include <vector>

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/device_state.h"
#include "config/link_senders.h"
#include "config/stage_mapping.h"
#include "panels/fixed/dtmf.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"
#include "settings/conversions.h"

namespace panels {

namespace {

// General stages transform blocks of this many points; the widths count its bins.
constexpr float BlockLength = 1024.0f;
// Width slider range: positions 1 to 200 give widths of 3 to 401 bins.
constexpr int16_t WidthPositionMin = 1;
constexpr int16_t WidthPositionMax = 200;
// Band frame size and the grid's origin, twips.
constexpr int BandWidth = 2160;
constexpr int BandHeight = 1380;
constexpr int GridLeft = 90;
constexpr int GridTop = 90;
// The column right of the 4 by 4 band grid: 90 + 4 × 2160 + 120 = 8850 twips.
constexpr int RightColumn = GridLeft + 4 * BandWidth + 120;

// Width W = 2p + 1 bins for slider position p; fewer than 3 bins are stored as 0.
int16_t widthOf(double position)
{
    // Position 2 gives 5 bins and position 1 gives 3; only a position that rounds to 0 or lower
    // gives fewer than 3 and so stores 0.
    const int16_t w = static_cast<int16_t>(2 * common::roundToInt16(position) + 1);
    return w < 3 ? int16_t{0} : w;
}

// Buttons switched off for the send and back on, the active button to the state it had.
class HeldButtons {
public:
    // The active button's enabled state is read before anything is switched off, so the destructor
    // can put it back as it was.
    HeldButtons(std::initializer_list<common::GraphicButton*> buttons, common::GraphicButton* active)
        : buttons_(buttons), active_(active), activeEnabled_(active->Enabled())
    {
        for (common::GraphicButton* b : buttons_) {
            b->setEnabled(false);
        }
        active_->setEnabled(false);
    }
    // Every listed button is switched back on whatever its state before, and this runs however the
    // scope is left.
    ~HeldButtons()
    {
        for (common::GraphicButton* b : buttons_) {
            b->setEnabled(true);
        }
        active_->setEnabled(activeEnabled_);
    }
    // A copy would restore the buttons a second time.
    HeldButtons(const HeldButtons&) = delete;
    HeldButtons& operator=(const HeldButtons&) = delete;

private:
    std::vector<common::GraphicButton*> buttons_;
    common::GraphicButton* active_;
    bool activeEnabled_;
};

} // namespace

QString BinWidthText(int16_t w, float fs)
{
    return QString::fromStdString(common::formatFixed(float(w) * fs / BlockLength + 0.5, 0));
}

// The inverse of W = 2p + 1 with Hz = W × fs / 1024 + 0.5: 40 Hz at 8000 Hz gives (1024 × 39.5 /
// 8000 − 1) / 2 ≈ 2.03, which widthOf rounds to 5 bins.
double WidthPositionForHz(double hz, float fs)
{
    if (hz <= 0) {
        hz = 1;
    }
    return (BlockLength * (hz - 0.5) / fs - 1) / 2;
}

MultiBandPanel::MultiBandPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, SlotKind::General, QSize(RightColumn + 1800, GridTop + 4 * BandHeight + 660),
                   parent),
      variant_(variant)
{
    // Each band is built before the depth frame and the buttons, so the bands array is filled
    // before anything reads it.
    for (int i = 0; i < Bands; ++i) {
        buildBand(i);
    }
    buildDepth();
    const int bottom = GridTop + 4 * BandHeight + 120;
    btnDTMF = addButton("btnDTMF", "DTMF", {RightColumn + 135, GridTop + 90}, 1200);
    btnBuild = addButton("btnBuild", "Build", {GridLeft, bottom}, 1200);
    btnDestroy = addButton("btnDestroy", "Destroy", {GridLeft + 1320, bottom}, 1200);
    placeButtons({RightColumn - 1500 - 855, bottom}, {RightColumn - 780, bottom});
    connect(btnDTMF, &common::GraphicButton::clicked, this, &MultiBandPanel::btnDTMF_Click);
    connect(btnBuild, &common::GraphicButton::clicked, this, &MultiBandPanel::btnBuild_Click);
    connect(btnDestroy, &common::GraphicButton::clicked, this, &MultiBandPanel::btnDestroy_Click);
}

common::GraphicButton* MultiBandPanel::addButton(const char* name, const char* caption, QPoint at, int width)
{
    auto* b = new common::GraphicButton(this);
    b->setObjectName(name);
    b->setCaption(caption, QSize(twipsToPixels(width), twipsToPixels(405)));
    b->move(twipsToPixels(at.x()), twipsToPixels(at.y()));
    return b;
}

// Band i sits at column i % 4 and row i / 4: band 5 is at (90 + 2160, 90 + 1380) twips. Its
// widgets' names end in "(i)".
void MultiBandPanel::buildBand(int i)
{
    Band& b = bands[i];
    const QString index = QString("(%1)").arg(i);
    b.fraControl = new QGroupBox(variant_.bandCaption + QString::number(i + 1), this);
    b.fraControl->setObjectName("fraControl" + index);
    b.fraControl->setGeometry(twipsToPixels(GridLeft + (i % 4) * BandWidth), twipsToPixels(GridTop + (i / 4) * BandHeight),
                              twipsToPixels(BandWidth - 60), twipsToPixels(BandHeight - 60));
    auto pair = [&](const char* label, const QString& sliderName, const QString& boxName, int top, common::Slider*& slider,
                    common::NumericBox*& box) {
        auto* caption = new QLabel(label, b.fraControl);
        caption->setGeometry(twipsToPixels(90), twipsToPixels(top), twipsToPixels(540), twipsToPixels(285));
        box = new common::NumericBox(b.fraControl);
        box->setObjectName(boxName + index);
        box->setGeometry(twipsToPixels(660), twipsToPixels(top), twipsToPixels(795), twipsToPixels(285));
        applyBoxLook(box);
        auto* unit = new QLabel("Hz", b.fraControl);
        unit->setGeometry(twipsToPixels(1515), twipsToPixels(top), twipsToPixels(400), twipsToPixels(285));
        slider = new common::Slider(Qt::Horizontal, b.fraControl);
        slider->setObjectName(sliderName + index);
        slider->setGeometry(twipsToPixels(90), twipsToPixels(top + 300), twipsToPixels(BandWidth - 240), twipsToPixels(240));
        // Both sliders start at a maximum of 795; LoadControls sets the real maxima from the
        // sample rate and the width range.
        slider->setPositionMax(795);
        slider->setPosition(100);
    };
    pair("Freq.", "sldrFreq", "txtFreq", 210, b.sldrFreq, b.txtFreq);
    pair("Width", "sldrWidth", "txtWidth", 780, b.sldrWidth, b.txtWidth);
    // A minimum of 1 keeps the slider from ever reaching the positions that widthOf stores as 0.
    b.sldrWidth->setPositionMin(WidthPositionMin);
    // Each handler captures its band index, so all sixteen bands share the same four members.
    connect(b.sldrFreq, &common::Slider::positionChanged, this, [this, i] { storeFrequency(i); });
    connect(b.sldrWidth, &common::Slider::positionChanged, this, [this, i] { storeWidth(i); });
    connect(b.txtFreq, &common::NumericBox::commit, this, [this, i] { commitFrequency(i); });
    connect(b.txtWidth, &common::NumericBox::commit, this, [this, i] { commitWidth(i); });
}

void MultiBandPanel::buildDepth()
{
    auto* frame = new QGroupBox(variant_.depthCaption, this);
    frame->setObjectName("fraInput");
    frame->setGeometry(twipsToPixels(RightColumn), twipsToPixels(GridTop + 720), twipsToPixels(1470), twipsToPixels(3600));
    txtAtten = new common::NumericBox(frame);
    txtAtten->setObjectName("txtAtten");
    txtAtten->setGeometry(twipsToPixels(180), twipsToPixels(270), twipsToPixels(795), twipsToPixels(285));
    applyBoxLook(txtAtten);
    txtAtten->setText("40");
    auto* unit = new QLabel("%", frame);
    unit->setGeometry(twipsToPixels(1050), twipsToPixels(270), twipsToPixels(300), twipsToPixels(285));
    // Position 0 (full depth) at the top.
    sldrAtten = new common::Slider(Qt::Vertical, frame);
    sldrAtten->setObjectName("sldrAtten");
    sldrAtten->setGeometry(twipsToPixels(465), twipsToPixels(660), twipsToPixels(375), twipsToPixels(2760));
    // Reversed, so position 0 (full depth) is at the top and the depth stored is 1 − position.
    sldrAtten->setReverseScale(true);
    sldrAtten->setPositionMin(0);
    sldrAtten->setPositionMax(1);
    sldrAtten->setPosition(0.4);
    // One key press moves the depth by one percent.
    sldrAtten->setKeyArrowStepSize(0.01);
    sldrAtten->setKeyPageStepSize(0.01);
    connect(sldrAtten, &common::Slider::positionChanged, this, &MultiBandPanel::sldrAtten_Change);
    connect(txtAtten, &common::NumericBox::commit, this, &MultiBandPanel::commitDepth);
}

// The variant's member pointer picks the notch or slot array, which is indexed by the slot and by
// the 1-based band number.
int16_t& MultiBandPanel::frequency(int i) const { return (settings::Model().*variant_.frequency)(slot(), i + 1); }

int16_t& MultiBandPanel::width(int i) const { return (settings::Model().*variant_.width)(slot(), i + 1); }

// Both windows, and the other stage types with an amount, share the stage's depth.
int16_t& MultiBandPanel::depth() const { return settings::Model().BlockAtten[slot()]; }

QString MultiBandPanel::frequencyText(int i) const
{
    // A frequency of 0 means the band is off and shows "(Out)".
    return frequency(i) == 0 ? QString("(Out)") : integerText(frequency(i));
}

QString MultiBandPanel::widthText(int i) const { return BinWidthText(width(i), currentRate().sampleRate); }

QString MultiBandPanel::depthText() const { return integerText(settings::Q15ToPercent(depth())); }

// Band moves change the model only: the unit keeps its filter until Build or the way out.
void MultiBandPanel::storeFrequency(int i)
{
    // The slider position is rounded to whole Hz before it is stored.
    frequency(i) = common::roundToInt16(bands[i].sldrFreq->Position());
    bands[i].txtFreq->setText(frequencyText(i));
}

void MultiBandPanel::storeWidth(int i)
{
    width(i) = widthOf(bands[i].sldrWidth->Position());
    bands[i].txtWidth->setText(widthText(i));
}

void MultiBandPanel::commitFrequency(int i)
{
    CommitInteger(*bands[i].txtFreq, *bands[i].sldrFreq);
    bands[i].txtFreq->setText(frequencyText(i));
}

void MultiBandPanel::commitWidth(int i)
{
    const std::optional<double> typed = bands[i].txtWidth->number();
    // A typed width in Hz goes to the slider as a position; text that is not a number goes as
    // nullopt.
    CommitPosition(*bands[i].sldrWidth, typed ? std::optional(WidthPositionForHz(*typed, currentRate().sampleRate)) : std::nullopt);
    bands[i].txtWidth->setText(widthText(i));
}

void MultiBandPanel::sldrAtten_Change(double position)
{
    // Position 0.25 stores 1 − 0.25 = 0.75 through PercentToQ15; only the depth calls Touch, since
    // bands change nothing on the unit until they are sent.
    depth() = settings::PercentToQ15(static_cast<float>(1 - position));
    txtAtten->setText(depthText());
    Touch();
}

// The slider holds 1 - the typed fraction.
void MultiBandPanel::commitDepth()
{
    const std::optional<double> typed = txtAtten->number();
    // Typing 30 gives slider position 0.7.
    CommitPosition(*sldrAtten, typed ? std::optional(1 - *typed / 100) : std::nullopt);
    txtAtten->setText(depthText());
}

// Every band is stored back as its sliders hold it (clamped to the bandwidth, odd widths), without
// a mark; the depth marks when its slider moves.
void MultiBandPanel::LoadControls()
{
    sldrAtten->setPosition(1 - settings::Q15ToPercent(depth()) / 100);
    txtAtten->setText(depthText());
    const int16_t bandwidth = currentRate().bandwidthHz;
    for (int i = 0; i < Bands; ++i) {
        Band& b = bands[i];
        // The frequency slider reaches only as far as the current rate's bandwidth.
        b.sldrFreq->setPositionMax(bandwidth);
        b.sldrWidth->setPositionMax(WidthPositionMax);
        b.sldrFreq->setPosition(frequency(i));
        // Stored width 5 gives position 2; a stored 0 gives a position below 1, which is clamped
        // to 1 and stored back by storeWidth as 3 bins.
        int16_t p = common::saturateToInt16((width(i) - 1) / 2.0);
        common::ClampInteger(p, WidthPositionMin, WidthPositionMax);
        b.sldrWidth->setPosition(p);
        // Both values are written back so the model holds the clamped slider values before
        // rememberBands copies them.
        storeFrequency(i);
        storeWidth(i);
    }
    // Taken after the store-back, so a load alone never makes UnloadControls send.
    rememberBands();
}

void MultiBandPanel::UnloadControls()
{
    // Leaving without a band change since the last send or load sends nothing.
    if (!bandsChanged())
        return;
    BusyCursor busy;
    sendBands();
}

void MultiBandPanel::sendBands()
{
    // Marks the slot for a build and every stage as changed, then sends the configuration. The
    // copy is taken afterwards so the next way out does not send again.
    config::Device().BuildRequested[slot()] = -1;
    config::FlagAllStagesChanged(config::Device());
    config::SendDeviceConfig(0);
    rememberBands();
}

void MultiBandPanel::rememberBands()
{
    for (int i = 0; i < Bands; ++i) {
        builtFrequency_[i] = frequency(i);
        builtWidth_[i] = width(i);
    }
}

bool MultiBandPanel::bandsChanged() const
{
    // Returns true on the first band whose frequency or width differs from the copy.
    for (int i = 0; i < Bands; ++i)
        if (builtFrequency_[i] != frequency(i) || builtWidth_[i] != width(i))
            return true;
    return false;
}

// Designs the stage's taps from the bands and sends them now, then switches an enabled stage in.
// The buttons and the pointer come back on every way out of the send.
void MultiBandPanel::btnBuild_Click()
{
    BusyCursor busy;
    {
        // Build, Destroy and OK stay off during the send; the Filter Active button is switched off
        // too, and goes back to its earlier state.
        HeldButtons hold({btnBuild, btnDestroy, btnOK}, btnFilterActive);
        sendBands();
    }
    // Runs after the inner scope ends, so the buttons are back before the stage is switched in.
    AutoActivate();
}

void MultiBandPanel::btnDestroy_Click()
{
    // vbDefaultButton2 makes No the default answer.
    const int answer = common::MsgBox("Are you sure that you wish to destroy the filter?",
                                      common::vbYesNo | common::vbExclamation | common::vbDefaultButton2,
                                      "Multiple Notch Destroy");
    if (answer != common::vbYes) {
        return;
    }
    // Each band goes to its sliders' minimum positions; the handlers store the result.
    for (Band& b : bands) {
        b.sldrFreq->setPosition(b.sldrFreq->PositionMin());
        b.sldrWidth->setPosition(b.sldrWidth->PositionMin());
    }
    // The clear first: the Build's one send then resizes the block before the flat design goes
    // in, and no later pass empties it.
    if (MasterLink* master = MasterForm()) {
        if (common::GraphicButton* clear = master->clearButton(slot())) {
            clear->Click();
        }
    }
    btnBuild_Click();
}

// The eight DTMF tones, five bins wide; the other bands off. Nothing is sent until Build or the
// window is left.
void MultiBandPanel::btnDTMF_Click()
{
    for (int i = 0; i < Bands; ++i) {
        Band& b = bands[i];
        // Bands 1 to 8 get the DTMF frequencies 1 to 8 and position 2, which widthOf stores as 5
        // bins.
        if (i < 8) {
            b.sldrFreq->setPosition(DtmfFrequency(static_cast<int16_t>(i + 1)));
            b.sldrWidth->setPosition(2);
        } else {
            b.sldrFreq->setPosition(b.sldrFreq->PositionMin());
            b.sldrWidth->setPosition(b.sldrWidth->PositionMin());
        }
    }
}

// Notch captions, with the notch frequency and width arrays.
CtlMNotch::CtlMNotch(QWidget* parent)
    : MultiBandPanel({"CtlMNotch", "Multiple Notch", "Notch ", "Depth", &settings::ConfigModel::MNotchFreq,
                      &settings::ConfigModel::MNotchWidth},
                     parent)
{
}

// Slot captions, with the slot arrays; the depth is the same BlockAtten entry the notch window
// uses.
CtlMSlot::CtlMSlot(QWidget* parent)
    : MultiBandPanel({"CtlMSlot", "Multiple Slot", "Slot ", "Stopband", &settings::ConfigModel::MSlotFreq,
                      &settings::ConfigModel::MSlotWidth},
                     parent)
{
}

} // namespace panels
