// The windows that set 20 frequency bands with vertical sliders side by side, band 0 at the left:
// the 20-band graphic equalisers (whole dB of attenuation, 0..40) and the noise EQ (fractions of
// reduction, 0..1). Only moves made by the user store a band, so loading stores nothing. A link
// mode moves every band by the step of the moved one; the band buttons reshape all bands at once;
// the bands can be kept in a per-filter settings file. Every edit but Maximize switches an
// inactive stage on.
#pragma once

#include "panels/fixed/config_window.h"

#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;

namespace common {
class Slider;
}

namespace panels {

inline constexpr int BandCount = 20;

class BandSliderPanel : public ConfigWindow {
    Q_OBJECT

public:
    struct Variant {
        const char* name;
        const char* caption;
        SlotKind kind;
        QSize size;               // twips
        int16_t settingsKind;     // IndivSettingsType of Store and Recall
        bool fractions;           // bands hold fractions 0..1 (shown in %) instead of whole dB 0..40
        const char* gainLabel;    // control names of the band's value and frequency labels
        const char* freqLabel;
        QRect bandArea;           // twips: where the band controls lie
    };

    explicit BandSliderPanel(const Variant& variant, QWidget* parent = nullptr);

    std::array<common::Slider*, BandCount> sldrGain{};
    std::array<QLabel*, BandCount> gainLabel{};
    std::array<QLabel*, BandCount> freqLabel{};
    QCheckBox* chkLinkSliders = nullptr;
    common::GraphicButton* btnZero = nullptr;
    common::GraphicButton* btnReduce = nullptr;  // the 20-band windows only
    common::GraphicButton* btnNormalize = nullptr;
    common::GraphicButton* btnStore = nullptr;
    common::GraphicButton* btnRecall = nullptr;
    common::GraphicButton* btnMaximize = nullptr;

protected:
    void LoadControls() override;

    // The band's slider position for its model value, and the store of a position into the model.
    virtual double bandPosition(int band) const = 0;
    virtual void storeBand(int band, double position) = 0;
    virtual QString frequencyText(int band) const = 0;
    // The end of a completed recall, after the window has shown the recalled values again.
    virtual void afterRecall() = 0;

    // Shows, remembers, stores and marks one band.
    void UpdateBand(int band);

private:
    void buildBands(const QRect& area);
    void buildBandButtons(const QRect& area);
    QString gainText(double position) const;
    double remembered(double position) const;

    void sldrGain_UserChange(int band);
    void btnZero_Click();
    void btnReduce_Click();
    void btnNormalize_Click();
    void btnMaximize_Click();
    void btnStore_Click();
    void btnRecall_Click();

    Variant variant_;
    // Each band's position as last stored (whole dB, or the fraction's position unrounded); the
    // link mode measures a move against it.
    std::array<double, BandCount> LastPosition{};
    bool LoadingBands = false;
};

} // namespace panels
