// The stage frames: lists, stage-count options, block buttons and input level controls, filled
// from the configuration model and writing every edit back to it for the next poll tick.
#include "main/master_control.h"

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/broadband.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "config/dsp_fit.h"
#include "config/kept_filters.h"
#include "config/link_senders.h"
#include "config/stage_coefs.h"
#include "config/stage_mapping.h"
#include "device/configuration_under_way.h"
#include "device/link_state.h"
#include "main/type_names.h"
#include "panels/fixed/master_state.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"
#include "settings/noise_params.h"
#include "settings/setup_file.h"
#include "settings/stage_use.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>
#include <optional>

namespace master {

namespace {

settings::ConfigModel& model()
{
    return settings::Model();
}

bool loadingSetup()
{
    return settings::LoadingSetup != 0;
}

void markEdited()
{
    config::RefreshCountdown() = 5;
}

void flagAllStages()
{
    config::FlagAllStagesChanged(config::Device());
}

int16_t buttonValue(const common::GraphicButton* b)
{
    return b->Value() != 0 ? 1 : 0;
}

// The level box text of a slider position: (position - 192) / 2 dB, "+" above 0 dB, "0" at 0 dB.
// The whole position a level slider stands at; a drag may leave it between two, and a half
// goes to the even one.
int levelPosition(const common::Slider& slider) { return common::saturateToInt16(slider.Position()); }

QString levelText(int position)
{
    if (position == 192)
        return "0";
    const QString dB = QString::number((position - 192) / 2.0, 'f', 1);
    return position > 192 ? "+" + dB : dB;
}

// A level box entry in dB; the box shows "+" before levels above 0 dB.
std::optional<double> parseLevel(const QString& text)
{
    std::string t = text.trimmed().toStdString();
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    return common::parseDouble(t);
}

// Hourglass for the length of a handler.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A user's type change: the new type's window loads hidden for the stage, as the recompute of a
// full configuration loads it, so its rules hold before the unit gets the values.
void applyWindowRules(MasterControl& w, StageKind kind, int slot)
{
    if (Hooks().recomputeStage)
        Hooks().recomputeStage(w, kind, slot);
}

template <class Names> void fill(QComboBox* list, const Names& names)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (const char* name : names)
        list->addItem(name);
}

} // namespace

void MasterControl::LoadFilterTypeLists()
{
    for (int n = 1; n <= 6; ++n)
        fill(cmbFilter[n], FilterTypeNames);
    for (int n = 1; n <= 2; ++n) {
        fill(cmbEq[n], EqTypeNames);
        fill(cmbBroadband[n], BbTypeNames);
    }
    fill(cmbBandwidth, BandwidthNames);
    fill(cmbConfig, ChannelConfigNames);
}

void MasterControl::ConfigMasterControl()
{
    // The recompute pauses between stages with the model half way.
    const device::ConfigurationUnderWay underWay;
    ConfigSystemControls();
    ConfigStageSelectors();
    if (Hooks().recomputeStages)
        Hooks().recomputeStages(*this);
    // Shown at once, not only by the next poll tick, which does not run without a link.
    ShowOversizeWarning(AnyStageOversized());
}

void MasterControl::ConfigSystemControls()
{
    settings::ConfigModel& m = model();
    for (int i = 0; i <= 1; ++i) {
        // Position first, then the range: the old range never clips the stored position.
        const int16_t stored = m.InputLevelPos[i];
        sldrLevel[i]->setPosition(stored);
        sldrLevel[i]->setPositionMin(96);
        sldrLevel[i]->setPositionMax(255);
        txtGain[i]->setText(levelText(levelPosition(*sldrLevel[i])));
    }
    btnLimiter->setValue(m.LimiterOn == 1 ? 1 : 0);
    btnIhpf->setValue(m.InputHpfOn == 1 ? 1 : 0);
    btnOhpf->setValue(m.OutputHpfOn == 1 ? 1 : 0);
    btnAgc->setValue(m.AgcOn == 1 ? 1 : 0);
    // With adaptation off the adapt buttons are disabled but still show the stages' states.
    const bool adapt = m.AdaptEnabled != 0;
    btnAdaptEnabled->setValue(adapt ? 1 : 0);
    for (int n = 1; n <= 6; ++n) {
        btnFilterAdapt[n]->setEnabled(adapt);
        btnFilterAdapt[n]->setValue(m.StageAdapt[n] == 1 ? 1 : 0);
    }
    const bool levelControls = m.LevelControlMode != 1;
    mnuLevelControls->setChecked(levelControls);
    EnableLevelControls(levelControls);
    mnuChannelSwap->setChecked(m.ChannelSwap == 1);
    lblSwap->setVisible(m.ChannelSwap == 1);
    btnProcEnabled->setValue(m.ProcEnabled == 1 ? 1 : 0);
    EnableStageButtons(m.ProcEnabled == 1);
}

