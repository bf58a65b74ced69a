/*
 * Plays a unit on the master side of a pseudo-terminal: a background thread reads the program's
 * bytes (spread one wire byte time apart when pacing is on), assembles "?MP" command frames and
 * "?LP" packet frames or passes the bytes to the boot loader, and queues replies that it writes
 * out at their deadlines. All state is guarded by the one mutex m_. The thread wakes on the
 * eventfd wake_, on input from the master, or at the earliest deadline from nextEvent(). Tests
 * shape replies through the setters and fault injection, and read counters and the trace, waiting
 * on changed_, which each recorded entry notifies.
 */
#include "unitsim/simulated_unit.h"

#include "unitsim/pty_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace unitsim {

namespace {

// A partial frame older than this is thrown away when the next byte comes.
constexpr auto kFrameGap = std::chrono::milliseconds(100);

// Little-endian: the low byte goes to s[at] and the high byte to s[at + 1]; s must already hold at
// + 2 bytes.
void putWord(std::string& s, std::size_t at, uint16_t w)
{
    s[at] = static_cast<char>(w & 0xFF);
    s[at + 1] = static_cast<char>(w >> 8);
}

// Sum of the bytes in [from, to) modulo 256. A frame counts as good when the sum over its checksum
// byte as well comes to 0, e.g. command 90 with value 0x0102: 90 + 2 + 1 = 93, so the checksum
// byte must be 163.
uint8_t checksum(const std::string& frame, std::size_t from, std::size_t to)
{
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<uint8_t>(frame[i]);
    return static_cast<uint8_t>(sum & 0xFF);
}

// A well-mixed 64-bit value of x (splitmix64's finaliser).
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The float's four bytes in host byte order.
std::string floatBytes(float f)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &f, 4);
    return s;
}

} // namespace

SimulatedUnit::SimulatedUnit()
{
    PtyPair p = openPtyPair();
    master_ = p.master;
    slave_ = p.slave;
    path_ = p.slavePath;
    // The eventfd lets other threads interrupt the unit thread's poll(); if it cannot be made, the
    // pty handles are closed before throwing.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) {
        ::close(master_);
        ::close(slave_);
        throw std::runtime_error("eventfd failed");
    }
    for (auto& c : coefs_)
        c.assign(kCoefs, 0);
    for (auto& r : records_)
        r.assign(kRecordBytes, 0);
    // The thread starts last, after the coefficient and record buffers have their full sizes,
    // because run() reads them.
    thread_ = std::thread([this] { run(); });
}

SimulatedUnit::~SimulatedUnit()
{
    {
        std::lock_guard lock(m_);
        // stop_ is set under the lock and the eventfd write wakes the poll, so the thread sees the
        // flag on its next check and returns.
        stop_ = true;
    }
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    // The handles are closed only after join(), so the thread is never polling or reading one that
    // is being closed.
    thread_.join();
    closeHandles();
    ::close(wake_);
}

void SimulatedUnit::closeHandles()
{
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    // Setting both to -1 tells run(), baudRate(), lineHeld() and idle() that the line is gone, and
    // makes a second call harmless.
    master_ = slave_ = -1;
}

// --- the unit's thread ---

void SimulatedUnit::run()
{
    // Paced bytes go out at their deadlines, not up to 50 us later: the wire's pace stays the
    // unit's, so a benchmark measures the program.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    for (;;) {
        std::optional<Clock::time_point> next;
        bool open = false;
        {
            std::lock_guard lock(m_);
            if (stop_)
                return;
            // The handles are closed here, on the unit's own thread between polls, so poll() is
            // never waiting on a closed handle; unplug() sleeps on changed_ until unplugged_ is
            // set.
            if (unplugRequested_ && !unplugged_) {
                closeHandles();
                in_.clear();
                out_.clear();
                unplugged_ = true;
                changed_.notify_all();
            }
            // Whether the master is open is captured under the lock, because poll() runs without
            // it.
            open = master_ >= 0;
            next = nextEvent();
        }
        // With nothing due, the thread still takes a turn at least every 50 ms.
        int timeoutMs = 50;
        if (next) {
            auto wait = *next - Clock::now();
            // Poll's millisecond steps are too coarse for bytes at 115200 baud: sleep short waits exactly.
            if (wait < std::chrono::milliseconds(2)) {
                std::this_thread::sleep_until(*next);
                timeoutMs = 0;
            } else {
                // The cast truncates, so a 7.9 ms wait polls for 7 ms; the rest falls under 2 ms
                // and is slept exactly on the next turn.
                timeoutMs = static_cast<int>(std::min<long long>(
                    50, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
            }
        }
        // A negative fd makes poll() ignore that entry, so after unplug only wake_ is watched.
        pollfd fds[2] = {{wake_, POLLIN, 0}, {open ? master_ : -1, POLLIN, 0}};
        ::poll(fds, 2, timeoutMs);
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            // Reading the eventfd resets its counter; otherwise every later poll() would return at
            // once.
            [[maybe_unused]] auto n = ::read(wake_, &v, sizeof v);
        }
        // The state may have changed while poll() ran unlocked, so stop_ and master_ are checked
        // again.
        std::lock_guard lock(m_);
        if (stop_)
            return;
        if (master_ < 0)
            continue;
        // Read, then handle the bytes that are due, then write: a reply with no latency and no
        // pacing leaves in the same turn as the frame that asked for it.
        if (fds[1].revents & POLLIN)
            readInput(Clock::now());
        processInput(Clock::now());
        writeOutput(Clock::now());
    }
}

