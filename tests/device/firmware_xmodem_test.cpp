// The XMODEM sender: block layout, and an upload to lrzsz's rx (checksum mode) over a pseudo-terminal
// through the firmware window's own serial port.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "common/app_paths.h"
#include "common/strings.h"
#include "device/firmware.h"
#include "device/window/qt_event_pump.h"
#include "device/window/serial_firmware_port.h"
#include "firmware_fakes.h"
#include "firmware_world.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

TEST(XmodemBlock, Layout)
{
    struct Case {
        int32_t number;
        uint8_t fill;
        uint8_t numberByte, complement, checksum;
    };
    const Case cases[] = {
        {1, 0, 1, 254, 0},
        {255, 1, 255, 0, 128},     // 128 x 1
        {256, 2, 0, 255, 0},       // 128 x 2 = 256: the sum wraps
        {257, 0xFF, 1, 254, 0x80}, // 128 x 255 = 32640 = 0x7F80
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::array<uint8_t, 128> data;
        data.fill(c.fill);
        const auto block = device::BuildXmodemBlock(data, c.number);
        EXPECT_EQ(block[0], device::SOH);
        EXPECT_EQ(block[1], c.numberByte);
        EXPECT_EQ(block[2], c.complement);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin() + 3));
        EXPECT_EQ(block[131], c.checksum);
    }
}

// Block counts and zero padding, against the in-process receiver.
TEST(XmodemSender, SendsWholeBlocksPaddedWithZeros)
{
    struct Case {
        std::size_t size;
        int blocks;
    };
    const Case cases[] = {{1000, 8}, {1050, 9}, {1024, 8}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        firmwaretest::FirmwareWorld w;
        const auto file = device::FirmwareFolder() / "image.bin";
        const std::string bytes = firmwaretest::imageBytes(c.size, 7);
        testsupport::writeFile(file, bytes);
        ASSERT_TRUE(device::OpenComPort(w.port, 1));
        std::string reply;
        ASSERT_TRUE(device::TransmitCommand(w.port, "?M", reply, "MDL", 3, 10, 5));
        ASSERT_TRUE(device::TransmitCommand(w.port, "YY", reply, "OK", 2, 200, 5));
        ASSERT_TRUE(device::SendFileXModem(w.port, file, static_cast<int32_t>(c.size), 1, &w.display));
        const auto& got = w.unit.section(1);
        EXPECT_EQ(std::string(got.begin(), got.end()), firmwaretest::padded(bytes));
        EXPECT_EQ(w.display.events.front(), "progress 0/" + std::to_string(c.blocks));
        EXPECT_EQ(w.display.events.back(), "progress " + std::to_string(c.blocks) + "/" + std::to_string(c.blocks));
        // The checksum follows the end; nothing of it was swallowed.
        ASSERT_TRUE(device::WaitForXmodemResult(w.port, reply));
        int32_t sum = 0;
        for (unsigned char b : bytes)
            sum += b;
        EXPECT_EQ(reply, common::HexPad(sum & 0xFFFF, 4));
        std::filesystem::remove(file);
    }
}

// An image that holds fewer bytes than the length to send is cut: nothing of it goes to the unit,
// and standard error says how much it holds.
TEST(XmodemSender, RefusesAnImageShorterThanItsLength)
{
    struct Case {
        std::size_t size;  // in the file
        int32_t length;    // to send
    };
    const Case cases[] = {{1000, 1050}, {0, 128}, {129, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " of " + std::to_string(c.length));
        firmwaretest::FirmwareWorld w;
        const auto file = device::FirmwareFolder() / "image.bin";
        testsupport::writeFile(file, firmwaretest::imageBytes(c.size, 7));
        ASSERT_TRUE(device::OpenComPort(w.port, 1));
        std::string reply;
        ASSERT_TRUE(device::TransmitCommand(w.port, "?M", reply, "MDL", 3, 10, 5));
        ASSERT_TRUE(device::TransmitCommand(w.port, "YY", reply, "OK", 2, 200, 5));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(device::SendFileXModem(w.port, file, c.length, 1, &w.display));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(w.unit.section(1).empty());
        EXPECT_TRUE(w.display.events.empty()) << ::testing::PrintToString(w.display.events);
        EXPECT_EQ(errors, "brimvalex: " + file.string() + " holds " + std::to_string(c.size) + " of the " +
                              std::to_string(c.length) + " bytes to send; it is not sent\n");
        std::filesystem::remove(file);
    }
}

