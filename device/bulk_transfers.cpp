/*
 * Moves bulk data to and from the unit over the link that device_comm manages. Each upload first
 * calls CompletePendingRequest, so that a poll's unread reply cannot pass for an acknowledgement.
 * It then sends numbered 48-byte data packets, each acknowledged on its own, and commits what was
 * staged with a separate command. Coefficient words are packed by coef_packing and committed in
 * groups of 256. Broadband and ASIF sections go out only where they differ from the caller's
 * record of what was last sent, which these functions update. Read-backs ask with a command and
 * accept only a whole reply that carries the expected tag.
 */
#include "device/bulk_transfers.h"

#include "common/message_box.h"
#include "device/coef_packing.h"
#include "device/device_comm.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "device/link_wait.h"
#include "device/main_window_services.h"
#include "device/polls.h"
#include "settings/config_model.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace device {

namespace {

// Tries for each data packet; when they run out, SendDataPacket drops the link.
constexpr int16_t kPacketTries = 5;
constexpr int16_t kCommitSeconds = 2;
// Each pass resends both parameter packets and the command; when the last pass fails, the link is
// dropped here.
constexpr int kSynthesisPasses = 5;
constexpr int16_t kErrorPause = 10;
constexpr int kReadBackWindow = 15; // hundredths from the request
constexpr int kBroadbandReplySize = 53;

// True while the link is up and, while a SilenceEndsTries guard is alive, the unit has not yet
// been taken for silent.
bool connected() { return MayTry(); }

void reportFailure(const std::string& during)
{
    // On the way out, beside a silent unit, nobody is there to read it.
    if (TriesEnded())
        return;
    const std::string port = MainWindow().comMenuCaption(settings::Model().ComPort);
    common::MsgBox("Communications have failed with " + common::AppTitle() + " on port " + port + during +
                       ".  Please check all settings and connections, then attempt reconnect.",
                   common::vbExclamation | common::vbOKOnly, common::AppTitle() + " Communications Failure");
}

// Sends packets from a run of coefficient words; returns the number of the packet that failed,
// or -1. Positions past the end of the run go as zeros.
int sendCoefRun(std::span<const std::int32_t> words)
{
    // Packet numbers count from the start of this run: 40 words give packet 0 (words 0..15),
    // packet 1 (16..31) and packet 2 (32..39, then zeros).
    for (std::size_t offset = 0; offset < words.size(); offset += CoefsPerPacket) {
        const std::size_t n = std::min<std::size_t>(CoefsPerPacket, words.size() - offset);
        const CoefPacket packet = PackCoefPacket(words.subspan(offset, n));
        const int number = static_cast<int>(offset / CoefsPerPacket);
        if (!SendDataPacket(packet.data(), static_cast<int16_t>(number), kPacketTries, false))
            return number;
    }
    return -1;
}

// Commits ceil(count / 256) groups starting at firstGroup; a commit that runs out of tries drops
// the link inside IssueCommand, and callers see that through connected().
void commitGroups(int block, int firstGroup, int count)
{
    for (int g = 0; g < CommitGroupCount(count); ++g)
        IssueCommand(cmdCommitCoefBlock, CommitValue(block, firstGroup + g), kCommitSeconds);
}

// Slot 2 adds 4096 to the packet number: slot 2, packet 3 gives 4099, and any other slot gives the
// packet number itself.
std::uint16_t broadbandCommit(int slot, int packet) { return static_cast<std::uint16_t>((slot == 2 ? 4096 : 0) + packet); }

} // namespace