// Earliest of: the first incoming byte's ready time, the boot loader's next output (in boot-loader
// mode only), and the time the front reply's next byte is complete. A held reply at the front
// contributes nothing, and neither do the replies behind it.
std::optional<Clock::time_point> SimulatedUnit::nextEvent() const
{
    std::optional<Clock::time_point> next;
    if (!in_.empty())
        next = in_.front().ready;
    if (auto boot = boot_.nextDue(); boot && mode_ == Mode::BootLoader && (!next || *boot < *next))
        next = boot;
    if (!out_.empty() && !out_.front().held) {
        const Outgoing& o = out_.front();
        // With pacing, byte number sent + 1 is complete at start + (sent + 1) byte times, e.g. the
        // third byte about 260 us after start at 115200 baud.
        auto due = o.start + (pacing_ ? byteTime() * static_cast<long>(o.sent + 1) : Clock::duration::zero());
        if (!next || due < *next)
            next = due;
    }
    return next;
}

Clock::duration SimulatedUnit::byteTime() const
{
    int baud = baud_ > 0 ? baud_ : 115200;
    // Ten bit times per byte (start bit, eight data bits, stop bit): about 86.8 us at 115200, the
    // rate used while the line's rate is unknown.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud));
}

void SimulatedUnit::readInput(Clock::time_point now)
{
    // The rate is read afresh on every turn with input, so a rate the program sets on its side is
    // used for pacing from then on.
    if (int b = lineBaud(slave_); b > 0)
        baud_ = b;
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        // The master is non-blocking, so the loop ends when the kernel has nothing more to give.
        if (n <= 0)
            break;
        // Bytes arriving while switched off still count in bytesIn_, and also in droppedBytes_,
        // but never reach the frame parser.
        bytesIn_ += static_cast<std::size_t>(n);
        changed_.notify_all();
        if (switchedOff_) {
            droppedBytes_ += static_cast<std::size_t>(n);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            Clock::time_point ready = now;
            if (pacing_) {
                // Each byte becomes ready one byte time after the later of now and the previous
                // byte's ready time, so three bytes read together become ready at now + t, now +
                // 2t and now + 3t, as they would on a real wire.
                ready = std::max(now, lastInDone_) + byteTime();
                lastInDone_ = ready;
            }
            in_.push_back({buf[i], ready});
        }
    }
}

void SimulatedUnit::processInput(Clock::time_point now)
{
    // Bytes are handled in order, each at its own ready time rather than now, so the frame gap is
    // measured in wire time.
    while (!in_.empty() && in_.front().ready <= now) {
        Incoming c = in_.front();
        in_.pop_front();
        if (mode_ == Mode::Normal)
            normalByte(c.byte, c.ready);
        else
            bootByte(c.byte, c.ready);
    }
    if (mode_ == Mode::BootLoader)
        bootTurn(now);
    // Loose bytes are logged once the line has been quiet for a frame gap.
    if (!garbage_.empty() && in_.empty() && now - frameLastByte_ > kFrameGap)
        flushGarbage(now);
}

void SimulatedUnit::writeOutput(Clock::time_point now)
{
    while (!out_.empty() && !out_.front().held) {
        Outgoing& o = out_.front();
        // Without pacing the whole reply is due at once; with pacing only the whole byte times
        // elapsed since start, e.g. 3 of 10 bytes after 300 us at 115200 baud.
        std::size_t due = o.bytes.size();
        if (now < o.start)
            due = 0;
        else if (pacing_)
            due = std::min<std::size_t>(o.bytes.size(),
                                        static_cast<std::size_t>((now - o.start) / byteTime()));
        if (due > o.sent) {
            ssize_t n = ::write(master_, o.bytes.data() + o.sent, due - o.sent);
            if (n > 0) {
                // A partial write leaves the rest in place; o.sent records where the next write
                // resumes.
                o.sent += static_cast<std::size_t>(n);
                bytesOut_ += static_cast<std::size_t>(n);
            } else
                return; // the program's input queue is full; try again on the next turn
        }
        if (o.sent < o.bytes.size())
            return;
        // The trace entry is stamped when the last byte is written, and lastOutDone_ keeps any
        // later reply from starting before then.
        o.entry.time = Clock::now();
        lastOutDone_ = o.entry.time;
        record(std::move(o.entry));
        out_.pop_front();
    }
}

// --- frames ---

