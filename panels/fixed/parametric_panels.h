// The parametric equaliser windows: the tri-parametric general stage (CtlParEq, three
// substages) and the dual parametric equaliser stage (CtPar2Eq, two). Each substage is a peaking
// section with a centre frequency, a width (the slider holds 100 x Q on a reversed scale), a
// boost or cut and a switch; an input attenuator sits in front. The output level of the stage
// and an internal overload of the unit are shown ten times a second from the polled status.
#pragma once

#include "panels/fixed/config_window.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <array>

class QGroupBox;
class QLabel;

namespace common {
class GraphicButton;
class LevelBar;
class NumericBox;
class Slider;
} // namespace common

namespace panels {

class ParametricPanel : public ConfigWindow {
    Q_OBJECT

public:
    static constexpr int MaxSubstages = 3;

    struct Variant {
        const char* name;
        const char* caption;
        SlotKind kind;  // Equaliser: the stage's values are its device block's, e + 8
        int substages;
        std::array<const char*, MaxSubstages> substageCaptions;
    };

    struct Substage {
        QGroupBox* fraSubstage;
        common::NumericBox* CenterText;
        common::Slider* sldrCenter;
        common::NumericBox* RatioText;
        common::Slider* sldrRatio;
        common::NumericBox* BoostText;
        common::Slider* sldrBoost;
        common::GraphicButton* btnActive;
    };

    explicit ParametricPanel(const Variant& variant, QWidget* parent = nullptr);

    std::array<Substage, MaxSubstages> substages{};
    common::NumericBox* txtAtten;
    common::Slider* sldrAtten;
    common::LevelBar* lbOutput;
    QLabel* TestLabel;
    QTimer Timer1;

    // The level bar and the overload marks, from the status as it stands.
    void Timer1_Timer();

protected:
    void LoadControls() override;
    void UnloadControls() override;
    bool showsInCoefficientDisplay() const override { return variant_.kind == SlotKind::General; }
    // A click on the window's background gives the focus to its active button.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildSubstage(int k);
    void buildInput(int left);
    void buildOutput(int left);
    void loadSubstage(int k);

    void sldrCenter_Change(int k);
    void sldrRatio_Change(int k);
    void sldrBoost_Change(int k);
    void sldrAtten_Change();
    void btnActive_Click(int k);
    void commitCenter(int k);
    void commitWidth(int k);
    void commitBoost(int k);
    void commitAtten();

    QString centerText(int k) const;
    QString widthText(int k) const;
    QString boostText(int k) const;
    QString attenText() const;
    void showBoostColours(int marked);

    // The slot's model elements.
    int row() const;
    float& center(int k) const;
    float& ratio(int k) const;
    int16_t& boost(int k) const;
    int16_t& active(int k) const;
    int16_t& inputAtten() const;

    Variant variant_;
};

class CtlParEq : public ParametricPanel {
    Q_OBJECT
public:
    explicit CtlParEq(QWidget* parent = nullptr);
};

class CtPar2Eq : public ParametricPanel {
    Q_OBJECT
public:
    explicit CtPar2Eq(QWidget* parent = nullptr);
};

// The centre slider's range in whole Hz at the bandwidth: up to 0.45 of the sample rate, from
// 20 Hz (30 at bandwidth index 4, 40 at index 5).
void GetCenterFreqRange(int16_t& min, int16_t& max);

// The boost box's text: one decimal, "+" in front from 1 dB up.
QString BoostCutText(int16_t boost);

} // namespace panels
