#include "device/polls.h"

#include "common/message_box.h"
#include "common/numeric.h"
#include "device/coef_packing.h"
#include "device/configuration_under_way.h"
#include "device/device_comm.h"
#include "device/link_wait.h"
#include "device/link_port.h"
#include "device/main_window_services.h"
#include "settings/config_model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace device {

namespace {

constexpr int ShortRequestMs = 1000;  // level and equaliser requests
constexpr int LongRequestMs = 10000;  // coefficient, spectrum and ASIF requests
constexpr int16_t LinkGoneError = 0x80;
constexpr float AsifPeakLimit = 1000.0f;

ConfigureDeviceFn& configureDevice()
{
    static ConfigureDeviceFn fn;
    return fn;
}

int pollInterval()
{
    int interval = MainWindow().pollTimerInterval();
    return interval > 0 ? interval : 1;
}

void linkLost()
{
    const std::string& title = common::AppTitle();
    DisconnectLorn(true);
    common::MsgBox(title + " Connection Lost.  Please check all connections before attempting reconnect.",
                   common::vbExclamation, title + " Connection Lost");
    MainWindow().setStatusIconTag("2");
}

void clearPending()
{
    LinkState& link = Link();
    link.PendingTicks = 0;
    link.PendingBytes = 0;
    link.PendingKind = PollKind::None;
}

// How long the polls may go without a byte from the unit before the windows show it as silent,
// in hundredths: about two level requests, well inside one long request's own wait.
constexpr uint32_t SilentAfterHundredths = 200;

// Nothing new from the unit for long enough: it is silent, whatever the request and however long
// its own wait.
void judgeQuiet()
{
    LinkState& link = Link();
    if (!link.NoReply && link.QuietSince && Port().Clock() - *link.QuietSince >= SilentAfterHundredths)
        MarkUnitSilent();
}

// A request goes out on an empty queue. After an answer or a foreground exchange (both clear the
// failure count) the quiet time starts with it; after a failed request it runs on.
void noteSent()
{
    LinkState& link = Link();
    link.QuietQueued = 0;
    if (link.PollFailures == 0 || !link.QuietSince)
        link.QuietSince = Port().Clock();
    else
        judgeQuiet();
}

// A look at the receive queue while a request is outstanding: a new byte means the unit is there.
void noteQueue(uint16_t queued)
{
    LinkState& link = Link();
    if (queued > link.QuietQueued) {
        link.QuietQueued = queued;
        link.QuietSince = Port().Clock();
        return;
    }
    judgeQuiet();
}

// One more failed request; true when that loses the link.
bool countFailure(int16_t errors = 0)
{
    LinkState& link = Link();
    ++link.PollFailures;
    // Error bit 0x80, or a device that has gone away, loses the link at once.
    return link.PollFailures > 10000.0 / pollInterval() || (errors & LinkGoneError) ||
           errors == support::commBadRequest;
}

// Steps shared by the five requests. send() writes the request; collect() reads the complete,
// error-free reply from the port and says whether it was the awaited one. wanted is false when
// the outstanding request asked for something no longer shown.
template <class Send, class Collect>
void pollRequest(PollKind kind, int timeoutMs, int16_t replyBytes, Send send, Collect collect, bool wanted = true)
{
    LinkState& link = Link();
    if (link.PendingTicks == 0) {
        send();
        noteSent();
        link.PendingTicks = static_cast<int16_t>(std::nearbyint(static_cast<double>(timeoutMs) / pollInterval()));
        link.PendingBytes = replyBytes;
        link.PendingKind = kind;
        return;
    }
    const int16_t errors = Port().GetCommError(link.CommId, &link.CommStatus);
    noteQueue(link.CommStatus.cbInQue);
    if (link.CommStatus.cbInQue >= link.PendingBytes && errors == 0) {
        // A reply to another routine's request (the display mode changed since), or to ours for
        // something no longer shown, is dropped without counting either way.
        const bool ours = link.PendingKind == kind && wanted;
        link.NoReply = false;
        const bool good = ours && collect();
        FlushComPort();
        clearPending();
        if (good)
            link.PollFailures = 0;
        else if (ours && countFailure())
            linkLost();
        // A configuration under way finishes first; the reaction follows the next whole reply.
        if (link.Bit9ReactionDue && !ConfigurationIsUnderWay()) {
            link.Bit9ReactionDue = false;
            if (link.Connected && configureDevice())
                configureDevice()(true);
        }
        return;
    }
    if (errors != 0) {
        FlushComPort();
        clearPending();
        if (countFailure(errors))
            linkLost();
        return;
    }
    if (--link.PendingTicks <= 0) {
        FlushComPort();
        clearPending();
        if (countFailure())
            linkLost();
    }
}

std::string readHead(int16_t n)
{
    std::string text;
    ReadComString(Link().CommId, text, n);
    return text;
}

bool hasTag(const std::string& reply, const char* tag)
{
    return reply.compare(0, 3, tag) == 0;
}

void readCoefficients(CoefArray& coefficients)
{
    LinkState& link = Link();
    uint8_t tail[1 + 768] = {};
    const int16_t got = Port().ReadComm(link.CommId, tail, sizeof tail);
    // Only the group that was asked for is stored, and only when all of it came.
    if (got != static_cast<int16_t>(sizeof tail) || (tail[0] & 31) != link.PendingGroup)
        throw std::runtime_error("coefficient group");
    const long base = 256L * link.PendingGroup;
    for (int k = 0; k < 256; ++k)
        coefficients[base + k] = UnpackCoefWord(tail + 1 + 3 * k);
}

void sendAsifTraceRequest(int16_t slot, int16_t range)
{
    SendCommand(cmdReadAsifSpectrum, range * 256 + slot - 1);
}

// The "!BS" reply: the status frame, then the peak and the level bytes.
bool readAsifTraceReply(AsifFilterTrace& trace)
{
    const std::string r = readHead(StatusFrameEnd);
    if (!hasTag(r, "!BS"))
        return false;
    ParseStatusFrame(r);
    ReadAsifSpectrumBlock(trace.peak, trace.levels);
    return true;
}

} // namespace

