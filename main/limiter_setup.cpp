/*
 * The limiter dialog, built on SectionSetup. The constructor makes three framed groups of options,
 * for threshold, release time and link, each seeded from the model. It also adds an on/off button
 * mirrored to MasterControl::btnLimiter. Load selects each group again from the model's current
 * values.
 */
#include "main/limiter_setup.h"

#include "main/master_control.h"
#include "settings/config_model.h"

#include <QButtonGroup>
#include <QGroupBox>

namespace master {

LimiterSetup::LimiterSetup(QWidget* owner)
    : SectionSetup("LimiterSetup", "Limiter Config", &MasterControl::btnLimiter, owner)
{
    settings::ConfigModel& m = settings::Model();
    fraThreshold = sectionFrame(this, "fraThreshold", "Threshold");
    // Each label goes with the value at the same position, so "-12dB" stands for a
    // LimiterThreshold of 2.
    optThreshold = addOptions(fraThreshold, "optThreshold", {"-6dB", "-9dB", "-12dB", "-15dB"}, {{0, 1, 2, 3}},
                              m.LimiterThreshold);
    fraReleaseTime = sectionFrame(this, "fraReleaseTime", "Release Time");
    optRelease = addOptions(fraReleaseTime, "optRelease",
                            {"0.125 seconds", "0.250 seconds", "0.500 seconds", "1.0 seconds"}, {{0, 1, 2, 3}},
                            m.LimiterRelease);
    fraLinkMode = sectionFrame(this, "fraLinkMode", "Link");
    optLinked = addOptions(fraLinkMode, "optLinked", {"Independent", "Linked"}, {{0, 1}}, m.LimiterLinked);
    btnLimiter = makeOnOffButton("btnLimiter");

    arrangeOptionFrames({fraThreshold, fraReleaseTime, fraLinkMode});
}

void LimiterSetup::Load()
{
    settings::ConfigModel& m = settings::Model();
    selectOption(optRelease, m.LimiterRelease, 3);
    selectOption(optThreshold, m.LimiterThreshold, 3);
    selectOption(optLinked, m.LimiterLinked, 1);
    finishOptionLoad(fraLinkMode);
}

} // namespace master
