// The update sequence that the firmware window runs: identify the boot loader, send and verify both
// sections, reset the unit, and tell the user the outcome.
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/app_paths.h"
#include "common/files.h"
#include "common/message_box.h"
#include "common/strings.h"
#include "device/firmware.h"
#include "device/tenths_timer.h"

namespace device {

namespace {

// The one way back into the boot loader's update: a unit waiting there does not answer the
// program's start-up, so a restart never offers the update.
constexpr std::string_view RetryRoute = "press Alt+U twice in the main window and answer Yes";

std::string retryAdvice()
{
    const std::string& unit = common::AppTitle();
    return "  While the " + unit + " waits for its firmware, the main window will say it is not present.  To try "
           "again, leave the " + unit + " switched on and connected, " + std::string(RetryRoute) + ".";
}

bool fail(FirmwarePort& port, FirmwareUpdateDisplay* display)
{
    CloseComPort(port);
    if (display)
        display->SetBlinking(false);
    common::MsgBox(std::string(UploadErrorText) + retryAdvice(), common::vbCritical, std::string(UploadErrorTitle));
    return false;
}

} // namespace

std::filesystem::path FirmwareFolder()
{
    return common::programDataDir();
}

std::optional<std::string> CheckFirmwareImage(const std::filesystem::path& path, std::string& image)
{
    image.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "is missing";
    if (!std::filesystem::is_regular_file(status))
        return "is not a regular file";
    if (!common::readWholeFile(path, image, FirmwareImageMaxBytes + 1))
        return "cannot be read";
    if (image.empty())
        return "is empty";
    if (image.size() > FirmwareImageMaxBytes) {
        image.clear();
        return "is larger than 1 MiB";
    }
    return std::nullopt;
}

bool UpdateFirmware(FirmwarePort& port, std::string_view image, int16_t section, FirmwareUpdateDisplay* display)
{
    const BootTimings& t = firmwareState().timings;
    std::string reply;
    const bool first = section == 0;
    bool ok = TransmitCommand(port, first ? BootCmdSelectSection1 : BootCmdSelectSection2, reply,
                              first ? BootAckSection1 : BootAckSection2, 3, t.commandTenths, 5) &&
              TransmitCommand(port, BootCmdConfirm, reply, BootAckConfirm, 2, t.confirmTenths, 5);
    ok = ok && image.size() <= FirmwareImageMaxBytes && SendXModem(port, image, display);
    if (ok && display) {
        display->SetBlinking(true);
        display->ShowSection("Verifying Section Checksum");
    }
    ok = ok && WaitForXmodemResult(port, reply);
    uint32_t sum = 0;
    for (char c : image)
        sum += static_cast<uint8_t>(c);
    ok = ok && reply == common::HexPad(static_cast<int32_t>(sum & 0xFFFF), 4);
    if (!ok)
        TransmitEOT(port);
    return ok;
}

bool StartFirmwareUpdate(FirmwarePort& port, int16_t comPort, FirmwareUpdateDisplay* display)
{
    const std::filesystem::path images[] = {FirmwareFolder() / FirmwareImage1, FirmwareFolder() / FirmwareImage2};
    // Both images are checked, and read, before the unit is touched: a bad second file must not
    // leave the unit with a new first section and an erased second one, and no disk read holds up
    // the upload while the boot loader talks.
    std::string bytes[2];
    for (int i = 0; i < 2; ++i) {
        if (auto problem = CheckFirmwareImage(images[i], bytes[i])) {
            common::MsgBox("The firmware file \"" + images[i].string() + "\" " + *problem +
                               ".  The update was not started and the " + common::AppTitle() +
                               " was not changed.  Put valid copies of " + std::string(FirmwareImage1) + " and " +
                               std::string(FirmwareImage2) + " in \"" + FirmwareFolder().string() + "\", then " +
                               std::string(RetryRoute) + ".",
                           common::vbCritical, std::string(UploadErrorTitle));
            return false;
        }
    }
    const BootTimings& t = firmwareState().timings;
    if (!PrepareComPort(port))
        return fail(port, display);
    if (display) {
        display->ShowSection("Connecting to " + common::AppTitle());
        display->SetBlinking(true);
    }
    std::string reply;
    if (!OpenComPort(port, comPort) ||
        !TransmitCommand(port, BootCmdConnect, reply, BootIdent, static_cast<int16_t>(BootIdent.size()),
                         t.commandTenths, 5))
        return fail(port, display);
    for (int16_t section = 0; section < 2; ++section) {
        if (section == 1 && display)
            display->ClearProgress();
        if (display)
            display->ShowSection("Updating Section " + std::to_string(section + 1) + " of 2");
        if (!UpdateFirmware(port, bytes[section], section, display))
            return fail(port, display);
    }
    if (display)
        display->ShowSection("Resetting " + common::AppTitle());
    if (!ResetDevice(port))
        return fail(port, display);
    TenthsTimer().Pause(t.resetPauseTenths);
    if (display) {
        display->ShowSection("Firmware Update Complete");
        display->SetBlinking(false);
    }
    SetFirmwareAbort();
    // Both sections matched and the unit runs its new firmware: a port that closes badly changes
    // nothing of that.
    if (!CloseComPort(port))
        std::fprintf(stderr, "brimvalex: firmware update complete, but closing its port COM%d failed\n",
                     std::clamp<int>(comPort, 1, 9));
    common::MsgBox(std::string(UploadCompleteText), common::vbInformation, std::string(UploadCompleteTitle));
    return true;
}

} // namespace device
