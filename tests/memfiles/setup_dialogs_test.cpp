/*
 * Drives the open (RecSetController) and save (StoSetController) setup-file dialog controllers
 * against a temporary folder of setup files, checking name rules, loading, refusals, overwrite
 * prompts and failed writes. Before each test the fixture saves two files from a model with a
 * marked description and cutoff, one of them with protection set. It also writes three by hand:
 * one with a foreign header, one empty, and one whose first quote never closes. Both controllers
 * share the fixture's model, limits, hooks and host, so closes, beeps, captions and refreshes pile
 * up in the fixture across every controller a test makes. Each test acts as the dialog would (key
 * release, leave, enter, item selection, OK) and then reads the counters, the recorded message
 * boxes, the model and the global CurrentSetupPath.
 */
#include "memfiles_fixture.h"

#include "settings/file_dialog_controller.h"
#include "settings/setup_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace settings;
using namespace memtest;
namespace fs = std::filesystem;

namespace {

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CurrentSetupPath is global and outlives each test; clearing it stops the save dialog
        // from proposing a name left by an earlier test.
        CurrentSetupPath().clear();
        // Bare names typed into a dialog resolve against the working folder, which is why a typed
        // "known" comes back as file("known") in CurrentSetupPath.
        model->WorkingFolder = dir.path().string();
        model->SetupDescription = "in memory";
        // The saved file's description and cutoff differ from the in-memory model, so after a load
        // each value shows which side it came from.
        saved->SetupDescription = "saved one";
        saved->LpfCutoff[2] = 1234;
        // The third argument is the protection flag; the header read in the save test gives it
        // back as 1 when it was set.
        ASSERT_TRUE(SaveSetupFile(*saved, file("known.jvx"), 0));
        // Saved with protection, so the save dialog refuses to overwrite it instead of asking.
        ASSERT_TRUE(SaveSetupFile(*saved, file("locked.jvx"), 1));
        // Hand-written files: one with a foreign header, one empty and one whose header line never
        // closes its quote. Open refuses them, and the save dialog treats them differently.
        testsupport::writeFile(dir / "alien.jvx", "\"XYZ\"\r\n\"alien\"\r\n0\r\n");
        testsupport::writeFile(dir / "empty.jvx", "");
        testsupport::writeFile(dir / "broken.jvx", "\"TARV2+\r\n");
    }

    FileDialogHooks hooks()
    {
        // Beep counter, busy level and close counter in that order; busy rises on true and falls
        // on false, so 0 means every busy-on was matched by a busy-off.
        return {[this] { ++beeps; }, [this](bool on) { busy += on ? 1 : -1; }, [this] { ++closes; }};
    }
    SetupDialogHost host()
    {
        // The host records each caption set and each refresh request in call order.
        return {[this](const std::string& c) { captions.push_back(c); }, [this](bool r) { refreshes.push_back(r); }};
    }
    std::unique_ptr<RecSetController> openDialog()
    {
        // The host is attached after construction; the tests read captions and refreshes only
        // after it is set.
        auto c = std::make_unique<RecSetController>(*model, lim, hooks());
        c->setHost(host());
        return c;
    }
    std::unique_ptr<StoSetController> saveDialog()
    {
        auto c = std::make_unique<StoSetController>(*model, lim, hooks());
        c->setHost(host());
        return c;
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    testsupport::TempDir dir;
    // Limits, model and saved model are built once per test; the save dialogs write from model,
    // and saved only feeds the files written in SetUp.
    const config::DspLimits lim = limits();
    std::unique_ptr<ConfigModel> model = defaultModel();
    std::unique_ptr<ConfigModel> saved = defaultModel();
    // Records every message box shown; box.answer sets the reply that later question boxes get.
    MessageRecorder box;
    int beeps = 0;
    int busy = 0;
    int closes = 0;
    std::vector<std::string> captions;
    std::vector<bool> refreshes;
};

} // namespace