bool SendFilterCoefficients(int16_t channelConfig, int block, std::span<const float> taps)
{
    if (!connected() || taps.empty())
        return false;
    // In Stereo Linked the odd block of a pair carries both channels.
    if (channelConfig == settings::cmStereoLinked && block % 2 == 0)
        return false;
    // Reads out and discards any outstanding poll reply first, so the next acknowledgement read
    // belongs to this transfer.
    CompletePendingRequest();
    std::vector<std::int32_t> words(taps.size());
    std::transform(taps.begin(), taps.end(), words.begin(), CoefWordFromSingle);
    // For example, 1024 taps go as packets 0..63 and are then taken by four commits, groups 0..3.
    const int failed = sendCoefRun(words);
    if (failed >= 0) {
        reportFailure(" while downloading coefficient packet #" + std::to_string(failed));
        return false;
    }
    const int count = static_cast<int>(words.size());
    commitGroups(block, 0, count);
    // The even partner commits the same staged words, so one download serves both channels.
    if (channelConfig == settings::cmStereoLinked)
        commitGroups(block + 1, 0, count);
    // False when a commit ran out of tries and dropped the link.
    return connected();
}

bool SendCoefficientArray(int block, std::span<const int32_t> coefs)
{
    if (!connected() || coefs.empty())
        return false;
    CompletePendingRequest();
    // Words beyond AdaptiveCoefCapacity are not sent.
    std::vector<std::int32_t> words(std::min<std::size_t>(coefs.size(), settings::AdaptiveCoefCapacity));
    std::transform(coefs.begin(), coefs.begin() + static_cast<std::ptrdiff_t>(words.size()), words.begin(),
                   CoefWordFromLong);
    // Each run of up to 4096 words restarts its packet numbers at 0 and is committed before the
    // next run is staged: 8192 words give packets 0..255 twice, committed as groups 0..15 and then
    // 16..31.
    for (std::size_t start = 0; start < words.size(); start += CoefsPerRun) {
        const std::size_t n = std::min<std::size_t>(CoefsPerRun, words.size() - start);
        if (sendCoefRun(std::span<const std::int32_t>(words).subspan(start, n)) >= 0)
            return false;
        commitGroups(block, static_cast<int>(start / CoefsPerGroup), static_cast<int>(n));
    }
    return connected();
}

void SynthesizeOnboard(int block, int code, const SynthesisBlock& bytes)
{
    if (!connected())
        return;
    CompletePendingRequest();
    for (int passesLeft = kSynthesisPasses;;) {
        // Packet 1 carries bytes 48..95 and goes only after packet 0 was acknowledged.
        if (SendDataPacket(bytes.data(), 0, kPacketTries, false))
            SendDataPacket(bytes.data() + 48, 1, kPacketTries, false);
        if (!connected()) { // a packet failed five times and the link is gone
            reportFailure(" while synthesizing filters");
            return;
        }
        // The pass waits from its command on; its packets have tries of their own.
        WaitingFor shown(kSynthesisPasses - passesLeft + 1, kSynthesisPasses);
        SendCommand(cmdSynthesize, SynthesizeCommandValue(block, code));
        const std::string reply = ReadAnswer(3, Link().BaudAllowance + 200, kErrorPause);
        // Anything but the exact acknowledgement fails the pass, including a short or empty reply.
        if (reply == AckReply)
            return;
        shown.failed();
        if (--passesLeft == 0) {
            DisconnectLorn(true);
            reportFailure(" while synthesizing filters");
            MainWindow().setStatusIconTag("2");
            return;
        }
        // Settles only when the reply holds a retry marker or a NUL byte; otherwise the next pass
        // resends at once.
        if (ContainsRetryMarker(reply) || reply.find('\0') != std::string::npos)
            SettleBeforeResend(reply, true);
    }
}

