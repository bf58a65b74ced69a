/*
 * LinkSenders carries out each step of the configuration walk by forwarding it to the device-level
 * functions. It works through references to the model, device values, limits and shadow it was
 * built with. The installed ConfigUi sits behind a replaceable pointer that falls back to a
 * do-nothing instance. ProgramContext builds the senders once, so every context from it or from
 * ProgramContextFor shares them.
 */
#include "config/link_senders.h"

#include "config/configure_device.h"
#include "config/onboard_design.h"
#include "config/setup_coefs.h"
#include "device/bulk_transfers.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/indiv_settings.h"

#include <algorithm>

namespace config {

namespace {

constexpr int16_t kCommandSeconds = 2;

} // namespace

bool LinkSenders::IssueCommand(int command, std::uint16_t value)
{
    return device::IssueCommand(static_cast<int16_t>(command), value, kCommandSeconds);
}

void LinkSenders::SynthesizeOnboard(int block)
{
    config::SynthesizeOnboard(m_, dev_, lim_, block);
}

void LinkSenders::ConfigureEqStage(int slot, int type)
{
    config::ConfigureEqStage(m_, dev_, lim_, slot, type);
}

void LinkSenders::SendFilterCoefficients(int block, int count)
{
    // The clamp keeps a negative or oversized count from sizing the vector beyond the block; the
    // taps are copied out of the block's BlockCoefs in order.
    const int n = std::clamp(count, 0, GeneralTaps);
    std::vector<float> taps(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        taps[static_cast<std::size_t>(k)] = dev_.BlockCoefs(block, k);
    device::SendFilterCoefficients(m_.ChannelConfig, block, taps);
}

void LinkSenders::UploadSpecSubValues(int slot)
{
    // The shadow's previously sent broadband data goes along with the prepared values, so the
    // device side can compare the two.
    device::UploadSpecSubValues(dev_.PreparedBroadband[slot], old_.OldBroadbandData[slot], slot);
}

bool LinkSenders::UploadAsifValues(int slot, bool withSolution)
{
    // Sent from a copy: a box of the ASIF window committed while a packet waits changes the
    // model, and that edit must stay pending rather than be recorded as sent.
    const settings::AsifSettings rec = m_.Asif[slot];
    // A changed curve or a solution is 43 packets each: show that the program is busy.
    const bool manyPackets = !settings::ShapingCurveEqual(rec, old_.OldAsif[slot]) || withSolution;
    if (manyPackets)
        Ui().SetBusyCursor(true);
    const bool sent = device::UploadAsifValues(rec, old_.OldAsif[slot], slot, withSolution);
    if (manyPackets)
        Ui().SetBusyCursor(false);
    return sent;
}

void LinkSenders::BroadbandFilterChanging(int slot)
{
    device::DropAsifTrace(static_cast<int16_t>(slot));
}

namespace {

ConfigUi& plainUi()
{
    // Function-local statics are built on first use, so Ui() works whenever it is first called,
    // whatever the order of static initialisation.
    static ConfigUi plain;
    return plain;
}

ConfigUi*& installedUi()
{
    static ConfigUi* ui = &plainUi();
    return ui;
}

} // namespace

ConfigUi& Ui()
{
    return *installedUi();
}

ConfigUi* setConfigUi(ConfigUi* ui)
{
    ConfigUi* previous = installedUi();
    // A null argument restores the plain instance, so Ui() never dereferences null.
    installedUi() = ui ? ui : &plainUi();
    // The per-filter settings files show the hourglass of whichever windows are installed.
    settings::setBusyPointerSink([](bool on) { Ui().SetBusyCursor(on); });
    return previous;
}

SendContext ProgramContext()
{
    // The senders stay bound to the objects returned on the first call, including
    // settings::Model(), even in contexts built around another model.
    static LinkSenders senders(settings::Model(), Device(), Limits(), Shadow());
    return SendContext{settings::Model(), Limits(), Device(), Shadow(), senders, Ui()};
}

SendContext ProgramContextFor(settings::ConfigModel& m)
{
    const SendContext program = ProgramContext();
    // Only the model is swapped; the shared senders still read and write the process-wide model
    // through their own references.
    return SendContext{m, program.limits, program.device, program.shadow, program.senders, program.ui};
}

void SendDeviceConfig(int mode)
{
    SendContext ctx = ProgramContext();
    SendDeviceConfig(ctx, mode);
}

void InstallDeviceConfiguration()
{
    // The link's hook supplies only the fit flag; ConfigureDevice(bool) reads status bit 9 at the
    // moment the hook runs.
    device::setConfigureDevice([](bool fit) { ConfigureDevice(fit); });
    InstallSetupCoefficientBlocks();
}

void ConfigureDevice(bool fit)
{
    SendContext ctx = ProgramContext();
    ConfigureDevice(ctx, fit, device::Status().StatusBit9 != 0);
}

} // namespace config