// One controller takes every event in turn, so each expectation reflects the state left by that
// single event. An extension alone is refused in any letter case, as are an empty name, wildcard
// or quote characters and "..". Leaving the box with an empty name still enables OK.
TEST_F(SetupDialogTest, NameBoxRules)
{
    enum Event { key, leave, enter };
    const struct Case {
        Event event;
        const char* text;
        bool ok;
    } cases[] = {
        {key, "abc", true},   {key, "abc.jvx", true}, {key, "abc.JVX", true}, {key, ".jvx", false},
        {key, ".Jvx", false}, {key, "", false},       {key, "a*b", false},    {key, "..", false},
        {leave, "", true},    {leave, "a?b", false},  {enter, "abc", true},   {enter, "a\"b", false},
    };
    auto open = openDialog();
    for (const Case& c : cases) {
        if (c.event == key)
            open->nameKeyReleased(c.text);
        else if (c.event == leave)
            open->nameLeft(c.text);
        else
            open->nameEnter(c.text);
        // The name is streamed so a failing case says which text it was.
        EXPECT_EQ(open->okEnabled(), c.ok) << c.text;
    }
    // Enter only judges the name: nothing is opened.
    open->nameEnter("known.jvx");
    // Zero closes and no box prove that Enter on a valid existing name does not load it.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(box.shown.empty());
}

// Selecting a file fills the name and description from its header only; OK then loads the whole
// file into the model, closes once, sets the caption, asks for one refresh and records the path.
TEST_F(SetupDialogTest, OpenLoadsAKnownSetupAndAsksForARefresh)
{
    auto open = openDialog();
    EXPECT_EQ(open->name(), "");
    EXPECT_EQ(open->description(), "");
    EXPECT_FALSE(open->okEnabled());
    open->itemSelected(file("known.jvx"), false);
    EXPECT_EQ(open->name(), "known.jvx");
    EXPECT_EQ(open->description(), "saved one");
    ASSERT_TRUE(open->okEnabled());
    open->ok();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(model->LpfCutoff[2], 1234);
    EXPECT_EQ(model->SetupDescription, "saved one");
    EXPECT_EQ(captions, std::vector<std::string>{"Brimvale Master Control Panel - known.jvx"});
    EXPECT_EQ(refreshes, std::vector<bool>{true});
    EXPECT_EQ(CurrentSetupPath(), file("known.jvx"));
    // Back at 0 shows the busy state was switched off after the load.
    EXPECT_EQ(busy, 0);
}

TEST_F(SetupDialogTest, OpenRefusals)
{
    testsupport::writeFile(dir / "bad.jvx", withLine(testsupport::readFile(dir / "known.jvx"), 20, "40000"));
    const struct Case {
        const char* typed;
        const char* text;
        const char* title;
    } cases[] = {
        // The name is taken as typed: no extension is added.
        {"known", "known is not a valid settings file.  Please choose another file.", "Invalid Settings File"},
        {"alien.jvx", "alien.jvx is not a valid settings file.  Please choose another file.", "Invalid Settings File"},
        {"empty.jvx", "empty.jvx is not a valid settings file.  Please choose another file.", "Invalid Settings File"},
        {"bad.jvx", "bad.jvx cannot be opened.\nLine 20: \"40000\" is not an Integer.", "Unable to Load File"},
    };
    // Snapshot used to prove that no refused open touches the model.
    const auto before = *model;
    for (const Case& c : cases) {
        box.shown.clear();
        // A fresh controller for each case, while closes and beeps keep counting in the fixture.
        auto open = openDialog();
        open->nameKeyReleased(c.typed);
        open->ok();
        EXPECT_EQ(closes, 0);
        // A refused open leaves OK disabled until a new name is given.
        EXPECT_FALSE(open->okEnabled());
        ASSERT_EQ(box.shown.size(), 1u) << c.typed;
        const std::string& shown = box.shown[0].prompt;
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(box.shown[0].title, c.title);
        EXPECT_EQ(box.shown[0].style, common::vbExclamation);
        // The failed path is kept for the save dialog.
        EXPECT_EQ(CurrentSetupPath(), file(c.typed));
        EXPECT_TRUE(*model == before);
    }
    // One beep for each of the four refusals.
    EXPECT_EQ(beeps, 4);
    EXPECT_TRUE(captions.empty());
    EXPECT_TRUE(refreshes.empty());
}

