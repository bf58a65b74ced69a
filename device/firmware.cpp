#include "device/firmware.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "common/numeric.h"
#include "device/event_pump.h"
#include "device/tenths_timer.h"

namespace device {

namespace {

// How long one look at the port may wait for events (serial input among them).
constexpr int kPumpMs = 10;
// Input kept unconsumed; a chattering line must not grow it without bound.
constexpr std::size_t kMaxReceived = 64 * 1024;

bool aborted()
{
    return firmwareState().FirmwareAbort != 0;
}

// Moves what the port holds into the receive buffer; true when something came.
bool fillReceived(FirmwarePort& port)
{
    if (port.bytesWaiting() <= 0)
        return false;
    std::string& received = firmwareState().received;
    received += port.readAll();
    if (received.size() > kMaxReceived)
        received.erase(0, received.size() - kMaxReceived);
    return true;
}

void discardInput(FirmwarePort& port)
{
    if (port.bytesWaiting() > 0)
        port.readAll();
    firmwareState().received.clear();
}

std::string_view asText(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

enum class Answer { Ack, Nak, Cancel, None };

// The first protocol character in the buffer. It is consumed with everything in front of it;
// what follows stays for the next stage (the section checksum follows the last ACK).
Answer takeAnswer()
{
    std::string& received = firmwareState().received;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const auto c = static_cast<uint8_t>(received[i]);
        if (c == ACK || c == NAK) {
            received.erase(0, i + 1);
            return c == ACK ? Answer::Ack : Answer::Nak;
        }
        if (c == CAN) {
            if (i + 1 == received.size()) { // the second CAN may still come
                received.erase(0, i);
                return Answer::None;
            }
            if (static_cast<uint8_t>(received[i + 1]) == CAN) {
                received.erase(0, i + 2);
                // The receiver has given up: nothing of the update is worth waiting for any more.
                SetFirmwareAbort();
                return Answer::Cancel;
            }
        }
    }
    received.clear();
    return Answer::None;
}

// Waits up to tenths for ACK, NAK or CAN CAN.
Answer awaitAnswer(FirmwarePort& port, int32_t tenths)
{
    TenthsTimer timer;
    timer.StartTimeout(tenths);
    Answer answer = takeAnswer();
    while (answer == Answer::None && !timer.CheckTimeout() && !aborted()) {
        PumpEvents(kPumpMs);
        if (fillReceived(port))
            answer = takeAnswer();
    }
    timer.StopTimeout();
    return answer;
}

// Waits until the port has sent everything; false when it still holds bytes.
bool drainOutput(FirmwarePort& port)
{
    TenthsTimer timer;
    timer.StartTimeout(firmwareState().timings.drainTenths);
    // Nothing wakes the event loop when the line has taken the bytes: look often instead of
    // sleeping in the loop, or every block would lose a whole wait.
    while (port.bytesToSend() > 0 && !timer.CheckTimeout() && !aborted()) {
        PumpEvents(0);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    timer.StopTimeout();
    return port.bytesToSend() <= 0;
}

// A stale NAK or ACK left in the input would be taken for the answer to the next block.
void dropStaleAnswers(FirmwarePort& port)
{
    discardInput(port);
}

// After a NAK: waits until nothing has come for the quiet time (at most an answer's wait), so that
// what crossed the refused block on the line (its ACK after all, more NAKs of a noise burst) is over
// before it goes again. What came is dropped; false when the receiver cancelled meanwhile.
bool awaitQuietLine(FirmwarePort& port)
{
    const BootTimings& t = firmwareState().timings;
    const auto quiet = std::chrono::milliseconds(100 * int64_t{t.quietTenths});
    TenthsTimer timer;
    timer.StartTimeout(t.ackTenths);
    auto lastHeard = SteadyNow();
    bool cancelled = false;
    while (!cancelled && SteadyNow() - lastHeard < quiet && !timer.CheckTimeout() && !aborted()) {
        PumpEvents(kPumpMs);
        if (fillReceived(port))
            lastHeard = SteadyNow();
        for (Answer a = takeAnswer(); a != Answer::None && !cancelled; a = takeAnswer())
            cancelled = a == Answer::Cancel;
    }
    timer.StopTimeout();
    return !cancelled;
}

// The end of the part of the buffer that answers a command, or npos while it is not complete.
std::size_t answerEnd(std::string_view received, std::string_view expected, std::size_t minLength)
{
    if (received.size() < minLength)
        return std::string_view::npos;
    if (expected.empty())
        return minLength;
    const std::size_t at = received.find(expected);
    if (at == std::string_view::npos)
        return at;
    return std::max(minLength, at + expected.size());
}

} // namespace

FirmwareState& firmwareState()
{
    static FirmwareState state;
    return state;
}

bool PrepareComPort(FirmwarePort& port)
{
    firmwareState().FirmwareAbort = 0;
    firmwareState().received.clear();
    return CloseComPort(port);
}

bool OpenComPort(FirmwarePort& port, int16_t portNumber)
{
    try {
        common::ClampInteger(portNumber, 1, 9);
        port.setPortNumber(portNumber);
        if (port.isOpen())
            return true;
        return port.open();
    } catch (...) {
        return false;
    }
}

bool CloseComPort(FirmwarePort& port)
{
    try {
        return !port.isOpen() || port.close();
    } catch (...) {
        return false;
    }
}

int16_t SetFirmwareAbort()
{
    return std::exchange(firmwareState().FirmwareAbort, int16_t{-1});
}

int16_t FirmwareAbortRequested()
{
    return firmwareState().FirmwareAbort;
}

void WaitSeconds(int32_t& n)
{
    const auto start = SteadyNow();
    while (SteadyNow() - start < std::chrono::seconds(n) && !aborted())
        PumpEvents(kPumpMs);
}

void AppendPrompt(std::string& text)
{
    text += "\r\n>";
}

bool TransmitCommand(FirmwarePort& port, std::string_view command, std::string& reply, std::string_view expected,
                     int16_t minLength, int32_t tenths, int16_t tries)
{
    try {
        if (tries < 1)
            tries = 5;
        if (minLength < 0)
            minLength = 0;
        if (tenths <= 0)
            tenths = 10;
        std::string& received = firmwareState().received;
        const bool anyAnswer = expected.empty() && minLength == 0;
        TenthsTimer timer;
        for (int attempt = 1; attempt <= tries; ++attempt) {
            discardInput(port);
            timer.StartTimeout(tenths);
            const bool failed = !port.write(command);
            reply.clear();
            bool found = false;
            while (!timer.CheckTimeout() && !failed && !found && !aborted()) {
                if (fillReceived(port)) {
                    if (received.find(BootAbortMarker) != std::string::npos)
                        break; // the unit asks for the command again
                    if (anyAnswer) {
                        found = true;
                    } else if (minLength > 0) {
                        const std::size_t end = answerEnd(received, expected, static_cast<std::size_t>(minLength));
                        if (end != std::string::npos) {
                            found = true;
                            reply = received.substr(0, end);
                            received.erase(0, end);
                        }
                    } else if (received.find(expected) != std::string::npos) {
                        found = true;
                        int32_t oneSecond = 1;
                        WaitSeconds(oneSecond);
                        fillReceived(port);
                        reply = std::exchange(received, {});
                        AppendPrompt(reply);
                    }
                } else if (anyAnswer) {
                    found = true;
                }
                if (!found)
                    PumpEvents(kPumpMs);
            }
            timer.StopTimeout();
            if (found)
                return true;
            if (failed || aborted())
                return false;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool ResetDevice(FirmwarePort& port)
{
    std::string reply;
    return TransmitCommand(port, BootCmdReset, reply, {}, 0, firmwareState().timings.resetTenths, 2);
}

XmodemBlock BuildXmodemBlock(std::span<const uint8_t> data, int32_t blockNumber)
{
    XmodemBlock block{};
    const auto number = static_cast<uint8_t>(blockNumber & 255);
    block[0] = SOH;
    block[1] = number;
    block[2] = static_cast<uint8_t>(255 - number);
    unsigned sum = 0;
    for (int i = 0; i < XmodemDataSize && i < static_cast<int>(data.size()); ++i) {
        block[3 + i] = data[i];
        sum += data[i];
    }
    block[131] = static_cast<uint8_t>(sum & 255);
    return block;
}

bool WaitForNak(FirmwarePort& port)
{
    try {
        TenthsTimer timer;
        timer.StartTimeout(firmwareState().timings.nakTenths);
        Answer answer = takeAnswer();
        while (answer != Answer::Nak && answer != Answer::Cancel) {
            if (answer == Answer::Ack) { // not the start signal: look further
                answer = takeAnswer();
                continue;
            }
            if (timer.CheckTimeout() || aborted())
                break;
            PumpEvents(kPumpMs);
            if (fillReceived(port))
                answer = takeAnswer();
        }
        timer.StopTimeout();
        if (answer != Answer::Nak)
            return false;
        // A receiver repeats its NAK until the first block arrives; the copies must not be taken for
        // a refusal of block 1.
        dropStaleAnswers(port);
        return true;
    } catch (...) {
        return false;
    }
}

bool WaitForAck(FirmwarePort& port)
{
    try {
        return awaitAnswer(port, firmwareState().timings.ackTenths) == Answer::Ack;
    } catch (...) {
        return false;
    }
}

bool TransmitXmodemPacket(FirmwarePort& port, std::span<const uint8_t> data, int32_t blockNumber)
{
    try {
        if (data.size() != XmodemDataSize)
            return false;
        const XmodemBlock block = BuildXmodemBlock(data, blockNumber);
        for (int attempt = 1; attempt <= XmodemTries && !aborted(); ++attempt) {
            // Nothing that came before the block answers it.
            dropStaleAnswers(port);
            if (!port.write(asText(block)) || !drainOutput(port))
                return false;
            switch (awaitAnswer(port, firmwareState().timings.ackTenths)) {
            case Answer::Ack: return true;
            case Answer::Cancel: return false;
            case Answer::Nak: // refused, or a NAK that crossed the block: again once the line is quiet
                if (!awaitQuietLine(port))
                    return false;
                break;
            case Answer::None: break; // no answer in time
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool TransmitEOT(FirmwarePort& port)
{
    try {
        const uint8_t eot[] = {EOT};
        // Written even after an abort (only the waits end at once): it brings the boot loader back
        // from its upload to its commands.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            dropStaleAnswers(port);
            if (!port.write(asText(eot)))
                return false;
            switch (awaitAnswer(port, firmwareState().timings.ackTenths)) {
            case Answer::Ack: return true;
            case Answer::Cancel: return false;
            case Answer::Nak:
                if (!awaitQuietLine(port))
                    return false;
                break;
            case Answer::None: break;
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool WaitForXmodemResult(FirmwarePort& port, std::string& reply)
{
    try {
        reply.clear();
        std::string& received = firmwareState().received;
        // The four characters are hexadecimal: an ACK or NAK among them is a late answer to a block
        // or to the end, not part of the sum.
        const auto fill = [&] {
            fillReceived(port);
            std::erase_if(received, [](char c) {
                const auto u = static_cast<uint8_t>(c);
                return u == ACK || u == NAK;
            });
        };
        TenthsTimer timer;
        timer.StartTimeout(firmwareState().timings.resultTenths);
        fill();
        while (received.size() < 4 && !timer.CheckTimeout() && !aborted()) {
            PumpEvents(kPumpMs);
            fill();
        }
        timer.StopTimeout();
        if (received.size() < 4)
            return false;
        reply = received.substr(0, 4);
        received.erase(0, 4);
        return true;
    } catch (...) {
        return false;
    }
}

bool SendXModem(FirmwarePort& port, std::string_view bytes, XmodemOwner* owner)
{
    bool failed = true;
    try {
        failed = !port.isOpen() || !WaitForNak(port);
        const auto blocks = static_cast<int32_t>((bytes.size() + XmodemDataSize - 1) / XmodemDataSize);
        if (!failed && owner && !owner->SetXmodemResults(blocks, 0, failed)) {
            SetFirmwareAbort();
            failed = true;
        }
        std::array<uint8_t, XmodemDataSize> data{};
        std::size_t p = 0; // next byte of bytes
        for (int32_t n = 1; n <= blocks && !failed; ++n) {
            for (auto& b : data)
                b = p < bytes.size() ? static_cast<uint8_t>(bytes[p++]) : 0;
            failed = !TransmitXmodemPacket(port, data, n);
            if (!failed && owner && !owner->SetXmodemResults(blocks, n, failed)) {
                SetFirmwareAbort();
                failed = true;
            }
            failed = failed || aborted();
        }
    } catch (...) {
        failed = true;
    }
    const bool ended = TransmitEOT(port);
    return !failed && ended;
}

bool SendFileXModem(FirmwarePort& port, const std::filesystem::path& path, int32_t length, int32_t start,
                    XmodemOwner* owner)
{
    // The file is read before the receiver is heard: a NAK that piled up while the disk was read
    // would be taken for a refusal of block 1.
    std::string bytes; // the file from start on to length
    bool read = false;
    try {
        start = std::max(start, int32_t{1});
        std::ifstream file(path, std::ios::binary);
        read = static_cast<bool>(file);
        if (read && length >= start) {
            file.seekg(start - 1);
            bytes.resize(static_cast<std::size_t>(length - start + 1));
            file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // An image shorter than its length is cut: zeros in its place would go into the unit.
            if (!file.bad() && file.gcount() < static_cast<std::streamsize>(bytes.size())) {
                std::cerr << "brimvalex: " << path.string() << " holds " << std::max<std::streamsize>(0, file.gcount())
                          << " of the " << bytes.size() << " bytes to send; it is not sent\n";
                read = false;
            }
            read = read && !file.bad();
        }
        bytes.resize(static_cast<std::size_t>(std::max(length, int32_t{0})), '\0');
    } catch (...) {
        read = false;
    }
    if (!read) {
        TransmitEOT(port);
        return false;
    }
    return SendXModem(port, bytes, owner);
}

} // namespace device