namespace {

// A pseudo-terminal pair whose slave the port under test opens by its path. The test keeps a handle
// of the slave itself so the line never hangs up between opens.
struct Pty {
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path = ::ptsname(master);
        slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    ~Pty()
    {
        ::close(slave);
        ::close(master);
    }
    int master = -1, slave = -1;
    std::string path;
};

// lrzsz's rx receiving into folder/"received.bin". It talks through pipes that a thread joins to the
// master side of the pty: on a terminal of its own, rx flushes the line as it exits and would take
// its last ACK with it.
class Rx {
public:
    Rx(const Pty& pty, const std::filesystem::path& folder) : master_(pty.master)
    {
        int toRx[2], fromRx[2];
        if (::pipe2(toRx, O_CLOEXEC) != 0 || ::pipe2(fromRx, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toRx[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromRx[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (folder / "rx.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        char arg0[] = "rx", arg1[] = "-b", arg2[] = "received.bin";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        if (::posix_spawnp(&pid_, "rx", &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toRx[0]);
        ::close(fromRx[1]);
        toRx_ = toRx[1];
        fromRx_ = fromRx[0];
        relay_ = std::thread([this] { relay(); });
    }
    ~Rx()
    {
        if (pid_ > 0)
            finish();
        stop_ = true;
        relay_.join();
        ::close(toRx_);
        ::close(fromRx_);
    }
    bool started() const { return pid_ > 0; }

    // rx's exit status once it has ended by itself (within 10 s), else -2 after killing it.
    int finish()
    {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10000);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -2;
    }

private:
    void relay()
    {
        char buffer[4096];
        while (!stop_) {
            pollfd fds[] = {{master_, POLLIN, 0}, {fromRx_, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0 && ::write(toRx_, buffer, static_cast<std::size_t>(n)) < 0)
                    break;
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::read(fromRx_, buffer, sizeof buffer);
                if (n > 0 && ::write(master_, buffer, static_cast<std::size_t>(n)) < 0)
                    break;
            }
            if (fds[1].revents & POLLHUP && !(fds[1].revents & POLLIN))
                ::usleep(1000); // rx has gone; wait for the destructor
        }
    }

    int master_;
    int toRx_ = -1, fromRx_ = -1;
    pid_t pid_ = -1;
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

// The serial port of the firmware window, with one block spoilt on its way out once.
class SpoilingPort : public device::SerialFirmwarePort {
public:
    int spoilBlock = 0;
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> blockWrites; // block number byte, time

    bool write(std::string_view bytes) override
    {
        if (bytes.size() != device::XmodemBlockSize)
            return SerialFirmwarePort::write(bytes);
        const int number = static_cast<uint8_t>(bytes[1]);
        blockWrites.emplace_back(number, std::chrono::steady_clock::now());
        std::string copy(bytes);
        if (spoilBlock != 0 && number == spoilBlock) {
            copy[40] = static_cast<char>(copy[40] ^ 0x5A);
            spoilBlock = 0;
        }
        return SerialFirmwarePort::write(copy);
    }
};

struct RxCase {
    const char* name;
    std::size_t size;
    int spoilBlock;
};

void uploadToRx(const RxCase& c)
{
    SCOPED_TRACE(c.name);
    testsupport::TempDir folder;
    const std::string bytes = firmwaretest::imageBytes(c.size, static_cast<unsigned>(c.size));
    const auto file = folder / "image.bin";
    testsupport::writeFile(file, bytes);

    Pty pty;
    testsupport::writeFile(common::programDataDir() / "ports", "COM4=" + pty.path + "\n");
    firmwaretest::resetFirmwareState();
    device::QtEventPump pump;
    SpoilingPort port;
    port.spoilBlock = c.spoilBlock;
    ASSERT_TRUE(device::OpenComPort(port, 4));
    EXPECT_EQ(port.serialPort().baudRate(), 115200);

    Rx rx(pty, folder.path());
    ASSERT_TRUE(rx.started());
    const auto start = std::chrono::steady_clock::now();
    const bool sent = device::SendFileXModem(port, file, static_cast<int32_t>(c.size), 1, nullptr);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(device::CloseComPort(port));
    EXPECT_EQ(rx.finish(), 0) << testsupport::readFile(folder / "rx.log");
    ASSERT_TRUE(sent) << testsupport::readFile(folder / "rx.log");
    EXPECT_EQ(testsupport::readFile(folder / "received.bin"), firmwaretest::padded(bytes));

    const std::size_t blocks = (c.size + 127) / 128;
    EXPECT_EQ(port.blockWrites.size(), blocks + (c.spoilBlock ? 1 : 0));
    if (c.spoilBlock) {
        // rx refuses the spoilt block once the line is quiet (about a second); it goes again once the
        // line has been quiet for a moment.
        const auto& writes = port.blockWrites;
        auto first = std::find_if(writes.begin(), writes.end(), [&](auto& w) { return w.first == c.spoilBlock; });
        ASSERT_NE(first, writes.end());
        ASSERT_NE(first + 1, writes.end());
        EXPECT_EQ((first + 1)->first, c.spoilBlock);
        EXPECT_LT((first + 1)->second - first->second, 5s);
    }
    EXPECT_LT(elapsed, 10s); // no 21-second waits anywhere
}

} // namespace

TEST(XmodemSender, UploadsToLrzszRx)
{
    const RxCase cases[] = {
        {"1000 bytes", 1000, 0},
        {"70000 bytes, block 3 spoilt", 70000, 3},
    };
    for (const auto& c : cases)
        uploadToRx(c);
}
