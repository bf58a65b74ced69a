/*
 * Gives the graphic equaliser windows their band texts, layout and slider mapping on top of
 * BandSliderPanel. GraphicEqPanel turns a band's stored attenuation into a slider position of 40
 * minus that attenuation. Each subclass reads and writes its own model row: Ctl20Ban uses the
 * slot's GraphicGains, and CtlEq uses BlockGraphicGains offset by 8. Band labels come from the
 * column of the text table that matches the current bandwidth setting.
 */
#include "panels/curves/graphic_eq_panels.h"

#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "settings/config_model.h"
#include "settings/indiv_settings.h"

namespace panels {

namespace {

// Band frequency texts by bandwidth setting (3.2, 5.4, 6.5, 8, 11 and 16 kHz).
constexpr const char* bandTexts[6][BandCount] = {
    {"40", "120", "200", "280", "360", "440", "520", "600", "680", "740",
     "880", "1.1K", "1.3K", "1.5K", "1.8K", "2.0K", "2.2K", "2.5K", "2.7K", "3.0K"},
    {"67", "200", "333", "467", "600", "733", "867", "1.0K", "1.1K", "1.3K",
     "1.5K", "1.8K", "2.1K", "2.5K", "2.9K", "3.3K", "3.7K", "4.1K", "4.5K", "4.9K"},
    {"80", "240", "400", "560", "720", "880", "1.0K", "1.2K", "1.4K", "1.5K",
     "1.8K", "2.2K", "2.6K", "3.0K", "3.5K", "4.0K", "4.4K", "5.0K", "5.4K", "5.9K"},
    {"100", "300", "500", "700", "900", "1.1K", "1.3K", "1.5K", "1.7K", "1.9K",
     "2.2K", "2.7K", "3.2K", "3.8K", "4.4K", "5.0K", "5.6K", "6.2K", "6.8K", "7.4K"},
    {"133", "400", "667", "933", "1.2K", "1.5K", "1.7K", "2.0K", "2.3K", "2.5K",
     "2.9K", "3.6K", "4.3K", "5.1K", "5.9K", "6.7K", "7.5K", "8.3K", "9.1K", "9.9K"},
    {"200", "600", "1.0K", "1.4K", "1.8K", "2.2K", "2.6K", "3.0K", "3.4K", "3.8K",
     "4.4K", "5.4K", "6.4K", "7.6K", "8.8K", "10K", "11K", "12K", "14K", "15K"},
};

// The window's design: 10845 x 4350 twips, the band controls left of the button column.
constexpr QSize windowSize(10845, 4350);
// In twips; the band area ends at y 60 + 3600 = 3660, above the buttons placed at y 3780.
constexpr QRect bandArea(120, 60, 10600, 3600);

// Attenuation stored for a slider position.
int16_t attenuationAt(double position) { return static_cast<int16_t>(40 - common::roundToInt16(position)); }

} // namespace

const char* GraphicBandText(int16_t bandwidthIndex, int band)
{
    // Any index outside 1..5, including 0 and negatives, falls to column 0. The band index is used
    // unchecked, so callers keep it within 0..BandCount-1.
    const int column = bandwidthIndex >= 1 && bandwidthIndex <= 5 ? bandwidthIndex : 0;
    return bandTexts[column][band];
}

GraphicEqPanel::GraphicEqPanel(const char* name, const char* caption, SlotKind kind, int16_t settingsKind,
                               QWidget* parent)
    : BandSliderPanel({name, caption, kind, windowSize, settingsKind, false, "Gain", "Frequency", bandArea}, parent)
{
    placeButtons({7800, 3780}, {9480, 3780});
}

// The slider runs opposite to attenuation: 0 dB puts the slider at 40 and 40 dB puts it at 0.
// Storing maps back, so position 27.6 rounds to 28 and stores 12.
double GraphicEqPanel::bandPosition(int band) const { return 40 - attenuation(band); }

QString GraphicEqPanel::frequencyText(int band) const
{
    return GraphicBandText(settings::Model().BandwidthIndex, band);
}

Ctl20Ban::Ctl20Ban(QWidget* parent)
    : GraphicEqPanel("Ctl20Ban", "20 Band Graphic", SlotKind::General, settings::istGraphicFilter20Band, parent)
{
    btnFilterActive->setObjectName("btnActive");
}

int16_t Ctl20Ban::attenuation(int band) const { return settings::Model().GraphicGains(slot(), band); }

void Ctl20Ban::storeBand(int band, double position)
{
    settings::Model().GraphicGains(slot(), band) = attenuationAt(position);
}

CtlEq::CtlEq(QWidget* parent)
    : GraphicEqPanel("CtlEq", "20-Band Graphic", SlotKind::Equaliser, settings::istGraphicEq20Band, parent)
{
    btnFilterActive->setCaption("EQ Active", btnFilterActive->size());
}

// The slot is offset by 8 in BlockGraphicGains, so slot 1 reads row 9 and slot 2 reads row 10.
int16_t CtlEq::attenuation(int band) const { return settings::Model().BlockGraphicGains(slot() + 8, band); }

// In Stereo Linked both equaliser blocks take every band.
void CtlEq::storeBand(int band, double position)
{
    settings::ConfigModel& m = settings::Model();
    const int16_t a = attenuationAt(position);
    // In Stereo Linked the value goes to rows 9 and 10 whatever the slot, so both blocks stay
    // equal.
    if (m.ChannelConfig == settings::cmStereoLinked) {
        m.BlockGraphicGains(9, band) = a;
        m.BlockGraphicGains(10, band) = a;
    } else {
        m.BlockGraphicGains(slot() + 8, band) = a;
    }
}

} // namespace panels
