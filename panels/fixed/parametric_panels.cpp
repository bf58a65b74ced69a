/*
 * Builds the tri- and dual parametric windows. Each substage has a centre, width and boost pair
 * with an Active toggle, and the window adds an input attenuator and an output level bar. The
 * model holds the centre as a fraction of the sample rate and the width as a ratio of centre over
 * width. The sliders show Hz and ratio × 100, and each change handler converts back into the model
 * through reference accessors that pick block or tri-parametric arrays by the variant's kind.
 * LoadControls sets the toggles and the attenuator, loads each substage in a fixed order, then
 * starts a 100 ms timer that polls the unit's status; UnloadControls stops it.
 */
#include "panels/fixed/parametric_panels.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/level_conversions.h"
#include "device/link_state.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/parametric_levels.h"
#include "panels/fixed/param_row.h"
#include "settings/config_model.h"

namespace panels {

namespace {

constexpr float RatioMin = 0.29f;
constexpr float RatioMax = 6.0f;
constexpr float CenterMax = 0.45f;
constexpr int16_t BoostMin = -60;
constexpr int16_t BoostMax = 16;
// The attenuator's position: 0.5 dB a step, AttenZero = 0 dB, AttenMin = -60 dB.
constexpr int16_t AttenZero = settings::ParAttenZero;
constexpr int16_t AttenMin = settings::ParAttenMin;

const QColor NormalBackColor(224, 224, 224);
const QColor NormalForeColor(0, 0, 192);
const QColor OverloadBackColor(255, 0, 0);
const QColor OverloadForeColor(255, 255, 255);

// Substage frame geometry, twips.
constexpr int SubstageLeft = 120;
constexpr int SubstageTop = 120;
constexpr int SubstageWidth = 2940;
constexpr int SubstageHeight = 3360;
constexpr int SubstageStep = 3060;

QString fixedText(double value, int decimals) { return QString::fromStdString(common::formatFixed(value, decimals)); }

} // namespace

void GetCenterFreqRange(int16_t& min, int16_t& max)
{
    // The centre may reach 0.45 of the sample rate, e.g. 16200 Hz at 36000. The lowest centre
    // rises with the bandwidth index: 40 Hz at index 5, 30 at index 4, 20 otherwise.
    max = common::saturateToInt16(0.45 * currentRate().sampleRate);
    const int16_t index = settings::Model().BandwidthIndex;
    min = index == 5 ? 40 : index == 4 ? 30 : 20;
}

// Only boosts of 1 or more get a leading '+'; zero and cuts show the one-decimal text alone.
QString BoostCutText(int16_t boost) { return (boost >= 1 ? "+" : "") + fixedText(boost, 1); }

ParametricPanel::ParametricPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, variant.kind,
                   QSize(SubstageLeft + variant.substages * SubstageStep + 2 * 1380 + 120, 4440), parent),
      variant_(variant)
{
    for (int k = 0; k < variant.substages; ++k) {
        buildSubstage(k);
    }
    const int right = SubstageLeft + variant.substages * SubstageStep;
    buildInput(right);
    buildOutput(right + 1380);
    auto* suggestion = new QLabel("Suggestion: Adjust each substage separately, with other substage inactive.", this);
    suggestion->setObjectName("Label29");
    suggestion->setWordWrap(true);
    const int bottom = SubstageTop + SubstageHeight + 150;
    // The suggestion runs from the left margin to 2400 twips short of the input column.
    suggestion->setGeometry(twipsToPixels(SubstageLeft), twipsToPixels(bottom), twipsToPixels(right - 2400 - SubstageLeft),
                            twipsToPixels(405));
    const int buttonsRight = right + 2 * 1380;
    // Both button origins are measured back from the output column's right edge, on the
    // suggestion's top line.
    placeButtons({buttonsRight - 735 - 120 - 1485, bottom}, {buttonsRight - 735, bottom});
    // This is a 100 ms poll, started by LoadControls and stopped by UnloadControls.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &ParametricPanel::Timer1_Timer);
}