// The save dialog also reads the header of a selected file. A readable one replaces the typed
// description, a broken one leaves the description and disables OK, and a folder selection
// disables OK.
TEST_F(SetupDialogTest, ASelectedFileWhoseHeaderDoesNotReadDisablesOk)
{
    auto save = saveDialog();
    save->setDescription("being edited");
    save->itemSelected(file("known.jvx"), false);
    EXPECT_EQ(save->description(), "saved one");
    EXPECT_TRUE(save->okEnabled());
    // The description is reset so the broken file's case can show that it leaves the typed text
    // alone.
    save->setDescription("being edited");
    save->itemSelected(file("broken.jvx"), false);
    EXPECT_FALSE(save->okEnabled());
    EXPECT_EQ(save->name(), "broken.jvx");
    EXPECT_EQ(save->description(), "being edited");
    // The second argument marks the selection as a folder.
    save->itemSelected(dir.path().string(), true);
    EXPECT_FALSE(save->okEnabled());
}

// With no last path, the save dialog proposes a bare ".jvx" with OK off and the model's
// description. Leaving with ".JVX" keeps OK off, so ok() neither closes nor shows a box.
TEST_F(SetupDialogTest, TheSaveDialogProposesTheLastPath)
{
    auto first = saveDialog();
    EXPECT_EQ(first->name(), ".jvx");
    EXPECT_FALSE(first->okEnabled());
    EXPECT_EQ(first->description(), "in memory");
    first->nameLeft(".JVX");
    first->ok();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(box.shown.empty());

    // Only the file-name part of the last path is proposed, and that name enables OK even though
    // its folder does not exist.
    CurrentSetupPath() = "/elsewhere/last one.jvx";
    auto next = saveDialog();
    EXPECT_EQ(next->name(), "last one.jvx");
    EXPECT_TRUE(next->okEnabled());
}

// Saving "fresh" adds .jvx, turns double quotes in the description into single quotes in both the
// file and the model, and stores protection as 1. A save sets the caption but asks for no refresh.
TEST_F(SetupDialogTest, SaveAddsTheExtensionAndStoresDescriptionAndProtection)
{
    auto save = saveDialog();
    save->nameKeyReleased("fresh");
    save->setDescription("new \"text\"");
    save->setProtect(true);
    save->ok();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(CurrentSetupPath(), file("fresh.jvx"));
    EXPECT_EQ(captions, std::vector<std::string>{"Brimvale Master Control Panel - fresh.jvx"});
    EXPECT_TRUE(refreshes.empty());
    // ReadSetupFileHeader returns the header through these out parameters.
    std::string id, description;
    int16_t protect = 0;
    ASSERT_TRUE(ReadSetupFileHeader(file("fresh.jvx"), id, description, protect));
    EXPECT_EQ(description, "new 'text'");
    EXPECT_EQ(protect, 1);
    EXPECT_EQ(model->SetupDescription, "new 'text'");
}

