// A vertical level bar with its scale texts beside it, each at the height its level lights the
// bar to ("OL" at the top), as the windows that meter a block show it.
#pragma once

#include <QRect>
#include <vector>

class QLabel;
class QWidget;

namespace common {
class LevelBar;
}

namespace panels {

struct LevelMeter {
    common::LevelBar* bar = nullptr;
    std::vector<QLabel*> scale;
};

// place in twips; scale: the texts top to bottom, dB values or "OL". The scale labels are named
// scaleName(i) when a name is given.
LevelMeter addLevelMeter(QWidget* parent, const char* name, QRect place, const std::vector<const char*>& scale,
                         const char* scaleName = nullptr);

} // namespace panels
