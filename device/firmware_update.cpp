// The update sequence that the firmware window runs: identify the boot loader, send and verify both
// sections, reset the unit, and tell the user the outcome.
#include <fstream>
#include <system_error>

#include "common/app_paths.h"
#include "common/files.h"
#include "common/message_box.h"
#include "common/strings.h"
#include "device/firmware.h"
#include "device/tenths_timer.h"

namespace device {

namespace {

std::string retryAdvice()
{
    const std::string& unit = common::AppTitle();
    return "  To try again, leave the " + unit + " switched on and connected, then restart the " + unit +
           " software or press Alt+U twice in its main window.";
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

std::optional<std::string> CheckFirmwareImage(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "is missing";
    if (!std::filesystem::is_regular_file(status))
        return "is not a regular file";
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::ifstream(path, std::ios::binary))
        return "cannot be read";
    if (size == 0)
        return "is empty";
    if (size > FirmwareImageMaxBytes)
        return "is larger than 1 MiB";
    return std::nullopt;
}

bool UpdateFirmware(FirmwarePort& port, const std::filesystem::path& path, int16_t section,
                    FirmwareUpdateDisplay* display)
{
    const BootTimings& t = firmwareState().timings;
    std::string reply;
    const bool first = section == 0;
    bool ok = TransmitCommand(port, first ? BootCmdSelectSection1 : BootCmdSelectSection2, reply,
                              first ? BootAckSection1 : BootAckSection2, 3, t.commandTenths, 5) &&
              TransmitCommand(port, BootCmdConfirm, reply, BootAckConfirm, 2, t.confirmTenths, 5);
    if (ok) {
        std::error_code ec;
        const auto length = std::filesystem::file_size(path, ec);
        ok = !ec && length <= FirmwareImageMaxBytes &&
             SendFileXModem(port, path, static_cast<int32_t>(length), 1, display);
    }
    if (ok && display) {
        display->SetBlinking(true);
        display->ShowSection("Verifying Section Checksum");
    }
    ok = ok && WaitForXmodemResult(port, reply);
    int32_t sum = 0;
    ok = ok && common::GetFileChecksum(path.string(), sum) && reply == common::HexPad(sum & 0xFFFF, 4);
    if (!ok)
        TransmitEOT(port);
    return ok;
}

bool StartFirmwareUpdate(FirmwarePort& port, int16_t comPort, FirmwareUpdateDisplay* display)
{
    const std::filesystem::path images[] = {FirmwareFolder() / FirmwareImage1, FirmwareFolder() / FirmwareImage2};
    // Both images are checked before the unit is touched: a bad second file must not leave the unit
    // with a new first section and an erased second one.
    for (const auto& image : images) {
        if (auto problem = CheckFirmwareImage(image)) {
            common::MsgBox("The firmware file \"" + image.string() + "\" " + *problem +
                               ".  The update was not started and the " + common::AppTitle() +
                               " was not changed.  Put valid copies of " + std::string(FirmwareImage1) + " and " +
                               std::string(FirmwareImage2) + " in \"" + FirmwareFolder().string() +
                               "\" and try again.",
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
        if (!std::ifstream(images[section], std::ios::binary) || !UpdateFirmware(port, images[section], section, display))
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
    if (!CloseComPort(port))
        return fail(port, display);
    common::MsgBox(std::string(UploadCompleteText), common::vbInformation, std::string(UploadCompleteTitle));
    return true;
}

} // namespace device
