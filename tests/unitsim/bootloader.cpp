/*
 * Plays the receiving side of a text-and-block download protocol for tests: receive feeds each
 * byte, with its time, into text matching or block assembly depending on state, and every reply is
 * queued with the time it falls due. Text commands pick section 1 or 2, start a transfer into it,
 * ask for identification or count a reset. Blocks of 132 bytes are checked, appended to the chosen
 * section and answered with ACK, NAK or a double CAN, and EOT ends with a 16-bit sum in hex.
 * Callers drain replies through takeDue and use nextDue to know when to call it again; options
 * inject faults.
 */
#include "unitsim/bootloader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace unitsim {

namespace {
// Standard ASCII control codes: SOH starts a block, EOT ends the transfer, ACK and NAK accept or
// refuse, CAN cancels.
constexpr uint8_t kSoh = 1, kEot = 4, kAck = 6, kNak = 21, kCan = 24;
// 132 bytes of 10 bits at 115200 baud.
constexpr std::chrono::microseconds kBlockTime{132 * 10 * 1000000LL / 115200};
} // namespace

BootLoader::BootLoader(BootLoaderOptions options) : options_(std::move(options))
{
    // Retry markers count down from the options; setOptions resets the count but keeps every other
    // piece of transfer state.
    retryMarkersLeft_ = options_.retryMarkers;
}

void BootLoader::setOptions(const BootLoaderOptions& options)
{
    options_ = options;
    retryMarkersLeft_ = options_.retryMarkers;
}

const std::vector<uint8_t>& BootLoader::section(int number) const
{
    if (number != 1 && number != 2)
        throw std::out_of_range("section 1 or 2");
    return sections_[static_cast<std::size_t>(number - 1)];
}

void BootLoader::say(std::string bytes, Clock::time_point at)
{
    // upper_bound keeps out_ sorted by due time, and a reply with the same time as queued ones
    // goes after them, so equal-time replies leave in the order they were said.
    auto pos = std::upper_bound(out_.begin(), out_.end(), at,
                                [](Clock::time_point t, const auto& entry) { return t < entry.first; });
    out_.insert(pos, {at, std::move(bytes)});
}

void BootLoader::receive(uint8_t byte, Clock::time_point at)
{
    switch (state_) {
    // Once silent, every byte is dropped for good, since only a new object or setOptions changes
    // nothing here.
    case State::Silent: return;
    case State::Text: textByte(static_cast<char>(byte), at); return;
    case State::AwaitFirstBlock:
    case State::Blocks: xmodemByte(byte, at); return;
    }
}

void BootLoader::textByte(char c, Clock::time_point at)
{
    // Only the last 16 characters are kept, so a command is found after any amount of noise before
    // it.
    text_ += c;
    if (text_.size() > 16)
        text_.erase(0, text_.size() - 16);
    static const char* const known[] = {"?TERMIN", "?M", "?D", "YY", "?X"};
    const char* command = nullptr;
    for (const char* k : known)
        if (text_.ends_with(k))
            command = k;
    if (!command)
        return;
    text_.clear();
    commands_.emplace_back(command);
    // While markers remain, the recognised command is recorded but answered with !RT and not
    // carried out, so the sender must repeat it.
    if (retryMarkersLeft_ > 0) {
        --retryMarkersLeft_;
        say("!RT", at);
        return;
    }
    const std::string_view cmd(command);
    if (cmd == "?TERMIN") {
        if (options_.identify)
            say(options_.ident, at);
    } else if (cmd == "?M" || cmd == "?D") {
        selected_ = cmd == "?M" ? 1 : 2;
        say(selected_ == 1 ? "MDL" : "DDL", at);
    } else if (cmd == "YY") {
        // YY with no section chosen does nothing beyond being recorded.
        if (selected_ == 0)
            return;
        // Replies to YY fall due only after the erase time, and all per-transfer state is reset
        // here.
        const auto ready = at + options_.eraseTime;
        sections_[static_cast<std::size_t>(selected_ - 1)].clear();
        expected_ = 1;
        refusedSoFar_ = 0;
        burstStart_.reset();
        staleNakSent_ = false;
        staleAckLate_ = false;
        block_.clear();
        state_ = State::AwaitFirstBlock;
        nextNak_.reset();
        // Three start modes: with startNak off only OK is sent; with nakWithOk a NAK follows OK in
        // the same reply and repeats every nakInterval if that is positive; otherwise the first
        // NAK comes 1 ms after OK and repeats through takeDue.
        if (!options_.startNak) {
            say("OK", ready);
        } else if (options_.nakWithOk) {
            say(std::string("OK") + static_cast<char>(kNak), ready);
            nextNak_ = options_.nakInterval.count() > 0 ? std::optional(ready + options_.nakInterval) : std::nullopt;
        } else {
            say("OK", ready);
            nextNak_ = ready + std::chrono::milliseconds(1);
        }
    } else if (cmd == "?X") {
        // A reset only counts and clears the selection; the state stays as it was.
        ++resets_;
        selected_ = 0;
    }
}

