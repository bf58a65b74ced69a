// The simulated unit: the unit's side of the serial protocol on a pseudo-terminal, for tests,
// benchmarks and the brimvalex-unitsim command.
//
// It serves the slave side of a pty (portPath()) and keeps a handle of that side itself, so it
// reads back the rate the program set (14400 too) and survives the program closing and
// reopening the port. One thread per unit answers what arrives; every public member is
// thread-safe and may be called from the test while the program talks to the unit.
//
// Normal mode speaks the framed protocol:
//   command frame "?MP" cmd lo hi sum (7 bytes), data packet "?LP" n 48-bytes sum (53 bytes);
//   a bad checksum is answered "!RT"; packets are staged by number (256 x 48 bytes);
//   commits copy from the staging area without consuming it:
//     90  ((block-1)&15)*4096 + g : staged packets 16(g&15)..+15 -> block coefficients 256g..256g+255
//     102 (slot-1)*4096 + k       : staged packet k -> bytes 48k..48k+47 of the slot's record
//     192 (block-1)*4096 + code   : staged packets 0 and 1 -> the block's 96-byte synthesis block
//   requests get only their tagged reply: 91 "!CV", 124 "!BBD", 125 "!BS", 130 "!VER",
//   161 "!S1", 162 "!S2", 232 "!MG", 234 "!EG"; every other command gets "!OK".
//   89 (resize) empties the coefficients of the blocks it names (255: every block), so a block
//   left without a design shows; 113 (broadband clear) zeroes the solution bytes of the slots it
//   names (bit 0 slot 1, bit 1 slot 2), so an adapted ASIF solution lost or kept shows.
//   learn() stands for the unit adapting for a while: new taps in every block it runs adapting,
//   a new solution in every ASIF slot whose record has adaptation on.
//
// Boot-loader mode: setMode(Mode::BootLoader) hands every received byte to the boot loader
// (bootloader.h: the firmware dialogue and the XMODEM receiver, simulated_unit_boot.cpp) instead
// of the frame parser; its reset ("?X") puts the unit back into normal mode.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "unitsim/bootloader.h"

namespace unitsim {

using Clock = std::chrono::steady_clock;

enum class Mode { Normal, BootLoader };

// One frame or packet in, one reply out, or bytes that made no frame.
struct TraceEntry {
    enum class Dir { In, Out };
    enum class Kind { Command, Packet, Reply, Garbage };
    Dir dir = Dir::In;
    Kind kind = Kind::Garbage;
    Clock::time_point time; // in: when the unit had the last byte; out: when the last byte was written
    std::string bytes;
    int command = -1;       // command frames, and the command a reply answers (kPacket for packets)
    int value = -1;
    int packet = -1;
    bool checksumOk = true;
};

// Stands for "a data packet" where a command number is expected.
inline constexpr int kPacket = 256;

enum class FaultKind {
    Silence,       // no reply at all, the command still acts: a lost answer (times -1: always)
    Late,          // the reply goes out after delay
    Corrupt,       // reply replaced by text, or its second byte changed ("!OK" -> "!oK")
    RetryMarker,   // reply replaced by text ("!RT" by default; "!R", "!T", "RT")
    GarbageBefore, // text sent in front of the reply
    GarbageAfter,  // text sent after the reply
    Truncate,      // only the first length bytes go out
    WrongTag,      // the tag replaced by text ("!ZZ" by default)
    Held,          // the reply waits until releaseHeld(), as a unit busy for as long as a test needs
};

struct Fault {
    FaultKind kind = FaultKind::Silence;
    int times = 1;          // replies it changes; -1 = every matching reply from now on
    int after = 0;          // matching replies to let through first
    int command = -1;       // only replies to this command (kPacket: to data packets); -1 any
    std::string text;
    int length = 0;
    std::chrono::milliseconds delay{0};
};

// A unit that stops answering while its port stays open. What it receives still acts; for a unit
// that takes in nothing, SimulatedUnit::setSwitchedOff.
inline Fault silentForever()
{
    Fault f;
    f.kind = FaultKind::Silence;
    f.times = -1;
    return f;
}

// What the status frame, "!EG" and the requests report; set freely by tests.
struct UnitStatus {
    // Level words as sent: input L, input R, word 3, word 4, output L, output R.
    std::array<uint16_t, 6> levels{};
    uint16_t statusWord = 0;
    uint16_t statusWord2 = 0;
    std::array<uint16_t, 10> blockLevel{}; // blocks 1..10 at [0..9]; 9 and 10 go in "!EG"
    std::array<uint8_t, 10> blockFlags{};  // blocks 1..10 at [0..9], sent pair-swapped
};

// What one learn() changed.
struct Learned {
    std::vector<int> blocks; // blocks 1..6 given new taps, ascending
    std::vector<int> asif;   // broadband slots 1..2 given a new solution, ascending
};

struct SynthesisBlock {
    bool set = false;
    int code = 0;
    std::array<uint8_t, 96> bytes{};
};

class SimulatedUnit {
public:
    static constexpr int kRecordBytes = 6144; // 128 blocks of 48 bytes per broadband slot
    static constexpr int kCoefs = 8192;
    // The ASIF solution within a slot's record (512 floats from byte 2112).
    static constexpr int kSolutionFirstByte = 2112;
    static constexpr int kSolutionEndByte = 2112 + 4 * 512;

