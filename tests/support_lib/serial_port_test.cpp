// The library's serial port over a pseudo-terminal, through the program's binding.
#include "device/support_binding.h"
#include "pty_pair.h"
#include "support/test_support.h"

#include "common/app_paths.h"
#include "support/brimvalex_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;
using support::CommState16;
using support::CommStatus16;
using supportlib::Bytes;
using supportlib::PtyPair;

namespace {

// The set-up record the program sends: 8N1, no flow control, DTR on (0x0001) or off (0x0081).
CommState16 programState(std::int16_t id, std::uint16_t baudWord, std::uint16_t flags = 0x0001)
{
    // Zero-initialised, so parity and stop-bit codes are 0 and the XON/XOFF characters are NUL
    // unless a test sets them; Id keeps only the low byte of id, which reopen checks lies in 0 to
    // 255.
    CommState16 s{};
    s.Id = std::uint8_t(id);
    s.BaudRate = baudWord;
    s.ByteSize = 8;
    s.CtsTimeOut = 2000;
    s.Flags = flags;
    s.XonLim = 10;
    s.XoffLim = 10;
    return s;
}

void writePortsFile(const std::string& text)
{
    // TearDown deletes this file after every test.
    testsupport::writeFile(common::programDataDir() / "ports", text);
}

// Another opener tries to take the terminal the library holds.
bool othersCanTake(const std::string& path)
{
    // True only when the open succeeds and a non-blocking exclusive flock is granted; the tests
    // expect the library's open port to hold such a lock. Closing the descriptor drops any lock
    // taken here.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

class SerialPort : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }

    void TearDown() override
    {
        // Its result is not checked, since several tests have already closed or replaced the port;
        // the ports file some tests write is removed as well.
        device::CloseComm(id);
        std::filesystem::remove(common::programDataDir() / "ports");
    }

    void reopen()
    {
        // Opened by the pty's terminal path with 4096-byte queues; terminalOpen afterwards shows
        // that the library really holds the terminal.
        id = device::OpenComm(pty.terminalPath().c_str(), 4096, 4096);
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 255);
        ASSERT_TRUE(pty.terminalOpen());
    }

    CommStatus16 status()
    {
        CommStatus16 s{};
        EXPECT_EQ(device::GetCommError(id, &s), 0);
        return s;
    }

    // The device side's bytes reach the library's queue a moment after they were sent.
    void waitForInput(int count) { ASSERT_EQ(supportlib::waitForInput(id, count), count); }

    // Built before SetUp and destroyed only after TearDown, so the library always closes its side
    // before the device side goes.
    PtyPair pty;
    std::int16_t id = -1;
};

