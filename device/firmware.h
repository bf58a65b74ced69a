// The firmware update: the text dialogue with the unit's boot loader, the XMODEM upload of the two
// firmware sections (128-byte blocks with an 8-bit checksum) and the whole update sequence that the
// firmware window runs. Every procedure catches its own errors and answers false.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/firmware_port.h"

namespace device {

// --- the boot loader's dialogue (no terminator after a command) ---
inline constexpr std::string_view BootCmdConnect = "?TERMIN";
inline constexpr std::string_view BootIdent = "BRIMVALEX";
inline constexpr std::string_view BootCmdSelectSection1 = "?M";
inline constexpr std::string_view BootAckSection1 = "MDL";
inline constexpr std::string_view BootCmdSelectSection2 = "?D";
inline constexpr std::string_view BootAckSection2 = "DDL";
inline constexpr std::string_view BootCmdConfirm = "YY";
inline constexpr std::string_view BootAckConfirm = "OK";
inline constexpr std::string_view BootCmdReset = "?X";
inline constexpr std::string_view BootAbortMarker = "!RT";

// --- XMODEM ---
inline constexpr uint8_t SOH = 1;
inline constexpr uint8_t EOT = 4;
inline constexpr uint8_t ACK = 6;
inline constexpr uint8_t NAK = 21;
inline constexpr uint8_t CAN = 24;
inline constexpr int XmodemDataSize = 128;
inline constexpr int XmodemBlockSize = 132;
inline constexpr int XmodemTries = 10;
using XmodemBlock = std::array<uint8_t, XmodemBlockSize>;

// --- the firmware images, in the program data folder ---
inline constexpr std::string_view FirmwareImage1 = "brvlmain.fwr";
inline constexpr std::string_view FirmwareImage2 = "brvldaug.fwr";
inline constexpr std::uintmax_t FirmwareImageMaxBytes = 1024 * 1024;

// --- the outcome messages ---
inline constexpr std::string_view UploadCompleteTitle = "Upload Complete";
inline constexpr std::string_view UploadCompleteText = "Firmware uploaded successfully.  Click OK to continue";
inline constexpr std::string_view UploadErrorTitle = "Firmware Upload Error";
inline constexpr std::string_view UploadErrorText =
    "Error uploading firmware.  Unit may not function properly.  Please contact Kelvarin for assistance.";

// How long each wait of the update lasts, in tenths of a second. The defaults are the boot
// loader's; tests shorten the ones they run into.
struct BootTimings {
    int32_t commandTenths = 10;     // "?TERMIN", "?M", "?D" (per try)
    int32_t confirmTenths = 200;    // "YY", while the unit erases (per try)
    int32_t resetTenths = 5;        // "?X" (per try)
    int32_t nakTenths = 210;        // the receiver's first NAK
    int32_t ackTenths = 210;        // the answer to a block or to EOT
    int32_t quietTenths = 2;        // the line quiet after a NAK before the block goes again
    int32_t drainTenths = 30;       // a block leaving the output queue
    int32_t resultTenths = 300;     // the section checksum after the end
    int32_t resetPauseTenths = 30;  // the pause after the reset (no events)
};

// The module's state: the abort flag, the input read but not yet consumed (one buffer for every
// stage, so that what arrives together with an awaited character is kept for the next stage) and
// the waits.
struct FirmwareState {
    int16_t FirmwareAbort = 0; // -1: every wait ends at once
    std::string received;
    BootTimings timings;
};
FirmwareState& firmwareState();

// Receives the progress of an upload; false stops it.
class XmodemOwner {
public:
    virtual ~XmodemOwner() = default;
    virtual bool SetXmodemResults(int32_t totalBlocks, int32_t currentBlock, bool failed) = 0;
};

// What the update shows while it runs (the firmware window).
class FirmwareUpdateDisplay : public XmodemOwner {
public:
    virtual void ShowSection(const std::string& caption) = 0; // the current step
    virtual void SetBlinking(bool on) = 0;                     // "Communicating"; off also hides it
    virtual void ClearProgress() = 0;                          // between the two sections
};

// --- the port ---
bool PrepareComPort(FirmwarePort& port); // clears the abort flag and the input, closes the port
bool OpenComPort(FirmwarePort& port, int16_t portNumber);
bool CloseComPort(FirmwarePort& port);

// --- the abort flag ---
int16_t SetFirmwareAbort(); // returns the previous value
int16_t FirmwareAbortRequested();

// Lets events run for n whole seconds of the monotonic clock, or until an abort.
void WaitSeconds(int32_t& n);

// Writes command and waits tenths per try (tries times) for an answer that holds expected and is at
// least minLength long; reply gets the answer. An answer holding "!RT" ends the try.
bool TransmitCommand(FirmwarePort& port, std::string_view command, std::string& reply, std::string_view expected,
                     int16_t minLength, int32_t tenths, int16_t tries);
void AppendPrompt(std::string& text);
bool ResetDevice(FirmwarePort& port);

// --- XMODEM sender ---
XmodemBlock BuildXmodemBlock(std::span<const uint8_t> data, int32_t blockNumber);
// Sends bytes after the receiver's first NAK, the last block padded with zeros; owner may be null.
bool SendXModem(FirmwarePort& port, std::string_view bytes, XmodemOwner* owner);
// Sends length bytes of the file from start (1-based) after the receiver's first NAK; owner may be null.
// A file that does not hold them all is refused (one line on standard error) and nothing is sent.
bool SendFileXModem(FirmwarePort& port, const std::filesystem::path& path, int32_t length, int32_t start,
                    XmodemOwner* owner);
// Writes the block after dropping what came before it; a NAK sends it again once the line is quiet.
bool TransmitXmodemPacket(FirmwarePort& port, std::span<const uint8_t> data, int32_t blockNumber);
bool WaitForNak(FirmwarePort& port);
bool WaitForAck(FirmwarePort& port);
bool TransmitEOT(FirmwarePort& port);
// The unit's four characters after a section: the hexadecimal 16-bit sum of its bytes. ACK and NAK
// bytes on the way are passed over.
bool WaitForXmodemResult(FirmwarePort& port, std::string& reply);

// --- the update ---
// Folder of the firmware images.
std::filesystem::path FirmwareFolder();
// What is wrong with the image file, or nothing when it can be sent; then image holds its bytes.
std::optional<std::string> CheckFirmwareImage(const std::filesystem::path& path, std::string& image);
// Sends one section (0: "brvlmain.fwr", 1: "brvldaug.fwr") from its image in memory and compares
// the unit's checksum with the image's.
bool UpdateFirmware(FirmwarePort& port, std::string_view image, int16_t section, FirmwareUpdateDisplay* display);
// The whole update on COM port comPort, with its outcome message; true when it succeeded, which it
// has once both sections matched and the reset went out.
bool StartFirmwareUpdate(FirmwarePort& port, int16_t comPort, FirmwareUpdateDisplay* display);

} // namespace device