void ParametricPanel::buildSubstage(int k)
{
    Substage& s = substages[k];
    // Control names carry the substage index in parentheses, e.g. sldrCenter(1), so that they can
    // be found by name.
    const QString index = QString("(%1)").arg(k);
    s.fraSubstage = new QGroupBox(variant_.substageCaptions[k], this);
    s.fraSubstage->setObjectName("fraSubstage" + index);
    s.fraSubstage->setGeometry(twipsToPixels(SubstageLeft + k * SubstageStep), twipsToPixels(SubstageTop),
                               twipsToPixels(SubstageWidth), twipsToPixels(SubstageHeight));
    // Lays out one pair: caption, box and unit label share a 285-twip row at top, and the slider
    // sits 330 twips lower, 120 twips in from each side of the frame.
    auto pair = [&](const char* label, const char* unit, const char* boxName, const char* sliderName, int top,
                    common::NumericBox*& box, common::Slider*& slider) {
        auto* caption = new QLabel(label, s.fraSubstage);
        caption->setGeometry(twipsToPixels(120), twipsToPixels(top), twipsToPixels(1000), twipsToPixels(285));
        box = new common::NumericBox(s.fraSubstage);
        box->setObjectName(boxName + index);
        box->setGeometry(twipsToPixels(1140), twipsToPixels(top), twipsToPixels(915), twipsToPixels(285));
        applyBoxLook(box);
        auto* unitLabel = new QLabel(unit, s.fraSubstage);
        unitLabel->setGeometry(twipsToPixels(2115), twipsToPixels(top), twipsToPixels(600), twipsToPixels(285));
        slider = new common::Slider(Qt::Horizontal, s.fraSubstage);
        slider->setObjectName(sliderName + index);
        slider->setGeometry(twipsToPixels(120), twipsToPixels(top + 330), twipsToPixels(SubstageWidth - 240), twipsToPixels(375));
    };
    pair("Center Freq:", "Hz", "CenterText", "sldrCenter", 270, s.CenterText, s.sldrCenter);
    pair("Width:", "Hz", "RatioText", "sldrRatio", 1110, s.RatioText, s.sldrRatio);
    pair("Boost/Cut:", "dB", "BoostText", "sldrBoost", 1950, s.BoostText, s.sldrBoost);
    s.sldrCenter->setPositionMax(16200);
    s.sldrCenter->setPositionMin(20);
    s.sldrCenter->setPosition(20);
    s.sldrRatio->setReverseScale(true);
    // The ratio slider works on ratio × 100, so 0.29..6.0 becomes about 29..600, starting at 100
    // (ratio 1), on a reversed scale.
    s.sldrRatio->setPositionMax(RatioMax * 100);
    s.sldrRatio->setPositionMin(RatioMin * 100);
    s.sldrRatio->setPosition(100);
    // The boost slider works in whole dB from -60 to +16.
    s.sldrBoost->setPositionMax(BoostMax);
    s.sldrBoost->setPositionMin(BoostMin);
    s.btnActive = new common::GraphicButton(s.fraSubstage);
    s.btnActive->setObjectName("btnActive" + index);
    s.btnActive->setStyle(common::GraphicButton::styleToggle);
    s.btnActive->setCaption("Active", QSize(twipsToPixels(1200), twipsToPixels(405)));
    s.btnActive->move(twipsToPixels((SubstageWidth - 1200) / 2), twipsToPixels(2820));

    // Each handler captures its substage index k, so one set of member functions serves every
    // substage.
    connect(s.sldrCenter, &common::Slider::positionChanged, this, [this, k] { sldrCenter_Change(k); });
    connect(s.sldrRatio, &common::Slider::positionChanged, this, [this, k] { sldrRatio_Change(k); });
    connect(s.sldrBoost, &common::Slider::positionChanged, this, [this, k] { sldrBoost_Change(k); });
    connect(s.btnActive, &common::GraphicButton::clicked, this, [this, k] { btnActive_Click(k); });
    connect(s.CenterText, &common::NumericBox::commit, this, [this, k] { commitCenter(k); });
    connect(s.RatioText, &common::NumericBox::commit, this, [this, k] { commitWidth(k); });
    connect(s.BoostText, &common::NumericBox::commit, this, [this, k] { commitBoost(k); });
}

void ParametricPanel::buildInput(int left)
{
    auto* frame = new QGroupBox("Input Atten", this);
    frame->setObjectName("fraInput");
    frame->setGeometry(twipsToPixels(left), twipsToPixels(SubstageTop), twipsToPixels(1260), twipsToPixels(SubstageHeight));
    txtAtten = new common::NumericBox(frame);
    txtAtten->setObjectName("txtAtten");
    txtAtten->setGeometry(twipsToPixels(90), twipsToPixels(270), twipsToPixels(735), twipsToPixels(285));
    applyBoxLook(txtAtten);
    auto* unit = new QLabel("dB", frame);
    unit->setGeometry(twipsToPixels(870), twipsToPixels(270), twipsToPixels(330), twipsToPixels(285));
    sldrAtten = new common::Slider(Qt::Vertical, frame);
    sldrAtten->setObjectName("sldrAtten");
    sldrAtten->setGeometry(twipsToPixels(440), twipsToPixels(660), twipsToPixels(375), twipsToPixels(2580));
    sldrAtten->setPositionMax(AttenZero);
    sldrAtten->setPositionMin(AttenMin);
    sldrAtten->setPosition(90);
    connect(sldrAtten, &common::Slider::positionChanged, this, &ParametricPanel::sldrAtten_Change);
    connect(txtAtten, &common::NumericBox::commit, this, &ParametricPanel::commitAtten);
}