void BootLoader::xmodemByte(uint8_t byte, Clock::time_point at)
{
    // Once a block has begun, bytes are collected blindly until 132 have arrived: SOH, number, its
    // complement, 128 data bytes and a sum.
    if (!block_.empty()) {
        block_.push_back(byte);
        if (block_.size() == 132)
            blockDone(at);
        return;
    }
    if (byte == kSoh) {
        block_.push_back(byte);
        state_ = State::Blocks;
        nextNak_.reset();
        // For the staleNakBlock block a single NAK is sent as it starts, once per transfer, and
        // the ACK for that block is later delayed.
        if (expected_ == options_.staleNakBlock && !staleNakSent_) {
            staleNakSent_ = staleAckLate_ = true;
            say(std::string(1, static_cast<char>(kNak)), at);
        }
    } else if (byte == kEot) {
        nextNak_.reset();
        say(std::string(1, static_cast<char>(kAck)), at);
        unsigned sum = 0;
        for (uint8_t b : sections_[static_cast<std::size_t>(selected_ - 1)])
            sum += b;
        sum = (sum + (options_.wrongChecksum ? 1 : 0)) & 0xFFFF;
        char hex[8];
        std::snprintf(hex, sizeof hex, options_.lowerCase ? "%04x" : "%04X", sum);
        say(hex, at + options_.checksumDelay);
        state_ = State::Text;
        selected_ = 0;
    }
}

void BootLoader::blockDone(Clock::time_point at)
{
    const std::vector<uint8_t> block = std::exchange(block_, {});
    unsigned sum = 0;
    // The sum covers the 128 data bytes at 3 to 130; its low 8 bits must equal byte 131, and the
    // number and its complement must add to 255.
    for (int i = 3; i < 131; ++i)
        sum += block[static_cast<std::size_t>(i)];
    const int number = block[1];
    const bool intact = block[1] + block[2] == 255 && (sum & 255) == block[131];
    auto answer = [&](uint8_t c) { say(std::string(1, static_cast<char>(c)), at); };
    if (!intact) {
        ++blocksRefused_;
        answer(kNak);
    } else if (number == (expected_ & 255)) {
        if (refuses(at)) {
            ++refusedSoFar_;
            ++blocksRefused_;
            answer(kNak);
        } else if (expected_ == options_.cancelBlock) {
            say(std::string(2, static_cast<char>(kCan)), at);
            state_ = State::Text;
        } else {
            auto& data = sections_[static_cast<std::size_t>(selected_ - 1)];
            data.insert(data.end(), block.begin() + 3, block.begin() + 131);
            ++blocksAccepted_;
            // After a stale NAK the ACK is sent one block time later, 132 * 10 * 1000000 / 115200
            // = 11458 us, and the flag is cleared.
            if (std::exchange(staleAckLate_, false))
                say(std::string(1, static_cast<char>(kAck)), at + kBlockTime);
            else
                answer(kAck);
            // Once the silentAfterBlock block is acknowledged, all further input is ignored.
            if (expected_ == options_.silentAfterBlock)
                state_ = State::Silent;
            ++expected_;
        }
    } else if (number == ((expected_ - 1) & 255)) {
        answer(kAck); // a repeat of the block already taken
    } else {
        // Any other block number cancels the transfer.
        say(std::string(2, static_cast<char>(kCan)), at);
        state_ = State::Text;
    }
}

bool BootLoader::refuses(Clock::time_point at)
{
    // Only the nakBlock block is ever refused. With nakFor set, refusal lasts that long from the
    // first intact copy; otherwise the count decides, and a negative nakTimes refuses forever.
    // nakTimes 2 refuses two intact copies and accepts the third.
    if (expected_ != options_.nakBlock)
        return false;
    if (options_.nakFor.count() > 0) {
        if (!burstStart_)
            burstStart_ = at;
        return at - *burstStart_ < options_.nakFor;
    }
    return options_.nakTimes < 0 || refusedSoFar_ < options_.nakTimes;
}

std::string BootLoader::takeDue(Clock::time_point now)
{
    // NAKs are queued only when takeDue runs, each stamped with its scheduled time and only while
    // no block has begun; the loop catches up on every interval already past.
    while (nextNak_ && *nextNak_ <= now && state_ == State::AwaitFirstBlock) {
        say(std::string(1, static_cast<char>(kNak)), *nextNak_);
        if (options_.nakInterval.count() > 0)
            nextNak_ = *nextNak_ + options_.nakInterval;
        else
            nextNak_.reset();
    }
    std::string due;
    // Every reply due by now is returned joined in time order and removed from the queue.
    while (!out_.empty() && out_.front().first <= now) {
        due += out_.front().second;
        out_.pop_front();
    }
    return due;
}

std::optional<BootLoader::Clock::time_point> BootLoader::nextDue() const
{
    std::optional<Clock::time_point> next;
    if (!out_.empty())
        next = out_.front().first;
    // The earliest of the next queued reply and the next pending NAK, the NAK counting only while
    // the first block is still awaited.
    if (nextNak_ && state_ == State::AwaitFirstBlock && (!next || *nextNak_ < *next))
        next = nextNak_;
    return next;
}

} // namespace unitsim