    SimulatedUnit();
    ~SimulatedUnit();
    SimulatedUnit(const SimulatedUnit&) = delete;
    SimulatedUnit& operator=(const SimulatedUnit&) = delete;

    // Device path the program opens.
    const std::string& portPath() const { return path_; }
    // Rate the program set on the line, read back from the simulator's own handle.
    int baudRate() const;
    // Whether a program holds the line exclusively. Closing the port gives the line back; a
    // program that dies without closing it leaves the line marked.
    bool lineHeld() const;

    Mode mode() const;
    void setMode(Mode m);

    // --- what the unit reports ---
    void setStatus(const UnitStatus& s);
    UnitStatus status() const;
    void setVersion(const std::string& sixDigits); // "!VER" + these characters
    void setSpectrum(int trace, const std::array<uint8_t, 512>& bytes); // trace 1 or 2
    // Asked for a trace's frame (trace 1 or 2) on every 161/162 request while the analyser runs;
    // while command 150 holds it (bit 0x8080), the last frame repeats. Called on the unit's
    // thread with the unit locked: it must not call the unit. Empty: the frame set last.
    using SpectrumSource = std::function<std::array<uint8_t, 512>(int trace)>;
    void setSpectrumSource(SpectrumSource source);
    void setAsifTrace(float peak, const std::array<uint8_t, 513>& bytes);
    void setCoefficients(int block, const std::vector<int32_t>& values); // blocks 1..16, up to 8192
    // What the unit adapted into a broadband record: bytes from offset on (slots 1..2).
    void setRecordBytes(int slot, std::size_t offset, const std::vector<uint8_t>& bytes);

    // --- wire emulation ---
    // Pace input and output at the program's rate (10 bits a byte).
    void setWirePacing(bool on);
    // Run the unit's thread ahead of ordinary threads, as real hardware keeps its pace whatever
    // the computer is doing. False where the system does not allow it.
    bool keepPaceUnderLoad();
    // Time between the end of a frame and the start of its reply.
    void setLatency(std::chrono::microseconds latency);

    // --- faults ---
    void injectFault(const Fault& f);
    void clearFaults();
    // Sends the replies that Held faults keep back; true when there was one.
    bool releaseHeld();
    bool holding() const; // a held reply waits
    // Replies a fault has changed so far (silenced ones too).
    std::size_t faultedReplies() const;
    void setToggleBit9(bool on);                  // bit 9 of the status word flips in every status frame
    void setFloatFault(std::optional<float> v);   // "!BS" peak and every float word of "!BBD" become v
    void setCoefGroupOverride(std::optional<int> g); // "!CV" names and carries group g instead
    // The unit switched off behind an adapter that stays: while off, every byte that arrives is
    // taken off the line and dropped before it makes a frame, so nothing acts and nothing answers
    // (Silence, by contrast, loses only the reply). Replies not yet sent are lost too.
    void setSwitchedOff(bool off);
    bool switchedOff() const;
    std::size_t droppedBytes() const; // bytes dropped while off, so far
    // The device disappears: both handles are closed and the unit answers nothing any more.
    void unplug();
    bool unplugged() const;

    // --- adaptation ---
    // New taps into each block 1..6 the unit runs adapting: mode 0 in the last 85 (blocks 1..5)
    // or 86 (block 6), its bit in the last 88, a nonzero rate in the low 11 bits of the last
    // 55 + b, over the length its last 51..53, 87 and 55 + b set (a block never given a length
    // learns nothing). And a new solution (values in (0, 1]) into each slot of asifSlots (the
    // unit cannot tell an ASIF record from a noise record) whose record has adaptOn 1. The values
    // come from seed and a count of calls: 24-bit, nonzero, different for every block, slot and
    // call. A switched-off unit learns nothing.
    Learned learn(uint64_t seed, const std::vector<int>& asifSlots);
    // Taps of block 1..6 as the unit's length codes set them; 0 before any.
    int blockLength(int block) const;