void ParametricPanel::buildOutput(int left)
{
    auto* frame = new QGroupBox("Output Level", this);
    frame->setObjectName("fraOutput");
    frame->setGeometry(twipsToPixels(left), twipsToPixels(SubstageTop), twipsToPixels(1260), twipsToPixels(SubstageHeight));
    constexpr int barTop = 300;
    constexpr int barHeight = 2700;
    lbOutput = new common::LevelBar(frame);
    lbOutput->setObjectName("lbOutput");
    lbOutput->setOrientation(0);
    lbOutput->setBackColor(0x404040);
    lbOutput->setNumMarkers(0);
    lbOutput->setGeometry(twipsToPixels(720), twipsToPixels(barTop), twipsToPixels(300), twipsToPixels(barHeight));
    // The scale beside the bar: "OL" at the top, then the level in dB where the bar reaches it.
    const char* captions[] = {"OL", "0", "-6", "-12", "-18", "-30", "-48", "-66"};
    const double levels[] = {0, -6, -12, -18, -30, -48, -66};
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(captions[i], frame);
        label->setObjectName(QString("LeftBarGraphLabel(%1)").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The bar fills from the bottom in percent, so position p lies (100 - p)% down from the
        // bar's top. The label is raised 100 twips to centre its 200-twip height and is never
        // placed more than 100 twips above the bar. 'OL' takes position 100, the top.
        const int position = i == 0 ? 100 : config::DbToBarPosition(levels[i - 1]);
        const int y = barTop + barHeight * (100 - position) / 100 - 100;
        label->setGeometry(twipsToPixels(60), twipsToPixels(std::max(y, barTop - 100)), twipsToPixels(600), twipsToPixels(200));
    }
    TestLabel = new QLabel("Internal Overload", this);
    TestLabel->setObjectName("TestLabel");
    TestLabel->setAlignment(Qt::AlignCenter);
    TestLabel->setAutoFillBackground(true);
    QPalette pal = TestLabel->palette();
    pal.setColor(QPalette::Window, OverloadBackColor);
    pal.setColor(QPalette::WindowText, OverloadForeColor);
    TestLabel->setPalette(pal);
    TestLabel->setGeometry(twipsToPixels(left - 1380), twipsToPixels(SubstageTop + SubstageHeight + 150), twipsToPixels(2640),
                           twipsToPixels(285));
    TestLabel->hide();
}

// Equaliser slots use model rows from 8 up, e.g. equaliser 1 is row 9; general stages use the slot
// itself as the row.
int ParametricPanel::row() const { return variant_.kind == SlotKind::Equaliser ? slot() + 8 : slot(); }

float& ParametricPanel::center(int k) const
{
    // These accessors return references into the model, so an assignment through them writes the
    // setting directly.
    settings::ConfigModel& m = settings::Model();
    return variant_.kind == SlotKind::Equaliser ? m.BlockParCenter(row(), k) : m.TriParCenter(row(), k);
}

float& ParametricPanel::ratio(int k) const
{
    settings::ConfigModel& m = settings::Model();
    return variant_.kind == SlotKind::Equaliser ? m.BlockParQ(row(), k) : m.TriParQ(row(), k);
}

int16_t& ParametricPanel::boost(int k) const
{
    settings::ConfigModel& m = settings::Model();
    return variant_.kind == SlotKind::Equaliser ? m.BlockParBoost(row(), k) : m.TriParBoost(row(), k);
}

int16_t& ParametricPanel::active(int k) const
{
    settings::ConfigModel& m = settings::Model();
    return variant_.kind == SlotKind::Equaliser ? m.BlockParActive(row(), k) : m.TriParActive(row(), k);
}

int16_t& ParametricPanel::inputAtten() const
{
    settings::ConfigModel& m = settings::Model();
    return variant_.kind == SlotKind::Equaliser ? m.BlockParInputAtten[row()] : m.TriParInputAtten[row()];
}