void SimulatedUnit::normalByte(uint8_t b, Clock::time_point at)
{
    // A partial frame whose last byte came more than a frame gap ago is given up as garbage before
    // this byte is looked at.
    if (!frame_.empty() && at - frameLastByte_ > kFrameGap) {
        garbage_ += frame_;
        frame_.clear();
    }
    frameLastByte_ = at;
    char c = static_cast<char>(b);
    if (frame_.empty()) {
        if (c == '?') {
            // A new frame first writes out the pending loose bytes as one entry, so the trace
            // keeps their order relative to the frame.
            flushGarbage(at);
            frame_ += c;
        } else {
            garbage_ += c;
        }
        return;
    }
    if ((frame_.size() == 1 && c != 'M' && c != 'L') || (frame_.size() == 2 && c != 'P')) {
        // Not a frame after all: keep the bytes as garbage and look at this byte afresh.
        garbage_ += frame_;
        frame_.clear();
        normalByte(b, at);
        return;
    }
    frame_ += c;
    // A command frame is 7 bytes ("?MP", command, value low, value high, checksum); a packet frame
    // is 53 ("?LP", packet number, 48 data bytes, checksum).
    std::size_t want = frame_[1] == 'M' ? 7 : 53;
    if (frame_.size() == want)
        frameDone(at);
}

void SimulatedUnit::flushGarbage(Clock::time_point at)
{
    if (garbage_.empty())
        return;
    TraceEntry e;
    e.dir = TraceEntry::Dir::In;
    e.kind = TraceEntry::Kind::Garbage;
    e.time = at;
    e.bytes = std::move(garbage_);
    garbage_.clear();
    record(std::move(e));
}

void SimulatedUnit::frameDone(Clock::time_point at)
{
    std::string f = std::move(frame_);
    // The moved-from string is cleared because its contents are not guaranteed to be empty.
    frame_.clear();
    TraceEntry e;
    e.dir = TraceEntry::Dir::In;
    e.time = at;
    e.bytes = f;
    e.checksumOk = checksum(f, 3, f.size()) == 0;
    if (f[1] == 'M') {
        e.kind = TraceEntry::Kind::Command;
        e.command = static_cast<uint8_t>(f[3]);
        e.value = static_cast<uint8_t>(f[4]) | (static_cast<uint8_t>(f[5]) << 8);
        int cmd = e.command, value = e.value;
        bool ok = e.checksumOk;
        // The command is recorded before its reply is queued, so the trace lists the request
        // first.
        record(std::move(e));
        if (!ok)
            reply("!RT", cmd, at);
        else
            command(cmd, value, at);
    } else {
        e.kind = TraceEntry::Kind::Packet;
        e.packet = static_cast<uint8_t>(f[3]);
        bool ok = e.checksumOk;
        // Only a good packet overwrites its staging slot (0..255, the packet number byte); a bad
        // one leaves the old contents and is answered "!RT".
        if (ok)
            std::memcpy(staging_[static_cast<std::size_t>(e.packet)].data(), f.data() + 4, 48);
        record(std::move(e));
        reply(ok ? "!OK" : "!RT", kPacket, at);
    }
}

void SimulatedUnit::command(int cmd, int value, Clock::time_point at)
{
    // Every good command, reads included, updates its last value and count before the switch. That
    // is why later logic can look up the settings commands in lastValue_.
    lastValue_[cmd] = value;
    ++commandCount_[cmd];
    // The value splits into a 4-bit selector (block or slot) in the top nibble and a 12-bit
    // argument below it.
    const int high = (value >> 12) & 15;
    const int low = value & 0xFFF;
    switch (cmd) {
    case 90: { // commit coefficient group
        const int g = low;
        // Group g (0..31) takes staged packets 16 * (g & 15) to 16 * (g & 15) + 15, so g = 17 uses
        // packets 16..31 and fills coefficients 4352..4607 of the block in the top nibble; a group
        // of 32 or more changes nothing but is still answered "!OK".
        if (g < 32) {
            auto& dest = coefs_[static_cast<std::size_t>(high)];
            for (int p = 0; p < 16; ++p) {
                const auto& pk = staging_[static_cast<std::size_t>(16 * (g & 15) + p)];
                for (int i = 0; i < 16; ++i) {
                    // Each packet carries 16 big-endian 24-bit values, which are sign-extended:
                    // bytes FF FF FE give -2.
                    int32_t v = (pk[3 * i] << 16) | (pk[3 * i + 1] << 8) | pk[3 * i + 2];
                    if (v & 0x800000)
                        v -= 0x1000000;
                    dest[static_cast<std::size_t>(256 * g + 16 * p + i)] = v;
                }
            }
        }
        reply("!OK", cmd, at);
        return;
    }
    case 89: // resize blocks: bit (8 - b) for blocks 1..6; a resized block's filter is gone
        // Block b's bit is 8 - b, so block 1 is bit 7 and block 6 is bit 2; a value of 255 also
        // clears blocks 7..16.
        for (int b = 1; b <= 6; ++b)
            if (value & (1 << (8 - b)))
                std::fill(coefs_[static_cast<std::size_t>(b - 1)].begin(), coefs_[static_cast<std::size_t>(b - 1)].end(), 0);
        if (value == 255) // after a bandwidth change every block restarts empty
            for (auto& c : coefs_)
                std::fill(c.begin(), c.end(), 0);
        reply("!OK", cmd, at);
        return;
    case 113: // broadband clear: bit 0 slot 1, bit 1 slot 2; an ASIF's adapted solution is gone
        for (int slot = 0; slot < 2; ++slot)
            if (value & (1 << slot))
                std::fill(records_[static_cast<std::size_t>(slot)].begin() + kSolutionFirstByte,
                          records_[static_cast<std::size_t>(slot)].begin() + kSolutionEndByte, 0);
        reply("!OK", cmd, at);
        return;
    case 102: // commit broadband packet
        // The top nibble picks the slot (0 or 1) and the argument the packet (0..127), written at
        // offset 48 times the packet; values out of range copy nothing but are still answered
        // "!OK".
        if (high < 2 && low < 128)
            std::memcpy(records_[static_cast<std::size_t>(high)].data() + 48 * low, staging_[static_cast<std::size_t>(low)].data(), 48);
        reply("!OK", cmd, at);
        return;
    case 192: { // synthesis block
        auto& s = synthesis_[static_cast<std::size_t>(high)];
        s.set = true;
        s.code = low;
        // The block's 96 bytes are always staged packets 0 and 1, whatever the argument holds; the
        // argument is kept as the code.
        std::memcpy(s.bytes.data(), staging_[0].data(), 48);
        std::memcpy(s.bytes.data() + 48, staging_[1].data(), 48);
        reply("!OK", cmd, at);
        return;
    }
    case 91: reply(coefReply(value), cmd, at); return;
    case 124: reply(broadbandReply(value), cmd, at); return;
    case 125: reply(asifReply(), cmd, at); return;
    case 130: reply("!VER" + version_, cmd, at); return;
    case 161: reply(spectrumReply(1), cmd, at); return;
    case 162: reply(spectrumReply(2), cmd, at); return;
    // The status reply is the 45-byte frame followed by a zero byte.
    case 232: reply(statusFrame() + std::string(1, '\0'), cmd, at); return;
    case 234: {
        std::string r = "!EG" + std::string(5, '\0');
        putWord(r, 3, status_.blockLevel[8]);
        putWord(r, 5, status_.blockLevel[9]);
        reply(r, cmd, at);
        return;
    }
    default: reply("!OK", cmd, at); return;
    }
}