void MasterControl::EnableStageButtons(bool enabled)
{
    settings::ConfigModel& m = model();
    m.ProcEnabled = enabled ? 1 : 0;
    // Disabled buttons show the model too: a stage stays on while processing is off.
    auto set = [enabled](common::GraphicButton* b, int16_t on) {
        b->setEnabled(enabled);
        b->setValue(on == 1 ? 1 : 0);
    };
    for (int n = 1; n <= 6; ++n)
        set(btnFilterActive[n], m.StageActive[n]);
    for (int n = 1; n <= 2; ++n) {
        set(btnBroadbandActive[n], m.BbActive[n]);
        set(btnEqActive[n], m.EqActive[n]);
    }
    set(btnIhpf, m.InputHpfOn);
    set(btnOhpf, m.OutputHpfOn);
    set(btnAgc, m.AgcOn);
}

void MasterControl::setListIndexQuietly(QComboBox* list, int index)
{
    list->setEnabled(false);
    list->setCurrentIndex(index);
}

void MasterControl::ConfigStageSelectors()
{
    const settings::ConfigModel& m = model();
    for (int n = 1; n <= 6; ++n) {
        setListIndexQuietly(cmbFilter[n], m.StageType[n]);
        ConfigureFilterStageButtons(n);
        cmbFilter[n]->setEnabled(true);
    }
    for (int n = 1; n <= 2; ++n) {
        setListIndexQuietly(cmbEq[n], m.EqType[n]);
        cmbEq[n]->setEnabled(true);
    }
    for (int n = 1; n <= 2; ++n) {
        setListIndexQuietly(cmbBroadband[n], m.BbType[n]);
        cmbBroadband[n]->setEnabled(true);
    }
    ShowBandwidthAndConfig(m.BandwidthIndex, m.ChannelConfig);
}

void MasterControl::ShowBandwidthAndConfig(int bandwidthIndex, int channelConfig)
{
    MasterState& st = State();
    const int16_t events = st.EventsEnabled;
    st.EventsEnabled = 0;
    cmbConfig->setCurrentIndex(channelConfig);
    cmbBandwidth->setCurrentIndex(bandwidthIndex);
    st.EventsEnabled = events;
}

void MasterControl::ConfigureFilterStageButtons(int stage)
{
    const bool adaptive = config::IsAdaptiveType(model().StageType[stage]);
    btnFilterClear[stage]->setVisible(adaptive);
    btnFilterAdapt[stage]->setVisible(adaptive);
}

void MasterControl::ConfigureStages()
{
    const settings::ConfigModel& m = model();
    MasterState& st = State();
    st.EventsEnabled = 0;
    const int maxFilters = config::Limits().MaxFilters;
    for (int i = 0; i <= 5; ++i)
        optNumFilters[i]->setEnabled(i <= maxFilters - 1);
    if (m.NumFilters >= 1 && m.NumFilters <= 6)
        optNumFilters[m.NumFilters - 1]->setChecked(true);
    st.EventsEnabled = -1;
}