void UploadSpecSubValues(const settings::BroadbandData& prepared, settings::BroadbandData& lastSent, int slot)
{
    if (!connected())
        return;
    CompletePendingRequest();
    // The image is laid out in 48-byte packets: packet 0 holds the header, and packet k + 1 holds
    // the twelve equaliser values of section k.
    const auto image = settings::ToBytes(prepared);
    bool success = true;
    int packet = 0;
    // lastSent takes the header whether or not its packet was acknowledged.
    if (!settings::NoiseParamsEqual(prepared.header, lastSent.header)) {
        success = SendDataPacket(image.data(), 0, kPacketTries, false);
        IssueCommand(cmdCommitBroadbandPacket, broadbandCommit(slot, 0), kCommitSeconds);
        settings::CopyNoiseParams(lastSent.header, prepared.header);
    }
    // There are eleven sections of twelve values, 132 in all. The loop stops at the first failed
    // packet, so later sections of lastSent stay as they were and still count as changed on the
    // next call.
    for (int k = 0; k <= 10 && success; ++k) {
        bool differs = false;
        for (int i = 12 * k; i < 12 * k + 12; ++i) {
            differs = differs || prepared.noiseEqVals[i] != lastSent.noiseEqVals[i];
            lastSent.noiseEqVals[i] = prepared.noiseEqVals[i];
        }
        if (!differs)
            continue;
        // packet keeps the number last tried, so the report names the failing packet; a failed
        // header reports #0.
        packet = k + 1;
        success = SendDataPacket(image.data() + 48 * packet, static_cast<int16_t>(packet), kPacketTries, false);
        IssueCommand(cmdCommitBroadbandPacket, broadbandCommit(slot, packet), kCommitSeconds);
    }
    if (!success)
        reportFailure(" while downloading broadband packets #" + std::to_string(packet));
}

bool UploadAsifValues(const settings::AsifSettings& rec, settings::AsifSettings& lastSent, int slot, bool withSolution)
{
    if (!connected())
        return false;
    CompletePendingRequest();
    const auto image = settings::ToBytes(rec);
    std::array<std::uint8_t, 48> buffer{}; // reused: a short packet keeps what the one before left
    bool success = true;
    bool committed = true;
    int packet = 0;
    auto send = [&](int number, std::size_t from, std::size_t length) {
        packet = number;
        std::memcpy(buffer.data(), image.data() + from, length);
        success = SendDataPacket(buffer.data(), static_cast<int16_t>(number), kPacketTries, false);
        // Every commit is issued, and committed stays false once any commit fails, because
        // IssueCommand is evaluated before the &&.
        committed = IssueCommand(cmdCommitBroadbandPacket, broadbandCommit(slot, number), kCommitSeconds) && committed;
    };
    // A curve of 512 values: 42 whole packets and one of 8 values.
    auto sendCurve = [&](int firstPacket, std::size_t curveOffset) {
        // Stops at the first packet that is not acknowledged.
        for (int k = 0; k <= 42 && success; ++k)
            send(firstPacket + k, curveOffset + 48 * static_cast<std::size_t>(k), k < 42 ? 48 : 32);
    };

    // Image layout: header in bytes 0..47 (packet 0), shaping curve from byte 48 (packets 1..43),
    // solution from byte 2112 = 48 + 43 × 48 (packets 44..86), tail from byte 4176 (packet 87,
    // four bytes).
    if (!settings::AsifParamsEqual(rec, lastSent)) {
        send(0, 0, 48);
        settings::CopyAsifParams(lastSent, rec);
    }
    if (success && !settings::ShapingCurveEqual(rec, lastSent)) {
        sendCurve(1, 48);
        settings::CopyShapingCurve(lastSent, rec);
    }
    if (success && withSolution) {
        sendCurve(44, 2112);
        settings::CopySolutionData(lastSent, rec);
    }
    if (success && !(rec.tailValue == lastSent.tailValue)) {
        send(87, 4176, 4);
        lastSent.tailValue = rec.tailValue;
    }
    if (!success)
        reportFailure(" while downloading asif block #" + std::to_string(packet));
    return success && committed;
}

