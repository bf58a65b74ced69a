// The unit's boot loader, for tests: the text dialogue ("?TERMIN", "?M"/"?D", "YY", "?X") and an
// XMODEM receiver (128-byte blocks, 8-bit checksum) that keeps both sections it receives and
// answers each with the hexadecimal 16-bit sum of its bytes.
//
// It knows nothing of the transport: bytes go in with receive(), and what the unit says comes out
// of takeDue() once its time has come, so it can serve a pseudo-terminal or an in-process port.
// Not thread-safe; the owner serialises the calls.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace unitsim {

struct BootLoaderOptions {
    bool identify = true;                          // answer "?TERMIN"
    std::string ident = "BRIMVALEX";
    int retryMarkers = 0;                          // answer this many commands with "!RT" first
    std::chrono::milliseconds eraseTime{0};        // between "YY" and "OK"
    bool startNak = true;                          // NAK after "OK" to start the upload
    std::chrono::milliseconds nakInterval{1000};   // NAK repeated until the first block (0: one NAK only)
    bool nakWithOk = false;                        // the first NAK goes out together with "OK"
    int nakBlock = 0;                              // refuse this block ...
    int nakTimes = 0;                              // ... this many times (-1: always)
    std::chrono::milliseconds nakFor{0};           // ... or every copy for this long after the first (a noise burst)
    int staleNakBlock = 0;                         // a NAK while this block arrives (once), its ACK a block's time late
    int cancelBlock = 0;                           // answer this block with CAN CAN
    int silentAfterBlock = 0;                      // answer nothing more once this block was acknowledged
    std::chrono::milliseconds checksumDelay{100};  // between the ACK of EOT and the checksum (0: same write)
    bool wrongChecksum = false;                    // report the sum plus one
    bool lowerCase = false;                        // report it in lower case
};

class BootLoader {
public:
    using Clock = std::chrono::steady_clock;

    explicit BootLoader(BootLoaderOptions options = {});

    void setOptions(const BootLoaderOptions& options);
    const BootLoaderOptions& options() const { return options_; }

    // A byte from the program, complete at time at.
    void receive(uint8_t byte, Clock::time_point at);
    // Everything the unit has to say by now, in order.
    std::string takeDue(Clock::time_point now);
    // When the unit next has something to say.
    std::optional<Clock::time_point> nextDue() const;

    // --- what happened ---
    const std::vector<uint8_t>& section(int number) const; // 1 or 2, as received (with the padding)
    const std::vector<std::string>& commands() const { return commands_; }
    int blocksAccepted() const { return blocksAccepted_; }
    int blocksRefused() const { return blocksRefused_; }
    int resets() const { return resets_; }
    // Something said is still on its way to the program.
    bool saying() const { return !out_.empty(); }
    bool receiving() const { return state_ != State::Text; }

private:
    enum class State { Text, AwaitFirstBlock, Blocks, Silent };

    void textByte(char c, Clock::time_point at);
    void xmodemByte(uint8_t byte, Clock::time_point at);
    void blockDone(Clock::time_point at);
    bool refuses(Clock::time_point at);
    void say(std::string bytes, Clock::time_point at);

    BootLoaderOptions options_;
    State state_ = State::Text;
    std::string text_;
    int selected_ = 0;                       // 1 or 2 after "?M" or "?D"
    std::array<std::vector<uint8_t>, 2> sections_;
    std::vector<uint8_t> block_;             // the block being received
    int expected_ = 1;                       // next block number
    int refusedSoFar_ = 0;
    std::optional<Clock::time_point> burstStart_; // the first copy of the refused block
    bool staleNakSent_ = false;
    bool staleAckLate_ = false;
    std::optional<Clock::time_point> nextNak_;
    std::deque<std::pair<Clock::time_point, std::string>> out_;
    std::vector<std::string> commands_;
    int retryMarkersLeft_ = 0;
    int blocksAccepted_ = 0;
    int blocksRefused_ = 0;
    int resets_ = 0;
};

} // namespace unitsim
