/*
 * Builds and runs the band slider window. The constructor lays out the band columns and the button
 * column in twips inside the variant's band area. Each user slider move, band button and link step
 * ends in UpdateBand, which shows the band's text, remembers its position and hands it to the
 * subclass's storeBand. LoadControls sets the sliders from bandPosition with LoadingBands raised,
 * so any userChanged that the load raises returns early and stores nothing. The subclass supplies
 * the model conversions, the frequency texts and the end of a recall.
 */
#include "panels/curves/band_slider_panel.h"

#include <QCheckBox>
#include <QLabel>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/slider.h"
#include "config/send_config.h"

namespace panels {

namespace {

// Band column geometry in twips, from the left and top of the band area.
constexpr int bandsLeft = 780;
constexpr int buttonColumnWidth = 1560;
constexpr int captionHeight = 210;
constexpr int labelHeight = 195;
constexpr int sliderTop = 435;
constexpr int belowSliders = 1000;  // frequency labels, caption and link box
constexpr int buttonWidth = 1485;
constexpr int halfButtonWidth = 720;
constexpr int buttonHeight = 405;
constexpr int buttonGap = 480;

// Whole dB: the slider holds 40 - attenuation.
constexpr double dbTop = 40;

// Builds control names in the form name(index); for example, arrayName("sldrGain", 3) gives
// "sldrGain(3)".
QString arrayName(const char* name, int index) { return QString("%1(%2)").arg(name).arg(index); }

QFont smallFont()
{
    QFont f("Liberation Sans");
    f.setPixelSize(9);
    return f;
}

// The rectangle is in twips, and each of its edges is converted to pixels on its own.
QLabel* fixedLabel(QWidget* parent, const QString& text, const QRect& twips, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                   twipsToPixels(twips.height()));
    l->setAlignment(align);
    return l;
}

// The position is the button's top left corner in twips. The caption call sizes the button to
// width by buttonHeight twips.
common::GraphicButton* bandButton(QWidget* parent, const char* name, const QString& caption, QPoint at, int width)
{
    auto* b = new common::GraphicButton(parent);
    b->setObjectName(name);
    b->setCaption(caption, QSize(twipsToPixels(width), twipsToPixels(buttonHeight)));
    b->move(twipsToPixels(at.x()), twipsToPixels(at.y()));
    return b;
}

} // namespace

BandSliderPanel::BandSliderPanel(const Variant& variant, QWidget* parent)
    : ConfigWindow(variant.name, variant.caption, variant.kind, variant.size, parent), variant_(variant)
{
    buildBands(variant.bandArea);
    buildBandButtons(variant.bandArea);
}

void BandSliderPanel::buildBands(const QRect& area)
{
    const bool pc = variant_.fractions;
    const int left = area.x() + bandsLeft;
    const int right = area.right() - buttonColumnWidth;
    // Integer division, so a remainder stays empty at the right. For example, a span of 4010 twips
    // gives columns of 200, and the last 10 twips hold no band.
    const int column = (right - left) / BandCount;
    const int top = area.y() + sliderTop;
    const int bottom = area.bottom() - belowSliders;
    // This strip runs across all columns at the top. It is shifted below the sliders again for the
    // frequency caption.
    const QRect across(left, area.y(), column * BandCount, captionHeight);
    fixedLabel(this, pc ? "Reduction (%)" : "Attenuation", across, Qt::AlignCenter);
    fixedLabel(this, pc ? "0 %" : "0 dB", {area.x(), top, bandsLeft - 60, labelHeight}, Qt::AlignLeft | Qt::AlignTop);
    fixedLabel(this, pc ? "100 %" : "-40 dB", {area.x(), bottom - labelHeight, bandsLeft - 60, labelHeight},
               Qt::AlignLeft | Qt::AlignBottom);
    // The shift moves the strip's top from area.y() to bottom + labelHeight + 30, which is just
    // under the frequency labels at bottom + 15.
    fixedLabel(this, pc ? "Frequency (Hz)" : "Frequency", across.translated(0, bottom + labelHeight + 30 - area.y()),
               Qt::AlignCenter);
    for (int i = 0; i < BandCount; ++i) {
        const int x = left + i * column;
        gainLabel[i] = fixedLabel(this, "", {x, area.y() + captionHeight + 15, column, labelHeight}, Qt::AlignCenter);
        gainLabel[i]->setObjectName(arrayName(variant_.gainLabel, i));
        freqLabel[i] = fixedLabel(this, "", {x, bottom + 15, column, labelHeight}, Qt::AlignCenter);
        freqLabel[i]->setObjectName(arrayName(variant_.freqLabel, i));
        for (QLabel* l : {gainLabel[i], freqLabel[i]})
            l->setFont(smallFont());

        auto* s = new common::Slider(Qt::Vertical, this);
        s->setObjectName(arrayName("sldrGain", i));
        s->setGeometry(twipsToPixels(x), twipsToPixels(top), twipsToPixels(column), twipsToPixels(bottom - top));
        // The top of the slider means no attenuation. In dB the range is 0..40 (position = 40 -
        // attenuation), and in fractions it is 0..1 (position = 1 - reduction).
        s->setPositionMax(pc ? 1.0 : dbTop);
        s->setPositionMin(0);
        s->setKeyArrowStepSize(pc ? 0.01 : 1);
        s->setKeyPageStepSize(pc ? 0.1 : 1);
        // Each slider starts at no attenuation until LoadControls sets it from the model.
        s->setPosition(s->PositionMax());
        // The captured index lets one handler serve all 20 sliders.
        connect(s, &common::Slider::userChanged, this, [this, i] { sldrGain_UserChange(i); });
        sldrGain[i] = s;
    }
    chkLinkSliders = new QCheckBox("Link Frequency Sliders", this);
    chkLinkSliders->setObjectName("chkLinkSliders");
    chkLinkSliders->setGeometry(twipsToPixels(area.x()), twipsToPixels(area.bottom() - 300), twipsToPixels(2500),
                                twipsToPixels(285));
}

