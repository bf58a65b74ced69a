// The windows of the two general stage types whose filter the unit adapts itself: Ctl1CH
// ("1-Channel Adaptive", type 1) and Ctl2CH ("Reference Canceller", type 0). One design: the
// variant row holds everything in which they differ. Beside the settings the window meters the
// stage's block, marks the adaptation threshold on the bar and shows whether the unit adapts.
#pragma once

#include <QTimer>
#include <vector>

#include "panels/fixed/config_window.h"

class QGroupBox;
class QLabel;
class QRadioButton;

namespace common {
class LevelBar;
class NumericBox;
class Slider;
} // namespace common

namespace panels {

// A general adaptive stage's filter size changed: the unit clears the stage's filter and the
// coefficient display starts again. With mark, the change is sent on the main tick's third tick,
// which leaves the unit time to settle.
void FilterSizeChanged(int stage, bool mark);

// The stage values a variant edits.
struct AdaptiveValues {
    settings::PerStage<int16_t> settings::ConfigModel::*filterSize;
    settings::PerStage<int16_t> settings::ConfigModel::*mu;
    settings::PerStage<int16_t> settings::ConfigModel::*span;
    settings::PerStage<int16_t> settings::ConfigModel::*autoNormalize;
    settings::PerStage<int16_t> settings::ConfigModel::*procOutput;
    settings::PerStage<int16_t> settings::ConfigModel::*condition;
    settings::PerStage<int16_t> settings::ConfigModel::*threshold;
};

struct AdaptiveVariant {
    const char* name;
    const char* caption;
    AdaptiveValues values;
    int conditions;              // options offered: 5 or 7
    const char* spanCaption;     // "Prediction Span" or "Delay"
    bool referenceCanceller;     // "Delay Channel" group, RefSecondChannel, its load order
    std::vector<const char*> scale;  // meter scale labels, top to bottom
    int markerWidth;             // 0: the bar's default
    int16_t memoryType;          // individual settings type of Store and Recall
    QSize size;                  // twips
};

class AdaptivePanel : public ConfigWindow {
    Q_OBJECT

public:
    explicit AdaptivePanel(const AdaptiveVariant& variant, QWidget* parent = nullptr);

    // Loads every control from the stage's values; whether the changes loading causes are marked.
    void InitControls(bool shouldUpdate);

    std::vector<QRadioButton*> AdaptSelect;
    std::vector<QRadioButton*> ProcessOutput;
    std::vector<QRadioButton*> DelayChan;  // Ctl2CH only
    common::NumericBox* txtThresh = nullptr;
    common::Slider* sldrThresh = nullptr;
    QLabel* lblThreshold = nullptr;
    QLabel* lblThreshVal = nullptr;
    QLabel* lblInput = nullptr;
    common::LevelBar* lbInput = nullptr;
    std::vector<QLabel*> lblThreshBargraph;
    QLabel* imgLedOn = nullptr;
    QLabel* imgLedOff = nullptr;
    common::NumericBox* txtPredSpan = nullptr;
    common::NumericBox* txtPredSpanTime = nullptr;
    common::Slider* sldrPredSpan = nullptr;
    QGroupBox* fraFilterSize = nullptr;
    common::NumericBox* txtTaps = nullptr;
    common::NumericBox* txtTapsTime = nullptr;
    common::Slider* sldrTaps = nullptr;
    common::GraphicButton* btnAdjustMaximum = nullptr;
    common::NumericBox* txtAdapt = nullptr;
    common::Slider* sldrAdapt = nullptr;
    common::GraphicButton* btnAutoNormalize = nullptr;
    common::GraphicButton* btnStore = nullptr;
    common::GraphicButton* btnRecall = nullptr;
    common::GraphicButton* btnAdapt = nullptr;
    common::GraphicButton* btnClear = nullptr;
    QTimer tmrInputLevel;

    // One meter tick: level bar and adapting light from the unit's words.
    void tmrInputLevel_Timer();

protected:
    void LoadControls() override { InitControls(true); }
    void UnloadControls() override { tmrInputLevel.stop(); }
    void Activated() override { tmrInputLevel.start(); }

private:
    void buildCondition();
    void buildSpan(int top);
    void buildDelayChannel(int top);
    void buildFilterSize(int top);
    void buildAdaptRate();
    void buildProcessorOutput();
    void buildButtons();
    std::vector<QRadioButton*> addOptions(QGroupBox* frame, const char* name, const std::vector<const char*>& captions,
                                          void (AdaptivePanel::*handler)(int));

    int16_t& value(settings::PerStage<int16_t> settings::ConfigModel::*array) const { return element(array); }
    void mark(int16_t countdown = 5);

    void AdaptSelect_Click(int index);
    void ShowLevelSource(int condition);
    void EnableThreshold(bool enabled);
    void sldrThresh_Change(double position);
    void txtThresh_Commit();
    void sldrTaps_Change(double position);
    void showTaps();
    void txtTaps_Commit();
    void txtTapsTime_Commit();
    void sldrPredSpan_Change(double position);
    void showSpan();
    void txtPredSpan_Commit();
    void txtPredSpanTime_Commit();
    void sldrAdapt_Change(double position);
    void txtAdapt_Commit();
    void btnAutoNormalize_Click();
    void ProcessOutput_Click(int index);
    void DelayChan_Click(int index);
    void btnAdapt_Click();
    void btnClear_Click();
    void btnAdjustMaximum_Click();
    void btnStore_Click();
    void btnRecall_Click();

    const AdaptiveVariant& variant_;
    bool ShouldUpdate = false;
    bool TapsChanging = false;
    int16_t tapsAtPress_ = 0;  // the stored size when the mouse took the size slider
};

class Ctl1CH : public AdaptivePanel {
    Q_OBJECT

public:
    explicit Ctl1CH(QWidget* parent = nullptr);
};

class Ctl2CH : public AdaptivePanel {
    Q_OBJECT

public:
    explicit Ctl2CH(QWidget* parent = nullptr);
};

} // namespace panels
