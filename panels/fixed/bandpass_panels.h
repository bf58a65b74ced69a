// The configuration windows of the bandpass (CtlBPF) and bandstop (CtlBSF) stages. The unit
// designs these filters from a lower and an upper cutoff, one transition length N for both
// edges and the stopband attenuation; the windows show N as one slope in dB/octave per edge and
// keep the lower edge at least 10 Hz below the upper one (a corrected move beeps).
#pragma once

#include "panels/fixed/config_window.h"
#include "settings/config_model.h"

#include <QString>

class QGroupBox;

namespace common {
class NumericBox;
class Slider;
} // namespace common

namespace panels {

class BandpassPanel : public ConfigWindow {
    Q_OBJECT

public:
    enum class Edge { Lower, Upper };

    struct Variant {
        const char* name;
        const char* caption;
        int lowerDivisor;  // the slope's edge frequency is the cutoff divided by this
        int upperDivisor;
        settings::PerStage<int16_t> settings::ConfigModel::*lower;
        settings::PerStage<int16_t> settings::ConfigModel::*upper;
        settings::PerStage<int16_t> settings::ConfigModel::*length;
        settings::PerStage<int16_t> settings::ConfigModel::*atten;
    };

    explicit BandpassPanel(const Variant& variant, QWidget* parent = nullptr);

    ParamRow* loRow;
    ParamRow* hiRow;
    ParamRow* attenRow;
    common::NumericBox* txtLoTransSlope;
    common::NumericBox* txtHiTransSlope;
    common::Slider* sldrTransSlope;

protected:
    void LoadControls() override;

private:
    void buildSlopeFrame();
    void storeLower(double position);
    void storeUpper(double position);
    void sldrTransSlope_Change(double position);
    void commitSlope(Edge edge);
    double edgeFrequency(Edge edge) const;
    QString slopeText(Edge edge) const;
    void showSlopes();

    Variant variant_;
};

class CtlBPF : public BandpassPanel {
    Q_OBJECT
public:
    explicit CtlBPF(QWidget* parent = nullptr);
};

class CtlBSF : public BandpassPanel {
    Q_OBJECT
public:
    explicit CtlBSF(QWidget* parent = nullptr);
};

} // namespace panels
