// Coefficient blocks of the settings file and their backups, over a start and an exit without the
// unit, and the start with a settings file that does not read.
#include "main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "config/setup_coefs.h"
#include "panels/adaptive/adaptive_panels.h"
#include "settings/adaptive_coefs.h"
#include "settings/indiv_settings.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

namespace maintest {
namespace {

using master::MasterControl;

// The lines of stage's coefficient block: marker, stage, count, values.
std::string blockText(int stage, const std::vector<int32_t>& values)
{
    std::string text = "\"Coefficients\"\r\n" + std::to_string(stage) + "\r\n" + std::to_string(values.size()) + "\r\n";
    for (int32_t v : values)
        text += std::to_string(v) + "\r\n";
    return text;
}

// n values of both signs, from first on.
std::vector<int32_t> pattern(int n, int32_t first)
{
    std::vector<int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = (i % 2 == 0 ? 1 : -1) * (first + 7 * i);
    return v;
}

// A ".cof" backup of a 1-channel adaptive stage of size taps holding coefs.
std::string cofText(int size, const std::vector<int32_t>& coefs)
{
    return std::to_string(size) + "\r\n100\r\n1\r\n0\r\n1\r\n0\r\n" + blockText(1, coefs);
}

class CoefBlocks : public MainFixture {
protected:
    const std::filesystem::path folder = common::programDataDir();
    const std::filesystem::path settingsFile = folder / "brimvalex.set";

    // brimvalex.set with the 1-channel adaptive stage at stage of size taps, whose block holds
    // block, and numFilters stages in use (the others lowpass).
    void writeSettings(int stage, int size, const std::vector<int32_t>& block, int16_t numFilters = 1)
    {
        writeAdaptiveSettings(settings::cmMono, numFilters, size, {{stage, block}});
    }

    // brimvalex.set in channelConfig with numFilters stages in use: each stage of blocks a
    // 1-channel adaptive filter of size taps whose block holds the values given, the others
    // lowpass.
    void writeAdaptiveSettings(int16_t channelConfig, int16_t numFilters, int size,
                               const std::map<int, std::vector<int32_t>>& blocks)
    {
        auto initial = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*initial, config::DspLimits{});
        initial->ComPort = 1;
        initial->NumFilters = numFilters;
        initial->ChannelConfig = channelConfig;
        for (int s = 1; s <= 6; ++s)
            initial->StageType[s] = settings::ftLowpass;
        for (const auto& [stage, values] : blocks) {
            initial->StageType[stage] = settings::ftOneChAdaptive;
            initial->OneChFilterSize[stage] = static_cast<int16_t>(size);
            initial->StageAdapt[stage] = 0;
        }
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*initial, settingsFile.string(), 0));
        std::string text = testsupport::readFile(settingsFile);
        for (const auto& [stage, values] : blocks) {
            const std::string none = blockText(stage, {});
            const std::size_t at = text.find(none);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, none.size(), blockText(stage, values));
        }
        testsupport::writeFile(settingsFile, text);
    }
};

// Makes setup loads use the program's coefficient blocks (with their backups) for the test.
struct ProgramBlocks {
    settings::SetupCoefficientBlocks saved = settings::setupCoefficientBlocks();
    ProgramBlocks() { config::InstallSetupCoefficientBlocks(); }
    ~ProgramBlocks() { settings::setupCoefficientBlocks() = saved; }
};

