/*
 * Builds one vertical level bar at a twips rectangle and puts a small label for each scale text
 * beside it, at the height the bar lights up to for that level, returning the bar and the labels
 * together.
 */
#include "panels/fixed/level_meter.h"

#include <QLabel>
#include <algorithm>
#include <string>

#include "common/widgets/level_bar.h"
#include "common/widgets/twips.h"
#include "config/level_conversions.h"

namespace panels {

LevelMeter addLevelMeter(QWidget* parent, const char* name, QRect place, const std::vector<const char*>& scale,
                         const char* scaleName)
{
    LevelMeter meter;
    meter.bar = new common::LevelBar(parent);
    meter.bar->setObjectName(name);
    meter.bar->setGeometry(common::twipsRect(place.x(), place.y(), place.width(), place.height()));
    meter.bar->setOrientation(0);
    meter.bar->setBackColor(0x404040);
    meter.bar->setMarkerStyle(5);
    meter.bar->setValue(config::DbToBarPosition(config::LevelToDb(1)));
    QFont scaleFont = parent->font();
    scaleFont.setPixelSize(9);
    // At least 1, so the fraction below never divides by zero on a bar that reports no steps.
    const double steps = std::max(meter.bar->Steps(), 1);
    for (int i = 0; i < static_cast<int>(scale.size()); ++i) {
        const std::string text = scale[i];
        // "OL" lights the whole bar; every other text must parse as a dB number for std::stod.
        const double lit = text == "OL" ? steps : config::DbToBarPosition(std::stod(text));
        // The unlit fraction times the height, from the top, less 90 so the 180-twip label is
        // centred on its mark: half the steps lit in a 2000-twip bar gives top + 910.
        const int y = place.y() + static_cast<int>(place.height() * (1 - lit / steps)) - 90;
        auto* l = new QLabel(QString::fromStdString(text), parent);
        l->setGeometry(common::twipsRect(place.x() + place.width() + 60, y, 500, 180));
        l->setFont(scaleFont);
        if (scaleName)
            l->setObjectName(QString("%1(%2)").arg(scaleName).arg(i));
        meter.scale.push_back(l);
    }
    return meter;
}

} // namespace panels