void MasterControl::ConfigureBlocks()
{
    if (specDisplay_)
        specDisplay_->Initialize();
    if (coeffDisplay_)
        coeffDisplay_->Initialize();
    const settings::ConfigModel& m = model();
    const int16_t mode = m.ChannelConfig == 1 || m.ChannelConfig == 2 ? m.ChannelConfig : 0;
    auto show = [](QGroupBox* f, bool visible, const char* caption) {
        f->setTitle(caption);
        f->setVisible(visible);
    };
    static const char* const monoStages[6] = {"Filter 1", "Filter 2", "Filter 3", "Filter 4", "Filter 5", "Filter 6"};
    static const char* const linkedStages[6] = {"Left/Right Filter 1", "Left/Right Filter 2", "Left/Right Filter 3",
                                                "Not Available",       "Not Available",       "Not Available"};
    static const char* const independentStages[6] = {"Left Filter 1",  "Left Filter 2",  "Left Filter 3",
                                                      "Right Filter 1", "Right Filter 2", "Right Filter 3"};
    switch (mode) {
    case 1:
        show(fraEq[1], true, "Left/Right EQ");
        show(fraEq[2], false, "Not Available");
        show(fraBroadband[1], true, "Left/Right Filter");
        show(fraBroadband[2], false, "Not Available");
        break;
    case 2:
        show(fraEq[1], true, "Left Equalizer");
        show(fraEq[2], true, "Right Equalizer");
        show(fraBroadband[1], true, "Left Filter");
        show(fraBroadband[2], true, "Right Filter");
        break;
    default:
        show(fraEq[1], true, "Equalizer");
        show(fraEq[2], false, "Not Available");
        show(fraBroadband[1], true, "Filter");
        show(fraBroadband[2], false, "Not Available");
        break;
    }
    const char* const* captions = mode == 1 ? linkedStages : mode == 2 ? independentStages : monoStages;
    for (int n = 1; n <= 6; ++n) {
        const bool visible = mode == 2 && n > 3 ? n - 3 <= m.NumFilters : n <= m.NumFilters;
        show(fraStage[n], visible, captions[n - 1]);
    }
    lbOutputRight->setVisible(mode != 0);
    lblRightOut->setVisible(mode != 0);
}

void MasterControl::ReconfigureSystem()
{
    config::ConfigureDevice(false);
    ConfigureStages();
}

void MasterControl::cmbFilter_Click(int n)
{
    settings::ConfigModel& m = model();
    config::DeviceState& dev = config::Device();
    if (!cmbFilter[n]->isEnabled() || cmbFilter[n]->currentIndex() < 0)
        return;
    BusyCursor busy;
    const int16_t type = static_cast<int16_t>(cmbFilter[n]->currentIndex());
    // A refit clears every adaptive filter on the unit: only worth it when DSP stages move. In
    // stereo the extras belong to the pair, whichever of its stages needs them.
    const bool fitMoves = !loadingSetup() && config::TypeChangeMovesFit(m, config::Limits(), n, type);
    m.StageType[n] = type;
    ConfigureFilterStageButtons(n);
    switch (type) {
    case settings::ftMultipleNotch:
    case settings::ftMultipleSlot:
        if (!loadingSetup())
            for (int b = 1; b <= 16; ++b) {
                m.MNotchFreq(n, b) = 0;
                m.MNotchWidth(n, b) = 0;
                m.MSlotFreq(n, b) = 0;
                m.MSlotWidth(n, b) = 0;
            }
        m.BlockAtten[n] = 32767;
        break;
    case settings::ftSpectralInverse:
        if (!loadingSetup())
            for (int k = 0; k <= 512; ++k)
                m.SifCurve(n, k) = 0;
        m.BlockAtten[n] = 32767;
        m.BlockOutputGain[n] = 16;
        break;
    case settings::ftHiResGraphic:
        if (!loadingSetup())
            for (int k = 0; k <= 512; ++k)
                m.HiResCurve(n, k) = 0;
        break;
    default: break;
    }
    if (!loadingSetup()) {
        // The unit's filter of the old type is gone, also where the fit runs without a clear.
        config::FilterDropped(m, static_cast<int16_t>(n), !fitMoves);
        if (fitMoves) {
            // The new window's rules hold from the refit's send on; an adaptive window's limits
            // come from the refit, whose recompute loads it.
            if (!config::IsAdaptiveType(type))
                applyWindowRules(*this, StageKind::General, n);
            // The freed or needed DSP stages are shared out again.
            MasterState& st = State();
            const int16_t mode = st.DisplayMode;
            st.DisplayMode = 0;
            config::ConfigureDevice(true);
            st.DisplayMode = mode;
        } else {
            flagAllStages();
            // A program-designed type is designed from its reset data at once, as a full
            // configuration would: the resized block holds no filter of its own.
            dev.BuildRequested[n] = config::IsPcDesignedType(type) ? -1 : 0;
            applyWindowRules(*this, StageKind::General, n);
        }
    }
    markEdited();
    dev.CoefDisplayStale = -1;
}

void MasterControl::cmbEq_Click(int n)
{
    if (!cmbEq[n]->isEnabled() || cmbEq[n]->currentIndex() < 0)
        return;
    settings::ConfigModel& m = model();
    m.EqType[n] = static_cast<int16_t>(cmbEq[n]->currentIndex());
    config::Device().EqChanged[n] = -1;
    if (!loadingSetup()) {
        for (int k = 0; k <= 128; ++k)
            m.SpectralCurve(n, k) = 0;
        applyWindowRules(*this, StageKind::Equalizer, n);
    }
    if (n == 1)
        config::LinkEqualiserCompressor(m);
    markEdited();
}