QString ParametricPanel::centerText(int k) const { return fixedText(currentRate().sampleRate * center(k), 0); }

QString ParametricPanel::widthText(int k) const
{
    // The width in Hz is the centre in Hz over the ratio, e.g. 1600 Hz at ratio 2 gives 800.00.
    return fixedText(currentRate().sampleRate * center(k) / ratio(k), 2);
}

QString ParametricPanel::boostText(int k) const { return BoostCutText(boost(k)); }

QString ParametricPanel::attenText() const
{
    const int16_t p = common::roundToInt16(sldrAtten->Position());
    // The maximum shows as a plain '0'; below it, positions count half-dB steps from AttenZero,
    // e.g. AttenZero - 12 gives -6.0.
    return p == common::roundToInt16(sldrAtten->PositionMax()) ? QString("0") : fixedText((p - AttenZero) / 2.0, 1);
}

// The centre bounds the width: the ratio may not fall below three times the centre fraction.
void ParametricPanel::sldrCenter_Change(int k)
{
    Substage& s = substages[k];
    const double position = s.sldrCenter->Position();
    center(k) = static_cast<float>(position / currentRate().sampleRate);
    s.CenterText->setText(fixedText(position, 0));
    // The ratio's floor is three times the new centre fraction on the ×100 scale, kept within
    // 29..600, e.g. centre 0.1 gives a minimum of 30.
    int16_t ratioMin = common::saturateToInt16(double(center(k)) * 3 * 100);
    common::ClampInteger(ratioMin, static_cast<int16_t>(RatioMin * 100), static_cast<int16_t>(RatioMax * 100));
    s.sldrRatio->setPositionMin(ratioMin);
    // The width in Hz changes with the centre even when the ratio stays, so its text is rewritten.
    s.RatioText->setText(widthText(k));
    Touch();
}

void ParametricPanel::sldrRatio_Change(int k)
{
    // The position is divided by 100 back into a ratio, e.g. 250 stores 2.5.
    ratio(k) = static_cast<float>(substages[k].sldrRatio->Position() / 100);
    substages[k].RatioText->setText(widthText(k));
    Touch();
}

void ParametricPanel::sldrBoost_Change(int k)
{
    boost(k) = common::saturateToInt16(substages[k].sldrBoost->Position());
    substages[k].BoostText->setText(boostText(k));
    Touch();
}

void ParametricPanel::sldrAtten_Change()
{
    const int16_t p = common::roundToInt16(sldrAtten->Position());
    txtAtten->setText(attenText());
    // The model keeps the rounded slider position in half-dB steps, not the dB value.
    inputAtten() = p;
    Touch();
}

void ParametricPanel::btnActive_Click(int k)
{
    // Active is stored as -1 for on and 0 for off; LoadControls reads it back the same way.
    active(k) = substages[k].btnActive->Value() == 1 ? int16_t{-1} : int16_t{0};
    Touch();
}

void ParametricPanel::commitCenter(int k)
{
    // The box is rewritten from the model after the commit, so a rejected or clamped entry shows
    // the stored centre.
    CommitInteger(*substages[k].CenterText, *substages[k].sldrCenter);
    substages[k].CenterText->setText(centerText(k));
}

// Widths below 1 Hz count as 1 Hz: the narrowest section the slider allows.
void ParametricPanel::commitWidth(int k)
{
    std::optional<double> position;
    if (std::optional<double> typed = substages[k].RatioText->number()) {
        // Example: a 1000 Hz centre and a typed width of 500 give position 200 (ratio 2), which is
        // then clamped to the slider's range, whose minimum the centre may have raised.
        position = 100 * (currentRate().sampleRate * center(k) / std::max(*typed, 1.0));
    }
    CommitPosition(*substages[k].sldrRatio, position);
    substages[k].RatioText->setText(widthText(k));
}

void ParametricPanel::commitBoost(int k)
{
    // The typed boost is clamped to -60..16; the change handler narrows it to int16_t when
    // storing.
    CommitPosition(*substages[k].sldrBoost, substages[k].BoostText->number());
    substages[k].BoostText->setText(boostText(k));
}

// Whole dB only; the position is worked out wide and clamped before it is narrowed.
void ParametricPanel::commitAtten()
{
    if (std::optional<int16_t> typed = txtAtten->integer()) {
        // Each dB is two positions, e.g. a typed -6 gives AttenZero - 12.
        int32_t p = 2 * int32_t{*typed} + AttenZero;
        common::ClampLong(p, common::roundToInt16(sldrAtten->PositionMin()), common::roundToInt16(sldrAtten->PositionMax()));
        sldrAtten->setPosition(p);
    }
    // The box is rewritten in every case, so a text that is no integer is replaced.
    txtAtten->setText(attenText());
}

