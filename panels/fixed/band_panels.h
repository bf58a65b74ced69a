// The configuration windows of the notch (CtlNotch) and slot (CtlSlot) stages. The unit designs
// these filters from the centre frequency, a width parameter W (3..463; the larger, the
// narrower the band) and the depth or stopband attenuation; the windows show W as a width in Hz.
// The width slider holds 4096 - W, so moving it to the right widens the band.
#pragma once

#include "panels/fixed/config_window.h"
#include "settings/config_model.h"

#include <QString>
#include <optional>

namespace panels {

class BandPanel : public ConfigWindow {
    Q_OBJECT

public:
    struct Variant {
        const char* name;
        const char* caption;
        const char* frequencyCaption;
        const char* widthCaption;
        const char* attenCaption;
        int buttonsTop;      // twips
        double widthFactor;  // k in the width formula
        settings::PerStage<int16_t> settings::ConfigModel::*frequency;
        settings::PerStage<int16_t> settings::ConfigModel::*width;
        settings::PerStage<int16_t> settings::ConfigModel::*atten;
    };

    explicit BandPanel(const Variant& variant, QWidget* parent = nullptr);

    ParamRow* freqRow;
    ParamRow* widthRow;
    ParamRow* attenRow;

protected:
    void LoadControls() override;

private:
    QString widthText() const;
    std::optional<double> positionForWidth(double width) const;

    Variant variant_;
};

class CtlNotch : public BandPanel {
    Q_OBJECT
public:
    explicit CtlNotch(QWidget* parent = nullptr);
};

class CtlSlot : public BandPanel {
    Q_OBJECT
public:
    explicit CtlSlot(QWidget* parent = nullptr);
};

// Width in Hz of width parameter w at sample rate fs with width factor k, and its inverse.
double BandWidthHz(double w, double fs, double k);
double WidthParameter(double widthHz, double fs, double k);

} // namespace panels
