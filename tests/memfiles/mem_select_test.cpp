/*
 * Tests the dialog controller that stores the current settings of one filter kind to a file, or
 * recalls them from one, in a listed folder. open() sets the global request values IndivMemRecall,
 * IndivMemType and IndivMemCancelled before it builds the controller, and passes hooks that count
 * beeps, busy changes and closes. Each test then drives the controller through name-box, list and
 * Enter events. It checks the controller's caption, name and OK state, the files in a temporary
 * folder, the model, and the message boxes that MessageRecorder captures.
 */
#include "memfiles_fixture.h"

#include "common/app_paths.h"
#include "settings/file_dialog_controller.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace settings;
using namespace memtest;
namespace fs = std::filesystem;

namespace {

class MemSelectTest : public ::testing::Test {
protected:
    // Sets the globals before construction because the controller reads them when it is built: the
    // caption, the starting name and the list pattern all follow IndivMemType.
    std::unique_ptr<MemSelectController> open(int16_t recall, int16_t type)
    {
        IndivMemRecall = recall;
        IndivMemType = type;
        // Neither 0 nor -1, so the tests can see opening reset it to 0 and cancel set it to -1.
        IndivMemCancelled = 5;
        // A busy-on adds one and a busy-off takes one away, so a balanced pair leaves busy at 0.
        FileDialogHooks hooks{[this] { ++beeps; }, [this](bool on) { busy += on ? 1 : -1; }, [this] { ++closes; }};
        auto c = std::make_unique<MemSelectController>(*model, lim, slots, hooks);
        // Points the list at the temporary folder, so stores, recalls and the backup file all land
        // there.
        c->setListFolder(dir.path().string());
        return c;
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    testsupport::TempDir dir;
    const config::DspLimits lim = limits();
    std::unique_ptr<ConfigModel> model = defaultModel();
    // Stage 2, equaliser 1, broadband stage 1; the tests read hi-res and spectral-inverse settings
    // back from slot 2.
    CurrentSlots slots{2, 1, 1};
    // Lives as long as the fixture, so every box shown during a test is recorded, and no real box
    // appears.
    MessageRecorder box;
    int beeps = 0;
    int busy = 0;
    int closes = 0;
};

} // namespace

TEST_F(MemSelectTest, TheCaptionFollowsTheRequest)
{
    const struct Case {
        int16_t recall;
        int16_t type;
        const char* caption;
    } cases[] = {
        {imrRecall, istHiResGraphicEq, "Recall Hi-Res Graphic Equalizer"},
        {imrStore, istAsifCustomCurve, "Store Custom Curve for ASIF"},
        {imrStore, istNoiseEq20Band, "Store 20-Band NoiseEQ Filter"},
        {-1, istSifCustomCurve, "Recall Custom Curve for Spectral Inverse Filter"},
    };
    for (const Case& c : cases) {
        auto ms = open(c.recall, c.type);
        EXPECT_EQ(ms->caption(), c.caption);
        EXPECT_EQ(IndivMemCancelled, 0);
        // The name box starts out holding just the kind's file extension, and OK starts disabled.
        EXPECT_EQ(ms->name(), GetIndivSettingsFileExt(c.type));
        EXPECT_FALSE(ms->okEnabled());
    }
    EXPECT_TRUE(box.shown.empty());
    // Type 11 falls back to a generic caption and shows an error box.
    auto bad = open(imrRecall, 11);
    EXPECT_EQ(bad->caption(), "Select Memory");
    ASSERT_FALSE(box.shown.empty());
    EXPECT_EQ(box.shown[0].prompt, "InitializeWindowTitle: Invalid Individual filter settings type");
}

// A working folder that is not there now is kept, and the dialog starts in the data folder.
TEST_F(MemSelectTest, TheDialogOpensOnTheWorkingFolder)
{
    const std::string data = common::programDataDir().string();
    struct Case {
        std::string stored;
        std::string opens;
    } cases[] = {
        {"", data},
        {dir.path().string(), dir.path().string()},
        {"/some/where", data},
    };
    // An empty stored folder and one that does not exist both fall back to programDataDir();
    // WorkingFolder itself stays as stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        model->WorkingFolder = c.stored;
        EXPECT_EQ(FileDialogController::startFolder(*model), c.opens);
        IndivMemType = istHiResGraphicEq;
        // Built without setListFolder, so the list shows the start folder.
        MemSelectController ms(*model, lim, slots, {});
        EXPECT_EQ(ms.listFolder(), c.opens);
        EXPECT_EQ(ms.listPattern(), "*.hrf");
        EXPECT_EQ(model->WorkingFolder, c.stored);
    }
}

