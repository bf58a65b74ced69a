/*
 * Builds the "AGC Config" section dialog from three option frames bound to the model's AGC fields
 * and an on/off button tied to the main window's AGC button. Load then selects each frame's option
 * from the model.
 */
#include "main/agc_setup.h"

#include "main/master_control.h"
#include "settings/config_model.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>

namespace master {

AGCSetup::AGCSetup(QWidget* owner) : SectionSetup("AGCSetup", "AGC Config", &MasterControl::btnAgc, owner)
{
    settings::ConfigModel& m = settings::Model();
    fraGain = sectionFrame(this, "fraGain", "Maximum Gain");
    // The seven gains are given as two groups of indices, 0 to 3 and 4 to 6.
    optGain = addOptions(fraGain, "optGain", {"5dB", "10dB", "15dB", "20dB", "25dB", "30dB", "35dB"},
                         {{0, 1, 2, 3}, {4, 5, 6}}, m.AgcMaxGain);
    fraReleaseTime = sectionFrame(this, "fraReleaseTime", "Release Time");
    // The shortest release at the top.
    optRelease = addOptions(fraReleaseTime, "optRelease",
                            {"400 milliseconds", "200 milliseconds", "100 milliseconds", "50 milliseconds"},
                            {{3, 2, 1, 0}}, m.AgcRelease);
    fraLinkMode = sectionFrame(this, "fraLinkMode", "Link");
    optLinked = addOptions(fraLinkMode, "optLinked", {"Independent", "Linked"}, {{0, 1}}, m.AgcLinked);
    btnAgc = makeOnOffButton("btnAgc");

    arrangeOptionFrames({fraGain, fraReleaseTime, fraLinkMode});
}

void AGCSetup::Load()
{
    settings::ConfigModel& m = settings::Model();
    // Each call is given the last index of its list: 3 for four release times, 6 for seven gains,
    // 1 for two link modes.
    selectOption(optRelease, m.AgcRelease, 3);
    selectOption(optGain, m.AgcMaxGain, 6);
    selectOption(optLinked, m.AgcLinked, 1);
    finishOptionLoad(fraLinkMode);
}

void AGCSetup::changeEvent(QEvent* event)
{
    // The base class handles the event first; only then is the loss of activation checked.
    SectionSetup::changeEvent(event);
    // Another window became active: the dialog goes, ending its modal show.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        accept();
}

} // namespace master