// A block of another count than the filter length (the one-value placeholder that other programs
// of this unit write without it) is no set of coefficients: it never replaces a backup that holds
// more, and an exit without the unit does not write it back as the stage's earlier copy. Either
// says so on standard error. A whole block replaces the backup and is written back.
TEST_F(CoefBlocks, APlaceholderBlockNeitherReplacesAFullerBackupNorComesBack)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const std::filesystem::path backup = folder / "Previous Filter 1 Settings.cof";
    const std::vector<int32_t> placeholder{12345};
    struct Case {
        const char* name;
        int size;
        std::vector<int32_t> block;  // stage 1's block in brimvalex.set
        bool fullBackup;             // a backup of size values there before the start
        std::vector<int32_t> backupAfter;
        std::vector<int32_t> savedAtExit;
        const char* startLine;  // on standard error at the start; "" for none
    };
    const std::string unread = "brimvalex: stage 1 saved without a read-back of its coefficients from the unit\n";
    const Case cases[] = {
        {"4 taps, no backup", 4, placeholder, false, placeholder, {},
         "brimvalex: stage 1: the setup's block of 1 value is not the filter's 4 coefficients; it is not saved back, "
         "only written to Previous Filter 1 Settings.cof\n"},
        {"4 taps, full backup", 4, placeholder, true, pattern(4, 900), {},
         "brimvalex: stage 1: the setup's block of 1 value is not the filter's 4 coefficients; it is not saved back, "
         "and Previous Filter 1 Settings.cof keeps its 4 values\n"},
        {"256 taps, no backup", 256, placeholder, false, placeholder, {},
         "brimvalex: stage 1: the setup's block of 1 value is not the filter's 256 coefficients; it is not saved "
         "back, only written to Previous Filter 1 Settings.cof\n"},
        {"256 taps, full backup", 256, placeholder, true, pattern(256, 900), {},
         "brimvalex: stage 1: the setup's block of 1 value is not the filter's 256 coefficients; it is not saved "
         "back, and Previous Filter 1 Settings.cof keeps its 256 values\n"},
        {"4 taps, a whole block over a full backup", 4, pattern(4, 50), true, pattern(4, 50), pattern(4, 50), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        window.reset();
        freshProgramState();
        std::filesystem::remove(backup);
        if (c.fullBackup)
            testsupport::writeFile(backup, cofText(c.size, pattern(c.size, 900)));
        writeSettings(1, c.size, c.block);

        testing::internal::CaptureStderr();
        MasterControl& w = start();
        const std::string atStart = testing::internal::GetCapturedStderr();
        shown.clear();  // the port that does not open
        ASSERT_EQ(settings::Model().OneChFilterSize[1], c.size);
        EXPECT_EQ(blockOf(testsupport::readFile(backup), 1), c.backupAfter);
        if (*c.startLine) {
            EXPECT_NE(atStart.find(c.startLine), std::string::npos) << atStart;
        } else {
            EXPECT_EQ(atStart.find("brimvalex: stage 1"), std::string::npos) << atStart;
        }

        testing::internal::CaptureStderr();
        w.mnuExit->trigger();
        const std::string atExit = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(w.unloaded());
        EXPECT_EQ(blockOf(testsupport::readFile(settingsFile), 1), c.savedAtExit);
        const std::string earlier = "brimvalex: stage 1 saved from its earlier copy of the coefficients\n";
        EXPECT_NE(atExit.find(c.savedAtExit.empty() ? unread : earlier), std::string::npos) << atExit;
        EXPECT_EQ(atExit.find(c.savedAtExit.empty() ? earlier : unread), std::string::npos) << atExit;
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
    }
}

// A start writes a stage's ".cof" backup only from a block that holds coefficients: the first start
// from Factory Defaults, a settings file saved without the unit and one cut inside its block write
// none (an existing backup stays, see below); every backup a start writes recalls.
TEST_F(CoefBlocks, ABackupOnlyFromCoefficients)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const std::filesystem::path backup = folder / "Previous Filter 1 Settings.cof";
    const std::vector<int32_t> eight = pattern(8, 100);
    struct Case {
        const char* name;
        std::optional<std::vector<int32_t>> block;  // stage 1's block in brimvalex.set; none: no file
        int cutAfter;                               // lines of the block the file keeps; 0: whole
        std::optional<std::vector<int32_t>> backupAfter;
    };
    const Case cases[] = {
        {"the first start, from Factory Defaults", std::nullopt, 0, std::nullopt},
        {"saved without the unit", std::vector<int32_t>{}, 0, std::nullopt},
        {"cut inside the block", eight, 7, std::nullopt},
        {"a whole block", eight, 0, eight},
        {"a block of one value", std::vector<int32_t>{12345}, 0, std::vector<int32_t>{12345}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        window.reset();
        freshProgramState();
        for (const char* name : {"brimvalex.set", "Factory Defaults.jvx", "Previous Filter 1 Settings.cof"})
            std::filesystem::remove(folder / name);
        if (c.block) {
            writeSettings(1, 8, *c.block);
            if (c.cutAfter > 0) {
                const std::string whole = testsupport::readFile(settingsFile);
                std::size_t cut = whole.find(blockText(1, *c.block));
                ASSERT_NE(cut, std::string::npos);
                for (int line = 0; line < c.cutAfter; ++line)
                    cut = whole.find("\r\n", cut) + 2;
                testsupport::writeFile(settingsFile, whole.substr(0, cut));
            }
        }

        testing::internal::CaptureStderr();
        start();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(settings::Model().StageType[1], settings::ftOneChAdaptive);
        ASSERT_EQ(std::filesystem::exists(backup), c.backupAfter.has_value());
        if (!c.backupAfter)
            continue;
        EXPECT_EQ(blockOf(testsupport::readFile(backup), 1), *c.backupAfter);
        auto m = std::make_unique<settings::ConfigModel>(settings::Model());
        EXPECT_TRUE(settings::RecallIndivSettings(*m, config::Limits(), backup.string(),
                                                  settings::istOneChannelAdaptive, {1, 1, 1}));
        EXPECT_EQ(m->AdaptiveCoefCount, static_cast<int16_t>(c.backupAfter->size()));
    }
    std::filesystem::remove(backup);
}