// Tag "!MG" and the 42-byte status frame; other replies overwrite the tag.
std::string SimulatedUnit::statusFrame()
{
    // When the toggle is on, every status frame built flips bit 9, including those inside "!CV",
    // "!BS" and spectrum replies, so successive replies alternate.
    if (toggleBit9_)
        status_.statusWord ^= 0x200;
    std::string s = "!MG" + std::string(42, '\0');
    for (std::size_t i = 0; i < 6; ++i)
        putWord(s, 3 + 2 * i, status_.levels[i]);
    putWord(s, 15, status_.statusWord);
    putWord(s, 17, status_.statusWord2);
    for (std::size_t b = 0; b < 8; ++b)
        putWord(s, 19 + 2 * b, status_.blockLevel[b]);
    for (std::size_t b = 0; b < 10; ++b)
        s[35 + (b ^ 1)] = static_cast<char>(status_.blockFlags[b]);
    return s;
}

std::string SimulatedUnit::coefReply(int value)
{
    const int block = (value >> 12) & 15;
    // An override replaces the requested group both in the group byte and in the coefficients that
    // are sent.
    int group = groupOverride_ ? *groupOverride_ : (value & 0xFFF);
    std::string r = statusFrame();
    r.replace(0, 3, "!CV");
    r += static_cast<char>(group & 0xFF);
    const auto& c = coefs_[static_cast<std::size_t>(block)];
    for (int k = 0; k < 256; ++k) {
        // group & 31 keeps the index within the block's 32 groups of 256; each value goes out as
        // its low 24 bits big-endian, so -2 is sent as FF FF FE.
        uint32_t v = static_cast<uint32_t>(c[static_cast<std::size_t>(256 * (group & 31) + k)]);
        r += static_cast<char>((v >> 16) & 0xFF);
        r += static_cast<char>((v >> 8) & 0xFF);
        r += static_cast<char>(v & 0xFF);
    }
    // The reply is 45 + 1 + 768 + 1 = 815 bytes.
    r += '\0';
    return r;
}

std::string SimulatedUnit::broadbandReply(int value)
{
    const int slot = (value >> 12) & 15;
    const int block = value & 0xFFF;
    std::string data(48, '\0');
    // A slot or block out of range is answered with 48 zero bytes.
    if (slot < 2 && block < 128)
        std::memcpy(data.data(), records_[static_cast<std::size_t>(slot)].data() + 48 * block, 48);
    if (floatFault_)
        for (std::size_t i = 0; i < 48; i += 4)
            data.replace(i, 4, floatBytes(*floatFault_));
    return "!BBD" + data + std::string(1, '\0');
}

std::string SimulatedUnit::asifReply()
{
    std::string r = statusFrame();
    r.replace(0, 3, "!BS");
    r += floatBytes(floatFault_ ? *floatFault_ : asifPeak_);
    // The 513 trace bytes close the reply; no separate zero byte follows.
    r.append(reinterpret_cast<const char*>(asifTrace_.data()), asifTrace_.size());
    return r;
}

