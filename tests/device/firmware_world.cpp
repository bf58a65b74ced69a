/*
 * Builds the in-process update world. The constructor resets the firmware state with the given
 * timings and swaps in a message sink that records each message; the destructor restores the old
 * sink. writeImages replaces any earlier pair of images. FirmwareImages writes both files into the
 * firmware folder and deletes them when it goes away. imageBytes and padded give the sent bytes
 * and the receiver's view of them.
 */
#include "firmware_world.h"

#include <filesystem>
#include <random>

#include "common/message_box.h"
#include "support/test_support.h"

namespace firmwaretest {

// The same seed always gives the same bytes. Control bytes go at i*97 % size: for 1000 bytes that
// is 0, 97, 194 and so on. At size 0 the loop guard stops before the modulo by zero.
std::string imageBytes(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(gen() & 255);
    static const char controls[] = {1, 4, 6, 21, 24, 24, 0x11, 0x13, '!', 'R', 'T'};
    for (std::size_t i = 0; i < sizeof controls && i < size; ++i)
        bytes[i * 97 % size] = controls[i];
    return bytes;
}

std::string padded(std::string bytes)
{
    // Rounds up to whole blocks of 128: 1000 becomes (1000+127)/128*128 = 1024. An empty string
    // stays empty.
    bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
    return bytes;
}

FirmwareWorld::FirmwareWorld(unitsim::BootLoaderOptions options, const device::BootTimings& timings)
    : unit(std::move(options)), port(unit, clock)
{
    resetFirmwareState(timings);
    previousSink_ = common::setMessageSink([this](const std::string& text, int style, const std::string& title) {
        shown.push_back({text, style, title});
        return common::vbOK;
    });
}

FirmwareWorld::~FirmwareWorld()
{
    common::setMessageSink(std::move(previousSink_));
}

void FirmwareWorld::writeImages(std::size_t mainSize, std::size_t daughterSize)
{
    // The old images remove their files before the new ones are written. If the removal ran after
    // the writing, it would delete the new files.
    images.reset();
    images.emplace(mainSize, daughterSize);
    image1 = images->image1;
    image2 = images->image2;
}

FirmwareImages::FirmwareImages(std::size_t mainSize, std::size_t daughterSize)
    : image1(imageBytes(mainSize, 1)), image2(imageBytes(daughterSize, 2))
{
    testsupport::writeFile(device::FirmwareFolder() / device::FirmwareImage1, image1);
    testsupport::writeFile(device::FirmwareFolder() / device::FirmwareImage2, image2);
}

FirmwareImages::~FirmwareImages()
{
    // The error_code overload avoids a throw when a test has already removed a file. remove_all
    // also clears a folder that a test left in a file's place.
    std::error_code ec;
    std::filesystem::remove_all(device::FirmwareFolder() / device::FirmwareImage1, ec);
    std::filesystem::remove_all(device::FirmwareFolder() / device::FirmwareImage2, ec);
}

} // namespace firmwaretest
