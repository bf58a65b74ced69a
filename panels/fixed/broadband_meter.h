// The output meter of the broadband stage windows: a level bar with its dB scale, and the bar
// position from the unit's level words of the stage's device block.
#pragma once

#include <QRect>
#include <cstdint>

class QWidget;

namespace common {
class LevelBar;
}

namespace panels {

// The bar at barTwips in parent with the scale texts lblThreshBargraph(0..7) ("OL" to "-66") to
// its right, each at the height its level lights the bar to.
common::LevelBar* AddBroadbandMeter(QWidget* parent, const QRect& barTwips);

// The bar position of a broadband slot's output level: in Stereo Linked the larger of blocks 7 and
// 8, else block slot + 6. A word below 1 reads as 1 and is stored back so; bit 15 is masked off
// before the larger is taken, and a masked word of 0 also reads as 1.
int16_t BroadbandMeterPosition(int slot);

} // namespace panels