    // --- what the unit received ---
    std::optional<int> lastValue(int command) const;
    std::size_t bytesIn() const; // bytes taken off the line so far
    std::size_t bytesOut() const; // bytes put on the line so far
    int commandCount(int command) const;
    std::vector<int32_t> coefficients(int block) const; // 8192 values; blocks 1..16
    std::vector<uint8_t> record(int slot) const;        // 6144 bytes; slots 1..2
    SynthesisBlock synthesis(int block) const;          // blocks 1..16
    std::array<uint8_t, 48> staged(int packet) const;
    std::vector<TraceEntry> trace() const;
    std::size_t traceSize() const;
    void clearTrace();
    // Keeps only the last `entries` of the trace (0: all of it, as the tests read it), so that a
    // unit serving on its own for days holds a bounded history.
    void keepRecentTrace(std::size_t entries);
    // The entries recorded since position `next` (counting every entry ever recorded, also the
    // dropped and cleared ones); `next` moves past them. Entries dropped meanwhile are skipped.
    std::vector<TraceEntry> traceFrom(std::size_t& next) const;

    // Waits until pred() holds (re-checked whenever the unit records something); false on time-out.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const;
    // Whether the unit has nothing left to read from the line or to send (a held reply counts).
    bool idle() const;
    // Waits until it is idle.
    bool waitIdle(std::chrono::milliseconds timeout) const;

    // --- boot-loader mode ---
    void setBootLoaderOptions(const BootLoaderOptions& options);
    // A copy of the boot loader as it stands: what it received and answered.
    BootLoader bootLoader() const;

private:
    struct Outgoing {
        std::string bytes;
        std::size_t sent = 0;
        Clock::time_point start; // earliest time of the first byte
        bool held = false;       // waits for releaseHeld()
        TraceEntry entry;
    };
    struct Incoming {
        uint8_t byte;
        Clock::time_point ready;
    };

    void run();
    void readInput(Clock::time_point now);
    void processInput(Clock::time_point now);
    void writeOutput(Clock::time_point now);
    std::optional<Clock::time_point> nextEvent() const;
    void closeHandles();

    void normalByte(uint8_t b, Clock::time_point at);
    void bootByte(uint8_t b, Clock::time_point at);
    void bootTurn(Clock::time_point now); // sends what the boot loader has to say by now
    void flushGarbage(Clock::time_point at);
    void frameDone(Clock::time_point at);
    void command(int cmd, int value, Clock::time_point at);
    void reply(std::string bytes, int cmd, Clock::time_point at);
    std::string statusFrame();
    std::string coefReply(int value);
    std::string broadbandReply(int value);
    std::string asifReply();
    std::string spectrumReply(int trace);
    Clock::duration byteTime() const;
    int blockLengthLocked(int block) const;
    bool adaptingLocked(int block) const;
    void record(TraceEntry e);

    std::string path_;
    int master_ = -1;
    int slave_ = -1;
    int wake_ = -1;

    mutable std::mutex m_;
    mutable std::condition_variable changed_;
    std::thread thread_;
    bool stop_ = false;
    bool unplugRequested_ = false;
    bool unplugged_ = false;

    Mode mode_ = Mode::Normal;
    bool pacing_ = false;
    std::chrono::microseconds latency_{0};
    int baud_ = 115200; // refreshed from the line whenever bytes move

    std::deque<Incoming> in_;
    std::size_t bytesIn_ = 0;
    std::size_t bytesOut_ = 0;
    Clock::time_point lastInDone_{};
    std::deque<Outgoing> out_;
    Clock::time_point lastOutDone_{};

    std::string frame_;
    Clock::time_point frameLastByte_{};
    std::string garbage_;

    UnitStatus status_{};
    std::string version_ = "105414";
    std::array<std::array<uint8_t, 512>, 2> spectra_{};
    SpectrumSource spectrumSource_;
    float asifPeak_ = 0.0f;
    std::array<uint8_t, 513> asifTrace_{};

    std::vector<Fault> faults_;
    std::size_t faultedReplies_ = 0;
    bool toggleBit9_ = false;
    bool switchedOff_ = false;
    std::size_t droppedBytes_ = 0;
    uint64_t learnCalls_ = 0;
    std::optional<float> floatFault_;
    std::optional<int> groupOverride_;

    std::array<std::array<uint8_t, 48>, 256> staging_{};
    std::map<int, int> lastValue_;
    std::map<int, int> commandCount_;
    std::array<std::vector<int32_t>, 16> coefs_;
    std::array<std::vector<uint8_t>, 2> records_;
    std::array<SynthesisBlock, 16> synthesis_{};
    std::deque<TraceEntry> trace_;
    std::size_t traceLimit_ = 0;
    std::size_t traceDropped_ = 0; // entries recorded before trace_.front()

    BootLoader boot_;
};

} // namespace unitsim