TEST_F(SerialPort, SetsUpTheProgramsRatesInRawMode)
{
    struct Case {
        std::uint16_t word;
        std::uint32_t baud;
    };
    // Plain rates pass as they are; 0x9600 and 0xF000 are words the test expects to become 38400
    // and 115200 baud, read back as numbers through TCGETS2.
    const Case cases[] = {{9600, 9600}, {14400, 14400}, {19200, 19200}, {0x9600, 38400}, {0xF000, 115200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        const CommState16 state = programState(id, c.word);
        ASSERT_EQ(device::SetCommState16(&state), 0);
        const auto line = supportlib::readLineSettings(pty.deviceSide());
        EXPECT_EQ(line.outputBaud, c.baud);
        EXPECT_EQ(line.inputBaud, c.baud);
        EXPECT_TRUE(line.raw);
        EXPECT_TRUE(line.localAndReceiving);
        EXPECT_FALSE(line.xonOutput || line.xonInput || line.ctsFlow || line.twoStopBits);
        // VMIN and VTIME of 0 make reads on the terminal return at once with whatever is waiting.
        EXPECT_EQ(line.vmin, 0);
        EXPECT_EQ(line.vtime, 0);
    }
    // Dropping DTR before close: a pseudo-terminal has no modem lines, which is no failure.
    const CommState16 dtrOff = programState(id, 9600, 0x0081);
    EXPECT_EQ(device::SetCommState16(&dtrOff), 0);
    EXPECT_TRUE(pty.terminalOpen());
}

TEST_F(SerialPort, SoftwareFlowControlAndStopBitsOnlyWhenAsked)
{
    // Both XON/XOFF flags are asked for; their characters must land in VSTART and VSTOP, and
    // StopBits 2 must set two stop bits.
    CommState16 state = programState(id, 0xF000, 0x0001 | support::flagXonOutput | support::flagXonInput);
    state.XonChar = 0x11;
    state.XoffChar = 0x13;
    state.StopBits = 2;
    ASSERT_EQ(device::SetCommState16(&state), 0);
    const auto line = supportlib::readLineSettings(pty.deviceSide());
    EXPECT_TRUE(line.xonOutput);
    EXPECT_TRUE(line.xonInput);
    EXPECT_EQ(line.vstart, 0x11);
    EXPECT_EQ(line.vstop, 0x13);
    EXPECT_TRUE(line.twoStopBits);
}

TEST_F(SerialPort, RefusedStateLeavesNoPortOpen)
{
    struct Case {
        const char* what;
        void (*spoil)(CommState16&);
    };
    const Case cases[] = {
        {"rate 0 would hang up the line", [](CommState16& s) { s.BaudRate = 0; }},
        {"9 data bits", [](CommState16& s) { s.ByteSize = 9; }},
        {"parity code 5", [](CommState16& s) { s.Parity = 5; }},
        {"1.5 stop bits with 8 data bits", [](CommState16& s) { s.StopBits = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommState16 state = programState(id, 9600);
        c.spoil(state);
        // A refused state is expected to return -1 and close the port, so the terminal is released
        // and reopen is needed before the next case.
        EXPECT_EQ(device::SetCommState16(&state), -1);
        EXPECT_FALSE(pty.terminalOpen());
        reopen();
    }
}

TEST_F(SerialPort, BytesPassUnalteredBothWays)
{
    const CommState16 state = programState(id, 14400);
    ASSERT_EQ(device::SetCommState16(&state), 0);
    // XON, XOFF, CR, NUL, LF, the interrupt and end-of-file keys, DEL and 0xFF.
    const Bytes bytes{0x11, 0x13, 0x0D, 0x00, 0x0A, 0x03, 0x04, 0x7F, 0xFF};
    const auto count = std::int16_t(bytes.size());

    // WriteComm returns the count written, and the device side must read back exactly the same
    // bytes.
    EXPECT_EQ(device::WriteComm(id, bytes.data(), count), count);
    EXPECT_EQ(pty.receive(bytes.size()), bytes);

    pty.send(bytes);
    waitForInput(count);
    // Prefilled with 0xAA and larger than the input, so ReadComm must return just the 9 queued
    // bytes.
    Bytes got(64, 0xAA);
    ASSERT_EQ(device::ReadComm(id, got.data(), 64), count);
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    // In raw mode nothing received may be written back to the device side.
    EXPECT_TRUE(pty.receive(1, 50ms).empty()) << "input was echoed";
}

TEST_F(SerialPort, QueueCountsAndPurges)
{
    pty.send(Bytes(46, 0x5A));
    waitForInput(46);
    CommStatus16 s{};
    // A sentinel in the padding field, which GetCommError must leave alone.
    s.pad = 0x77;
    ASSERT_EQ(device::GetCommError(id, &s), 0);
    EXPECT_EQ(s.cbInQue, 46);
    EXPECT_EQ(s.cbOutQue, 0);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.pad, 0x77) << "the padding byte is not written";

    Bytes got(45);
    EXPECT_EQ(device::ReadComm(id, got.data(), 45), 45);
    // Reading 45 of 46 bytes leaves one; FlushComm on queue 1 discards it, and a later read finds
    // nothing.
    EXPECT_EQ(status().cbInQue, 1);
    EXPECT_EQ(device::FlushComm(id, 1), 0);
    EXPECT_EQ(status().cbInQue, 0);
    EXPECT_EQ(device::ReadComm(id, got.data(), 45), 0);

    // Queue 0 flushes with result 0, while queue numbers 2 and -1 give 1024.
    EXPECT_EQ(device::FlushComm(id, 0), 0);
    EXPECT_EQ(device::FlushComm(id, 2), 1024);
    EXPECT_EQ(device::FlushComm(id, -1), 1024);
}

TEST_F(SerialPort, ReadWithNothingWaitingReturnsAtOnce)
{
    Bytes buffer(512);
    // Shortest of a few reads: a loaded machine may preempt one of them, not all.
    auto shortest = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Nothing is waiting, so each read must return 0 without blocking.
        EXPECT_EQ(device::ReadComm(id, buffer.data(), 512), 0);
        shortest = std::min(shortest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_LT(shortest, 50ms);
    // Counts of 0 or less move nothing in either direction.
    pty.send({1, 2, 3});
    waitForInput(3);
    // Zero and negative counts return 0, leave the three queued bytes in place and send nothing.
    EXPECT_EQ(device::ReadComm(id, buffer.data(), 0), 0);
    EXPECT_EQ(device::ReadComm(id, buffer.data(), -1), 0);
    EXPECT_EQ(status().cbInQue, 3);
    EXPECT_EQ(device::WriteComm(id, buffer.data(), 0), 0);
    EXPECT_EQ(device::WriteComm(id, buffer.data(), -5), 0);
    EXPECT_TRUE(pty.receive(1, 50ms).empty());
}

TEST_F(SerialPort, WrongIdIsRefusedAndDoesNothing)
{
    // The next id modulo 256 always differs from id.
    const auto wrong = std::int16_t((id + 1) & 0xFF);
    const Bytes bytes{1, 2, 3};
    Bytes buffer(8);
    pty.send(bytes);
    waitForInput(3);

    // For an unknown id, read, write, set-state and close give -1, while flush and status calls
    // give 1024.
    EXPECT_EQ(device::ReadComm(wrong, buffer.data(), 8), -1);
    EXPECT_EQ(device::WriteComm(wrong, bytes.data(), 3), -1);
    EXPECT_EQ(device::FlushComm(wrong, 1), 1024);
    EXPECT_EQ(device::FlushComm(wrong, 0), 1024);
    CommStatus16 untouched{0xAB, 0xAB, 0xABAB, 0xABAB};
    // The 0xAB fields prove that GetCommError writes nothing into the record for an unknown id.
    EXPECT_EQ(device::GetCommError(wrong, &untouched), 1024);
    EXPECT_EQ(untouched.status, 0xAB);
    EXPECT_EQ(untouched.cbInQue, 0xABAB);
    const CommState16 state = programState(wrong, 14400);
    EXPECT_EQ(device::SetCommState16(&state), -1);
    EXPECT_EQ(device::CloseComm(wrong), -1);

    // The port is as it was.
    EXPECT_TRUE(pty.terminalOpen());
    // The refused set-state on the wrong id must not have reached this port's line.
    EXPECT_NE(supportlib::readLineSettings(pty.deviceSide()).outputBaud, 14400u);
    EXPECT_EQ(status().cbInQue, 3);
    EXPECT_TRUE(pty.receive(1, 50ms).empty());
}

TEST_F(SerialPort, ClosedPortKeepsItsIdButEveryCallFails)
{
    // Closing releases the terminal and its lock, yet the id still names the port: every call on
    // it fails, with the code each call gives listed below.
    EXPECT_EQ(device::CloseComm(id), 0);
    EXPECT_FALSE(pty.terminalOpen());
    EXPECT_TRUE(othersCanTake(pty.terminalPath()));

    Bytes buffer(8);
    EXPECT_EQ(device::ReadComm(id, buffer.data(), 8), -1);
    EXPECT_EQ(device::WriteComm(id, buffer.data(), 8), -1);
    EXPECT_EQ(device::CloseComm(id), -1);
    // A closed port flushes queue 0 with 256 and queue 1 with 1, unlike the 1024 given for an
    // unknown id.
    EXPECT_EQ(device::FlushComm(id, 0), 256);
    EXPECT_EQ(device::FlushComm(id, 1), 1);
    CommStatus16 s{};
    EXPECT_EQ(device::GetCommError(id, &s), 1024);
    const CommState16 state = programState(id, 9600);
    EXPECT_EQ(device::SetCommState16(&state), -1);
}

TEST_F(SerialPort, HeldExclusively)
{
    // While the library holds the port, no other opener gets the exclusive lock.
    EXPECT_FALSE(othersCanTake(pty.terminalPath()));

    // Another holder keeps the library out; the library's own port is closed by the attempt.
    ASSERT_EQ(device::CloseComm(id), 0);
    // With the library's port closed, another opener takes the lock, and the library's open must
    // then fail with -10.
    const int other = ::open(pty.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(device::OpenComm(pty.terminalPath().c_str(), 4096, 4096), -10);
    ::close(other);

    // Once the other holder has closed, the library can take the port again.
    reopen();
    // Opening again closes the first handle before taking the port anew.
    const std::int16_t second = device::OpenComm(pty.terminalPath().c_str(), 4096, 4096);
    ASSERT_GE(second, 0);
    // TearDown must close the id that now holds the port.
    id = second;
    EXPECT_FALSE(othersCanTake(pty.terminalPath()));
}

// An editor may save the file with a UTF-8 byte-order mark before its first line.
TEST_F(SerialPort, ComNamesResolveThroughThePortsFile)
{
    struct Case {
        const char* name;
        std::string file;
        const char* port;
    };
    // The first file has CRLF line endings, a comment line, an earlier entry for another name, and
    // a lowercase name with spaces around the equals sign; the second puts a byte-order mark
    // before its only entry.
    const Case cases[] = {
        {"a later line", "# test ports\r\nCOM3=/dev/null\r\ncom7 = " + pty.terminalPath() + "\r\n", "COM7"},
        {"the first line after a byte-order mark", "\xEF\xBB\xBF" "COM1=" + pty.terminalPath() + "\r\n", "COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port is closed first, so terminalOpen afterwards shows that the name opened the pty
        // through the file.
        ASSERT_EQ(device::CloseComm(id), 0);
        ASSERT_FALSE(pty.terminalOpen());
        writePortsFile(c.file);
        id = device::OpenComm(c.port, 4096, 4096);
        ASSERT_GE(id, 0);
        EXPECT_TRUE(pty.terminalOpen());
    }
}

TEST_F(SerialPort, WhatCannotBeOpenedGivesMinus10AndClosesThePortThatWasOpen)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "plain", "not a port");
    // COM9, COM8 and COM6 map to a missing device, a relative path and a regular file.
    writePortsFile("COM9=/dev/brimvalex-no-such-port\nCOM8=ttyS0\nCOM6=" + (dir / "plain").string() + "\n");
    const std::string plainFile = (dir / "plain").string();
    const std::string folder = dir.path().string();
    const char* names[] = {"COM9",          // mapped to a device that does not exist
                           "COM8",          // mapped to a relative path
                           "COM6",          // mapped to a regular file
                           "COM200",        // /dev/ttyS199
                           "COM0",          "LPT1", "", nullptr,
                           plainFile.c_str(), folder.c_str(), "/dev/null"};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        // Each failed open must also close the port that was open before it, so a read on the old
        // id gives -1 and the loop reopens every time.
        const std::int16_t oldId = id;
        EXPECT_EQ(device::OpenComm(name, 4096, 4096), -10);
        EXPECT_FALSE(pty.terminalOpen());
        Bytes buffer(4);
        EXPECT_EQ(device::ReadComm(oldId, buffer.data(), 4), -1);
        reopen();
    }
}

TEST_F(SerialPort, RefusedQueueSizesLeaveNoPortOpen)
{
    // A zero input queue or a negative output queue gives -5, with nothing left open and no lock
    // held.
    EXPECT_EQ(device::OpenComm(pty.terminalPath().c_str(), 0, 4096), -5);
    EXPECT_FALSE(pty.terminalOpen());
    EXPECT_EQ(device::OpenComm(pty.terminalPath().c_str(), 4096, -1), -5);
    EXPECT_FALSE(pty.terminalOpen());
    EXPECT_TRUE(othersCanTake(pty.terminalPath()));
}

TEST_F(SerialPort, DeviceGoneIsReported)
{
    // Closing the device side hangs up the terminal; the library must then report 1024 from
    // GetCommError and -1 from WriteComm.
    pty.unplug();
    CommStatus16 s{};
    EXPECT_EQ(device::GetCommError(id, &s), 1024);
    const Bytes bytes{1};
    EXPECT_EQ(device::WriteComm(id, bytes.data(), 1), -1);
}

TEST(SupportLibraryUnload, ClosesThePort)
{
    // A private copy loads as a library of its own, so unloading it leaves the program's copy alone.
    testsupport::TempDir dir;
    const auto copy = dir / "libbrimvalex-copy.so";
    std::filesystem::copy_file(device::supportLibraryPath(), copy);
    // RTLD_LOCAL keeps the copy's symbols out of the global scope, so OpenComm is looked up in the
    // copy only, typed by the declaration in the API header.
    void* library = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto openComm = reinterpret_cast<decltype(&::OpenComm)>(::dlsym(library, "OpenComm"));
    ASSERT_NE(openComm, nullptr);

    PtyPair pty;
    ASSERT_GE(openComm(pty.terminalPath().c_str(), 4096, 4096), 0);
    EXPECT_TRUE(pty.terminalOpen());
    // dlclose must succeed; afterwards the terminal is expected to be released with its lock gone,
    // so unloading closes a port still open.
    ASSERT_EQ(::dlclose(library), 0);
    EXPECT_FALSE(pty.terminalOpen());
    EXPECT_TRUE(othersCanTake(pty.terminalPath()));
}

} // namespace