ConfigureDeviceFn setConfigureDevice(ConfigureDeviceFn fn)
{
    ConfigureDeviceFn previous = std::move(configureDevice());
    configureDevice() = std::move(fn);
    return previous;
}

bool UnitSilent()
{
    return Link().Connected != 0 && Link().NoReply;
}

bool UnitDataStale()
{
    return Link().Connected == 0 || Link().NoReply;
}

std::optional<std::string> StaleDataNote()
{
    if (!UnitDataStale())
        return std::nullopt;
    return Link().Connected == 0 ? NotConnectedText : NoReplyText;
}

DataAsShown ShowData(const std::optional<ReadOrigin>& read, const ReadOrigin& shown, const DataNames& names)
{
    if (read && *read == shown)
        return {true, StaleDataNote()};
    const std::string data = names.data;
    if (!UnitDataStale())
        return {false, "Waiting for the unit's " + data};
    const std::string why = Link().Connected == 0 ? "Not connected: " : std::string(NoReplyText) + ": ";
    if (!read)
        return {false, why + "no " + data + " read from the unit"};
    if (read->bandwidthIndex != shown.bandwidthIndex)
        return {false, why + data + " read at another bandwidth, not shown"};
    return {false, why + data + " read from another " + names.source + ", not shown"};
}

void MarkUnitSilent()
{
    Link().NoReply = true;
    FloorLevels();
}

void FloorLevels()
{
    StatusData& s = Status();
    s.InputLevelLeft = s.InputLevelRight = s.LevelWord3 = s.LevelWord4 = 0;
    s.OutputLevelLeft = s.OutputLevelRight = 0;
    s.UnitStatusWord2 = 0;
    for (long b = 1; b <= 10; ++b) {
        s.BlockLevelWord[b] = 0;
        s.BlockFlags[b] = 0;
    }
}

