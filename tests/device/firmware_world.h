// A whole firmware update in process: the simulated boot loader behind a scripted port, a fake
// clock, image files in the program data folder, and a record of what the user was shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/message_box.h"
#include "firmware_fakes.h"

namespace firmwaretest {

struct Shown {
    std::string text;
    int style = 0;
    std::string title;
};

// Records what the update shows, as lines such as "section Connecting to Brimvale", "blink 1",
// "progress 3/8", "clear".
class DisplayLog : public device::FirmwareUpdateDisplay {
public:
    void ShowSection(const std::string& caption) override { events.push_back("section " + caption); }
    void SetBlinking(bool on) override { events.push_back(on ? "blink 1" : "blink 0"); }
    void ClearProgress() override { events.push_back("clear"); }
    bool SetXmodemResults(int32_t total, int32_t current, bool) override
    {
        events.push_back("progress " + std::to_string(current) + "/" + std::to_string(total));
        return answer;
    }
    std::vector<std::string> events;
    bool answer = true;
};

// Pseudo-random bytes that include the control characters of the protocol.
std::string imageBytes(std::size_t size, unsigned seed);
// The bytes as the receiver keeps them: padded with zeros to whole blocks.
std::string padded(std::string bytes);

// Both firmware images in the program data folder, removed again at the end.
struct FirmwareImages {
    FirmwareImages(std::size_t mainSize, std::size_t daughterSize);
    ~FirmwareImages();
    std::string image1, image2;
};

struct FirmwareWorld {
    // The pause after the reset blocks for real; it is cut short here.
    static device::BootTimings timingsWithoutPause()
    {
        device::BootTimings t;
        t.resetPauseTenths = 0;
        return t;
    }
    explicit FirmwareWorld(unitsim::BootLoaderOptions options = {},
                           const device::BootTimings& timings = timingsWithoutPause());
    ~FirmwareWorld();

    // Writes both images (sizes in bytes) into the program data folder.
    void writeImages(std::size_t mainSize, std::size_t daughterSize);
    bool run(int16_t comPort = 3) { return device::StartFirmwareUpdate(port, comPort, &display); }
    std::vector<Shown> shown;
    std::string image1, image2;
    std::optional<FirmwareImages> images;

    FakeClock clock;
    unitsim::BootLoader unit;
    BootLoaderPort port;
    DisplayLog display;

private:
    common::MessageSink previousSink_;
};

} // namespace firmwaretest
