// The 20-band graphic equaliser windows: Ctl20Ban of a general stage and CtlEq of an equaliser
// stage. Each band holds whole dB of attenuation, 0..40; the unit designs the equaliser itself
// from the 20 values. Loading stores and marks nothing.
#pragma once

#include "panels/curves/band_slider_panel.h"

namespace panels {

class GraphicEqPanel : public BandSliderPanel {
    Q_OBJECT

public:
    GraphicEqPanel(const char* name, const char* caption, SlotKind kind, int16_t settingsKind,
                   QWidget* parent = nullptr);

protected:
    double bandPosition(int band) const override;
    QString frequencyText(int band) const override;
    void afterRecall() override { Touch(); }
    // The band's attenuation in the slot's row of the model.
    virtual int16_t attenuation(int band) const = 0;
};

class Ctl20Ban : public GraphicEqPanel {
    Q_OBJECT
public:
    explicit Ctl20Ban(QWidget* parent = nullptr);

protected:
    int16_t attenuation(int band) const override;
    void storeBand(int band, double position) override;
};

class CtlEq : public GraphicEqPanel {
    Q_OBJECT
public:
    explicit CtlEq(QWidget* parent = nullptr);

protected:
    int16_t attenuation(int band) const override;
    void storeBand(int band, double position) override;
    bool showsInCoefficientDisplay() const override { return false; }
};

// The frequency text of a band at a bandwidth setting; settings outside 1..5 use the first column.
const char* GraphicBandText(int16_t bandwidthIndex, int band);

} // namespace panels