bool ReadBroadbandBlock(std::array<uint8_t, 48>& destination, int slot, int block, int tries, bool completeFirst)
{
    if (!connected())
        return false;
    if (completeFirst)
        CompletePendingRequest();
    // Out-of-range numbers are pulled in, not refused: block 200 reads block 127, and slot 0 reads
    // slot 1.
    block = std::clamp(block, 0, 127);
    slot = std::clamp(slot, 1, 2);
    LinkPort& port = Port();
    LinkState& link = Link();
    for (int attempt = 0; attempt < tries && connected(); ++attempt) {
        WaitingFor shown(attempt + 1, tries);
        // Same layout as broadbandCommit but with a 1-based slot: slot 2, block 5 asks for 4101.
        SendCommand(cmdReadBroadbandBlock, (slot - 1) * 4096 + block);
        const std::uint32_t start = port.Clock();
        std::uint32_t lastByte = start;
        int queued = 0;
        LinkWait look;
        for (;;) {
            const std::uint32_t looked = port.Clock(); // before the look, as in the reply wait
            const int16_t errors = port.GetCommError(link.CommId, &link.CommStatus);
            if (link.CommStatus.cbInQue != queued) {
                queued = link.CommStatus.cbInQue;
                lastByte = port.Clock();
            }
            // The window runs from the request, not from the last byte, so a reply that trickles
            // in still fails after 15 hundredths; lastByte only feeds look.tick.
            if (queued >= kBroadbandReplySize || errors != 0 ||
                static_cast<std::int64_t>(port.Clock() - start) > kReadBackWindow)
                break;
            look.tick(static_cast<std::int32_t>(looked - lastByte), kBroadbandReplySize - queued);
            port.Nap();
        }
        if (queued < kBroadbandReplySize) {
            shown.failed();
            // The reply may still arrive; it must never pass for the next block's.
            SettleBeforeResend({}, false);
            continue;
        }
        std::array<std::uint8_t, kBroadbandReplySize> reply{};
        const int16_t got = port.ReadComm(link.CommId, reply.data(), kBroadbandReplySize);
        // Anything behind the reply makes it ambiguous: ask again.
        const int16_t behind = port.GetCommError(link.CommId, &link.CommStatus) == 0 ? link.CommStatus.cbInQue : 1;
        // The reply is the tag "!BBD", then 48 data bytes at positions 4..51 and one more byte,
        // which is not copied.
        if (got == kBroadbandReplySize && behind == 0 && std::memcmp(reply.data(), "!BBD", 4) == 0) {
            std::copy(reply.begin() + 4, reply.begin() + 52, destination.begin());
            return true;
        }
        shown.failed();
        SettleBeforeResend({}, false);
    }
    return false;
}

bool ReadCoefGroup(int block, int group, std::array<int32_t, 256>& destination, int tries)
{
    constexpr int kGroupByte = 45;
    LinkState& link = Link();
    for (int attempt = 0; attempt < tries && connected(); ++attempt) {
        WaitingFor shown(attempt + 1, tries);
        // Same value as CommitValue for this block and group; block 17 asks as block 1.
        SendCommand(cmdReadCoefBlock, ((block - 1) & 15) * 4096 + group);
        // A comm error only adds a pause; the reply is still read and judged.
        const int16_t errors = ReplyWait(CoefReplySize, link.BaudAllowance + 200);
        if (errors != 0)
            Pause(kErrorPause);
        std::vector<std::uint8_t> reply(CoefReplySize);
        const int16_t got = Port().ReadComm(link.CommId, reply.data(), CoefReplySize);
        // Only the low five bits of byte 45 are compared with the group. The 256 words follow from
        // byte 46, three bytes each, most significant first.
        if (got == CoefReplySize && std::memcmp(reply.data(), "!CV", 3) == 0 && (reply[kGroupByte] & 31) == (group & 31)) {
            // Drops anything queued behind the reply before the next request.
            FlushComPort();
            for (int k = 0; k < 256; ++k)
                destination[static_cast<std::size_t>(k)] = UnpackCoefWord(reply.data() + kGroupByte + 1 + 3 * k);
            return true;
        }
        shown.failed();
        SettleBeforeResend({}, false);
    }
    return false;
}

} // namespace device