// Whatever asks the unit to clear a stage's adaptive filter drops the block kept for it, also
// when the change is undone. In Stereo Linked the unit clears the right copy of a left stage with
// it, and its block goes too. An exit without the unit then writes those stages without
// coefficients. Taking a stage out of use and back clears nothing: its block stays kept.
TEST_F(CoefBlocks, AClearedFilterKeepsNoBlock)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const std::vector<int32_t> known = pattern(256, 1000);
    const std::vector<int32_t> rightCopy = pattern(256, 3000);
    using Act = std::function<void(MasterControl&, settings::ConfigModel&, int)>;
    const Act nothing = [](MasterControl&, settings::ConfigModel&, int) {};
    const Act sizeChangedAndBack = [](MasterControl&, settings::ConfigModel& m, int s) {
        m.OneChFilterSize[s] = 512;
        panels::FilterSizeChanged(s, true);
        m.OneChFilterSize[s] = 256;
        panels::FilterSizeChanged(s, true);
    };
    const Act typeChangedAndBack = [](MasterControl& w, settings::ConfigModel&, int s) {
        w.cmbFilter[s]->setCurrentIndex(settings::ftLowpass);
        w.cmbFilter[s]->setCurrentIndex(settings::ftOneChAdaptive);
    };
    const Act clear = [](MasterControl& w, settings::ConfigModel&, int s) { w.btnFilterClear[s]->Click(); };
    struct Case {
        const char* name;
        int16_t channelConfig;
        Act act;  // on stage 2 in mono, stage 1 in Stereo Linked
        bool kept;
    };
    const Case cases[] = {
        {"nothing done", settings::cmMono, nothing, true},
        {"filter size changed and back", settings::cmMono, sizeChangedAndBack, false},
        {"type changed and back", settings::cmMono, typeChangedAndBack, false},
        {"Clear", settings::cmMono, clear, false},
        {"stage removed and added", settings::cmMono,
         [](MasterControl& w, settings::ConfigModel&, int) {
             w.optNumFilters[0]->click();
             w.optNumFilters[1]->click();
         },
         true},
        {"linked, nothing done", settings::cmStereoLinked, nothing, true},
        {"linked, filter size changed and back", settings::cmStereoLinked, sizeChangedAndBack, false},
        {"linked, type changed and back", settings::cmStereoLinked, typeChangedAndBack, false},
        {"linked, Clear", settings::cmStereoLinked, clear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        window.reset();
        freshProgramState();
        const bool linked = c.channelConfig == settings::cmStereoLinked;
        const int acted = linked ? 1 : 2;
        std::map<int, std::vector<int32_t>> blocks{{acted, known}};
        if (linked)
            blocks[4] = rightCopy;
        writeAdaptiveSettings(c.channelConfig, linked ? 1 : 2, 256, blocks);
        MasterControl& w = start();
        settings::ConfigModel& m = settings::Model();
        for (const auto& [stage, values] : blocks)
            ASSERT_TRUE(settings::HasKeptCoefficients(m, static_cast<int16_t>(stage))) << stage;
        c.act(w, m, acted);
        ASSERT_EQ(m.StageType[acted], settings::ftOneChAdaptive);
        ASSERT_EQ(m.OneChFilterSize[acted], 256);
        ASSERT_EQ(m.NumFilters, linked ? 1 : 2);

        testing::internal::CaptureStderr();
        w.mnuExit->trigger();
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(w.unloaded());
        const std::string saved = testsupport::readFile(settingsFile);
        for (const auto& [stage, values] : blocks) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            EXPECT_EQ(blockOf(saved, stage), c.kept ? values : std::vector<int32_t>{});
            const std::string which = "brimvalex: stage " + std::to_string(stage);
            const std::string earlier = which + " saved from its earlier copy of the coefficients\n";
            const std::string unread = which + " saved without a read-back of its coefficients from the unit\n";
            EXPECT_NE(errors.find(c.kept ? earlier : unread), std::string::npos) << errors;
            EXPECT_EQ(errors.find(c.kept ? unread : earlier), std::string::npos) << errors;
        }
    }
}