// Protected or invalid existing files get an exclamation box and are never replaced. A valid file,
// and even one with a broken header, gets a Yes/No question whose default button is No, and only
// Yes writes over it and closes.
TEST_F(SetupDialogTest, SavingOntoAnExistingFile)
{
    const struct Case {
        const char* typed;
        int answer;
        bool replaced;
        const char* text;
        const char* title;
    } cases[] = {
        {"locked", common::vbYes, false,
         "locked.jvx already exists and is protected. You will need to select a different filename if you wish to "
         "store this setup.",
         "Protected File Already Exists"},
        {"alien.jvx", common::vbYes, false, "alien.jvx is not a valid settings file.  Please choose another file.",
         "Invalid Settings File"},
        {"empty.JVX", common::vbYes, false, "empty.JVX is not a valid settings file.  Please choose another file.",
         "Invalid Settings File"},
        {"known", common::vbNo, false, "known.jvx already exists. Do you wish to overwrite?", "File Already Exists"},
        {"broken", common::vbNo, false, "broken.jvx already exists. Do you wish to overwrite?", "File Already Exists"},
        {"broken", common::vbYes, true, "broken.jvx already exists. Do you wish to overwrite?", "File Already Exists"},
        {"known", common::vbYes, true, "known.jvx already exists. Do you wish to overwrite?", "File Already Exists"},
    };
    // The upper-case extension lets the case check that a typed extension is kept as typed and not
    // forced to lower case.
    fs::rename(dir / "empty.jvx", dir / "empty.JVX");
    model->SetupDescription = "replacement";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box.shown.clear();
        box.answer(c.answer);
        // closes accumulates in the fixture, so it is reset for each case.
        closes = 0;
        // Mirrors the dialog: .jvx is added only when the typed name has no extension, so "locked"
        // is looked up as locked.jvx.
        const std::string name = fs::path(c.typed).has_extension() ? c.typed : std::string(c.typed) + ".jvx";
        // The contents before the attempt, used to see whether the file was written.
        const std::string old = testsupport::readFile(dir / name);
        auto save = saveDialog();
        save->nameKeyReleased(c.typed);
        save->ok();
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].prompt, c.text);
        EXPECT_EQ(box.shown[0].title, c.title);
        const bool question = std::string(c.title) == "File Already Exists";
        EXPECT_EQ(box.shown[0].style, question ? common::vbYesNo | common::vbQuestion | common::vbDefaultButton2
                                               : common::vbExclamation);
        EXPECT_EQ(closes, c.replaced ? 1 : 0);
        // OK stays enabled only in the cases where the file was replaced.
        EXPECT_EQ(save->okEnabled(), false || c.replaced);
        EXPECT_EQ(testsupport::readFile(dir / name) != old, c.replaced);
    }
}

// A setup a desktop editor saved with a UTF-8 byte-order mark before its first line: File > Open
// loads it and the Save dialog asks to replace it, as for any setup.
TEST_F(SetupDialogTest, ASetupWithAByteOrderMarkOpensAndIsReplaced)
{
    testsupport::writeFile(dir / "edited.jvx", "\xEF\xBB\xBF" + testsupport::readFile(dir / "known.jvx"));
    // The open dialog reads the header past the mark, since the description is found.
    auto open = openDialog();
    open->itemSelected(file("edited.jvx"), false);
    EXPECT_EQ(open->description(), "saved one");
    ASSERT_TRUE(open->okEnabled());
    open->ok();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(model->LpfCutoff[2], 1234);
    EXPECT_EQ(refreshes, std::vector<bool>{true});

    // A changed cutoff lets the reloaded file show that the save really wrote the model.
    model->LpfCutoff[2] = 2345;
    box.answer(common::vbYes);
    auto save = saveDialog();
    save->nameKeyReleased("edited");
    save->ok();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt, "edited.jvx already exists. Do you wish to overwrite?");
    EXPECT_EQ(box.shown[0].title, "File Already Exists");
    // Two closes: one from the open and one from the save.
    EXPECT_EQ(closes, 2);
    const std::string replaced = testsupport::readFile(dir / "edited.jvx");
    // A quote as the first byte shows the replacement starts straight at the first line.
    EXPECT_EQ(replaced.front(), '"') << "written without the mark";
    auto back = defaultModel();
    // Loading the file back into a fresh model shows the replacement holds the new cutoff.
    ASSERT_TRUE(LoadSetupFile(*back, lim, file("edited.jvx"), 0, 0));
    EXPECT_EQ(back->LpfCutoff[2], 2345);
}

