// State of the serial link with the unit and the status data polled from it. The link owns both;
// the windows read the status data. One process-wide instance each; tests start from fresh ones.
#pragma once

#include "common/indexed_array.h"
#include "support/comm_records.h"

#include <array>
#include <cstdint>
#include <optional>

namespace device {

// Which request routine sent the outstanding poll.
enum class PollKind : int16_t { None, EqData, Bargraph, CoefData, Spectrum, AsifSpectrum };

// What the unit measured data in a display's buffer from: the analyser's source code or the
// general stage 1..6, and the bandwidth index it ran at.
struct ReadOrigin {
    int16_t source = 0;
    int16_t bandwidthIndex = 0;
    bool operator==(const ReadOrigin&) const = default;
};

struct LinkState {
    int16_t Connected = 0;       // -1 while the library's port is open and set up
    int16_t CommId = 0;          // id from OpenComm; negative: the open failed
    support::CommStatus16 CommStatus{};
    int16_t BaudAllowance = 0;   // hundredths added to every reply deadline
    int16_t PollingEnabled = 0;  // -1 once connected with polling on; gates the bit-9 reaction

    // The outstanding polled request.
    int16_t PendingTicks = 0;    // ticks left; 0 = none outstanding
    int16_t PendingBytes = 0;    // length of the awaited reply
    int16_t PollFailures = 0;    // consecutive failed requests
    // The polls went about 2 s without a byte from the unit while the port stayed open; cleared
    // by the next reply.
    bool NoReply = false;
    // Link clock at the polls' last sign of the unit: the first request after an answer, or the
    // last new byte of a reply; empty before the first request.
    std::optional<uint32_t> QuietSince;
    uint16_t QuietQueued = 0;    // bytes of the outstanding reply seen so far
    int16_t SpectrumToggle = 0;  // 0 asks trace 1 next, 1 trace 2
    PollKind PendingKind = PollKind::None;  // whose reply is awaited
    int16_t PendingGroup = 0;    // coefficient group the outstanding "!CV" request asked for
    int16_t PendingCoefStage = 0;  // general stage the last "!CV" request asked for; 0 before the first
    // Broadband slot and range the outstanding ASIF trace request asked for; slot 0 once the
    // slot's filter may have changed since, so that its reply is not kept.
    int16_t PendingAsifSlot = 0;
    int16_t PendingAsifRange = 0;
    // The bandwidth index when the outstanding request went out, and the analyser's source codes
    // of trace 1 and 2 then: what its reply is a reading of.
    int16_t PendingBandwidth = 0;
    std::array<int16_t, 2> PendingSpectrumSources{};

    // Set by the status parser when bit 9 changed while polling; the poll tick reacts once the
    // whole reply has been read.
    bool Bit9ReactionDue = false;
    // The start's question has named the missing support library; a connect only says it again.
    bool LibraryMissingTold = false;
};

constexpr int CoefBufferSize = 8192;

// The ASIF filter trace as the unit sent it for one broadband slot.
struct AsifFilterTrace {
    int16_t slot = 0;    // broadband slot 1..2 it was asked for
    int16_t range = 0;   // dB range it was asked with
    float peak = 0.0f;   // dB, -1000..1000
    common::IndexedArray<uint8_t, 0, 512> levels;  // below the peak in steps of range / 255; 255 below the range
};

struct StatusData {
    int16_t InputLevelLeft = 0;
    int16_t InputLevelRight = 0;
    int16_t LevelWord3 = 0;
    int16_t LevelWord4 = 0;
    int16_t OutputLevelLeft = 0;
    int16_t OutputLevelRight = 0;
    int32_t UnitStatusWord = 0;
    int32_t UnitStatusWord2 = 0;
    int16_t StatusBit9 = 0;      // -1 while bit 9 (0x200) of UnitStatusWord is set
    int16_t PrevStatusBit9 = 0;
    common::IndexedArray<int32_t, 1, 10> BlockLevelWord;
    common::IndexedArray<int16_t, 1, 10> BlockFlags;
    common::IndexedArray<uint8_t, 0, 512> SpecTrace1Data;   // 192 = 0 dB, 185 steps = 70 dB
    common::IndexedArray<uint8_t, 0, 512> SpecTrace2Data;
    // What trace 1 and 2 hold was read from; none before the first reading.
    std::array<std::optional<ReadOrigin>, 2> SpecTraceRead;
    // The trace the ASIF window's poll read last; none before the first, and again once the
    // slot's filter or the rate may have changed (DropAsifTrace).
    std::optional<AsifFilterTrace> AsifTrace;
    int16_t AsifTraceRange = 0;                               // dB; written by the ASIF window
    common::IndexedArray<int32_t, 0, CoefBufferSize - 1> CoefBuffer;  // 24-bit values, value / 2^23
    // The stage whose groups CoefBuffer holds; none before the first group read into it.
    std::optional<ReadOrigin> CoefRead;
};

LinkState& Link();
StatusData& Status();

} // namespace device