void BandSliderPanel::buildBandButtons(const QRect& area)
{
    const int x = area.right() - buttonColumnWidth + 75;
    int y = area.y() + 60;
    btnZero = bandButton(this, "btnZero", "Zero All", {x, y}, buttonWidth);
    connect(btnZero, &common::GraphicButton::clicked, this, &BandSliderPanel::btnZero_Click);
    // Only the dB variant gets Reduce. With fractions, btnReduce stays null and the buttons below
    // move up by one gap.
    if (!variant_.fractions) {
        y += buttonGap;
        btnReduce = bandButton(this, "btnReduce", "Reduce All 1 dB", {x, y}, buttonWidth);
        connect(btnReduce, &common::GraphicButton::clicked, this, &BandSliderPanel::btnReduce_Click);
    }
    y += buttonGap;
    btnNormalize = bandButton(this, "btnNormalize", "Normalize", {x, y}, buttonWidth);
    connect(btnNormalize, &common::GraphicButton::clicked, this, &BandSliderPanel::btnNormalize_Click);
    y += buttonGap;
    btnStore = bandButton(this, "btnStore", "Store", {x, y}, halfButtonWidth);
    connect(btnStore, &common::GraphicButton::clicked, this, &BandSliderPanel::btnStore_Click);
    // The Recall button ends at the same right edge as the full-width buttons: x + 1485 - 720 = x
    // + 765.
    btnRecall = bandButton(this, "btnRecall", "Recall", {x + buttonWidth - halfButtonWidth, y}, halfButtonWidth);
    connect(btnRecall, &common::GraphicButton::clicked, this, &BandSliderPanel::btnRecall_Click);
    // The bottom of the Maximize button lines up with the bottom of the sliders.
    btnMaximize = bandButton(this, "btnMaximize", "Maximize All", {x, area.bottom() - belowSliders - buttonHeight},
                             buttonWidth);
    connect(btnMaximize, &common::GraphicButton::clicked, this, &BandSliderPanel::btnMaximize_Click);
}

// With fractions, the text is the reduction in percent; for example, position 0.25 gives "75". In
// dB it is the negative attenuation; for example, position 33 gives "-7".
QString BandSliderPanel::gainText(double position) const
{
    if (variant_.fractions) {
        const float reduction = static_cast<float>(1 - position);
        return QString::fromStdString(common::formatInteger(common::roundToInt16(reduction * 100.0f)));
    }
    return QString::fromStdString(common::formatInteger(-common::roundToInt16(dbTop - position)));
}

// Fractions are narrowed to float precision, the same precision the link mode's step uses. dB
// positions are rounded to whole dB.
double BandSliderPanel::remembered(double position) const
{
    return variant_.fractions ? static_cast<double>(static_cast<float>(position)) : common::roundToInt16(position);
}

void BandSliderPanel::LoadControls()
{
    LoadingBands = true;
    for (int i = 0; i < BandCount; ++i) {
        sldrGain[i]->setPosition(bandPosition(i));
        // The slider is read back rather than using bandPosition, so the label and LastPosition
        // follow whatever position the slider actually took.
        const double p = sldrGain[i]->Position();
        LastPosition[i] = remembered(p);
        gainLabel[i]->setText(gainText(p));
    }
    LoadingBands = false;
    // The frequency labels do not depend on the sliders, so they are set after the load.
    for (int i = 0; i < BandCount; ++i)
        freqLabel[i]->setText(frequencyText(i));
}

