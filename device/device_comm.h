// The serial link with the unit: connection, the command frame and data packet with their "!OK"
// handshake, and the version request. Every routine talks through Port() and reports to the
// user through common::MsgBox and MainWindow().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace device {

// Command numbers the link itself sends.
enum UnitCommand : int16_t {
    cmdReadCoefBlock = 91,
    cmdReadAsifSpectrum = 125,
    cmdLinkConfirm = 128,
    cmdReadVersion = 130,
    cmdReadSpectrum = 161,  // 161 trace 1, 162 trace 2
    cmdReadBargraph = 232,
    cmdReadEqData = 234,
};

constexpr int CommandFrameSize = 7;
constexpr int DataPacketSize = 53;
constexpr int PacketDataSize = 48;
constexpr int16_t CommQueueSize = 4096;

using CommandFrame = std::array<uint8_t, CommandFrameSize>;
using DataPacket = std::array<uint8_t, DataPacketSize>;

// "?MP", command, value low, value high, checksum (bytes 3..6 add up to 0 modulo 256).
CommandFrame BuildCommandFrame(int16_t command, int32_t value);
// "?LP", number, 48 data bytes, checksum (bytes 3..52 add up to 0 modulo 256).
DataPacket BuildDataPacket(const uint8_t* data, int16_t number);

inline constexpr std::string_view AckReply = "!OK";
inline constexpr std::string_view VersionReply = "!VER";
inline constexpr std::string_view BargraphReply = "!MG";
// True when text holds "RT", "!T", "!R" or "!RT" anywhere.
bool ContainsRetryMarker(std::string_view text);

// The maker's support telephone number shown when the firmware does not answer.
extern const char* const SupportPhone;

// ---- port helpers ----
void FlushComPort();
// Reads up to n bytes; text gets n characters, NUL where nothing arrived. Returns ReadComm's count.
int16_t ReadComString(int16_t id, std::string& text, int16_t n);
bool SetComPortState(bool dtrOn);
int16_t BaudTimeAllowance(int16_t baudIndex);
std::string BaudRateText(int16_t baudIndex);
// Bits a second of a baud index (115200 for any index out of range).
int BaudRate(int16_t baudIndex);

// Waits until `bytes` bytes are queued or none arrived for `silence` hundredths (the limit
// restarts with every byte). Returns the error bits the port reported meanwhile.
int16_t ReplyWait(int bytes, int silence);
// One answer to what was just written: the reply wait, a pause of errorPause hundredths when the
// port reported error bits, then `bytes` characters read (NUL where nothing came) and both
// queues purged.
std::string ReadAnswer(int bytes, int silence, int16_t errorPause);
// Before a resend: a pause after retry markers when the exchange honours them; otherwise a wait
// until the line has been quiet for the baud allowance, so that the rest of a late answer never
// passes for the next one. Both queues are purged afterwards.
void SettleBeforeResend(const std::string& reply, bool honourMarkers);

// ---- connection ----
bool InitComPort(bool pollingOn);
void DisconnectLorn(bool showStatus);
bool GrabInitialLornStatus(int16_t seconds);
bool RequestVersion(double& firmwareVersion, double& bootVersion);
// "Brimvale not present on port COMn ..." as the link says it when no unit answers.
void ShowNotPresent();

// ---- the save on the way out ----
// While one lives nobody waits for the unit (the program is ending): a try that gets no byte at
// all marks the unit silent, and from then on the link tries nothing more and reports no failure
// until it ends. The port stays open.
class SilenceEndsTries {
public:
    SilenceEndsTries();
    ~SilenceEndsTries();
    SilenceEndsTries(const SilenceEndsTries&) = delete;
    SilenceEndsTries& operator=(const SilenceEndsTries&) = delete;
};
// The unit is silent while a SilenceEndsTries lives: no exchange is to be tried.
bool TriesEnded();
// An exchange may be tried: the port is open and TriesEnded() is false.
bool MayTry();

// ---- frames and handshake ----
void SendCommand(int16_t command, int32_t value);
// Sends a numbered command and waits up to `seconds` for the unit's acknowledgement, trying
// again as the link allows; true when the unit acknowledged it.
bool IssueCommand(int16_t command, int32_t value, int16_t seconds);
bool SendDataPacket(const uint8_t* data, int16_t number, int16_t tries, bool completeFirst);
void CompletePendingRequest();

// The program's reaction to "Error, do you wish to stop?" answered Yes: it ends at once.
// Tests replace it; returns the previous one.
using EndProgramFn = void (*)();
EndProgramFn setEndProgram(EndProgramFn fn);
// Asks "Error, do you wish to stop?" under title, with the cause on a line of its own when one is
// given; Yes ends the program.
void ErrorTrap(const std::string& title, const std::string& cause = {});

} // namespace device