void ParseStatusFrame(const std::string& reply)
{
    StatusData& s = Status();
    LinkState& link = Link();
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(reply.at(i)); };
    auto level = [&](std::size_t i) { return static_cast<int16_t>(byte(i) + 256 * (byte(i + 1) & 0x7F)); };
    s.InputLevelLeft = level(3);
    s.InputLevelRight = level(5);
    s.LevelWord3 = level(7);
    s.LevelWord4 = level(9);
    s.OutputLevelLeft = level(11);
    s.OutputLevelRight = level(13);
    s.UnitStatusWord = byte(15) + 256 * byte(16);
    s.StatusBit9 = (s.UnitStatusWord & 0x200) ? -1 : 0;
    // The reaction itself runs once the whole reply has been read (see pollRequest).
    if (link.PollingEnabled == -1 && s.StatusBit9 != s.PrevStatusBit9 && settings::Model().BandwidthIndex == 4)
        link.Bit9ReactionDue = true;
    s.PrevStatusBit9 = s.StatusBit9;
    s.UnitStatusWord2 = byte(17) + 256 * byte(18);
    for (long b = 1; b <= 8; ++b) {
        const std::size_t at = static_cast<std::size_t>(19 + 2 * (b - 1));
        s.BlockLevelWord[b] = byte(at) + 256 * byte(at + 1);
    }
    // One byte per block, each pair swapped: byte 35 is block 2, byte 36 block 1, ...
    for (std::size_t i = 0; i < 10; ++i)
        s.BlockFlags[static_cast<long>((i ^ 1) + 1)] = static_cast<int16_t>(byte(35 + i) & 0x0F);
}

int16_t ReadSpectrumBlock(TraceArray& bytes)
{
    const int16_t id = Link().CommId;
    int16_t count = Port().ReadComm(id, bytes.data(), 512);
    uint8_t spare = 0;
    count = static_cast<int16_t>(count + Port().ReadComm(id, &spare, 1));
    return count;
}

int16_t ReadAsifSpectrumBlock(float& peak, TraceArray& bytes)
{
    const int16_t id = Link().CommId;
    uint8_t raw[4] = {};
    int16_t count = Port().ReadComm(id, raw, 4);
    float value;
    std::memcpy(&value, raw, 4);
    // Not a number becomes the floor; infinities clamp like any other value.
    if (std::isnan(value))
        value = -AsifPeakLimit;
    common::ClampSingle(value, -AsifPeakLimit, AsifPeakLimit);
    peak = value;
    count = static_cast<int16_t>(count + Port().ReadComm(id, bytes.data(), 513));
    uint8_t spare = 0;
    count = static_cast<int16_t>(count + Port().ReadComm(id, &spare, 1));
    return count;
}

void RequestEQData()
{
    if (!Link().Connected)
        return;
    try {
        pollRequest(
            PollKind::EqData, ShortRequestMs, EqDataReplySize, [] { SendCommand(cmdReadEqData, 0); },
            [] {
                std::string r = readHead(7);
                if (!hasTag(r, "!EG"))
                    return false;
                auto byte = [&](std::size_t i) { return static_cast<uint8_t>(r[i]); };
                Status().BlockLevelWord[9] = byte(3) + 256 * byte(4);
                Status().BlockLevelWord[10] = byte(5) + 256 * byte(6);
                return true;
            });
    } catch (const std::exception&) {
        ErrorTrap("RequestEQData_Err");
    }
}

void RequestBargraphData()
{
    if (!Link().Connected)
        return;
    try {
        pollRequest(
            PollKind::Bargraph, ShortRequestMs, BargraphReplySize, [] { SendCommand(cmdReadBargraph, 0); },
            [] {
                std::string r = readHead(StatusFrameEnd);
                if (!hasTag(r, "!MG"))
                    return false;
                ParseStatusFrame(r);
                return true;
            });
    } catch (const std::exception&) {
        ErrorTrap("RequestBargraphData_Err");
    }
}

