/*
 * MasterServices hands the device link and the device configuration the parts of the main window
 * they use: poll timer, status icon tag, connect menus, display mode, wait text, busy cursor and
 * the stage frame rebuilds, each forwarded to the window or its shared state. InstalledServices
 * puts one in place for the window's life and restores what was installed before.
 */
#include "main/master_services.h"

#include "common/widgets/graphic_button.h"
#include "config/link_senders.h"
#include "config/indiv_readbacks.h"
#include "device/polls.h"
#include "main/master_control.h"
#include "panels/fixed/master_state.h"
#include "settings/file_dialog_controller.h"

#include <QAction>
#include <QApplication>

namespace master {

MasterServices::MasterServices(MasterControl& window)
    : w_(window), busyLook_([this] {
          shownWait_.clear();
          w_.ShowLinkWait({});
      })
{
}

void MasterServices::setPollTimerEnabled(bool enabled)
{
    w_.EnableMainTimer(enabled);
}

bool MasterServices::pollTimerEnabled() const
{
    return w_.mainTimerEnabled();
}

int MasterServices::pollTimerInterval() const
{
    return w_.tmrBargraph.interval();
}

void MasterServices::setStatusIconTag(const std::string& tag)
{
    w_.setIconTag(tag);
}

std::string MasterServices::statusIconTag() const
{
    return w_.iconTag();
}

void MasterServices::setConnectMenuEnabled(bool enabled)
{
    w_.mnuConnect->setEnabled(enabled);
}

void MasterServices::setDisconnectMenuEnabled(bool enabled)
{
    w_.mnuDisconnect->setEnabled(enabled);
}

std::string MasterServices::comMenuCaption(int port) const
{
    // Only menu entries 1 to 9 are read; any other port gets a caption built from its number, e.g.
    // 12 gives "COM12".
    if (port < 1 || port > 9)
        return "COM" + std::to_string(port);
    return w_.mnuComSelect[port]->text().toStdString();
}

void MasterServices::setDisplayMode(int16_t mode)
{
    State().DisplayMode = mode;
}

int16_t MasterServices::displayMode() const
{
    return State().DisplayMode;
}

int16_t MasterServices::currentBroadband() const
{
    return State().CurrentBroadband;
}

void MasterServices::hideDisplayWindows()
{
    // The visualisation toggles go up with their windows, so that the next click shows one again.
    for (common::GraphicButton* toggle : {w_.btnCoeffDisplay, w_.btnSpecAnalyzer})
        toggle->setValue(0);
    if (DisplayWindow* spectrum = w_.SpecDisplay())
        spectrum->HideAndStop();
    if (DisplayWindow* coef = w_.CoeffDisplay())
        coef->HideAndStop();
}

void MasterServices::doEvents()
{
    QCoreApplication::processEvents();
}

void MasterServices::linkWaitBusy(const std::string& waitingFor)
{
    // The wait text is repainted only when the try changes, but the busy look is renewed on every
    // call.
    if (waitingFor != shownWait_) {
        shownWait_ = waitingFor;
        w_.ShowLinkWait(QString::fromStdString(waitingFor));
    }
    busyLook_.busy();
}

void MasterServices::linkWaitEnded()
{
    busyLook_.ended();
}

void MasterServices::CoefDisplayInitialize()
{
    if (DisplayWindow* coef = w_.CoeffDisplay())
        coef->Initialize();
}

void MasterServices::CoefDisplayFollowSize()
{
    if (DisplayWindow* coef = w_.CoeffDisplay())
        coef->FollowFilterSize();
}

void MasterServices::SetBusyCursor(bool busy)
{
    if (busy) {
        // Each call stacks one more override cursor; the release below pops them all.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Back to the normal pointer, however many hourglasses were asked for.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void MasterServices::ShowBandwidthAndConfig(int bandwidthIndex, int channelConfig)
{
    // The window's method restores the flag it found, which is now 0, so list events stay off
    // after this call returns.
    State().EventsEnabled = 0;
    w_.ShowBandwidthAndConfig(bandwidthIndex, channelConfig);
}

void MasterServices::ConfigureStages()
{
    w_.ConfigureStages();
}

void MasterServices::ConfigureBlocks()
{
    w_.ConfigureBlocks();
}

void MasterServices::ConfigMasterControl()
{
    w_.ConfigMasterControl();
}

// services_ is declared first, so it exists before its address goes to the link and the
// configuration; both setters return the services installed before, which are kept for the
// destructor.
InstalledServices::InstalledServices(MasterControl& window)
    : services_(window),
      previousLink_(device::setMainWindowServices(&services_)),
      previousUi_(config::setConfigUi(&services_))
{
    config::InstallDeviceConfiguration();
    config::InstallIndivReadbacks();
    // The lambdas hold the window by reference, so the destructor clears this host before the
    // window can go.
    settings::setupDialogHost() = {
        [&window](const std::string& caption) { window.setWindowTitle(QString::fromStdString(caption)); },
        [&window](bool refresh) { window.QueueRefresh(refresh); },
    };
}

InstalledServices::~InstalledServices()
{
    // Undone in reverse order of the constructor.
    settings::setupDialogHost() = {};
    device::setConfigureDevice(nullptr);
    config::setConfigUi(previousUi_);
    device::setMainWindowServices(previousLink_);
}

} // namespace master
