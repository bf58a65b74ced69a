// The boot loader's text dialogue, one command at a time, against a scripted line on a fake clock.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "device/event_pump.h"
#include "device/firmware.h"
#include "firmware_fakes.h"

using namespace std::chrono_literals;

namespace {

// Pieces of an answer: how long after the command each arrives, and its text.
using Answer = std::vector<std::pair<std::chrono::milliseconds, std::string>>;

// Answers each write of a command with the next of its scripted answers (the last one repeats).
// Time moves only while the code lets events run.
class ScriptedPort : public device::FirmwarePort {
public:
    ScriptedPort(firmwaretest::FakeClock& clock, std::map<std::string, std::vector<Answer>> script)
        : clock_(clock), script_(std::move(script)),
          previousPump_(device::setEventPump([this](int ms) { clock_.advance(std::chrono::milliseconds(std::max(1, ms))); }))
    {
    }
    ~ScriptedPort() override { device::setEventPump(std::move(previousPump_)); }

    void setPortNumber(int16_t) override {}
    bool open() override { return true; }
    bool close() override { return true; }
    bool isOpen() const override { return true; }
    int32_t bytesWaiting() override
    {
        while (!due_.empty() && due_.front().first <= clock_.now()) {
            input_ += due_.front().second;
            due_.erase(due_.begin());
        }
        return static_cast<int32_t>(input_.size());
    }
    std::string readAll() override
    {
        bytesWaiting();
        return std::exchange(input_, {});
    }
    bool write(std::string_view bytes) override
    {
        writes.emplace_back(bytes);
        auto& answers = script_[std::string(bytes)];
        if (!answers.empty()) {
            for (const auto& [after, text] : answers.front())
                due_.emplace_back(clock_.now() + after, text);
            if (answers.size() > 1)
                answers.erase(answers.begin());
        }
        return true;
    }
    int32_t bytesToSend() override { return 0; }

    std::string input_; // waiting to be read
    std::vector<std::string> writes;

private:
    firmwaretest::FakeClock& clock_;
    std::map<std::string, std::vector<Answer>> script_;
    std::vector<std::pair<firmwaretest::Clock::time_point, std::string>> due_;
    device::EventPump previousPump_;
};

} // namespace

TEST(BootDialogue, TransmitCommandRules)
{
    struct Case {
        const char* name;
        std::string stale; // already waiting before the command
        std::vector<Answer> answers;
        const char* command;
        const char* expected;
        int16_t minLength;
        int32_t tenths;
        int16_t tries;
        bool found;
        std::size_t writes;
        std::chrono::milliseconds atLeast, atMost;
        const char* reply; // checked when not null
    };
    const Case cases[] = {
        {"ident inside a longer answer", "", {{{20ms, "\r\nBRIM"}, {40ms, "VALEX V2"}}}, "?TERMIN", "BRIMVALEX", 9, 10,
         5, true, 1, 0ms, 100ms, nullptr},
        {"not the ident", "", {{{20ms, "BRIMVALE "}}}, "?TERMIN", "BRIMVALEX", 9, 10, 5, false, 5, 5000ms, 5100ms,
         nullptr},
        {"!RT ends the try at once", "", {{{20ms, "!RT"}}, {{20ms, "MDL"}}}, "?M", "MDL", 3, 10, 5, true, 2, 0ms,
         100ms, nullptr},
        {"the minimum length counts", "", {{{20ms, "OK"}}}, "YY", "OK", 3, 10, 2, false, 2, 2000ms, 2100ms, nullptr},
        {"stale input is not an answer", "MDL", {}, "?M", "MDL", 3, 10, 5, false, 5, 5000ms, 5100ms, nullptr},
        // Tries below 1 become 5, a negative minimum 0 and a wait of 0 one second.
        {"defaults", "", {}, "?M", "MDL", -1, 0, 0, false, 5, 5000ms, 5100ms, nullptr},
        // No expected text and no minimum: answered once written.
        {"reset", "", {}, "?X", "", 0, 5, 2, true, 1, 0ms, 0ms, nullptr},
        // An expected text without a minimum: a second more is collected, then the prompt ends it.
        {"expected text alone", "", {{{20ms, "VER 1"}, {500ms, ".2"}, {1500ms, " late"}}}, "?V", "VER", 0, 10, 5,
         true, 1, 1000ms, 1100ms, "VER 1.2\r\n>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firmwaretest::resetFirmwareState();
        firmwaretest::FakeClock clock;
        ScriptedPort port(clock, {{c.command, c.answers}});
        port.input_ = c.stale;
        const auto start = clock.now();
        std::string reply;
        EXPECT_EQ(device::TransmitCommand(port, c.command, reply, c.expected, c.minLength, c.tenths, c.tries),
                  c.found);
        EXPECT_EQ(port.writes, std::vector<std::string>(c.writes, c.command));
        EXPECT_GE(clock.now() - start, c.atLeast);
        EXPECT_LE(clock.now() - start, c.atMost);
        if (c.reply) {
            EXPECT_EQ(reply, c.reply);
        }
    }
}

// With the abort flag set every wait ends at its next look and the command fails.
TEST(BootDialogue, AbortEndsTheWaits)
{
    firmwaretest::resetFirmwareState();
    firmwaretest::FakeClock clock;
    ScriptedPort port(clock, {});
    device::SetFirmwareAbort();
    const auto start = clock.now();
    std::string reply;
    EXPECT_FALSE(device::TransmitCommand(port, "?M", reply, "MDL", 3, 10, 5));
    EXPECT_FALSE(device::WaitForNak(port));
    EXPECT_FALSE(device::WaitForAck(port));
    EXPECT_FALSE(device::WaitForXmodemResult(port, reply));
    int32_t seconds = 5;
    device::WaitSeconds(seconds);
    EXPECT_LE(clock.now() - start, 100ms);
    EXPECT_EQ(port.writes.size(), 1u);
}

// The section checksum is four hexadecimal characters: answers that arrive late, before or among
// them, are passed over.
TEST(BootDialogue, ChecksumIsReadPastStrayAnswers)
{
    struct Case {
        const char* name;
        Answer answer; // to the end of the file
        bool found;
        const char* reply;
        std::chrono::milliseconds atLeast, atMost;
    };
    const std::string ack(1, char{device::ACK}), nak(1, char{device::NAK});
    const Case cases[] = {
        {"ACK and NAK among the digits", {{0ms, ack + "0A"}, {30ms, nak + "3F" + ack}}, true, "0A3F", 30ms, 50ms},
        {"a NAK after two ACKs", {{0ms, ack + ack}, {10ms, nak + "BEEF"}}, true, "BEEF", 10ms, 30ms},
        {"nothing but answers", {{0ms, ack + nak + ack + ack}}, false, "", 30000ms, 30100ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firmwaretest::resetFirmwareState();
        firmwaretest::FakeClock clock;
        const std::string eot(1, char{device::EOT});
        ScriptedPort port(clock, {{eot, {c.answer}}});
        port.write(eot);
        const auto start = clock.now();
        std::string reply;
        EXPECT_EQ(device::WaitForXmodemResult(port, reply), c.found);
        EXPECT_EQ(reply, c.reply);
        EXPECT_GE(clock.now() - start, c.atLeast);
        EXPECT_LE(clock.now() - start, c.atMost);
    }
}