std::string SimulatedUnit::spectrumReply(int trace)
{
    std::string r = statusFrame();
    r.replace(0, 3, trace == 1 ? "!S1" : "!S2");
    auto& s = spectra_[static_cast<std::size_t>(trace - 1)];
    const auto run = lastValue_.find(150);
    // While either bit of mask 0x8080 is set in the last command 150, the spectrum is held: the
    // stored bytes are repeated and the source is not asked.
    const bool held = run != lastValue_.end() && (run->second & 0x8080) != 0;
    if (spectrumSource_ && !held)
        s = spectrumSource_(trace);
    r.append(reinterpret_cast<const char*>(s.data()), s.size());
    r += '\0';
    return r;
}

void SimulatedUnit::reply(std::string bytes, int cmd, Clock::time_point at)
{
    auto delay = std::chrono::duration_cast<Clock::duration>(latency_);
    bool held = false;
    bool faulted = false;
    // Faults apply in the order they were injected and can stack: each one that matches the
    // command (-1 matches all) changes the bytes left by the one before it.
    for (auto it = faults_.begin(); it != faults_.end();) {
        Fault& f = *it;
        if (f.command != -1 && f.command != cmd) {
            ++it;
            continue;
        }
        // after counts down on matching replies that are let through untouched before the fault
        // first acts.
        if (f.after > 0) {
            --f.after;
            ++it;
            continue;
        }
        faulted = true;
        switch (f.kind) {
        case FaultKind::Silence: bytes.clear(); break;
        case FaultKind::Late: delay += f.delay; break;
        case FaultKind::Held: held = true; break;
        case FaultKind::Corrupt:
            if (!f.text.empty())
                bytes = f.text;
            else if (bytes.size() > 1)
                bytes[1] = static_cast<char>(bytes[1] ^ 0x20);
            break;
        case FaultKind::RetryMarker: bytes = f.text.empty() ? "!RT" : f.text; break;
        case FaultKind::GarbageBefore: bytes = (f.text.empty() ? std::string("\x55\xAA#") : f.text) + bytes; break;
        case FaultKind::GarbageAfter: bytes += f.text.empty() ? std::string("\x55\xAA#") : f.text; break;
        case FaultKind::Truncate: bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::max(0, f.length)))); break;
        case FaultKind::WrongTag: {
            std::string tag = f.text.empty() ? "!ZZ" : f.text;
            bytes.replace(0, std::min(tag.size(), bytes.size()), tag);
            break;
        }
        }
        // A fault with a positive times is removed after that many uses; any other value keeps it
        // until clearFaults().
        if (f.times > 0 && --f.times == 0)
            it = faults_.erase(it);
        else
            ++it;
    }
    if (faulted)
        ++faultedReplies_;
    // A silenced reply queues nothing but is still counted as faulted.
    if (bytes.empty())
        return;
    Outgoing o;
    o.held = held;
    // A reply starts after the frame's completion time plus latency and any Late delays, and not
    // before the last reply finished.
    o.start = std::max(at + delay, lastOutDone_);
    if (!out_.empty()) {
        const Outgoing& prev = out_.back();
        auto prevEnd = prev.start + (pacing_ ? byteTime() * static_cast<long>(prev.bytes.size()) : Clock::duration::zero());
        // When a reply is still queued, this one also waits for that one's paced end; a 45-byte
        // reply at 115200 baud ends about 3.9 ms after its start.
        o.start = std::max(o.start, prevEnd);
    }
    o.entry.dir = TraceEntry::Dir::Out;
    o.entry.kind = TraceEntry::Kind::Reply;
    o.entry.bytes = bytes;
    o.entry.command = cmd;
    o.bytes = std::move(bytes);
    // A held reply stays at its place in the queue until releaseHeld(); writeOutput stops at it,
    // so every reply behind it waits too.
    out_.push_back(std::move(o));
}

void SimulatedUnit::record(TraceEntry e)
{
    trace_.push_back(std::move(e));
    // With a limit set, the oldest entry is dropped and counted in traceDropped_, which keeps the
    // absolute indices used by traceFrom() valid.
    if (traceLimit_ != 0 && trace_.size() > traceLimit_) {
        trace_.pop_front();
        ++traceDropped_;
    }
    changed_.notify_all();
}

// --- adaptation ---

int SimulatedUnit::blockLengthLocked(int block) const
{
    // Blocks 1..6 are expected, with m_ held. Commands 51, 52 and 53 carry the lengths of blocks
    // 1-2, 3-4 and 5-6, and the length is 0 until the block's command has been received.
    static constexpr int kPairCommand[6] = {51, 51, 52, 52, 53, 53};
    const auto lengths = lastValue_.find(kPairCommand[block - 1]);
    if (lengths == lastValue_.end())
        return 0;
    // The first block of a pair in the high byte.
    const int code = block % 2 == 1 ? (lengths->second >> 8) & 255 : lengths->second & 255;
    const auto rate = lastValue_.find(55 + block);
    // Command 55 + block (56..61) holds a 5-bit short code in bits 11..15; when that code is not
    // 0, the length is just code + 1.
    const int shortCode = rate == lastValue_.end() ? 0 : (rate->second >> 11) & 31;
    if (shortCode != 0)
        return code + 1;
    const auto extra = lastValue_.find(87);
    int e = 0;
    if (extra != lastValue_.end())
        e = block <= 4 ? (extra->second >> (13 - 3 * (block - 1))) & 7 : (extra->second >> (2 * (6 - block))) & 3;
    // For example, code 15 with e = 1 gives 16 * 4 * 2 = 128 coefficients, capped at kCoefs.
    return std::min(kCoefs, (code + 1) * 4 * (e + 1));
}

