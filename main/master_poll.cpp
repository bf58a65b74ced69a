// The poll tick that carries all traffic with the unit, the level meters and the link status.
#include "main/master_control.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "config/device_state.h"
#include "config/level_conversions.h"
#include "config/link_senders.h"
#include "device/configuration_under_way.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "main/frm_splash.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"
#include "settings/conversions.h"
#include "settings/dsp_limits.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

namespace master {

namespace {

// A spectrum request of the poll. A reply it collected whole leaves the link free and no failure
// counted; it counts as a reading of the trace the request asked for.
void pollSpectrum()
{
    const device::LinkState& link = device::Link();
    const bool awaited = link.PendingKind == device::PollKind::Spectrum;
    device::RequestSpectrumData();
    if (awaited && link.Connected && link.PendingKind == device::PollKind::None && link.PollFailures == 0)
        ++State().SpectrumReads[link.SpectrumToggle == 1 ? 1 : 0];
}

} // namespace

void MasterControl::EnableMainTimer(bool isEnabled)
{
    pollEnabled_ = isEnabled;
    if (isEnabled) {
        if (!tmrBargraph.isActive())
            tmrBargraph.start();
    } else {
        tmrBargraph.stop();
        switchedOffInTick_ = true;
    }
}

void MasterControl::tmrBargraph_Timer()
{
    if (!pollEnabled_)
        return;
    EnableMainTimer(false);
    switchedOffInTick_ = false;
    PollDevice();
    // Whoever switched the tick off during it (a firmware update, a shut-down) keeps it off.
    if (!switchedOffInTick_)
        EnableMainTimer(true);
}

void MasterControl::PollDevice()
{
    ShowOversizeWarning(AnyStageOversized());

    int16_t& countdown = config::RefreshCountdown();
    // A tick that runs inside a configuration only polls: what is pending goes out after its
    // end, from the finished model.
    const bool halfBuilt = device::ConfigurationIsUnderWay();
    if (countdown == 5 && !halfBuilt) {
        // The send clears the countdown first; an edit made while it waited set it again and
        // goes out with a later tick.
        config::SendDeviceConfig(0);
        return;
    }
    if (countdown == 0 || halfBuilt) {
        MasterState& st = State();
        const bool eqTurn = st.EqLceMonitor == -1 && PollToggle;
        bool flip = true;
        switch (st.DisplayMode) {
        case 1:
            if (eqTurn)
                device::RequestEQData();
            else
                device::RequestCoefData(static_cast<int16_t>(st.CoefDisplayFilter + 1), config::Device().StageLastTap,
                                        CoefBlockIndex, device::Status().CoefBuffer, device::Status().CoefRead);
            UpdateLevelBars();
            break;
        case 2:
            if (eqTurn)
                device::RequestEQData();
            else
                pollSpectrum();
            UpdateLevelBars();
            break;
        case 3:
            pollSpectrum();
            UpdateLevelBars();
            flip = false;
            break;
        case 4:
            device::RequestAsifSpectrumData();
            UpdateLevelBars();
            flip = false;
            break;
        default:
            if (eqTurn) {
                device::RequestEQData();
            } else {
                device::RequestBargraphData();
                UpdateLevelBars();
            }
            break;
        }
        // Complete exchanges alternate; a reply still awaited keeps the turn.
        if (flip && device::Link().PendingTicks == 0)
            PollToggle = !PollToggle;
        return;
    }
    countdown = static_cast<int16_t>(std::max(0, countdown - 1));
}

void MasterControl::UpdateLevelBars()
{
    device::StatusData& s = device::Status();
    const bool connected = device::Link().Connected != 0;
    auto show = [connected](int16_t& word, common::LevelBar* bar) {
        if (word <= 0 || !connected)
            word = 1;
        bar->setValue(config::DbToBarPosition(config::LevelToDb(word)));
    };
    show(s.InputLevelLeft, lbInputLeft);
    show(s.InputLevelRight, lbInputRight);
    const bool limiterOn = settings::Model().LimiterOn == 1;
    const int16_t threshold =
        config::DbToBarPosition(settings::GetLimiterThresholdDb(settings::Model().LimiterThreshold));
    for (common::LevelBar* bar : {lbInputLeft, lbInputRight}) {
        if (limiterOn) {
            bar->setMarkerStyle(0);
            bar->setMarkerValue(threshold);
        } else {
            bar->setMarkerStyle(5);
        }
    }
    show(s.OutputLevelLeft, lbOutputLeft);
    show(s.OutputLevelRight, lbOutputRight);
}

bool MasterControl::AnyStageOversized()
{
    const config::DspLimits& lim = config::Limits();
    for (int s = 1; s <= 6; ++s)
        if (lim.ExtraDspStages[s] > 0)
            return true;
    return false;
}

void MasterControl::ShowOversizeWarning(bool visible)
{
    lblOversizeFilters[0]->setVisible(visible);
    lblOversizeFilters[1]->setVisible(visible);
}

FrmSplash* MasterControl::splash() const
{
    return SplashForm.data();
}

void MasterControl::ShowLinkWait(const QString& text)
{
    if (SplashForm) {
        SplashForm->lblWaiting->setText(text);
        return;
    }
    if (unloaded_)
        return;
    if (text.isEmpty()) {
        // The link's own text at once: the status tick does not run while the link waits.
        LastLinkState.clear();
        ShowLinkState();
        return;
    }
    txtComInfo->setPlainText(text);
}

void MasterControl::tmrIcon_Timer()
{
    ShowLinkState();
    const int count = static_cast<int>(imglstInfoPics.size());
    const int next = LinkIconAnimating && infoPicTag_ < count ? infoPicTag_ + 1 : 1;
    pbxInfoPic->setPixmap(imglstInfoPics[next - 1]);
    infoPicTag_ = next;
}

void MasterControl::ShowLinkState()
{
    const settings::ConfigModel& m = settings::Model();
    // A unit that stopped answering while its port stays open is not shown as connected.
    const bool silent = iconTag_ == "1" && device::UnitSilent();
    // Also rebuilt when the port or rate changed, so the text never names an old port.
    if (iconTag_ != LastLinkState || silent != shownSilent_ || m.ComPort != shownComPort_ ||
        m.BaudIndex != shownBaudIndex_) {
        if (silent) {
            txtComInfo->setPlainText(device::NoReplyText);
            LinkIconAnimating = false;
        } else if (iconTag_ == "1") {
            txtComInfo->setPlainText(QString::fromStdString("Connected COM " + std::to_string(m.ComPort) + " " +
                                                            device::BaudRateText(m.BaudIndex) + " Baud"));
            LinkIconAnimating = true;
        } else if (iconTag_ == "2") {
            txtComInfo->setPlainText(QString::fromStdString("COM " + std::to_string(m.ComPort) + " is closed"));
            LinkIconAnimating = false;
        }
        shownSilent_ = silent;
        shownComPort_ = m.ComPort;
        shownBaudIndex_ = m.BaudIndex;
    }
    LastLinkState = iconTag_;
}

} // namespace master