// A settings file that ends inside a coefficient block, with the backups a whole load of it made:
// the start still takes the file and says once that it ended early; the cut block is no block (one
// line on standard error), so no coefficients are kept for its stage, every backup stays byte for
// byte, and an exit without the unit writes that stage without coefficients. A whole block
// before it is kept as usual.
TEST_F(CoefBlocks, ABlockCutByTheEndOfTheFileIsNoBlock)
{
    mapCom1("/nonexistent/brimvalex-tty");
    ProgramBlocks programBlocks;
    const std::map<int, std::vector<int32_t>> blocks{{1, pattern(8, 100)}, {2, pattern(8, 5000)}};
    writeAdaptiveSettings(settings::cmMono, 2, 8, blocks);
    const std::string whole = testsupport::readFile(settingsFile);
    const std::filesystem::path backups[] = {folder / "Previous Filter 1 Settings.cof",
                                             folder / "Previous Filter 2 Settings.cof"};
    for (const auto& backup : backups)
        std::filesystem::remove(backup);
    {
        auto m = std::make_unique<settings::ConfigModel>();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(settings::LoadSetupFile(*m, config::DspLimits{}, settingsFile.string(), 1, 0));
        testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> backupTexts;
    for (const auto& backup : backups)
        backupTexts.push_back(testsupport::readFile(backup));
    ASSERT_EQ(blockOf(backupTexts[1], 2), blocks.at(2));

    struct Case {
        const char* name;
        int stage;        // whose block the file ends inside
        int linesOfBlock; // of its lines, those the file still holds
        const char* told; // the line on standard error
    };
    const Case cases[] = {
        {"first, after the marker and stage", 1, 2, "the setup ends inside its coefficient block;"},
        {"first, after the count", 1, 3, "the setup ends inside its coefficient block, after 0 of its 8 values;"},
        {"first, inside the values", 1, 7, "the setup ends inside its coefficient block, after 4 of its 8 values;"},
        {"second, after the marker and stage", 2, 2, "the setup ends inside its coefficient block;"},
        {"second, after the count", 2, 3, "the setup ends inside its coefficient block, after 0 of its 8 values;"},
        {"second, inside the values", 2, 7, "the setup ends inside its coefficient block, after 4 of its 8 values;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        window.reset();
        freshProgramState();
        for (std::size_t k = 0; k < std::size(backups); ++k)
            testsupport::writeFile(backups[k], backupTexts[k]);
        const std::size_t at = whole.find(blockText(c.stage, blocks.at(c.stage)));
        ASSERT_NE(at, std::string::npos);
        std::size_t cut = at;
        for (int line = 0; line < c.linesOfBlock; ++line)
            cut = whole.find("\r\n", cut) + 2;
        testsupport::writeFile(settingsFile, whole.substr(0, cut));

        testing::internal::CaptureStderr();
        MasterControl& w = start();
        const std::string atStart = testing::internal::GetCapturedStderr();
        settings::ConfigModel& m = settings::Model();
        // The file was taken, not the factory setup.
        EXPECT_EQ(m.NumFilters, 2);
        EXPECT_EQ(m.StageType[c.stage], settings::ftOneChAdaptive);
        const std::vector<std::string> boxes = titles();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Setup File Ends Early"), 1) << ::testing::PrintToString(boxes);
        const std::string line = "brimvalex: stage " + std::to_string(c.stage) + ": " + c.told;
        EXPECT_NE(atStart.find(line), std::string::npos) << atStart;
        for (std::size_t k = 0; k < std::size(backups); ++k)
            EXPECT_EQ(testsupport::readFile(backups[k]), backupTexts[k]) << backups[k];
        EXPECT_FALSE(settings::HasKeptCoefficients(m, static_cast<int16_t>(c.stage)));
        EXPECT_EQ(settings::HasKeptCoefficients(m, 1), c.stage == 2);

        testing::internal::CaptureStderr();
        w.mnuExit->trigger();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(w.unloaded());
        const std::string saved = testsupport::readFile(settingsFile);
        EXPECT_EQ(blockOf(saved, c.stage), std::vector<int32_t>{});
        if (c.stage == 2) {
            EXPECT_EQ(blockOf(saved, 1), blocks.at(1));
        }
    }
}

// A setup whose load fails after its coefficient blocks leaves the model and the backups as they
// were; the same file without the bad line loads and writes the backup.
TEST_F(CoefBlocks, AFailedLoadWritesNoBackup)
{
    struct BlocksBack {
        settings::SetupCoefficientBlocks saved = settings::setupCoefficientBlocks();
        ~BlocksBack() { settings::setupCoefficientBlocks() = saved; }
    } blocksBack;
    config::InstallSetupCoefficientBlocks();
    const std::filesystem::path backup = folder / "Previous Filter 1 Settings.cof";
    writeSettings(1, 256, {111, 222});
    std::string text = testsupport::readFile(settingsFile);
    // The line after the block is broadband stage 1's type.
    const std::string block = blockText(1, {111, 222});
    const std::size_t after = text.find(block) + block.size();
    const std::size_t lineEnd = text.find("\r\n", after);
    ASSERT_NE(lineEnd, std::string::npos);
    std::string bad = text;
    bad.replace(after, lineEnd - after, "abc");
    const std::filesystem::path badFile = folder / "bad.jvx";
    testsupport::writeFile(badFile, bad);

    struct Case {
        const char* name;
        std::optional<std::string> before;  // the backup's text before the load
    };
    const Case cases[] = {
        {"no backup", std::nullopt},
        {"a backup of one value", cofText(256, {7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(backup);
        if (c.before)
            testsupport::writeFile(backup, *c.before);
        auto m = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*m, config::DspLimits{});
        m->SetupDescription = "as it was";
        const auto was = std::make_unique<settings::ConfigModel>(*m);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(settings::LoadSetupFile(*m, config::DspLimits{}, badFile.string(), 0, 0));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(*m == *was);
        EXPECT_EQ(std::filesystem::exists(backup), c.before.has_value());
        if (c.before) {
            EXPECT_EQ(testsupport::readFile(backup), *c.before);
        }
    }
    testing::internal::CaptureStderr();
    auto m = std::make_unique<settings::ConfigModel>();
    EXPECT_TRUE(settings::LoadSetupFile(*m, config::DspLimits{}, settingsFile.string(), 0, 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(blockOf(testsupport::readFile(backup), 1), (std::vector<int32_t>{111, 222}));
}

// A settings file with one value that does not read: the start takes the defaults, keeps the file
// byte for byte under the first free name of brimvalex.set.unreadable, .unreadable.1, ... (an
// earlier kept file is never replaced) and says so on standard error and in one box once the start
// is over, not in the status box; the exit writes a new brimvalex.set and leaves the kept ones alone.
TEST_F(CoefBlocks, ADamagedSettingsFileIsKeptAndTheUserTold)
{
    mapCom1("/nonexistent/brimvalex-tty");
    for (const char* name : {"brimvalex.set.unreadable", "brimvalex.set.unreadable.1", "brimvalex.set.unreadable.2"})
        std::filesystem::remove(folder / name);
    struct Case {
        int16_t numFilters;  // what the damaged file holds
        const char* keptAs;
    } cases[] = {
        {3, "brimvalex.set.unreadable"},
        {4, "brimvalex.set.unreadable.1"},
    };
    std::vector<std::pair<std::filesystem::path, std::string>> keptFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keptAs);
        freshProgramState();
        {
            auto initial = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*initial, config::DspLimits{});
            initial->ComPort = 1;
            initial->NumFilters = c.numFilters;
            initial->StageType[2] = settings::ftComb;
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*initial, settingsFile.string(), 0));
        }
        // Line 5, the baud index, does not convert.
        const std::string text = testsupport::withLine(testsupport::readFile(settingsFile), 5, "4x");
        testsupport::writeFile(settingsFile, text);
        keptFiles.emplace_back(folder / c.keptAs, text);

        testing::internal::CaptureStderr();
        MasterControl& w = start();
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string told = std::string("brimvalex.set could not be read.  The defaults are used; the file is kept as ") +
                                 c.keptAs + ".";
        for (const auto& [kept, bytes] : keptFiles)
            EXPECT_EQ(testsupport::readFile(kept), bytes) << kept;
        EXPECT_FALSE(std::filesystem::exists(settingsFile));
        EXPECT_NE(errors.find("brimvalex: " + told + "\n"), std::string::npos) << errors;
        EXPECT_NE(errors.find("brimvalex: " + settingsFile.string() + " could not be read: line 5: \"4x\" is not an "
                              "Integer\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(settings::Model().NumFilters, 1);
        EXPECT_NE(settings::Model().StageType[2], settings::ftComb);
        // The last box of the start (the first: the port that does not open).
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().prompt, told + "\nLine 5: \"4x\" is not an Integer.");
        EXPECT_EQ(shown.back().title, "Unable to Load File");
        EXPECT_EQ(shown.back().style, common::vbExclamation);
        w.tmrIcon_Timer();
        EXPECT_EQ(statusText(), "COM 1 is closed");

        shown.clear();
        w.mnuExit->trigger();
        ASSERT_TRUE(w.unloaded());
        auto saved = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, settingsFile.string(), 1, 0));
        for (const auto& [kept, bytes] : keptFiles)
            EXPECT_EQ(testsupport::readFile(kept), bytes) << kept;
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        services.reset();
        window.reset();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "brimvalex.set.unreadable.2"));
}

