// "Limiter Config": threshold, release time and channel link of the input limiter.
#pragma once

#include "main/section_setup.h"

namespace master {

class LimiterSetup : public SectionSetup {
    Q_OBJECT

public:
    explicit LimiterSetup(QWidget* owner = nullptr);
    void Load() override;

    QGroupBox* fraThreshold;
    QGroupBox* fraReleaseTime;
    QGroupBox* fraLinkMode;
    QButtonGroup* optThreshold;
    QButtonGroup* optRelease;
    QButtonGroup* optLinked;
    common::GraphicButton* btnLimiter;
};

} // namespace master