bool SimulatedUnit::adaptingLocked(int block) const
{
    // A block adapts only when its 3-bit mode field is 0 (command 85 for blocks 1..5 at bits 12,
    // 9, 6, 3 and 0, command 86 at bit 12 for block 6), its bit 8 - block is set in command 88,
    // and the low 11 bits of its rate command are not 0. It does not adapt if any of the three
    // commands has never been received.
    const auto modes = lastValue_.find(block <= 5 ? 85 : 86);
    const auto adaptive = lastValue_.find(88);
    const auto rate = lastValue_.find(55 + block);
    if (modes == lastValue_.end() || adaptive == lastValue_.end() || rate == lastValue_.end())
        return false;
    const int shift = block <= 5 ? 3 * (5 - block) : 12;
    return ((modes->second >> shift) & 7) == 0 && (adaptive->second & (1 << (8 - block))) != 0 &&
           (rate->second & 2047) != 0;
}

Learned SimulatedUnit::learn(uint64_t seed, const std::vector<int>& asifSlots)
{
    std::lock_guard lock(m_);
    Learned out;
    // A unit that is switched off learns nothing and returns empty lists.
    if (switchedOff_)
        return out;
    const uint64_t call = ++learnCalls_;
    // The call count is mixed into the seed, so repeated calls with one seed give new values. The
    // same seed on the same call number always gives the same values.
    const uint64_t base = mix(seed ^ mix(call));
    for (int b = 1; b <= 6; ++b) {
        const int length = blockLengthLocked(b);
        if (length == 0 || !adaptingLocked(b))
            continue;
        auto& c = coefs_[static_cast<std::size_t>(b - 1)];
        const uint64_t key = mix(base ^ static_cast<uint64_t>(b));
        // Only the first `length` coefficients change; the rest of the block keeps its old values.
        for (int i = 0; i < length; ++i) {
            // 24-bit, both signs, never 0.
            int32_t v = static_cast<int32_t>(mix(key + static_cast<uint64_t>(i)) & 0x7FFFFF) + 1;
            if (mix(key ^ static_cast<uint64_t>(i)) & 1)
                v = -v;
            c[static_cast<std::size_t>(i)] = v;
        }
        out.blocks.push_back(b);
    }
    for (int slot = 1; slot <= 2; ++slot) {
        if (std::find(asifSlots.begin(), asifSlots.end(), slot) == asifSlots.end())
            continue;
        auto& r = records_[static_cast<std::size_t>(slot - 1)];
        int32_t adaptOn = 0;
        // A slot adapts only when the 32-bit integer at byte 16 of its record, in host byte order,
        // equals 1.
        std::memcpy(&adaptOn, r.data() + 16, 4);
        if (adaptOn != 1)
            continue;
        const uint64_t key = mix(base ^ (0x100u + static_cast<uint64_t>(slot)));
        for (int i = 0; i < 512; ++i) {
            // k / 1024, k = 1..1024: exact as a float and in a file.
            const float v = static_cast<float>(1 + mix(key + static_cast<uint64_t>(i)) % 1024) / 1024.0f;
            std::memcpy(r.data() + kSolutionFirstByte + 4 * i, &v, 4);
        }
        out.asif.push_back(slot);
    }
    // Tests waiting on changed_ are woken once the new solutions are in place.
    changed_.notify_all();
    return out;
}

int SimulatedUnit::blockLength(int block) const
{
    // The range is checked before the lock is taken, so a bad block throws without touching m_.
    if (block < 1 || block > 6)
        throw std::out_of_range("block 1..6");
    std::lock_guard lock(m_);
    return blockLengthLocked(block);
}

void SimulatedUnit::setSwitchedOff(bool off)
{
    std::lock_guard lock(m_);
    switchedOff_ = off;
    // Switching off drops queued input and output, the partial frame and loose bytes without any
    // trace entry; while off, readInput() discards and counts what arrives.
    if (off) {
        // What was on its way in or out dies with the power.
        in_.clear();
        out_.clear();
        frame_.clear();
        garbage_.clear();
    }
    changed_.notify_all();
}

bool SimulatedUnit::switchedOff() const
{
    std::lock_guard lock(m_);
    return switchedOff_;
}

std::size_t SimulatedUnit::droppedBytes() const
{
    std::lock_guard lock(m_);
    return droppedBytes_;
}

// --- public members ---

int SimulatedUnit::baudRate() const
{
    std::lock_guard lock(m_);
    // The rate is read from the line itself on each call, and is 0 after unplug.
    return slave_ >= 0 ? lineBaud(slave_) : 0;
}

