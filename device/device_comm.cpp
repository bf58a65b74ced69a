#include "device/device_comm.h"

#include "common/message_box.h"
#include "common/numeric.h"
#include "common/port_map.h"
#include "common/strings.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "device/link_wait.h"
#include "device/main_window_services.h"
#include "device/polls.h"
#include "device/support_binding.h"
#include "settings/config_model.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

namespace device {

using common::MsgBox;

const char* const SupportPhone = "(555) 010-4414";

namespace {

constexpr int16_t ErrorPauseHundredths = 10;
constexpr int16_t MarkerPauseHundredths = 250;

struct WaitResult {
    int16_t errors = 0;
    int queued = 0;
};

// When to look at the queue again: not before the missing bytes can have crossed the wire since
// the last one came, then in naps that double from a few microseconds up to a millisecond, so a
// reply is noticed at the wire's speed without spinning while the unit is silent.
class ReplyPacer {
public:
    explicit ReplyPacer(int16_t baudIndex)
        : byteTime_(std::chrono::microseconds(10'000'000 / BaudRate(baudIndex)))
    {
    }
    // Bytes came (or the wait began) with `missing` still to come.
    void arrived(int missing)
    {
        due_ = Clock::now() + byteTime_ * std::max(missing, 1);
        nap_ = FirstNap;
    }
    std::chrono::microseconds rest()
    {
        const auto now = Clock::now();
        if (now < due_)
            return std::chrono::duration_cast<std::chrono::microseconds>(due_ - now) + std::chrono::microseconds(1);
        const auto nap = nap_;
        nap_ = std::min(nap_ * 2, LongestNap);
        return nap;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds FirstNap{8};
    static constexpr std::chrono::microseconds LongestNap{1000};
    std::chrono::microseconds byteTime_;
    Clock::time_point due_{};
    std::chrono::microseconds nap_ = FirstNap;
};

// The reply wait, also telling how many bytes were queued when it ended.
WaitResult waitForReply(int bytes, int silence)
{
    LinkPort& port = Port();
    LinkState& link = Link();
    LinkWait look;
    ReplyPacer pacer(settings::Model().BaudIndex);
    pacer.arrived(bytes);
    WaitResult r;
    uint32_t start = port.Clock();
    for (;;) {
        // Read before the look: a reply is late only for time in which it certainly sent nothing,
        // however long the program itself was held up.
        const uint32_t looked = port.Clock();
        int16_t e = port.GetCommError(link.CommId, &link.CommStatus);
        r.errors = static_cast<int16_t>(r.errors | e);
        if (e == support::commBadRequest)
            break; // the device has gone: nothing more will come
        if (link.CommStatus.cbInQue != r.queued) {
            r.queued = link.CommStatus.cbInQue;
            start = port.Clock();
            pacer.arrived(bytes - r.queued);
        }
        if (static_cast<int64_t>(port.Clock() - start) >= silence || r.queued >= bytes)
            break;
        // Only while the reply is still awaited: a reply that came while the windows were
        // repainted ends the wait without naming its try.
        look.tick(static_cast<int32_t>(looked - start), bytes - r.queued);
        port.AwaitInput(link.CommId, r.queued == 0, pacer.rest());
    }
    return r;
}

// Guards alive now. A count, not a flag: the guards of a session save and of a shut-down that a
// signal starts meanwhile may end in either order.
int& silenceGuards()
{
    static int alive = 0;
    return alive;
}

bool silenceEndsTries()
{
    return silenceGuards() > 0;
}

// The reply wait of a try has ended; see SilenceEndsTries.
void judgeTry(const WaitResult& r)
{
    if (silenceEndsTries() && r.queued == 0 && !Link().NoReply)
        MarkUnitSilent();
}

std::string portCaption()
{
    return MainWindow().comMenuCaption(settings::Model().ComPort);
}

constexpr int16_t CommandTries = 5;

// The unit answered: it is no longer silent.
void unitAnswered()
{
    Link().NoReply = false;
}

void showLinkDown()
{
    MainWindowServices& ui = MainWindow();
    ui.setConnectMenuEnabled(true);
    ui.setDisconnectMenuEnabled(false);
    ui.setStatusIconTag("2");
}

void clearPending()
{
    LinkState& link = Link();
    link.PendingTicks = 0;
    link.PendingBytes = 0;
    link.PendingKind = PollKind::None;
}

bool isVersionReply(const std::string& r)
{
    if (r.size() < 10 || r.compare(0, 4, VersionReply) != 0)
        return false;
    for (std::size_t i = 4; i < 10; ++i)
        if (r[i] < '0' || r[i] > '9')
            return false;
    return true;
}

double versionAt(const std::string& r, std::size_t at)
{
    return (r[at] - '0') + ((r[at + 1] - '0') * 10 + (r[at + 2] - '0')) / 100.0;
}

void endProgramAtOnce()
{
    std::_Exit(EXIT_FAILURE);
}

EndProgramFn& endProgram()
{
    static EndProgramFn fn = endProgramAtOnce;
    return fn;
}

} // namespace

// ---- frames ----

CommandFrame BuildCommandFrame(int16_t command, int32_t value)
{
    CommandFrame f{'?', 'M', 'P', static_cast<uint8_t>(command & 0xFF), static_cast<uint8_t>(value & 0xFF),
                   static_cast<uint8_t>((value >> 8) & 0xFF), 0};
    unsigned sum = f[3] + f[4] + f[5];
    f[6] = static_cast<uint8_t>((256 - sum % 256) % 256);
    return f;
}

DataPacket BuildDataPacket(const uint8_t* data, int16_t number)
{
    DataPacket p{};
    p[0] = '?';
    p[1] = 'L';
    p[2] = 'P';
    p[3] = static_cast<uint8_t>(number);
    unsigned sum = p[3];
    for (int i = 0; i < PacketDataSize; ++i) {
        p[static_cast<std::size_t>(4 + i)] = data[i];
        sum += data[i];
    }
    p[52] = static_cast<uint8_t>((256 - sum % 256) % 256);
    return p;
}

bool ContainsRetryMarker(std::string_view text)
{
    // "!RT" holds "RT" and "!R".
    return text.find("RT") != std::string_view::npos || text.find("!T") != std::string_view::npos ||
           text.find("!R") != std::string_view::npos;
}

// ---- port helpers ----

void FlushComPort()
{
    LinkState& link = Link();
    if (!link.Connected)
        return;
    Port().FlushComm(link.CommId, 0);
    Port().FlushComm(link.CommId, 1);
}

int16_t ReadComString(int16_t id, std::string& text, int16_t n)
{
    std::vector<uint8_t> buffer(static_cast<std::size_t>(n > 0 ? n : 0), 0);
    int16_t count = Port().ReadComm(id, buffer.data(), n);
    common::BytesToString(text, buffer, n);
    return count;
}

bool SetComPortState(bool dtrOn)
{
    static constexpr uint16_t baudWords[] = {9600, 14400, 19200, 0x9600, 0xF000};
    settings::ConfigModel& model = settings::Model();
    if (model.BaudIndex < 0 || model.BaudIndex > 4)
        model.BaudIndex = 4;
    support::CommState16 s{};
    s.Id = static_cast<uint8_t>(Link().CommId);
    s.BaudRate = baudWords[model.BaudIndex];
    s.ByteSize = 8;
    s.Parity = 0;
    s.StopBits = 0;
    s.CtsTimeOut = 2000;
    s.Flags = dtrOn ? 0x0001 : 0x0081;
    s.XonLim = 10;
    s.XoffLim = 10;
    return Port().SetCommState16(&s) == 0;
}

int16_t BaudTimeAllowance(int16_t baudIndex)
{
    static constexpr int16_t allowance[] = {135, 50, 45, 45, 45};
    return baudIndex >= 0 && baudIndex <= 4 ? allowance[baudIndex] : 45;
}

int BaudRate(int16_t baudIndex)
{
    static constexpr int rates[] = {9600, 14400, 19200, 38400, 115200};
    return baudIndex >= 0 && baudIndex <= 4 ? rates[baudIndex] : 115200;
}

std::string BaudRateText(int16_t baudIndex)
{
    static const char* const texts[] = {"9600", "14400", "19200", "38400", "115200"};
    return baudIndex >= 0 && baudIndex <= 4 ? texts[baudIndex] : "115200";
}

int16_t ReplyWait(int bytes, int silence)
{
    const WaitResult r = waitForReply(bytes, silence);
    judgeTry(r);
    return r.errors;
}

namespace {

// ReadAnswer, also telling how many characters really came.
std::string readAnswer(int bytes, int silence, int16_t errorPause, int16_t& received)
{
    const WaitResult r = waitForReply(bytes, silence);
    judgeTry(r);
    if (r.errors)
        Pause(errorPause);
    std::string reply;
    received = ReadComString(Link().CommId, reply, static_cast<int16_t>(bytes));
    FlushComPort();
    return reply;
}

} // namespace

std::string ReadAnswer(int bytes, int silence, int16_t errorPause)
{
    int16_t received = 0;
    return readAnswer(bytes, silence, errorPause, received);
}

void SettleBeforeResend(const std::string& reply, bool honourMarkers)
{
    // Nothing follows once the tries have ended.
    if (TriesEnded())
        FlushComPort();
    else if (honourMarkers && ContainsRetryMarker(reply))
        Pause(MarkerPauseHundredths);
    else
        waitForReply(INT_MAX, Link().BaudAllowance);
    FlushComPort();
}

// ---- error traps ----

EndProgramFn setEndProgram(EndProgramFn fn)
{
    EndProgramFn previous = endProgram();
    endProgram() = fn ? fn : endProgramAtOnce;
    return previous;
}

void ErrorTrap(const std::string& title, const std::string& cause)
{
    const std::string prompt = "Error, do you wish to stop?" + (cause.empty() ? "" : "\n" + cause);
    if (MsgBox(prompt, common::vbYesNo | common::vbCritical, title) == common::vbYes)
        endProgram()();
}

// ---- connection ----

namespace {

// The device the ports file gives for the port and why it did not open.
std::string openFailureLine(const std::string& name, int error)
{
    const std::string device = common::resolvePortName(name);
    if (device.empty())
        return "The ports file maps " + name + " to no device.";
    return "Device " + device + ": " + (error != 0 ? common::openFailureReason(error) : "cannot be opened");
}

// The start asks its question with the cause; a later connect tells the cause alone, and the
// link stays down.
void tellLibraryMissing(const SupportLibraryError& e)
{
    std::cerr << "brimvalex: " << e.what() << '\n';
    LinkState& link = Link();
    if (!link.LibraryMissingTold) {
        link.LibraryMissingTold = true;
        ErrorTrap("InitComPort_Err", e.told());
        return;
    }
    MsgBox(e.told() + "  The link stays down.", common::vbOKOnly | common::vbExclamation, "Support Library Missing");
}

} // namespace

bool InitComPort(bool pollingOn)
{
    LinkState& link = Link();
    MainWindowServices& ui = MainWindow();
    settings::ConfigModel& model = settings::Model();
    const std::string& title = common::AppTitle();
    try {
        link.PollingEnabled = 0;
        ui.setPollTimerEnabled(false);
        if (link.Connected)
            DisconnectLorn(true);
        StatusData& status = Status();
        status.InputLevelLeft = status.InputLevelRight = 0;
        status.OutputLevelLeft = status.OutputLevelRight = 0;
        link.BaudAllowance = BaudTimeAllowance(model.BaudIndex);

        std::string name = "COM";
        name += std::to_string(model.ComPort)[0];
        link.CommId = Port().OpenComm(name.c_str(), CommQueueSize, CommQueueSize);
        clearPending();
        link.NoReply = false;
        // A reaction the old link deferred belongs to it: this link's own configuration follows.
        link.Bit9ReactionDue = false;
        if (link.CommId < 0) {
            MsgBox(portCaption() + " is either invalid or unavailable. " + "Please select another port for the " +
                       title + "\n" + openFailureLine(name, Port().OpenError()),
                   common::vbExclamation, "Invalid/Unavailable for Local " + title + " Connection");
            showLinkDown();
            return false;
        }
        if (!SetComPortState(true)) {
            // The library leaves no port open after a refused state.
            DisconnectLorn(true);
            MsgBox("Unable to configure " + portCaption() + ".  Please select another port.", common::vbExclamation,
                   "Unable to Configure COM Port");
            return false;
        }
        link.Connected = -1;
        ui.setConnectMenuEnabled(false);
        ui.setDisconnectMenuEnabled(true);
        ui.setStatusIconTag("1");

        if (!GrabInitialLornStatus(2))
            ShowNotPresent();

        if (pollingOn) {
            link.PollingEnabled = -1;
            ui.setPollTimerEnabled(true);
            ui.setDisplayMode(0);
            ui.hideDisplayWindows();
        }
    } catch (const SupportLibraryError& e) {
        tellLibraryMissing(e);
        if (!link.Connected)
            showLinkDown();
    } catch (const std::exception&) {
        ErrorTrap("InitComPort_Err");
        if (!link.Connected)
            showLinkDown();
    }
    return link.Connected != 0;
}

void ShowNotPresent()
{
    const std::string& title = common::AppTitle();
    MsgBox(title + " not present on port " + portCaption() +
               ".  Please check all settings and connections, then attempt reconnect.",
           common::vbExclamation, title + " Not Present");
}

void DisconnectLorn(bool showStatus)
{
    LinkState& link = Link();
    try {
        if (link.Connected) {
            SetComPortState(false);
            Port().CloseComm(link.CommId);
        }
    } catch (const std::exception&) {
        ErrorTrap("DisconnectLorn Error");
    }
    link.Connected = 0;
    link.Bit9ReactionDue = false;
    // Without a unit no window shows its levels; the next unit met may run anything.
    FloorLevels();
    DropAsifTrace(0);
    if (showStatus)
        showLinkDown();
}

bool GrabInitialLornStatus(int16_t seconds)
{
    LinkState& link = Link();
    StatusData& status = Status();
    try {
        status.UnitStatusWord = 0;
        status.StatusBit9 = 0;
        status.PrevStatusBit9 = 0;
        status.UnitStatusWord2 = 0;
        CompletePendingRequest();
        int tries = CommandTries;
        while (link.Connected && tries > 0) {
            WaitingFor shown(CommandTries - tries + 1, CommandTries);
            SendCommand(cmdReadBargraph, 0);
            int16_t received = 0;
            const std::string reply =
                readAnswer(BargraphReplySize, 2 * link.BaudAllowance + seconds * 100, 100, received);
            // As in the polls, only a whole frame counts: missing bytes would read as 0.
            if (received == BargraphReplySize && reply.compare(0, 3, BargraphReply) == 0) {
                auto byte = [&](std::size_t i) { return static_cast<uint8_t>(reply[i]); };
                status.UnitStatusWord = byte(15) + 256 * byte(16);
                status.StatusBit9 = (status.UnitStatusWord & 0x200) ? -1 : 0;
                status.PrevStatusBit9 = status.StatusBit9;
                status.UnitStatusWord2 = byte(17) + 256 * byte(18);
                unitAnswered();
                break;
            }
            shown.failed();
            if (--tries == 0)
                DisconnectLorn(true);
            else
                SettleBeforeResend(reply, true);
        }
    } catch (const std::exception&) {
        ErrorTrap("GrabInitialLornStatus_Err");
    }
    return link.Connected != 0;
}

bool RequestVersion(double& firmwareVersion, double& bootVersion)
{
    LinkState& link = Link();
    if (!link.Connected)
        return false;
    const std::string& title = common::AppTitle();
    try {
        CompletePendingRequest();
        int tries = CommandTries;
        while (link.Connected && tries > 0) {
            WaitingFor shown(CommandTries - tries + 1, CommandTries);
            SendCommand(cmdReadVersion, 0);
            const std::string reply = ReadAnswer(10, 200 + link.BaudAllowance, ErrorPauseHundredths);
            // Only the tag with six digits counts: anything else is a failed try.
            if (isVersionReply(reply)) {
                bootVersion = versionAt(reply, 4);
                firmwareVersion = versionAt(reply, 7);
                unitAnswered();
                return true;
            }
            shown.failed();
            if (--tries == 0) {
                MsgBox(title + " present but failed to respond to version request on port " + portCaption() + ".  The " +
                           title + " firmware may be corrupted.  Please contact JVX at " + SupportPhone +
                           " for tech support.",
                       common::vbExclamation, title + " Firmware Unreliable");
                Pause(MarkerPauseHundredths);
                FlushComPort();
            } else {
                SettleBeforeResend(reply, true);
            }
        }
    } catch (const std::exception&) {
    }
    return false;
}

// ---- the save on the way out ----

SilenceEndsTries::SilenceEndsTries()
{
    ++silenceGuards();
}

SilenceEndsTries::~SilenceEndsTries()
{
    --silenceGuards();
}

bool TriesEnded()
{
    return silenceEndsTries() && UnitSilent();
}

bool MayTry()
{
    return Link().Connected != 0 && !TriesEnded();
}

// ---- frames and handshake ----

void SendCommand(int16_t command, int32_t value)
{
    CommandFrame f = BuildCommandFrame(command, value);
    Port().WriteComm(Link().CommId, f.data(), CommandFrameSize);
}

bool IssueCommand(int16_t command, int32_t value, int16_t seconds)
{
    LinkState& link = Link();
    if (!MayTry())
        return false;
    bool accepted = false;
    try {
        CompletePendingRequest();
        int tries = CommandTries;
        while (MayTry() && !accepted && tries > 0) {
            // The command's own answer time: the unit may take it without being late.
            WaitingFor shown(CommandTries - tries + 1, CommandTries, std::max(seconds * 100, LinkWait::LateAfter));
            SendCommand(command, value);
            const std::string reply = ReadAnswer(3, seconds * 100 + link.BaudAllowance, ErrorPauseHundredths);
            if (reply == AckReply) {
                accepted = true;
                unitAnswered();
                break;
            }
            shown.failed();
            if (--tries == 0) {
                const std::string& title = common::AppTitle();
                DisconnectLorn(true);
                MsgBox("Communications have failed with " + title + " on port " + portCaption() +
                           " while issuing Command #" + std::to_string(command) +
                           ".  Please check all settings and connections, then attempt reconnect.",
                       common::vbExclamation, title + " Communications Failure");
                MainWindow().setStatusIconTag("2");
            } else {
                SettleBeforeResend(reply, false);
            }
        }
    } catch (const std::exception&) {
    }
    // The link's confirmation lights the status icon; every caller learns whether the unit took
    // its command.
    if (command == cmdLinkConfirm && accepted)
        MainWindow().setStatusIconTag("1");
    return accepted;
}

bool SendDataPacket(const uint8_t* data, int16_t number, int16_t tries, bool completeFirst)
{
    LinkState& link = Link();
    bool accepted = false;
    try {
        if (completeFirst)
            CompletePendingRequest();
        common::ClampInteger(number, 0, 255);
        DataPacket packet = BuildDataPacket(data, number);
        const int16_t asked = tries;
        while (!accepted && tries > 0) {
            if (!MayTry())
                break;
            WaitingFor shown(asked - tries + 1, asked);
            Port().WriteComm(link.CommId, packet.data(), DataPacketSize);
            const std::string reply = ReadAnswer(3, link.BaudAllowance + 200, ErrorPauseHundredths);
            if (reply == AckReply) {
                accepted = true;
                unitAnswered();
                break;
            }
            shown.failed();
            if (--tries == 0) {
                DisconnectLorn(true);
                MainWindow().setStatusIconTag("2");
            } else {
                SettleBeforeResend(reply, true);
            }
        }
    } catch (const std::exception&) {
    }
    return accepted;
}

void CompletePendingRequest()
{
    LinkState& link = Link();
    if (!link.Connected)
        return;
    // On the way out the outstanding poll's wait counts as a try: a unit that sends nothing
    // of its reply is taken for silent, and nothing more is tried.
    if (link.PendingTicks != 0)
        judgeTry(waitForReply(link.PendingBytes, link.BaudAllowance));
    FlushComPort();
    clearPending();
    link.PollFailures = 0;
}

} // namespace device