// A damaged setup opened: the model stays as it was, standard error names the file, the line
// where the read stopped and why, and the box carries the same reason.
TEST_F(SetupDialogTest, ADamagedSetupTellsWhyItDoesNotOpen)
{
    // One active adaptive stage makes the saved file carry a coefficient block, so its lines sit
    // where the block-related cases below expect them.
    saved->NumFilters = 1;
    saved->StageType[1] = ftOneChAdaptive;
    saved->StageActive[1] = 1;
    ASSERT_TRUE(SaveSetupFile(*saved, file("adaptive.jvx"), 0));
    const std::string plain = testsupport::readFile(dir / "known.jvx");
    const std::string adaptive = testsupport::readFile(dir / "adaptive.jvx");
    // Without a coefficient block no quote follows the working folder's line.
    saved->StageType[1] = ftLowpass;
    ASSERT_TRUE(SaveSetupFile(*saved, file("noblock.jvx"), 0));
    const std::string noBlock = testsupport::readFile(dir / "noblock.jvx");
    ASSERT_EQ(testsupport::withLine(adaptive, 12636, "\"Coefficients\""), adaptive) << "the block begins at 12636";
    const struct Case {
        const char* name;
        std::string bytes;
        std::string reason;  // as standard error gives it
        std::string line;    // as the box gives it
    } cases[] = {
        {"text.jvx", testsupport::withLine(plain, 13, "two"), "line 13: \"two\" is not an Integer",
         "Line 13: \"two\" is not an Integer."},
        {"other.jvx", testsupport::withLine(adaptive, 12637, "4"),
         "line 12636: coefficient block of stage 4 in the place of stage 1",
         "Line 12636: coefficient block of stage 4 in the place of stage 1."},
        {"quote.jvx", testsupport::withLine(noBlock, 9853, "\"/home/bench/setups"),
         "line 9853: text without its closing quote", "Line 9853: text without its closing quote."},
    };
    // Snapshot used to prove that no damaged file changes the model.
    const auto before = *model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir / c.name, c.bytes);
        box.shown.clear();
        auto open = openDialog();
        open->nameKeyReleased(c.name);
        // Standard error is captured around ok() alone, so the expected text is exactly the one
        // reading failure.
        testing::internal::CaptureStderr();
        open->ok();
        const std::string errors = testing::internal::GetCapturedStderr();
        // Standard error gives the full path and a lower-case reason; the box gives the bare name
        // and the same reason capitalised with a closing period.
        EXPECT_EQ(errors, "brimvalex: " + file(c.name) + " could not be read: " + c.reason + "\n");
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].prompt, std::string(c.name) + " cannot be opened.\n" + c.line);
        EXPECT_EQ(box.shown[0].title, "Unable to Load File");
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(*model == before);
    }
}

// The list folder points at a folder that does not exist, so the write fails.
TEST_F(SetupDialogTest, AFailedSaveSaysSo)
{
    auto save = saveDialog();
    save->setListFolder((dir / "missing").string());
    save->nameKeyReleased("x");
    save->setDescription("kept");
    save->ok();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(save->okEnabled());
    ASSERT_EQ(box.shown.size(), 1u);
    // The prompt starts with "Error Code ", and the check below shows the code is not 0.
    EXPECT_EQ(box.shown[0].prompt.rfind("Error Code ", 0), 0u);
    // Under the usual text, the write's reason.
    EXPECT_TRUE(box.shown[0].prompt.ends_with(
        ".  Disk Full or x.jvx cannot be opened.  Cancelling parameter store...\nNo such file or directory."));
    EXPECT_EQ(box.shown[0].prompt.find("Error Code 0."), std::string::npos);
    EXPECT_EQ(box.shown[0].title, "Unable to Save File");
    // The description typed in the dialog reaches the model even though the write failed.
    EXPECT_EQ(model->SetupDescription, "kept");
    // The failed path is still recorded, joined from the list folder and the name with its
    // extension.
    EXPECT_EQ(CurrentSetupPath(), (dir / "missing" / "x.jvx").string());
    // The failure beeps once.
    EXPECT_EQ(beeps, 1);
}