// A damaged brimvalex.set that is a link to a file elsewhere: the damaged bytes are kept beside the
// link, the link stays, and the exit writes the new settings through it into the linked file.
TEST_F(CoefBlocks, ADamagedLinkedSettingsFileKeepsItsLink)
{
    mapCom1("/nonexistent/brimvalex-tty");
    testsupport::TempDir elsewhere;
    const std::filesystem::path target = elsewhere / "my.set";
    const std::filesystem::path kept = folder / "brimvalex.set.unreadable";
    std::filesystem::remove(kept);
    std::filesystem::remove(settingsFile);
    {
        auto initial = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*initial, config::DspLimits{});
        initial->NumFilters = 3;
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*initial, target.string(), 0));
    }
    // Line 5, the baud index, does not convert.
    const std::string damaged = testsupport::withLine(testsupport::readFile(target), 5, "4x");
    testsupport::writeFile(target, damaged);
    std::filesystem::create_symlink(target, settingsFile);

    freshProgramState();
    testing::internal::CaptureStderr();
    MasterControl& w = start();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("brimvalex: brimvalex.set could not be read.  The defaults are used; the file is kept as "
                          "brimvalex.set.unreadable.\n"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::is_symlink(kept));
    EXPECT_EQ(testsupport::readFile(kept), damaged);
    ASSERT_TRUE(std::filesystem::is_symlink(settingsFile));
    EXPECT_EQ(std::filesystem::read_symlink(settingsFile), target);
    EXPECT_EQ(settings::Model().NumFilters, 1);

    settings::Model().NumFilters = 2;
    testing::internal::CaptureStderr();
    w.mnuExit->trigger();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(w.unloaded());
    ASSERT_TRUE(std::filesystem::is_symlink(settingsFile));
    EXPECT_EQ(std::filesystem::read_symlink(settingsFile), target);
    auto saved = std::make_unique<settings::ConfigModel>();
    EXPECT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, target.string(), 1, 0));
    EXPECT_EQ(saved->NumFilters, 2);
    EXPECT_EQ(testsupport::readFile(kept), damaged);
    std::filesystem::remove(settingsFile);
    std::filesystem::remove(kept);
}

} // namespace
} // namespace maintest
