// The whole update against the in-process boot loader, with the boot loader's own waits on a fake
// clock: the dialogue, both sections, the checksums, the reset, and every way it can fail.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/message_box.h"
#include "firmware_world.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using firmwaretest::FirmwareWorld;
using firmwaretest::padded;

namespace {

const std::vector<std::string> kFullDialogue = {"?TERMIN", "?M", "YY", "?D", "YY", "?X"};

std::string asText(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

bool wroteBlock(const std::vector<std::string>& writes)
{
    for (const auto& w : writes)
        if (w.size() == device::XmodemBlockSize)
            return true;
    return false;
}

} // namespace

TEST(FirmwareUpdate, SendsBothSectionsAndResetsTheUnit)
{
    FirmwareWorld w;
    w.writeImages(1000, 300);
    ASSERT_TRUE(w.run(3));

    EXPECT_EQ(w.port.portNumber, 3);
    EXPECT_FALSE(w.port.isOpen());
    EXPECT_EQ(w.unit.commands(), kFullDialogue);
    EXPECT_EQ(asText(w.unit.section(1)), padded(w.image1));
    EXPECT_EQ(asText(w.unit.section(2)), padded(w.image2));
    EXPECT_EQ(w.unit.resets(), 1);
    EXPECT_EQ(device::FirmwareAbortRequested(), -1); // whatever still waited is stopped

    ASSERT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(w.shown[0].title, "Upload Complete");
    EXPECT_EQ(w.shown[0].text, "Firmware uploaded successfully.  Click OK to continue");
    EXPECT_EQ(w.shown[0].style, common::vbInformation);

    std::vector<std::string> expected = {"section Connecting to Brimvale", "blink 1", "section Updating Section 1 of 2"};
    for (int n = 0; n <= 8; ++n)
        expected.push_back("progress " + std::to_string(n) + "/8");
    expected.insert(expected.end(), {"blink 1", "section Verifying Section Checksum", "clear",
                                     "section Updating Section 2 of 2"});
    for (int n = 0; n <= 3; ++n)
        expected.push_back("progress " + std::to_string(n) + "/3");
    expected.insert(expected.end(), {"blink 1", "section Verifying Section Checksum", "section Resetting Brimvale",
                                     "section Firmware Update Complete", "blink 0"});
    EXPECT_EQ(w.display.events, expected);
}

// What a boot loader may do that the update copes with.
TEST(FirmwareUpdate, CopesWithTheBootLoadersHabits)
{
    struct Case {
        const char* name;
        unitsim::BootLoaderOptions options;
    };
    std::vector<Case> cases;
    {
        unitsim::BootLoaderOptions o;
        o.retryMarkers = 2; // "!RT": the command goes again
        cases.push_back({"retry markers", o});
    }
    {
        unitsim::BootLoaderOptions o;
        o.nakInterval = 0ms; // a single NAK is enough to start
        cases.push_back({"single NAK", o});
    }
    {
        unitsim::BootLoaderOptions o;
        o.nakWithOk = true; // the NAK comes in the same read as "OK"
        o.nakInterval = 0ms;
        cases.push_back({"NAK with OK", o});
    }
    {
        unitsim::BootLoaderOptions o;
        o.checksumDelay = 0ms; // the checksum comes in the same read as the last ACK
        cases.push_back({"checksum with ACK", o});
    }
    {
        unitsim::BootLoaderOptions o;
        o.nakBlock = 2;
        o.nakTimes = 9; // the tenth try is taken
        cases.push_back({"nine refusals", o});
    }
    {
        unitsim::BootLoaderOptions o;
        o.eraseTime = 15s; // "OK" within the 20 s of "YY"
        cases.push_back({"slow erase", o});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareWorld w(c.options);
        w.writeImages(700, 129);
        const auto start = w.clock.now();
        EXPECT_TRUE(w.run());
        EXPECT_EQ(w.unit.section(1).size(), 768u);
        EXPECT_EQ(w.unit.section(2).size(), 256u);
        ASSERT_EQ(w.shown.size(), 1u);
        EXPECT_EQ(w.shown[0].title, "Upload Complete");
        // Nothing waits for a time-out: a refused block goes again once the line has been quiet for
        // 200 ms (nine times in each section at most), one NAK starts the upload.
        EXPECT_LT(w.clock.now() - start, c.options.eraseTime * 2 + 5s);
    }
}

// A NAK that crosses a block on the line, and a block refused later: the refused block goes again
// once, each block goes only when every answer to what went before has arrived and been dealt
// with, and so both checksums match.
TEST(FirmwareUpdate, StaysInStepWithTheBootLoaderAfterNaks)
{
    struct Case {
        const char* name;
        unitsim::BootLoaderOptions options;
        std::vector<int> blocks; // the block numbers as they went out, both sections
    };
    auto opts = [](auto change) {
        unitsim::BootLoaderOptions o;
        change(o);
        return o;
    };
    const Case cases[] = {
        // As the boot loader's repeated start NAK crossing block 1.
        {"stale NAK on block 1", opts([](auto& o) { o.staleNakBlock = 1; }), {1, 1, 2, 3, 4, 5, 6, 7, 8, 1, 1, 2, 3}},
        {"stale NAK on block 3, block 6 refused",
         opts([](auto& o) {
             o.staleNakBlock = 3;
             o.nakBlock = 6;
             o.nakTimes = 1;
         }),
         {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 1, 2, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareWorld w(c.options);
        w.writeImages(1000, 300);
        EXPECT_TRUE(w.run());
        std::vector<int> numbers, outOfStep; // outOfStep: the writes made before an answer was dealt with
        for (const auto& b : w.port.blockWrites) {
            numbers.push_back(b.number);
            if (b.answerOutstanding)
                outOfStep.push_back(static_cast<int>(numbers.size()));
        }
        EXPECT_EQ(numbers, c.blocks);
        EXPECT_EQ(outOfStep, std::vector<int>{});
        EXPECT_EQ(w.unit.commands(), kFullDialogue);
        EXPECT_TRUE(asText(w.unit.section(1)) == padded(w.image1));
        EXPECT_TRUE(asText(w.unit.section(2)) == padded(w.image2));
        ASSERT_EQ(w.shown.size(), 1u);
        EXPECT_EQ(w.shown[0].title, "Upload Complete");
    }
}

// A second of noise: every copy of block 2 is refused for 1 s. Each try waits for a quiet line, so
// the ten tries outlast the burst and the section completes.
TEST(FirmwareUpdate, NoiseBurstOfASecondDoesNotEndTheSection)
{
    unitsim::BootLoaderOptions o;
    o.nakBlock = 2;
    o.nakFor = 1s;
    FirmwareWorld w(o);
    w.writeImages(1000, 300);
    ASSERT_TRUE(w.run());
    EXPECT_TRUE(asText(w.unit.section(1)) == padded(w.image1));
    EXPECT_TRUE(asText(w.unit.section(2)) == padded(w.image2));
    EXPECT_EQ(w.unit.resets(), 1);
    // Section 1's copies of block 2: at least 200 ms of quiet line between two, the last one past the
    // burst and taken.
    std::vector<firmwaretest::Clock::time_point> copies;
    for (const auto& b : w.port.blockWrites) {
        if (b.number == 3)
            break;
        if (b.number == 2)
            copies.push_back(b.at);
    }
    ASSERT_GE(copies.size(), 2u);
    EXPECT_LE(copies.size(), static_cast<std::size_t>(device::XmodemTries));
    for (std::size_t i = 1; i < copies.size(); ++i)
        EXPECT_GE(copies[i] - copies[i - 1], 200ms) << "copy " << i + 1;
    EXPECT_GE(copies.back() - copies.front(), 1s);
}

// Once both checksums matched and the reset went out the unit runs its new firmware: a port that
// then fails to close is no failed update.
TEST(FirmwareUpdate, PortThatClosesBadlyAfterTheResetIsReportedOnStandardError)
{
    FirmwareWorld w;
    w.writeImages(300, 200);
    w.port.failClose = true;
    testing::internal::CaptureStderr();
    const bool updated = w.run(3);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(updated);
    EXPECT_EQ(w.unit.resets(), 1);
    ASSERT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(w.shown[0].title, "Upload Complete");
    EXPECT_EQ(w.shown[0].text, "Firmware uploaded successfully.  Click OK to continue");
    EXPECT_NE(errors.find("firmware update complete, but closing its port COM3 failed"), std::string::npos)
        << errors;
}

// Each failure: the error message with the way to try again, the port closed, and the program goes on.
TEST(FirmwareUpdate, FailuresEndWithTheErrorMessageAndTheClosedPort)
{
    struct Case {
        const char* name;
        unitsim::BootLoaderOptions options;
        std::vector<std::string> commands; // what the unit heard
        bool blocksSent;
        std::chrono::seconds atLeast, atMost; // virtual time the failure takes
    };
    auto opts = [](auto change) {
        unitsim::BootLoaderOptions o;
        change(o);
        return o;
    };
    const std::vector<std::string> fiveIdents(5, "?TERMIN");
    const Case cases[] = {
        {"no identification", opts([](auto& o) { o.identify = false; }), fiveIdents, false, 5s, 6s},
        {"another device", opts([](auto& o) { o.ident = "BRIMVALE "; }), fiveIdents, false, 5s, 6s},
        {"endless retry markers", opts([](auto& o) { o.retryMarkers = 100; }), fiveIdents, false, 0s, 6s},
        // Ten tries, each after 200 ms of quiet line; after the failed section EOT goes once more,
        // unanswered by a boot loader that has left XMODEM.
        {"NAK storm", opts([](auto& o) { o.nakBlock = 2; o.nakTimes = -1; }), {"?TERMIN", "?M", "YY"}, true, 44s, 46s},
        // The receiver's CAN CAN ends the update at once: no waits for the answers to EOT.
        {"cancelled", opts([](auto& o) { o.cancelBlock = 4; }), {"?TERMIN", "?M", "YY"}, true, 0s, 1s},
        {"wrong checksum", opts([](auto& o) { o.wrongChecksum = true; }), {"?TERMIN", "?M", "YY"}, true, 42s, 45s},
        {"lower-case checksum", opts([](auto& o) { o.lowerCase = true; }), {"?TERMIN", "?M", "YY"}, true, 42s, 45s},
        {"silent mid-section", opts([](auto& o) { o.silentAfterBlock = 3; }), {"?TERMIN", "?M", "YY"}, true, 294s, 300s},
        {"no NAK", opts([](auto& o) { o.startNak = false; }), {"?TERMIN", "?M", "YY"}, false, 63s, 66s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareWorld w(c.options);
        w.writeImages(1000, 500);
        const auto start = w.clock.now();
        EXPECT_FALSE(w.run());
        EXPECT_GE(w.clock.now() - start, c.atLeast);
        EXPECT_LE(w.clock.now() - start, c.atMost);
        EXPECT_FALSE(w.port.isOpen());
        EXPECT_EQ(w.unit.commands(), c.commands);
        EXPECT_EQ(wroteBlock(w.port.writes), c.blocksSent);
        EXPECT_EQ(w.unit.resets(), 0);
        ASSERT_EQ(w.shown.size(), 1u);
        EXPECT_EQ(w.shown[0].title, "Firmware Upload Error");
        EXPECT_EQ(w.shown[0].style, common::vbCritical);
        EXPECT_EQ(w.shown[0].text.rfind(std::string(device::UploadErrorText), 0), 0u) << w.shown[0].text;
        // The one way that works for a unit left in its boot loader, which a restart does not find.
        EXPECT_NE(w.shown[0].text.find("  While the Brimvale waits for its firmware, the main window will say it is "
                                       "not present.  To try again, leave the Brimvale switched on and connected, "
                                       "press Alt+U twice in the main window and answer Yes."),
                  std::string::npos)
            << w.shown[0].text;
        EXPECT_EQ(w.shown[0].text.find("restart"), std::string::npos);
        EXPECT_EQ(w.display.events.back(), "blink 0");
    }
}

TEST(FirmwareUpdate, BadImageFilesStopTheUpdateBeforeTheUnitIsTouched)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string_view file;
        void (*spoil)(const fs::path&);
        const char* problem;
    };
    const Case cases[] = {
        {"missing main", device::FirmwareImage1, [](const fs::path& p) { fs::remove(p); }, "is missing"},
        {"missing daughter", device::FirmwareImage2, [](const fs::path& p) { fs::remove(p); }, "is missing"},
        {"empty daughter", device::FirmwareImage2, [](const fs::path& p) { testsupport::writeFile(p, ""); },
         "is empty"},
        {"too large", device::FirmwareImage1,
         [](const fs::path& p) { testsupport::writeFile(p, std::string(1024 * 1024 + 1, 'x')); },
         "is larger than 1 MiB"},
        {"folder", device::FirmwareImage2,
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareWorld w;
        w.writeImages(1000, 1000);
        const fs::path path = device::FirmwareFolder() / c.file;
        c.spoil(path);
        EXPECT_FALSE(w.run());
        EXPECT_EQ(w.port.opens, 0);
        EXPECT_TRUE(w.port.writes.empty());
        ASSERT_EQ(w.shown.size(), 1u);
        EXPECT_EQ(w.shown[0].title, "Firmware Upload Error");
        EXPECT_NE(w.shown[0].text.find("\"" + path.string() + "\" " + c.problem), std::string::npos)
            << w.shown[0].text;
        EXPECT_NE(w.shown[0].text.find("was not changed"), std::string::npos);
        EXPECT_NE(w.shown[0].text.find("\", then press Alt+U twice in the main window and answer Yes."),
                  std::string::npos);
    }
    // A full-size image is fine.
    FirmwareWorld w;
    w.writeImages(1024 * 1024, 1);
    EXPECT_TRUE(w.run());
    EXPECT_EQ(w.unit.section(1).size(), 1024u * 1024u);
}

TEST(FirmwareUpdate, PortThatDoesNotOpenFails)
{
    FirmwareWorld w;
    w.writeImages(100, 100);
    w.port.refuseOpen = true;
    EXPECT_FALSE(w.run(12));
    EXPECT_EQ(w.port.portNumber, 9); // clamped to COM1..COM9
    EXPECT_TRUE(w.port.writes.empty());
    ASSERT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(w.shown[0].title, "Firmware Upload Error");
}

// The window may stop an upload by answering false to a progress report.
TEST(FirmwareUpdate, OwnerRefusalAbortsTheUpload)
{
    FirmwareWorld w;
    w.writeImages(1000, 100);
    w.display.answer = false;
    EXPECT_FALSE(w.run());
    EXPECT_FALSE(wroteBlock(w.port.writes));
    EXPECT_EQ(device::FirmwareAbortRequested(), -1);
    EXPECT_FALSE(w.port.isOpen());
    // The end of the transfer still goes out, so that the boot loader takes commands again.
    EXPECT_NE(std::find(w.port.writes.begin(), w.port.writes.end(), std::string(1, char{device::EOT})),
              w.port.writes.end());
    EXPECT_FALSE(w.unit.receiving());
}