void BandSliderPanel::UpdateBand(int band)
{
    // Steps run in order: show, remember, store, then Touch. The link mode relies on LastPosition
    // being updated here for every band it moves.
    const double p = sldrGain[band]->Position();
    gainLabel[band]->setText(gainText(p));
    LastPosition[band] = remembered(p);
    storeBand(band, p);
    Touch();
}

void BandSliderPanel::sldrGain_UserChange(int band)
{
    if (LoadingBands)
        return;
    if (!chkLinkSliders->isChecked()) {
        UpdateBand(band);
    } else {
        // Every band follows by the step of the moved one since its last store; a band at an end
        // of its range stops there.
        const double p = sldrGain[band]->Position();
        // The step is measured from the moved band's last stored position. For example, if the
        // last position was 30 dB and the slider is now at 27, the step is 3, so a band at 35 goes
        // to 32.
        const double step = variant_.fractions ? static_cast<float>(LastPosition[band] - p)
                                               : LastPosition[band] - common::roundToInt16(p);
        for (int j = 0; j < BandCount; ++j) {
            if (j != band)
                sldrGain[j]->setPosition(sldrGain[j]->Position() - step);
            // The moved band is updated too, so its LastPosition becomes the new reference for the
            // next linked move.
            UpdateBand(j);
        }
        // The noise EQ waits longer after a linked move, and a drag restarts the wait.
        if (variant_.fractions)
            config::RefreshCountdown() = 10;
    }
    // AutoActivate runs on both the single path and the linked path.
    AutoActivate();
}

void BandSliderPanel::btnZero_Click()
{
    for (int i = 0; i < BandCount; ++i) {
        // PositionMax is no attenuation: 0 dB or 0 % reduction.
        sldrGain[i]->setPosition(sldrGain[i]->PositionMax());
        UpdateBand(i);
    }
    AutoActivate();
}

void BandSliderPanel::btnMaximize_Click()
{
    for (int i = 0; i < BandCount; ++i) {
        // PositionMin is full attenuation: -40 dB or 100 % reduction. Unlike the other band
        // buttons, Maximize does not call AutoActivate.
        sldrGain[i]->setPosition(sldrGain[i]->PositionMin());
        UpdateBand(i);
    }
}

void BandSliderPanel::btnReduce_Click()
{
    for (int i = 0; i < BandCount; ++i) {
        // A band already at 0 (-40 dB) is skipped and is not stored again.
        if (sldrGain[i]->Position() > 0) {
            sldrGain[i]->setPosition(sldrGain[i]->Position() - 1);
            UpdateBand(i);
        }
    }
    AutoActivate();
}

// The least attenuated band goes to the top; the differences between bands stay.
void BandSliderPanel::btnNormalize_Click()
{
    if (variant_.fractions) {
        float top = static_cast<float>(sldrGain[0]->Position());
        for (int i = 1; i < BandCount; ++i)
            if (top < static_cast<float>(sldrGain[i]->Position()))
                top = static_cast<float>(sldrGain[i]->Position());
        for (int i = 0; i < BandCount; ++i) {
            // Every band rises by 1 - top. For example, if the top is 0.8, a band at 0.5 becomes
            // 0.7.
            sldrGain[i]->setPosition(sldrGain[i]->Position() + (1 - top));
            UpdateBand(i);
        }
    } else {
        int16_t top = common::roundToInt16(sldrGain[0]->Position());
        for (int i = 1; i < BandCount; ++i)
            top = std::max(top, common::roundToInt16(sldrGain[i]->Position()));
        for (int i = 0; i < BandCount; ++i) {
            // In whole dB: if the top is 35, a band at 30 becomes 30 - 35 + 40 = 35, and the top
            // band becomes 40.
            sldrGain[i]->setPosition(common::roundToInt16(sldrGain[i]->Position()) - top + dbTop);
            UpdateBand(i);
        }
    }
    AutoActivate();
}

void BandSliderPanel::btnStore_Click() { SelectMemory(variant_.settingsKind, false); }

void BandSliderPanel::btnRecall_Click()
{
    // If the memory selection does not go through, nothing is reloaded or activated.
    if (!SelectMemory(variant_.settingsKind, true))
        return;
    // Reload shows the recalled values first; afterRecall runs after them, as the hook expects.
    Reload();
    AutoActivate();
    afterRecall();
}

} // namespace panels
