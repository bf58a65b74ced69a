// "AGC Config": maximum gain, release time and channel link of the output AGC. It closes when
// another window becomes active.
#pragma once

#include "main/section_setup.h"

namespace master {

class AGCSetup : public SectionSetup {
    Q_OBJECT

public:
    explicit AGCSetup(QWidget* owner = nullptr);
    void Load() override;

    QGroupBox* fraGain;
    QGroupBox* fraReleaseTime;
    QGroupBox* fraLinkMode;
    QButtonGroup* optGain;
    QButtonGroup* optRelease;
    QButtonGroup* optLinked;
    common::GraphicButton* btnAgc;

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace master