bool RequestCoefData(int16_t stage, const LastTapArray& lastTaps, int16_t& group, CoefArray& coefficients,
                     std::optional<ReadOrigin>& read)
{
    LinkState& link = Link();
    if (!link.Connected)
        return false;
    // A group of the stage shown before must never land in this stage's graph.
    const bool sameStage = link.PendingCoefStage == stage;
    try {
        pollRequest(
            PollKind::CoefData, LongRequestMs, CoefReplySize,
            [&] {
                // Another stage starts at its first group.
                group = sameStage ? static_cast<int16_t>((group + 1) & 31) : int16_t{0};
                if (group * 256 > lastTaps[stage])
                    group = 0;
                int block = stage;
                if (settings::Model().ChannelConfig != settings::cmMono)
                    block = stage <= 3 ? 2 * stage - 1 : 2 * (stage - 3);
                SendCommand(cmdReadCoefBlock, (block - 1) * 4096 + group);
                link.PendingGroup = group;
                link.PendingCoefStage = stage;
                link.PendingBandwidth = settings::Model().BandwidthIndex;
            },
            [&] {
                std::string r = readHead(StatusFrameEnd);
                if (!hasTag(r, "!CV"))
                    return false;
                ParseStatusFrame(r);
                try {
                    readCoefficients(coefficients);
                } catch (const std::runtime_error&) {
                    return false;
                }
                read = ReadOrigin{link.PendingCoefStage, link.PendingBandwidth};
                return true;
            },
            sameStage);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void RequestSpectrumData()
{
    LinkState& link = Link();
    if (!link.Connected)
        return;
    try {
        pollRequest(
            PollKind::Spectrum, LongRequestMs, SpectrumReplySize,
            [&] {
                ++link.SpectrumToggle;
                switch (settings::Model().SpecSettings.traceSelect) {
                case settings::tcTrace1: link.SpectrumToggle = 0; break;
                case settings::tcTrace2: link.SpectrumToggle = 1; break;
                default: link.SpectrumToggle &= 1; break;
                }
                SendCommand(static_cast<int16_t>(cmdReadSpectrum + link.SpectrumToggle), 0);
                const settings::ConfigModel& m = settings::Model();
                link.PendingBandwidth = m.BandwidthIndex;
                link.PendingSpectrumSources = {m.SpecSettings.trace1Source, m.SpecSettings.trace2Source};
            },
            [&] {
                std::string r = readHead(StatusFrameEnd);
                const bool trace2 = hasTag(r, "!S2");
                if (!trace2 && !hasTag(r, "!S1"))
                    return false;
                ParseStatusFrame(r);
                ReadSpectrumBlock(trace2 ? Status().SpecTrace2Data : Status().SpecTrace1Data);
                const std::size_t t = trace2 ? 1 : 0;
                Status().SpecTraceRead[t] = ReadOrigin{link.PendingSpectrumSources[t], link.PendingBandwidth};
                return true;
            });
    } catch (const std::exception&) {
        ErrorTrap("RequestSpectrumData_Err");
    }
}

void RequestAsifSpectrumData()
{
    if (!Link().Connected)
        return;
    try {
        pollRequest(
            PollKind::AsifSpectrum, LongRequestMs, AsifSpectrumReplySize,
            [] {
                const auto range = static_cast<int16_t>(std::abs(static_cast<int>(Status().AsifTraceRange)));
                const int16_t slot = MainWindow().currentBroadband();
                sendAsifTraceRequest(slot, range);
                Link().PendingAsifSlot = slot;
                Link().PendingAsifRange = range;
            },
            [] {
                AsifFilterTrace trace{Link().PendingAsifSlot, Link().PendingAsifRange, 0.0f, {}};
                if (!readAsifTraceReply(trace))
                    return false;
                // Asked before the slot's filter may have changed: not what the unit runs now.
                if (trace.slot != 0)
                    Status().AsifTrace = trace;
                return true;
            });
    } catch (const std::exception&) {
        ErrorTrap("RequestAsifSpectrumData_Err");
    }
}

std::optional<AsifFilterTrace> ReadAsifTrace(int16_t slot, int16_t range)
{
    if (!MayTry() || UnitSilent())
        return std::nullopt;
    CompletePendingRequest();
    LinkState& link = Link();
    WaitingFor shown(1, 1);
    sendAsifTraceRequest(slot, range);
    int16_t errors = ReplyWait(AsifSpectrumReplySize, link.BaudAllowance + 200);
    errors = static_cast<int16_t>(errors | Port().GetCommError(link.CommId, &link.CommStatus));
    AsifFilterTrace trace{slot, range, 0.0f, {}};
    const bool whole = errors == 0 && link.CommStatus.cbInQue >= AsifSpectrumReplySize;
    const bool read = whole && readAsifTraceReply(trace);
    FlushComPort();
    if (!read) {
        shown.failed();
        return std::nullopt;
    }
    return trace;
}

void DropAsifTrace(int16_t slot)
{
    std::optional<AsifFilterTrace>& kept = Status().AsifTrace;
    if (kept && (slot == 0 || kept->slot == slot))
        kept.reset();
    if (slot == 0 || Link().PendingAsifSlot == slot)
        Link().PendingAsifSlot = 0;
}

} // namespace device
