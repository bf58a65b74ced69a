/*
 * Builds the output meter the broadband windows share: a level bar placed in twips with eight dB
 * scale labels beside it. BroadbandMeterPosition turns the level word kept in the device status
 * into a bar position, using the same DbToBarPosition scale the labels are placed by.
 */
#include "panels/fixed/broadband_meter.h"

#include "common/widgets/level_bar.h"
#include "common/widgets/twips.h"
#include "config/level_conversions.h"
#include "device/link_state.h"
#include "settings/config_model.h"

#include <QLabel>
#include <algorithm>
#include <string>

namespace panels {

common::LevelBar* AddBroadbandMeter(QWidget* parent, const QRect& barTwips)
{
    auto* bar = new common::LevelBar(parent);
    bar->setObjectName("lbOutput");
    bar->setGeometry(common::twipsRect(barTwips.x(), barTwips.y(), barTwips.width(), barTwips.height()));
    bar->setOrientation(0);
    bar->setBackColor(0x404040);
    bar->setMarkerStyle(5);
    // The bar starts at the position of level word 1, the lowest level BroadbandMeterPosition ever
    // reports.
    bar->setValue(config::DbToBarPosition(config::LevelToDb(1)));
    QFont scaleFont = parent->font();
    scaleFont.setPixelSize(9);
    const char* const scale[] = {"OL", "0", "-6", "-12", "-18", "-30", "-48", "-66"};
    // Taking at least 1 step keeps the label placement below from dividing by zero.
    const double steps = std::max(bar->Steps(), 1);
    for (int i = 0; i < 8; ++i) {
        const std::string text = scale[i];
        // OL is placed at the full bar; every other label converts its own text as dB, so "0"
        // places at DbToBarPosition(0).
        const double lit = text == "OL" ? steps : config::DbToBarPosition(std::stod(text));
        // The label's top is the lit fraction measured down from the bar's top, moved up 90 twips
        // to centre the 180-twip label on that height.
        const int y = barTwips.y() + static_cast<int>(barTwips.height() * (1 - lit / steps)) - 90;
        auto* l = new QLabel(QString::fromStdString(text), parent);
        l->setObjectName(QString("lblThreshBargraph(%1)").arg(i));
        l->setGeometry(common::twipsRect(barTwips.right() + 60, y, 500, 180));
        l->setFont(scaleFont);
    }
    return bar;
}

int16_t BroadbandMeterPosition(int slot)
{
    common::IndexedArray<int32_t, 1, 10>& words = device::Status().BlockLevelWord;
    auto floored = [&words](int block) {
        // The floor is written back into the status array, not only used locally.
        words[block] = std::max(words[block], 1);
        return std::max(words[block] & 0x7FFF, 1);
    };
    // In Stereo Linked mode the meter follows the louder of blocks 7 and 8 for any slot.
    const int32_t w = settings::Model().ChannelConfig == settings::cmStereoLinked ? std::max(floored(7), floored(8))
                                                                                  : floored(slot + 6);
    return config::DbToBarPosition(config::LevelToDb(w));
}

} // namespace panels
