// The configuration windows of the multiple notch (CtlMNotch) and multiple slot (CtlMSlot)
// stages, whose taps the program designs itself. Up to 16 bands, each a centre frequency (0 =
// off) and a width in transform bins, and one depth shared by both windows. Band moves change
// only the model; Build designs and sends the stage at once, and so does every way out of the
// window when a band changed since the last Build or load. The depth follows the frame's rule.
#pragma once

#include "panels/fixed/config_window.h"
#include "settings/config_model.h"

#include <QString>
#include <array>

class QGroupBox;

namespace common {
class GraphicButton;
class NumericBox;
class Slider;
} // namespace common

namespace panels {

class MultiBandPanel : public ConfigWindow {
    Q_OBJECT

public:
    static constexpr int Bands = 16;
    using BandArray = settings::PerStageOf<int16_t, 1, 16>;

    struct Variant {
        const char* name;
        const char* caption;
        const char* bandCaption;  // followed by the band number
        const char* depthCaption;
        BandArray settings::ConfigModel::*frequency;
        BandArray settings::ConfigModel::*width;
    };

    struct Band {
        QGroupBox* fraControl;
        common::Slider* sldrFreq;
        common::NumericBox* txtFreq;
        common::Slider* sldrWidth;
        common::NumericBox* txtWidth;
    };

    explicit MultiBandPanel(const Variant& variant, QWidget* parent = nullptr);

    std::array<Band, Bands> bands;
    common::Slider* sldrAtten;
    common::NumericBox* txtAtten;
    common::GraphicButton* btnDTMF;
    common::GraphicButton* btnBuild;
    common::GraphicButton* btnDestroy;

    void btnBuild_Click();
    void btnDestroy_Click();
    void btnDTMF_Click();

protected:
    void LoadControls() override;
    // A way out with bands the unit does not run yet builds them.
    void UnloadControls() override;

private:
    void buildBand(int i);
    void buildDepth();
    common::GraphicButton* addButton(const char* name, const char* caption, QPoint at, int width);
    void storeFrequency(int i);
    void storeWidth(int i);
    void commitFrequency(int i);
    void commitWidth(int i);
    void sldrAtten_Change(double position);
    void commitDepth();
    QString frequencyText(int i) const;
    QString widthText(int i) const;
    QString depthText() const;
    int16_t& frequency(int i) const;
    int16_t& width(int i) const;
    int16_t& depth() const;
    // Designs and sends the stage's taps from the bands now.
    void sendBands();
    void rememberBands();
    bool bandsChanged() const;

    Variant variant_;
    // The bands as the last Build or load left them.
    std::array<int16_t, Bands> builtFrequency_{};
    std::array<int16_t, Bands> builtWidth_{};
};

class CtlMNotch : public MultiBandPanel {
    Q_OBJECT
public:
    explicit CtlMNotch(QWidget* parent = nullptr);
};

class CtlMSlot : public MultiBandPanel {
    Q_OBJECT
public:
    explicit CtlMSlot(QWidget* parent = nullptr);
};

// Width text in Hz of w transform bins at sample rate fs, and the width slider position
// (unclamped) for a typed width in Hz; widths of 0 Hz or less count as 1 Hz.
QString BinWidthText(int16_t w, float fs);
double WidthPositionForHz(double hz, float fs);

} // namespace panels