// The width is committed before the centre so that the ratio minimum the centre sets applies
// to it; every centre is stored back in whole Hz.
void ParametricPanel::loadSubstage(int k)
{
    Substage& s = substages[k];
    // The model values are clamped first so that the texts and commits below start from values the
    // sliders can hold.
    common::ClampSingle(ratio(k), RatioMin, RatioMax);
    common::ClampSingle(center(k), 0, CenterMax);
    s.RatioText->setText(widthText(k));
    // commitWidth parses the width text just written and places the ratio slider, whose change
    // handler writes the ratio back.
    commitWidth(k);
    // The centre is saved because setting the slider's range may move it, and its handler would
    // then overwrite the model's centre; it is restored afterwards.
    const float stored = center(k);
    int16_t min = 0;
    int16_t max = 0;
    GetCenterFreqRange(min, max);
    s.sldrCenter->setPositionMin(min);
    s.sldrCenter->setPositionMax(max);
    center(k) = stored;
    s.CenterText->setText(centerText(k));
    commitCenter(k);
    // This runs whether or not the commit moved the slider, so the whole-Hz store and the ratio
    // minimum happen every time.
    sldrCenter_Change(k);
    common::ClampInteger(boost(k), BoostMin, BoostMax);
    s.BoostText->setText(boostText(k));
    commitBoost(k);
}

void ParametricPanel::LoadControls()
{
    for (int k = 0; k < variant_.substages; ++k) {
        // A stored -1 shows as toggle value 1, anything else as 0.
        substages[k].btnActive->setValue(active(k) == -1 ? 1 : 0);
    }
    // The attenuator position is the stored half-dB position itself.
    sldrAtten->setPosition(inputAtten());
    txtAtten->setText(attenText());
    for (int k = 0; k < variant_.substages; ++k) {
        loadSubstage(k);
    }
    Timer1.start();
}

void ParametricPanel::UnloadControls() { Timer1.stop(); }

void ParametricPanel::Timer1_Timer()
{
    const StageLevel l = ParametricStageLevel(variant_.kind == SlotKind::Equaliser, slot(), settings::Model().ChannelConfig,
                                              device::Status());
    // The level word is taken to dB and then to a bar position, the same scale the labels in
    // buildOutput are placed by.
    lbOutput->setValue(config::DbToBarPosition(config::LevelToDb(l.level)));
    TestLabel->setVisible(l.flags != 0);
    // With no flags, -1 clears the overload colour from every boost box.
    showBoostColours(l.flags == 0 ? -1 : OverloadedSubstage(variant_.kind == SlotKind::Equaliser, l.flags));
}

// Colours are written only where they change, so that an unchanged state repaints nothing.
void ParametricPanel::showBoostColours(int marked)
{
    for (int k = 0; k < variant_.substages; ++k) {
        common::NumericBox* box = substages[k].BoostText;
        const bool overload = k == marked;
        const QColor back = overload ? OverloadBackColor : NormalBackColor;
        // Only Base is compared; Text is always written together with it, so the two stay paired.
        if (box->palette().color(QPalette::Base) != back) {
            QPalette pal = box->palette();
            pal.setColor(QPalette::Base, back);
            pal.setColor(QPalette::Text, overload ? OverloadForeColor : NormalForeColor);
            box->setPalette(pal);
        }
    }
}

void ParametricPanel::mousePressEvent(QMouseEvent* event)
{
    ConfigWindow::mousePressEvent(event);
    // When btnFilterActive is set, a click on the window itself moves the focus there, so an
    // edited box loses the focus and commits.
    if (btnFilterActive) {
        btnFilterActive->setFocus(Qt::MouseFocusReason);
    }
}

CtlParEq::CtlParEq(QWidget* parent)
    : ParametricPanel({"CtlParEq", "Tri-Parametric", SlotKind::General, 3,
                       {"Substage 1 (Wide)", "Substage 2 (Mid)", "Substage 3 (Wide)"}},
                      parent)
{
}

CtPar2Eq::CtPar2Eq(QWidget* parent)
    : ParametricPanel({"CtPar2Eq", "Dual Parametric", SlotKind::Equaliser, 2, {"Substage 1 (Wide)", "Substage 2 (Wide)", ""}},
                      parent)
{
}

} // namespace panels
