// The configuration windows of the lowpass (CtlLPF) and highpass (CtlHPF) stages. The unit
// designs these filters from the cutoff frequency, the transition length N and the stopband
// attenuation; the windows show N as a transition slope in dB/octave.
#pragma once

#include "panels/fixed/config_window.h"
#include "settings/config_model.h"

#include <QString>
#include <optional>

namespace panels {

class CutoffPanel : public ConfigWindow {
    Q_OBJECT

public:
    struct Variant {
        const char* name;
        const char* caption;
        int windowHeight;  // twips
        int cutoffBelowBandwidth;  // Hz between the bandwidth and the highest cutoff
        int edgeDivisor;           // the slope's edge frequency is the cutoff divided by this
        settings::PerStage<int16_t> settings::ConfigModel::*cutoff;
        settings::PerStage<int16_t> settings::ConfigModel::*length;
        settings::PerStage<int16_t> settings::ConfigModel::*atten;
    };

    explicit CutoffPanel(const Variant& variant, QWidget* parent = nullptr);

    ParamRow* cutoffRow;
    ParamRow* slopeRow;
    ParamRow* attenRow;

protected:
    void LoadControls() override;

private:
    double edgeFrequency() const;
    QString slopeText() const;
    std::optional<double> lengthForSlope(double slope) const;

    Variant variant_;
};

class CtlLPF : public CutoffPanel {
    Q_OBJECT
public:
    explicit CtlLPF(QWidget* parent = nullptr);
};

class CtlHPF : public CutoffPanel {
    Q_OBJECT
public:
    explicit CtlHPF(QWidget* parent = nullptr);
};

// The slope in dB/octave that transition length n gives at edge frequency f and sample rate fs.
double TransitionSlope(double f, double n, double fs);
// The inverse: the length that gives the slope at edge frequency f; none for an edge of 0 Hz.
std::optional<double> LengthForSlope(double slope, double f, double fs);

} // namespace panels