// A key release enables OK only for a usable name: "abc" and "abc.edf" pass, while an empty name,
// a lone dot, a leading-dot name or one with ':' or '/' fails. Leaving the box is looser: an empty
// name and ".edf" both enable OK there.
TEST_F(MemSelectTest, NameBoxRules)
{
    enum Event { key, leave };
    const struct Case {
        Event event;
        const char* text;
        bool ok;
    } cases[] = {
        {key, "abc", true},     {key, ".edf", false},     {key, "abc.edf", true}, {key, "abc.EDF", true},
        {key, "", false},       {key, "a:b", false},      {key, "a/b.edf", false}, {key, ".", false},
        {key, "...edf", false}, {leave, "", true},        {leave, "abc", true},   {leave, "a|b", false},
        {leave, "..", false},   {leave, ".edf", true},
    };
    auto ms = open(imrStore, istSpectralGraphicEq);
    for (const Case& c : cases) {
        if (c.event == key)
            ms->nameKeyReleased(c.text);
        else
            ms->nameLeft(c.text);
        EXPECT_EQ(ms->okEnabled(), c.ok) << c.text << " " << c.event;
        // Neither event changes the text: the name box keeps exactly what was typed.
        EXPECT_EQ(ms->name(), c.text);
    }
    // Built with an explicit length of 3, so the NUL stays in the string; leaving with it disables
    // OK.
    ms->nameLeft(std::string("a\0b", 3));
    EXPECT_FALSE(ms->okEnabled());
}

// Enter appends ".edf" unless the name already ends in the lower-case extension. A trailing dot is
// not doubled ("abd." gives "abd.edf"), and "abf.EDF" gains a second extension, so the check is
// case-sensitive.
TEST_F(MemSelectTest, EnterCompletesTheNameAndStores)
{
    const struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"abc", "abc.edf"},
        {"abd.", "abd.edf"},
        {"abe.edf", "abe.edf"},
        {"abf.EDF", "abf.EDF.edf"},
    };
    for (const Case& c : cases) {
        auto ms = open(imrStore, istSpectralGraphicEq);
        ms->nameEnter(c.typed);
        EXPECT_EQ(ms->name(), c.stored);
        EXPECT_TRUE(fs::is_regular_file(file(c.stored))) << c.stored;
        // Each successful store closes the dialog once; closes is reset for the next case.
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(IndivMemCancelled, 0);
        closes = 0;
    }
    // Success never beeps, and every busy-on was matched by a busy-off.
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(beeps, 0);

    // A store replaces an existing memory without a question.
    fillSlot(*model, slots, 7);
    // Seed 7 makes the new text differ from the empty abc.edf stored in the loop above.
    auto ms = open(imrStore, istSpectralGraphicEq);
    ms->nameEnter("abc");
    EXPECT_EQ(testsupport::readFile(file("abc.edf")), storedText(*model, istSpectralGraphicEq, 1));
    EXPECT_TRUE(box.shown.empty());
}

// The stored file holds seed 1 and the model holds seed 2, so the backup, the recalled file and
// the model's text can all be told apart.
TEST_F(MemSelectTest, ARecallKeepsTheStageInTheBackupFirst)
{
    auto stored = defaultModel();
    fillSlot(*stored, slots, 1);
    ASSERT_TRUE(StoreIndivSettings(*stored, limits(), file("m.hrf"), istHiResGraphicEq, slots));
    fillSlot(*model, slots, 2);
    const std::string before = storedText(*model, istHiResGraphicEq, 2);

    auto ms = open(imrRecall, istHiResGraphicEq);
    ms->nameEnter("m");
    EXPECT_EQ(closes, 1);
    // The model's seed-2 text was written to the backup before m.hrf was loaded.
    EXPECT_EQ(testsupport::readFile(file("Previous Filter Settings.hrf")), before);
    EXPECT_EQ(storedText(*model, istHiResGraphicEq, 2), testsupport::readFile(file("m.hrf")));

    // Recalling the backup itself does not overwrite it first.
    ms = open(imrRecall, istHiResGraphicEq);
    // Opening the backup from the list acts as an undo: the model returns to its seed-2 text, and
    // the backup keeps it.
    ms->itemOpened(file("Previous Filter Settings.hrf"), false);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(testsupport::readFile(file("Previous Filter Settings.hrf")), before);
    EXPECT_EQ(storedText(*model, istHiResGraphicEq, 2), before);
}

