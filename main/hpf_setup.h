// "Input HPF Config" (IHPFSetup) and "Output HPF Config" (OHPFSetup): the cutoff of a high-pass
// filter of the input or output section, 100..500 Hz in steps of 10 Hz.
#pragma once

#include "main/section_setup.h"
#include "settings/config_model.h"

class QLabel;

namespace common {
class NumericBox;
class Slider;
} // namespace common

namespace master {

class HpfSetup : public SectionSetup {
    Q_OBJECT

public:
    void Load() override;

    // The cutoff as the box shows it: one blank in the sign's place.
    static QString cutoffText(int cutoff);

    QLabel* lblCutoff;
    common::NumericBox* txtCutoff;
    QLabel* lblHz;
    common::Slider* sldrCutoff;
    common::GraphicButton* btnActive;

protected:
    HpfSetup(const char* name, const QString& caption, int16_t settings::ConfigModel::*cutoff,
             common::GraphicButton* MasterControl::*mirrored, QWidget* owner);
    void mousePressEvent(QMouseEvent* event) override;

private:
    void sldrCutoff_Change();
    void txtCutoff_Commit();

    int16_t settings::ConfigModel::*cutoff_;
};

class IHPFSetup : public HpfSetup {
    Q_OBJECT
public:
    explicit IHPFSetup(QWidget* owner = nullptr);
};

class OHPFSetup : public HpfSetup {
    Q_OBJECT
public:
    explicit OHPFSetup(QWidget* owner = nullptr);
};

} // namespace master