bool SimulatedUnit::lineHeld() const
{
    std::lock_guard lock(m_);
    int exclusive = 0;
    // TIOCGEXCL reports whether the terminal is in exclusive mode; the flag belongs to the
    // terminal, so this handle sees the mode whichever handle set it.
    return slave_ >= 0 && ::ioctl(slave_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

Mode SimulatedUnit::mode() const
{
    std::lock_guard lock(m_);
    return mode_;
}

void SimulatedUnit::setMode(Mode m)
{
    std::lock_guard lock(m_);
    mode_ = m;
    // The partial frame is dropped so that bytes from one mode cannot complete a frame in the
    // other; loose bytes are kept.
    frame_.clear();
}

void SimulatedUnit::setStatus(const UnitStatus& s)
{
    std::lock_guard lock(m_);
    status_ = s;
}

UnitStatus SimulatedUnit::status() const
{
    std::lock_guard lock(m_);
    return status_;
}

void SimulatedUnit::setVersion(const std::string& sixDigits)
{
    std::lock_guard lock(m_);
    // Sent after "!VER" in the reply to command 130.
    version_ = sixDigits;
}

void SimulatedUnit::setSpectrum(int trace, const std::array<uint8_t, 512>& bytes)
{
    if (trace != 1 && trace != 2)
        throw std::out_of_range("trace must be 1 or 2");
    std::lock_guard lock(m_);
    // The stored bytes are sent while no source is set or while the spectrum is held; a source
    // overwrites them on each request that is not held.
    spectra_[static_cast<std::size_t>(trace - 1)] = bytes;
}

void SimulatedUnit::setSpectrumSource(SpectrumSource source)
{
    std::lock_guard lock(m_);
    spectrumSource_ = std::move(source);
}

void SimulatedUnit::setAsifTrace(float peak, const std::array<uint8_t, 513>& bytes)
{
    std::lock_guard lock(m_);
    asifPeak_ = peak;
    asifTrace_ = bytes;
}

void SimulatedUnit::setCoefficients(int block, const std::vector<int32_t>& values)
{
    if (block < 1 || block > 16 || values.size() > kCoefs)
        throw std::out_of_range("block 1..16, up to 8192 values");
    std::lock_guard lock(m_);
    auto& c = coefs_[static_cast<std::size_t>(block - 1)];
    // Coefficients past the given values are zeroed, not kept.
    std::fill(c.begin(), c.end(), 0);
    std::copy(values.begin(), values.end(), c.begin());
}

void SimulatedUnit::setRecordBytes(int slot, std::size_t offset, const std::vector<uint8_t>& bytes)
{
    if (slot < 1 || slot > 2 || offset + bytes.size() > kRecordBytes)
        throw std::out_of_range("slot 1..2, inside the record");
    std::lock_guard lock(m_);
    std::copy(bytes.begin(), bytes.end(), records_[static_cast<std::size_t>(slot - 1)].begin() + static_cast<long>(offset));
}

void SimulatedUnit::setWirePacing(bool on)
{
    std::lock_guard lock(m_);
    // Pacing affects both directions: the ready times of incoming bytes, the deadlines of outgoing
    // ones, and where queued replies start.
    pacing_ = on;
}

bool SimulatedUnit::keepPaceUnderLoad()
{
    // Moves the unit's thread to the lowest real-time FIFO priority; returns false when the system
    // refuses the change.
    const sched_param p{sched_get_priority_min(SCHED_FIFO)};
    return ::pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &p) == 0;
}

void SimulatedUnit::setLatency(std::chrono::microseconds latency)
{
    std::lock_guard lock(m_);
    latency_ = latency;
}

void SimulatedUnit::injectFault(const Fault& f)
{
    std::lock_guard lock(m_);
    // Faults apply in the order they are injected; see reply().
    faults_.push_back(f);
}

void SimulatedUnit::clearFaults()
{
    std::lock_guard lock(m_);
    faults_.clear();
    // Also ends the bit-9 toggle and the float and group overrides.
    toggleBit9_ = false;
    floatFault_.reset();
    groupOverride_.reset();
}

void SimulatedUnit::setToggleBit9(bool on)
{
    std::lock_guard lock(m_);
    toggleBit9_ = on;
}

void SimulatedUnit::setFloatFault(std::optional<float> v)
{
    std::lock_guard lock(m_);
    floatFault_ = v;
}

void SimulatedUnit::setCoefGroupOverride(std::optional<int> g)
{
    std::lock_guard lock(m_);
    groupOverride_ = g;
}

bool SimulatedUnit::releaseHeld()
{
    std::lock_guard lock(m_);
    bool any = false;
    const Clock::time_point now = Clock::now();
    for (Outgoing& o : out_) {
        if (!o.held)
            continue;
        o.held = false;
        // A released reply starts no earlier than now, so with pacing its bytes are spread from
        // the release and are not all due at once.
        o.start = std::max(o.start, now);
        any = true;
    }
    uint64_t one = 1;
    // Wakes the thread so the released bytes go out without waiting for its next timeout.
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    return any;
}

bool SimulatedUnit::holding() const
{
    std::lock_guard lock(m_);
    return std::any_of(out_.begin(), out_.end(), [](const Outgoing& o) { return o.held; });
}

std::size_t SimulatedUnit::faultedReplies() const
{
    std::lock_guard lock(m_);
    return faultedReplies_;
}

void SimulatedUnit::unplug()
{
    std::unique_lock lock(m_);
    unplugRequested_ = true;
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    // Waiting releases m_, so the unit's thread can close the handles; the call returns only once
    // it has.
    changed_.wait(lock, [this] { return unplugged_; });
}

bool SimulatedUnit::unplugged() const
{
    std::lock_guard lock(m_);
    return unplugged_;
}

std::optional<int> SimulatedUnit::lastValue(int command) const
{
    std::lock_guard lock(m_);
    auto it = lastValue_.find(command);
    // Empty when the command never arrived in a frame with a good checksum.
    if (it == lastValue_.end())
        return std::nullopt;
    return it->second;
}

std::size_t SimulatedUnit::bytesIn() const
{
    std::lock_guard lock(m_);
    return bytesIn_;
}

std::size_t SimulatedUnit::bytesOut() const
{
    std::lock_guard lock(m_);
    return bytesOut_;
}

int SimulatedUnit::commandCount(int command) const
{
    std::lock_guard lock(m_);
    auto it = commandCount_.find(command);
    return it == commandCount_.end() ? 0 : it->second;
}

std::vector<int32_t> SimulatedUnit::coefficients(int block) const
{
    if (block < 1 || block > 16)
        throw std::out_of_range("block 1..16");
    std::lock_guard lock(m_);
    return coefs_[static_cast<std::size_t>(block - 1)];
}

std::vector<uint8_t> SimulatedUnit::record(int slot) const
{
    if (slot < 1 || slot > 2)
        throw std::out_of_range("slot 1..2");
    std::lock_guard lock(m_);
    return records_[static_cast<std::size_t>(slot - 1)];
}

SynthesisBlock SimulatedUnit::synthesis(int block) const
{
    if (block < 1 || block > 16)
        throw std::out_of_range("block 1..16");
    std::lock_guard lock(m_);
    return synthesis_[static_cast<std::size_t>(block - 1)];
}

std::array<uint8_t, 48> SimulatedUnit::staged(int packet) const
{
    if (packet < 0 || packet > 255)
        throw std::out_of_range("packet 0..255");
    std::lock_guard lock(m_);
    return staging_[static_cast<std::size_t>(packet)];
}

std::vector<TraceEntry> SimulatedUnit::trace() const
{
    std::lock_guard lock(m_);
    return {trace_.begin(), trace_.end()};
}

std::vector<TraceEntry> SimulatedUnit::traceFrom(std::size_t& next) const
{
    std::lock_guard lock(m_);
    // next is an absolute index that counts dropped entries as well. With 10 entries dropped and 5
    // kept, next = 12 returns entries 12..14 and sets next to 15. A next that points at dropped
    // entries starts at the oldest entry still kept.
    const std::size_t from = std::max(next, traceDropped_) - traceDropped_;
    next = traceDropped_ + trace_.size();
    if (from >= trace_.size())
        return {};
    return {trace_.begin() + static_cast<std::ptrdiff_t>(from), trace_.end()};
}

void SimulatedUnit::keepRecentTrace(std::size_t entries)
{
    std::lock_guard lock(m_);
    // A limit of 0 keeps everything; a smaller limit trims the oldest entries at once.
    traceLimit_ = entries;
    while (traceLimit_ != 0 && trace_.size() > traceLimit_) {
        trace_.pop_front();
        ++traceDropped_;
    }
}

std::size_t SimulatedUnit::traceSize() const
{
    std::lock_guard lock(m_);
    return trace_.size();
}

void SimulatedUnit::clearTrace()
{
    std::lock_guard lock(m_);
    // Cleared entries count as dropped, so cursors used with traceFrom() carry on without
    // returning old entries.
    traceDropped_ += trace_.size();
    trace_.clear();
}

bool SimulatedUnit::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const
{
    auto deadline = Clock::now() + timeout;
    // The predicate runs with m_ released, so it may call the public members, which lock it
    // themselves; it is checked again on each notification or after 2 ms at most.
    while (!pred()) {
        std::unique_lock lock(m_);
        if (Clock::now() >= deadline)
            return false;
        changed_.wait_for(lock, std::chrono::milliseconds(2));
    }
    return true;
}

bool SimulatedUnit::idle() const
{
    std::lock_guard lock(m_);
    // Bytes the program wrote that the unit's thread has not read yet count as work too.
    int unread = 0;
    if (master_ >= 0 && ::ioctl(master_, FIONREAD, &unread) != 0)
        unread = 0;
    // A held reply still counts as work, since it sits in out_; loose bytes waiting to be logged
    // do not.
    return unread == 0 && out_.empty() && in_.empty() && frame_.empty();
}

bool SimulatedUnit::waitIdle(std::chrono::milliseconds timeout) const
{
    return waitFor([this] { return idle(); }, timeout);
}

} // namespace unitsim