void MasterControl::cmbBroadband_Click(int n)
{
    if (!cmbBroadband[n]->isEnabled() || cmbBroadband[n]->currentIndex() < 0)
        return;
    settings::ConfigModel& m = model();
    config::DeviceState& dev = config::Device();
    config::DeviceShadow& old = config::Shadow();
    const int16_t type = static_cast<int16_t>(cmbBroadband[n]->currentIndex());
    m.BbType[n] = type;
    dev.BroadbandChanged[n] = -1;
    if (!loadingSetup()) {
        dev.BroadbandClear[n] = -1;
        flagAllStages();
        config::InvalidateBroadbandStage(dev, old, n);
        if (m.ChannelConfig == settings::cmStereoLinked) {
            dev.BroadbandClear[2] = -1;
            config::InvalidateBroadbandStage(dev, old, 2);
        }
        switch (type) {
        case settings::bbNoiseReducer:
        case settings::bbNoiseEq:
            for (int b = 0; b <= 19; ++b)
                m.NoiseEqReduction(n, b) = type == settings::bbNoiseReducer ? 1.0f : 0.0f;
            settings::DefaultNoiseParams(m.BroadbandParams[n], m.BandwidthIndex);
            m.BlockAtten[n + 6] = 32767;
            m.BlockOutputGain[n + 6] = 16;
            break;
        case settings::bbAsif:
            settings::DefaultAsifSettings(m.Asif[n], m);
            m.BlockAtten[n + 6] = 32767;
            m.BlockOutputGain[n + 6] = 16;
            for (int k = 0; k <= 460; ++k)
                m.AsifCustomCurve(n, k) = 0;
            break;
        default: break;
        }
        // The new filter starts from the unit's clear: a new ASIF holds the cleared solution.
        config::AskBroadbandClear(m, dev, n);
        applyWindowRules(*this, StageKind::Broadband, n);
    }
    markEdited();
}

void MasterControl::cmbBandwidth_Click()
{
    if (State().EventsEnabled == 0 || cmbBandwidth->currentIndex() < 0)
        return;
    model().BandwidthIndex = static_cast<int16_t>(cmbBandwidth->currentIndex());
    ReconfigureSystem();
}

// The stereo mode and the stage count change the stages in use through one step, which keeps
// what the stages leaving use learned and gives the returning ones their filters.
void MasterControl::changeStagesInUse(int16_t mode, int16_t count)
{
    const int16_t before = model().ChannelConfig;
    const bool pass = mode != before && !(before == settings::cmStereoLinked && mode == settings::cmStereoIndependent);
    config::SendContext ctx = config::ProgramContext();
    config::ChangeStagesInUse(ctx, mode, count, device::Status().StatusBit9 != 0);
    // After the pass the stage-count buttons follow the new limits.
    if (pass)
        ConfigureStages();
}

void MasterControl::cmbConfig_Click()
{
    if (State().EventsEnabled == 0 || cmbConfig->currentIndex() < 0)
        return;
    // The routing and AGC commands go again.
    config::Shadow().OldProcEnabled.reset();
    changeStagesInUse(static_cast<int16_t>(cmbConfig->currentIndex()), model().NumFilters);
}

void MasterControl::optNumFilters_Click(int i)
{
    if (State().EventsEnabled == 0)
        return;
    changeStagesInUse(model().ChannelConfig, static_cast<int16_t>(i + 1));
}

void MasterControl::btnFilterActive_Click(int n)
{
    model().StageActive[n] = buttonValue(btnFilterActive[n]);
    flagAllStages();
    markEdited();
}

void MasterControl::btnFilterAdapt_Click(int n)
{
    model().StageAdapt[n] = buttonValue(btnFilterAdapt[n]);
    flagAllStages();
    markEdited();
}

void MasterControl::btnFilterClear_Click(int n)
{
    config::FilterDropped(model(), static_cast<int16_t>(n), true);
    flagAllStages();
    markEdited();
}

void MasterControl::btnBroadbandActive_Click(int n)
{
    model().BbActive[n] = buttonValue(btnBroadbandActive[n]);
    config::Device().BroadbandChanged[n] = -1;
    flagAllStages();
    markEdited();
}

