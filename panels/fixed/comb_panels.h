// The configuration windows of the comb (CtlComb) and inverse comb (CtlSpcht) stages. Both edit
// the same four values of a stage: the delay D in samples (the comb frequency is the sample rate
// / D), the limit in Hz, the depth in dB and the harmonics used. The comb keeps its frequency at
// or below its notch limit: a slider moved across the other is set back.
#pragma once

#include "panels/fixed/config_window.h"
#include "settings/config_model.h"

#include <QString>
#include <optional>

class QRadioButton;

namespace panels {

class CombPanel : public ConfigWindow {
    Q_OBJECT

public:
    struct Variant {
        const char* name;
        const char* caption;
        const char* frequencyCaption;
        const char* limitCaption;
        const char* depthCaption;
        const char* harmonicsCaption;
        bool keepsFrequencyBelowLimit;  // the comb; its limit slider counts in steps of 25 Hz
        int16_t limitMin;               // limit slider minimum (position)
        double depthPosition;           // design position of the depth slider
    };

    explicit CombPanel(const Variant& variant, QWidget* parent = nullptr);

    ParamRow* freqRow;
    ParamRow* limitRow;
    ParamRow* depthRow;
    QRadioButton* optHarmonic[3];

protected:
    void LoadControls() override;

private:
    void buildHarmonics();
    void storeFrequency(double position);
    void storeLimit(double position);
    void optHarmonic_Click(int index);
    QString frequencyText() const;
    std::optional<double> positionForFrequency(double hz) const;
    std::optional<double> positionForLimit(double hz) const;
    int16_t limitHz(double position) const;

    Variant variant_;
};

class CtlComb : public CombPanel {
    Q_OBJECT
public:
    explicit CtlComb(QWidget* parent = nullptr);
};

class CtlSpcht : public CombPanel {
    Q_OBJECT
public:
    explicit CtlSpcht(QWidget* parent = nullptr);
};

} // namespace panels