TEST_F(MemSelectTest, FailuresSayWhyAndKeepTheDialogOpen)
{
    // A folder with the kind's extension makes a recall fail with "not a file" and a store of
    // "folder" fail with "Is a directory".
    fs::create_directory(dir / "folder.sif");
    testsupport::writeFile(dir / "bad.sif", "1\r\nabc\r\n");
    const struct Case {
        int16_t recall;
        const char* name;
        const char* text;
        const char* title;
    } cases[] = {
        // A recall adds why its read failed.
        {imrRecall, "nope", "Error recalling nope.sif.  Invalid individual filter settings file.\nNo such file or directory.",
         "Unable to recall file."},
        {imrRecall, "folder.sif", "Error recalling folder.sif.  Invalid individual filter settings file.\nIt is not a file.",
         "Unable to recall file."},
        {imrRecall, "bad.sif", "Error recalling bad.sif.  Invalid individual filter settings file.\nLine 2: \"abc\" is not an Integer.",
         "Unable to recall file."},
        // A store adds why its write failed.
        {imrStore, "folder", "Error storing folder.sif.  Invalid individual filter settings file.\nIs a directory.",
         "Unable to store file."},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        auto ms = open(c.recall, istSpectralInverseFilter);
        // A copy, so the check below can show that a failed store or recall left the model
        // untouched.
        const auto before = *model;
        ms->nameEnter(c.name);
        EXPECT_EQ(closes, 0);
        EXPECT_FALSE(ms->okEnabled());
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].prompt, c.text);
        EXPECT_EQ(box.shown[0].title, c.title);
        EXPECT_EQ(box.shown[0].style, common::vbExclamation);
        EXPECT_TRUE(*model == before);
        // Cancel after a failure sets IndivMemCancelled to -1.
        ms->cancel();
        EXPECT_EQ(IndivMemCancelled, -1);
    }
    // One beep for each of the four failures.
    EXPECT_EQ(beeps, 4);
    EXPECT_EQ(busy, 0);
}

// A memory the user made read-only is not replaced by a store: the store fails as a plain write
// would, the dialog says so and stays open, and standard error names the file and the reason. A
// read-only backup is not removed either: a recall then goes ahead without one, and says so.
TEST_F(MemSelectTest, ReadOnlyMemoriesStayAsTheyWere)
{
    // The store must neither replace this read-only file nor leave a second file beside it.
    const std::string locked = file("locked.hrf");
    testsupport::writeFile(locked, "kept as it was\r\n");
    ::chmod(locked.c_str(), 0444);
    auto ms = open(imrStore, istHiResGraphicEq);
    testing::internal::CaptureStderr();
    ms->nameEnter("locked");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(closes, 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt,
              "Error storing locked.hrf.  Invalid individual filter settings file.\nPermission denied.");
    EXPECT_EQ(box.shown[0].title, "Unable to store file.");
    EXPECT_EQ(testsupport::readFile(locked), "kept as it was\r\n");
    EXPECT_NE(errors.find("brimvalex: " + locked + " could not be saved: Permission denied\n"), std::string::npos)
        << errors;
    // Only the locked file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);

    // Second part: the recall goes ahead even though the read-only backup cannot be written.
    auto stored = defaultModel();
    fillSlot(*stored, slots, 1);
    ASSERT_TRUE(StoreIndivSettings(*stored, limits(), file("m.hrf"), istHiResGraphicEq, slots));
    const std::string backup = file("Previous Filter Settings.hrf");
    testsupport::writeFile(backup, "the user's own backup\r\n");
    ::chmod(backup.c_str(), 0444);
    box.shown.clear();
    ms = open(imrRecall, istHiResGraphicEq);
    testing::internal::CaptureStderr();
    ms->nameEnter("m");
    // This stderr output is discarded; only the box is checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].title, "Recall without a backup");
    EXPECT_EQ(box.shown[0].prompt,
              "No backup of the filter's present settings could be made, so this recall cannot be undone.\n"
              "Permission denied.");
    EXPECT_EQ(testsupport::readFile(backup), "the user's own backup\r\n");
    EXPECT_EQ(storedText(*model, istHiResGraphicEq, 2), testsupport::readFile(file("m.hrf")));
}

// Selecting "x.edf" fills the name and enables OK. "y.EDF" disables OK and leaves the name as it
// was, and so does a folder. folderChosen clears the name.
TEST_F(MemSelectTest, ListEvents)
{
    auto ms = open(imrRecall, istSpectralGraphicEq);
    ms->itemSelected(file("x.edf"), false);
    EXPECT_EQ(ms->name(), "x.edf");
    EXPECT_TRUE(ms->okEnabled());
    ms->itemSelected(file("y.EDF"), false);
    EXPECT_FALSE(ms->okEnabled());
    EXPECT_EQ(ms->name(), "x.edf");
    ms->itemSelected(file("x.edf"), false);
    ms->itemSelected(file("sub.edf"), true);
    EXPECT_FALSE(ms->okEnabled());
    ms->folderChosen();
    EXPECT_EQ(ms->name(), "");
    EXPECT_FALSE(ms->okEnabled());

    // itemOpened returns false for a folder and true for a file; the upper-case-extension file is
    // neither stored nor recalled and shows no box.
    EXPECT_FALSE(ms->itemOpened(file("sub"), true));
    // An opened file whose name lacks the extension is not acted on.
    EXPECT_TRUE(ms->itemOpened(file("y.EDF"), false));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(box.shown.empty());
}