void MasterControl::btnEqActive_Click(int n)
{
    settings::ConfigModel& m = model();
    m.EqActive[n] = buttonValue(btnEqActive[n]);
    // In Stereo Linked equaliser 2 follows only a changed equaliser 1.
    if (n == 1 && m.ChannelConfig == settings::cmStereoLinked)
        config::Device().EqChanged[1] = -1;
    flagAllStages();
    markEdited();
}

void MasterControl::btnLimiter_Click()
{
    model().LimiterOn = buttonValue(btnLimiter);
    markEdited();
}

void MasterControl::btnIhpf_Click()
{
    model().InputHpfOn = buttonValue(btnIhpf);
    markEdited();
}

void MasterControl::btnOhpf_Click()
{
    model().OutputHpfOn = buttonValue(btnOhpf);
    markEdited();
}

void MasterControl::btnAgc_Click()
{
    model().AgcOn = buttonValue(btnAgc);
    markEdited();
}

void MasterControl::btnProcEnabled_Click()
{
    const int16_t on = buttonValue(btnProcEnabled);
    model().ProcEnabled = on;
    EnableStageButtons(on == 1);
    flagAllStages();
    markEdited();
}

void MasterControl::btnAdaptEnabled_Click()
{
    settings::ConfigModel& m = model();
    const bool adapt = btnAdaptEnabled->Value() != 0;
    m.AdaptEnabled = adapt ? 1 : 0;
    for (int n = 1; n <= 6; ++n) {
        btnFilterAdapt[n]->setEnabled(adapt);
        btnFilterAdapt[n]->setValue(m.StageAdapt[n] != 0 ? 1 : 0);
    }
    markEdited();
}

void MasterControl::btnClearAll_Click()
{
    const settings::ConfigModel& m = model();
    for (int n = 1; n <= 6; ++n)
        if (config::IsAdaptiveType(m.StageType[n]))
            btnFilterClear[n]->Click();
    for (int b = 1; b <= 2; ++b)
        config::AskBroadbandClear(model(), config::Device(), b);
    markEdited();
}

void MasterControl::sldrLevel_Change(int i)
{
    const int position = levelPosition(*sldrLevel[i]);
    model().InputLevelPos[i] = static_cast<int16_t>(position);
    txtGain[i]->setText(levelText(position));
    markEdited();
}

QString MasterControl::levelShown(int i) const
{
    return levelText(levelPosition(*sldrLevel[i]));
}

// The box then shows the slider's level (the box's stored text), also where the slider did not
// move: at its end, or for an entry that rounds to where it stands.
void MasterControl::txtGain_LostFocus(int i)
{
    const std::optional<double> dB = parseLevel(txtGain[i]->text());
    if (!dB) {
        // Text that is not a number leaves the level as it is.
        txtGain[i]->setText(levelShown(i));
        return;
    }
    double position = common::roundEven(*dB * 2.0) + 192.0;
    common::ClampDouble(position, 96.0, 255.0);
    sldrLevel[i]->setPosition(position);
}

void MasterControl::btnZeroInputLevel_Click(int i)
{
    sldrLevel[i]->setPosition(192);
}

void MasterControl::EnableLevelControls(bool enabled)
{
    for (int i = 0; i <= 1; ++i) {
        sldrLevel[i]->setEnabled(enabled);
        btnZeroInputLevel[i]->setEnabled(enabled);
        txtGain[i]->setEnabled(enabled);
        sldrLevel[i]->setPointerColor(enabled ? 0x800000 : 0xC0C0C0);
    }
    lblGain->setVisible(enabled);
}

void MasterControl::mnuLevelControls_Click()
{
    settings::ConfigModel& m = model();
    m.LevelControlMode = m.LevelControlMode == 1 ? 0 : 1;
    const bool enabled = m.LevelControlMode == 0;
    mnuLevelControls->setChecked(enabled);
    EnableLevelControls(enabled);
    config::Shadow().OldInputLevelPos[0].reset();
    config::Shadow().OldInputLevelPos[1].reset();
    markEdited();
}

void MasterControl::mnuChannelSwap_Click()
{
    settings::ConfigModel& m = model();
    m.ChannelSwap = m.ChannelSwap == 1 ? 0 : 1;
    mnuChannelSwap->setChecked(m.ChannelSwap == 1);
    lblSwap->setVisible(m.ChannelSwap == 1);
    markEdited();
}

} // namespace master
