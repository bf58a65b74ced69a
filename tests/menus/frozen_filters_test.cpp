// A frozen adaptive filter and a frozen ASIF solution are the user's data: every start, File >
// Open, Connect and refit gives them back to the simulated unit after the full configuration
// empties its blocks (89) and broadband solutions (113), and the saves and the exit keep them in
// the files. An adapting stage gets nothing back and adapts again from empty.
#include "menus_fixture.h"

#include "main/stepped_clock_port.h"

#include "common/widgets/graphic_button.h"
#include "config/readback.h"
#include "device/polls.h"
#include "main/config_windows.h"
#include "main/fs_adjust.h"
#include "panels/spectral/ctl_asif.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/dialogs/mem_select.h"
#include "settings/dialogs/setup_dialogs.h"
#include "settings/indiv_settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <optional>

namespace menustest {
namespace {

using master::MasterControl;
using maintest::blockOf;

// n values of both signs, none of them 0.
std::vector<int32_t> known(int n, int32_t first)
{
    std::vector<int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = (i % 2 == 0 ? 1 : -1) * (first + 7 * i);
    return v;
}

std::vector<int> commitsToBlock(const std::vector<std::string>& frames, int block)
{
    std::vector<int> out;
    for (const std::string& f : frames)
        if (f.rfind("90:", 0) == 0 && (std::stoi(f.substr(3)) >> 12) == block - 1)
            out.push_back(std::stoi(f.substr(3)));
    return out;
}

class FrozenData : public Menus {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<master::ConfigWindows> windows;

    void TearDown() override
    {
        windows.reset();
        Menus::TearDown();
    }

    // The window of a new session, started from brimvalex.set over the same unit; beforeStart
    // may set up another unit and settings file once the old session is gone.
    MasterControl& restart(const std::function<void()>& beforeStart = {})
    {
        windows.reset();
        services.reset();
        window.reset();
        freshProgramState();
        if (beforeStart)
            beforeStart();
        MasterControl& w = start();
        windows = std::make_unique<master::ConfigWindows>(w);
        settle();
        return w;
    }

    void settle()
    {
        tickUntil([] { return device::Link().PendingTicks == 0 && config::RefreshCountdown() == 0; },
                  "the pending changes sent and no poll outstanding");
    }

    void exitProgram(MasterControl& w)
    {
        w.mnuExit->trigger();
        ASSERT_TRUE(w.unloaded());
    }

    // File > Open of name in the working folder.
    static void openSetup(MasterControl& w, const QString& name)
    {
        onModal<settings::dialogs::RecSet>([name](settings::dialogs::RecSet& d) {
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), name);
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
        w.mnuOpen->trigger();
    }

    // File > Save as name in the working folder.
    static void saveSetup(MasterControl& w, const QString& name)
    {
        onModal<settings::dialogs::StoSet>([name](settings::dialogs::StoSet& d) {
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), name);
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
        w.mnuSave->trigger();
    }

    // Runs body in the slot's ASIF window, opened by its Config button; OK closes it.
    void inAsifWindow(MasterControl& w, int slot, const std::function<void(panels::CtlASIF&)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, &w, [&] {
            auto* asif = qobject_cast<panels::CtlASIF*>(windows->ActiveConfigForm());
            ASSERT_NE(asif, nullptr);
            body(*asif);
            ran = true;
            QTest::mouseClick(asif->btnOK, Qt::LeftButton);
        });
        w.btnBroadbandConfig[slot]->Click();
        ASSERT_TRUE(ran);
    }

    // What a file holds, loaded as the program loads it.
    static std::unique_ptr<settings::ConfigModel> loaded(const std::filesystem::path& path)
    {
        auto model = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*model, config::DspLimits{}, path.string(), 1, 0)) << path;
        return model;
    }
};

// ---- Frozen adaptive filters ----------------------------------------------------------------

// The stage under test, frozen with known coefficients kept, and a 2048-tap 1-channel stage 2
// (two DSP stages at 3.2 kHz) whose type change or Adjust Maximum moves the fit.
struct Layout {
    const char* name;
    int16_t channel;
    int16_t stage;
    int16_t type;
    int16_t size;
    int block;           // the stage's device block
    const char* backup;  // the ".cof" a start writes for it
};

const Layout mono{"mono_stage1_1ch256", settings::cmMono, 1, settings::ftOneChAdaptive, 256, 1,
                  "Previous Filter 1 Settings.cof"};
const Layout independent{"independent_stage4_rc304", settings::cmStereoIndependent, 4, settings::ftRefCanceller, 304, 2,
                         "Previous Right Filter 1 Settings.cof"};
// The right copy of a linked stage adapts on its own channel: its filter is its own.
const Layout linked{"linked_stage4_rc304", settings::cmStereoLinked, 4, settings::ftRefCanceller, 304, 2,
                    "Previous Right Filter 1 Settings.cof"};

// The setup of a layout at 3.2 kHz, its stage's block kept as the file holds it.
std::unique_ptr<settings::ConfigModel> setup(const Layout& l, bool adapting, const std::vector<int32_t>& coefs)
{
    auto s = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*s, config::DspLimits{});
    s->ComPort = 1;
    s->BandwidthIndex = 0;
    s->ChannelConfig = l.channel;
    s->NumFilters = 2;
    s->AdaptEnabled = 1;
    for (int16_t st = 1; st <= 6; ++st) {
        s->StageType[st] = settings::ftLowpass;
        s->StageAdapt[st] = 1;
    }
    // In stereo the left stage's type sets the pair's fit: the pair adapts alike.
    const int16_t left = l.stage > 3 ? static_cast<int16_t>(l.stage - 3) : l.stage;
    for (int16_t st : {left, l.stage}) {
        s->StageType[st] = l.type;
        s->RcFilterSize[st] = l.size;
        s->OneChFilterSize[st] = l.size;
    }
    for (int16_t st : {int16_t{2}, int16_t{5}}) {
        s->StageType[st] = settings::ftOneChAdaptive;
        s->OneChFilterSize[st] = 2048;
    }
    s->StageAdapt[l.stage] = adapting ? 1 : 0;
    if (l.channel == settings::cmStereoLinked)
        s->StageAdapt[left] = s->StageAdapt[l.stage];
    s->KeptCoefs[l.stage] = settings::KeptCoefficients{l.type, l.size, coefs};
    return s;
}

enum class Step { Start, Open, Reconnect, TypeChange, AdjustMaximum };

struct FilterCase {
    const char* name;
    Step step;
    const Layout* layout;
    bool adapting;
};

const FilterCase filterCases[] = {
    {"start_mono", Step::Start, &mono, false},
    {"open_mono", Step::Open, &mono, false},
    {"reconnect_mono", Step::Reconnect, &mono, false},
    {"type_change_mono", Step::TypeChange, &mono, false},
    {"adjust_maximum_mono", Step::AdjustMaximum, &mono, false},
    {"start_independent", Step::Start, &independent, false},
    {"open_independent", Step::Open, &independent, false},
    {"reconnect_independent", Step::Reconnect, &independent, false},
    {"type_change_independent", Step::TypeChange, &independent, false},
    {"adjust_maximum_independent", Step::AdjustMaximum, &independent, false},
    {"start_linked", Step::Start, &linked, false},
    {"open_linked", Step::Open, &linked, false},
    {"reconnect_linked", Step::Reconnect, &linked, false},
    {"type_change_linked", Step::TypeChange, &linked, false},
    {"adjust_maximum_linked", Step::AdjustMaximum, &linked, false},
    {"start_linked_adapting", Step::Start, &linked, true},
    {"start_mono_adapting", Step::Start, &mono, true},
    {"open_mono_adapting", Step::Open, &mono, true},
    {"reconnect_mono_adapting", Step::Reconnect, &mono, true},
    {"type_change_mono_adapting", Step::TypeChange, &mono, true},
    {"adjust_maximum_mono_adapting", Step::AdjustMaximum, &mono, true},
};

class FrozenFilter : public FrozenData, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FrozenFilter, IsOnTheUnitAndInTheFilesAfterTheStep)
{
    const FilterCase& c = GetParam();
    const Layout& l = *c.layout;
    const std::vector<int32_t> coefs = known(l.size, 1000);
    attachUnit();
    // What the unit held before: nothing of it may stay.
    unit->setCoefficients(l.block, std::vector<int32_t>(8192, -7));
    const auto ours = setup(l, c.adapting, coefs);
    ours->WorkingFolder = dir.path().string();
    if (c.step == Step::Open) {
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*ours, (dir / "frozen.jvx").string(), 0));
        // The session before runs at 8 kHz: the setup's filters were learned at the rate it sets.
        auto plain = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*plain, config::DspLimits{});
        plain->ComPort = 1;
        plain->BandwidthIndex = 3;
        plain->WorkingFolder = dir.path().string();
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*plain, settings::settingsFilePath(), 0));
    } else {
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*ours, settings::settingsFilePath(), 0));
    }
    MasterControl& w = start();
    windows = std::make_unique<master::ConfigWindows>(w);
    settle();
    settings::ConfigModel& m = settings::Model();
    if (c.step != Step::Start && c.step != Step::Open)
        unit->clearTrace();

    switch (c.step) {
    case Step::Start: break;
    case Step::Open: openSetup(w, "frozen.jvx"); break;
    case Step::Reconnect:
        w.mnuDisconnect->trigger();
        ASSERT_EQ(device::Link().Connected, 0);
        w.mnuConnect->trigger();
        ASSERT_NE(device::Link().Connected, 0);
        break;
    case Step::TypeChange:
        // In stereo the pair keeps its DSP stages while either of its stages needs them.
        if (l.channel == settings::cmStereoIndependent)
            w.cmbFilter[5]->setCurrentIndex(settings::ftLowpass);
        w.cmbFilter[2]->setCurrentIndex(settings::ftLowpass);
        break;
    case Step::AdjustMaximum:
        master::State().CurrentStage = 2;
        onModal<master::FSAdjust>([](master::FSAdjust& d) {
            // 1024 taps: stage 2 gives its second DSP stage back.
            d.AdjustChoice[0]->click();
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        master::ShowFSAdjust();
        ASSERT_EQ(m.OneChFilterSize[2], 1024);
        break;
    }
    settle();
    const std::vector<std::string> frames = received();
    ASSERT_EQ(m.StageType[l.stage], l.type);
    ASSERT_EQ(settings::AdaptiveFilterLength(m, l.stage, l.type), l.size);
    EXPECT_NE(std::find(frames.begin(), frames.end(), "89:255"), frames.end()) << "the step's full configuration";

    const std::vector<int32_t> inUnit = unit->coefficients(l.block);
    if (c.adapting) {
        EXPECT_EQ(commitsToBlock(frames, l.block), std::vector<int>{}) << "an adapting stage gets no upload";
        EXPECT_EQ(std::count(inUnit.begin(), inUnit.end(), 0), 8192) << "it adapts again from empty";
        return;
    }
    EXPECT_EQ(std::vector<int32_t>(inUnit.begin(), inUnit.begin() + l.size), coefs);
    EXPECT_EQ(std::count(inUnit.begin() + l.size, inUnit.end(), 0), 8192 - l.size);

    m.WorkingFolder = dir.path().string();
    saveSetup(w, "saved.jvx");
    EXPECT_EQ(blockOf(testsupport::readFile(dir / "saved.jvx"), l.stage), coefs) << "File > Save";
    exitProgram(w);
    EXPECT_EQ(blockOf(testsupport::readFile(settings::settingsFilePath()), l.stage), coefs) << "the exit";

    const std::filesystem::path backup = dir / l.backup;
    const std::string backupBytes = testsupport::readFile(backup);
    ASSERT_EQ(blockOf(backupBytes, l.stage), coefs) << "the backup the start or Open wrote";
    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE("start " + std::to_string(again) + " after the step");
        MasterControl& next = restart();
        EXPECT_EQ(testsupport::readFile(backup), backupBytes);
        const std::vector<int32_t> after = unit->coefficients(l.block);
        EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + l.size), coefs);
        exitProgram(next);
        EXPECT_EQ(blockOf(testsupport::readFile(settings::settingsFilePath()), l.stage), coefs);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FrozenFilter, ::testing::ValuesIn(filterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// A change of the channel configuration keeps the rate: the frozen stage 1 of a mono setup runs
// its filter in Stereo Independent too. A change of the bandwidth by the user clears it as the
// unit does and keeps no block of the old rate for the files.
TEST_F(FrozenData, AModeChangeKeepsTheFilterAndABandwidthChangeClearsIt)
{
    struct Case {
        const char* name;
        bool bandwidth;  // else the channel configuration
        bool kept;
    };
    const std::vector<int32_t> coefs = known(mono.size, 2000);
    for (const Case& c : {Case{"Stereo Independent", false, true}, Case{"8 kHz", true, false}}) {
        SCOPED_TRACE(c.name);
        MasterControl& w = restart([&] {
            attachUnit();
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*setup(mono, false, coefs), settings::settingsFilePath(), 0));
        });
        const std::vector<int32_t> atStart = unit->coefficients(1);
        ASSERT_EQ(std::vector<int32_t>(atStart.begin(), atStart.begin() + mono.size), coefs);
        unit->clearTrace();
        if (c.bandwidth)
            w.cmbBandwidth->setCurrentIndex(3);
        else
            w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
        settle();
        const std::vector<std::string> frames = received();
        EXPECT_NE(std::find(frames.begin(), frames.end(), "89:255"), frames.end());
        const std::vector<int32_t> inUnit = unit->coefficients(1);
        EXPECT_EQ(settings::HasKeptCoefficients(m, 1), c.kept);
        if (c.kept) {
            EXPECT_EQ(std::vector<int32_t>(inUnit.begin(), inUnit.begin() + mono.size), coefs);
        } else {
            EXPECT_EQ(commitsToBlock(frames, 1), std::vector<int>{});
            EXPECT_EQ(std::count(inUnit.begin(), inUnit.end(), 0), 8192);
        }
        // Without the unit the exit writes what the program keeps.
        w.mnuDisconnect->trigger();
        exitProgram(w);
        const auto block = blockOf(testsupport::readFile(settings::settingsFilePath()), 1);
        EXPECT_EQ(block, c.kept ? coefs : std::vector<int32_t>{});
    }
}

// Stage 1 adapted on the unit since its block was kept and was then frozen: the step reads what
// it learned back before its full configuration, and that is what the unit runs and the exit
// (without the unit) writes afterwards.
TEST_F(FrozenData, WhatAStageLearnedSinceItWasKeptIsReadBackFirst)
{
    struct Case {
        const char* name;
        Step step;
    };
    const std::vector<int32_t> fromFile = known(mono.size, 1000);
    const std::vector<int32_t> learned = known(mono.size, 5000);
    for (const Case& c : {Case{"type change", Step::TypeChange}, Case{"Disconnect, Connect", Step::Reconnect}}) {
        SCOPED_TRACE(c.name);
        MasterControl& w = restart([&] {
            attachUnit();
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*setup(mono, true, fromFile), settings::settingsFilePath(), 0));
        });
        unit->setCoefficients(1, learned);
        w.btnFilterAdapt[1]->Click();
        ASSERT_EQ(m.StageAdapt[1], 0);
        settle();
        if (c.step == Step::TypeChange) {
            w.cmbFilter[2]->setCurrentIndex(settings::ftLowpass);
        } else {
            w.mnuDisconnect->trigger();
            w.mnuConnect->trigger();
        }
        settle();
        const std::vector<int32_t> inUnit = unit->coefficients(1);
        EXPECT_EQ(std::vector<int32_t>(inUnit.begin(), inUnit.begin() + mono.size), learned);
        w.mnuDisconnect->trigger();
        exitProgram(w);
        EXPECT_EQ(blockOf(testsupport::readFile(settings::settingsFilePath()), 1), learned);
    }
}

// ---- Stages out of use, linked copies, costs ----------------------------------------------------

// A mono setup at 3.2 kHz with every stage a lowpass but those given, with their blocks kept as
// the file holds them; each given stage adapts unless frozen.
struct Given {
    int16_t stage;
    int16_t type;
    int16_t size;
    bool frozen;
    std::vector<int32_t> kept;  // none: no block
};

std::unique_ptr<settings::ConfigModel> stagesSetup(int16_t channel, int16_t numFilters, const std::vector<Given>& stages,
                                                   const std::filesystem::path& folder)
{
    auto s = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*s, config::DspLimits{});
    s->ComPort = 1;
    s->BandwidthIndex = 0;
    s->ChannelConfig = channel;
    s->NumFilters = numFilters;
    s->AdaptEnabled = 1;
    s->WorkingFolder = folder.string();
    for (int16_t st = 1; st <= 6; ++st) {
        s->StageType[st] = settings::ftLowpass;
        s->StageAdapt[st] = 1;
    }
    for (const Given& g : stages) {
        s->StageType[g.stage] = g.type;
        s->RcFilterSize[g.stage] = g.size;
        s->OneChFilterSize[g.stage] = g.size;
        s->StageAdapt[g.stage] = g.frozen ? 0 : 1;
        if (!g.kept.empty())
            s->KeptCoefs[g.stage] = settings::KeptCoefficients{g.type, g.size, g.kept};
    }
    return s;
}

// Stage 1 a frozen 1-channel filter of 256 taps kept from the file; stage 2 a Ref Canceller of
// 304 taps that learned on the unit since the file and was then frozen; stage 3 a 2048-tap
// 1-channel filter (two DSP stages) whose type change moves the fit. The count goes 3 to 1 (the
// unit switches blocks 2 and 3 off and keeps them; block 2 then serves something else) and back
// to 3. The step's full configuration gives both filters back, and the exit and the next start
// keep them.
TEST_F(FrozenData, AStageTakenOutOfUseAndBroughtBackKeepsItsFilter)
{
    enum class Then { Reconnect, TypeChange, ModeChange };
    struct Case {
        const char* name;
        Then then;
        int block2;  // stage 2's block after the step
        const char* backup1;
        const char* backup2;
    };
    const Case cases[] = {
        {"Disconnect, Connect", Then::Reconnect, 2, "Previous Filter 1 Settings.cof", "Previous Filter 2 Settings.cof"},
        {"type change", Then::TypeChange, 2, "Previous Filter 1 Settings.cof", "Previous Filter 2 Settings.cof"},
        {"Stereo Independent", Then::ModeChange, 3, "Previous Left Filter 1 Settings.cof",
         "Previous Left Filter 2 Settings.cof"},
    };
    const std::vector<int32_t> first = known(256, 1000);
    const std::vector<int32_t> fromFile = known(304, 3000);
    const std::vector<int32_t> learned = known(304, 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterControl& w = restart([&] {
            attachUnit();
            const auto s = stagesSetup(settings::cmMono, 3,
                                       {{1, settings::ftOneChAdaptive, 256, true, first},
                                        {2, settings::ftRefCanceller, 304, false, fromFile},
                                        {3, settings::ftOneChAdaptive, 2048, false, {}}},
                                       dir.path());
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*s, settings::settingsFilePath(), 0));
        });
        unit->setCoefficients(2, learned);
        w.btnFilterAdapt[2]->Click();
        ASSERT_EQ(m.StageAdapt[2], 0);
        settle();
        w.optNumFilters[0]->click();
        settle();
        unit->setCoefficients(2, std::vector<int32_t>(8192, -7));
        w.optNumFilters[2]->click();
        settle();
        ASSERT_EQ(m.NumFilters, 3);
        unit->clearTrace();

        switch (c.then) {
        case Then::Reconnect:
            w.mnuDisconnect->trigger();
            w.mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
            break;
        case Then::TypeChange: w.cmbFilter[3]->setCurrentIndex(settings::ftLowpass); break;
        case Then::ModeChange: w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent); break;
        }
        settle();
        const std::vector<std::string> frames = received();
        EXPECT_NE(std::find(frames.begin(), frames.end(), "89:255"), frames.end()) << "the step's full configuration";
        const std::vector<int32_t> block1 = unit->coefficients(1);
        const std::vector<int32_t> block2 = unit->coefficients(c.block2);
        EXPECT_EQ(std::vector<int32_t>(block1.begin(), block1.begin() + 256), first);
        EXPECT_EQ(std::vector<int32_t>(block2.begin(), block2.begin() + 304), learned);

        exitProgram(w);
        const std::string saved = testsupport::readFile(settings::settingsFilePath());
        EXPECT_EQ(blockOf(saved, 1), first) << "the exit";
        EXPECT_EQ(blockOf(saved, 2), learned) << "the exit";
        MasterControl& next = restart();
        EXPECT_EQ(blockOf(testsupport::readFile(dir / c.backup1), 1), first);
        EXPECT_EQ(blockOf(testsupport::readFile(dir / c.backup2), 2), learned);
        const std::vector<int32_t> again = unit->coefficients(c.block2);
        EXPECT_EQ(std::vector<int32_t>(again.begin(), again.begin() + 304), learned) << "the next start";
        exitProgram(next);
    }
}

// A full configuration while the stage is out of use empties its block: the count that brings
// the frozen stage back gives it its filter at once, and the exit before any other full
// configuration writes that filter, not the empty block.
TEST_F(FrozenData, AStageBroughtBackAfterABlockClearRunsItsFilterAtOnce)
{
    const std::vector<int32_t> fromFile = known(304, 3000);
    MasterControl& w = restart([&] {
        attachUnit();
        const auto s = stagesSetup(settings::cmMono, 3,
                                   {{1, settings::ftOneChAdaptive, 256, false, {}},
                                    {2, settings::ftRefCanceller, 304, true, fromFile},
                                    {3, settings::ftOneChAdaptive, 2048, false, {}}},
                                   dir.path());
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*s, settings::settingsFilePath(), 0));
    });
    w.optNumFilters[0]->click();
    settle();
    w.mnuDisconnect->trigger();
    w.mnuConnect->trigger();
    ASSERT_NE(device::Link().Connected, 0);
    settle();
    ASSERT_EQ(unit->coefficients(2), std::vector<int32_t>(unit->coefficients(2).size(), 0)) << "the pass emptied block 2";

    unit->clearTrace();
    w.optNumFilters[2]->click();
    settle();
    const std::vector<std::string> frames = received();
    EXPECT_EQ(std::find(frames.begin(), frames.end(), "89:255"), frames.end()) << "no full configuration";
    const std::vector<int32_t> block2 = unit->coefficients(2);
    ASSERT_GE(block2.size(), 304u);
    EXPECT_EQ(std::vector<int32_t>(block2.begin(), block2.begin() + 304), fromFile);

    exitProgram(w);
    EXPECT_EQ(blockOf(testsupport::readFile(settings::settingsFilePath()), 2), fromFile);
}

// Stage 1 frozen with known taps, then Stereo Linked: block 2, the right copy's, runs the left
// stage's filter, unless the right stage has a frozen filter of its own of the same type and
// length (from Stereo Independent, or one it adapted in Linked, where the step is Disconnect,
// Connect). The copy's filter is stage 4's from then on: Save, the exit and the next start keep it.
TEST_F(FrozenData, ALinkedRightCopyRunsAFilter)
{
    enum class Right { Lowpass, OwnFrozen, AdaptsInLinked };
    struct Case {
        const char* name;
        int16_t from;
        int16_t type;
        int16_t size;
        Right right;
    };
    const Case cases[] = {
        {"Mono to Linked, 1-Ch", settings::cmMono, settings::ftOneChAdaptive, 256, Right::Lowpass},
        {"Mono to Linked, Ref Canceller", settings::cmMono, settings::ftRefCanceller, 304, Right::Lowpass},
        {"Independent to Linked, 1-Ch", settings::cmStereoIndependent, settings::ftOneChAdaptive, 256, Right::Lowpass},
        {"Independent to Linked, Ref Canceller", settings::cmStereoIndependent, settings::ftRefCanceller, 304,
         Right::Lowpass},
        {"Independent to Linked, a right filter of its own", settings::cmStereoIndependent, settings::ftRefCanceller,
         304, Right::OwnFrozen},
        {"adapted in Linked, 1-Ch", settings::cmStereoLinked, settings::ftOneChAdaptive, 256, Right::AdaptsInLinked},
        {"adapted in Linked, Ref Canceller", settings::cmStereoLinked, settings::ftRefCanceller, 304,
         Right::AdaptsInLinked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> left = known(c.size, 1000);
        const std::vector<int32_t> own = known(c.size, 7000);
        const bool adapts = c.right == Right::AdaptsInLinked;
        MasterControl& w = restart([&] {
            attachUnit();
            std::vector<Given> stages{{1, c.type, c.size, !adapts, adapts ? std::vector<int32_t>{} : left}};
            if (c.right == Right::OwnFrozen)
                stages.push_back({4, c.type, c.size, true, own});
            if (adapts)
                stages.push_back({4, c.type, c.size, false, {}});
            const auto s = stagesSetup(c.from, 1, stages, dir.path());
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*s, settings::settingsFilePath(), 0));
        });
        const std::vector<int32_t> right = c.right == Right::Lowpass ? left : own;
        if (adapts) {
            unit->setCoefficients(1, left);
            unit->setCoefficients(2, own);
            w.btnFilterAdapt[1]->Click();
            ASSERT_EQ(m.StageAdapt[1], 0);
            settle();
        }
        unit->clearTrace();
        if (adapts) {
            w.mnuDisconnect->trigger();
            w.mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
        } else {
            w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
        }
        settle();
        const std::vector<std::string> frames = received();
        ASSERT_EQ(m.ChannelConfig, settings::cmStereoLinked);
        EXPECT_NE(std::find(frames.begin(), frames.end(), "89:255"), frames.end()) << "the step's full configuration";
        const std::vector<int32_t> block1 = unit->coefficients(1);
        const std::vector<int32_t> block2 = unit->coefficients(2);
        EXPECT_EQ(std::vector<int32_t>(block1.begin(), block1.begin() + c.size), left);
        EXPECT_EQ(std::vector<int32_t>(block2.begin(), block2.begin() + c.size), right);

        saveSetup(w, "linked.jvx");
        EXPECT_EQ(blockOf(testsupport::readFile(dir / "linked.jvx"), 4), right) << "File > Save";
        exitProgram(w);
        EXPECT_EQ(blockOf(testsupport::readFile(settings::settingsFilePath()), 4), right) << "the exit";
        MasterControl& next = restart();
        const std::vector<int32_t> again = unit->coefficients(2);
        EXPECT_EQ(std::vector<int32_t>(again.begin(), again.begin() + c.size), right) << "the next start";
        EXPECT_EQ(blockOf(testsupport::readFile(dir / "Previous Right Filter 1 Settings.cof"), 4), right);
        exitProgram(next);
    }
}

// ---- Frozen ASIF solutions ------------------------------------------------------------------

enum class AsifStep { ExitAndStart, Open, Reconnect };
enum class Freeze { AdaptButton, Recall, Adapting };

struct AsifCase {
    const char* name;
    AsifStep step;
    Freeze freeze;
    int16_t channel;
    int slot;
};

const AsifCase asifCases[] = {
    {"exit_start_adapt_button_mono", AsifStep::ExitAndStart, Freeze::AdaptButton, settings::cmMono, 1},
    {"exit_start_recall_mono", AsifStep::ExitAndStart, Freeze::Recall, settings::cmMono, 1},
    {"exit_start_adapt_button_independent", AsifStep::ExitAndStart, Freeze::AdaptButton, settings::cmStereoIndependent, 2},
    {"exit_start_recall_independent", AsifStep::ExitAndStart, Freeze::Recall, settings::cmStereoIndependent, 2},
    {"open_adapt_button_mono", AsifStep::Open, Freeze::AdaptButton, settings::cmMono, 1},
    {"open_recall_mono", AsifStep::Open, Freeze::Recall, settings::cmMono, 1},
    {"open_adapt_button_independent", AsifStep::Open, Freeze::AdaptButton, settings::cmStereoIndependent, 2},
    {"open_recall_independent", AsifStep::Open, Freeze::Recall, settings::cmStereoIndependent, 2},
    {"reconnect_adapt_button_mono", AsifStep::Reconnect, Freeze::AdaptButton, settings::cmMono, 1},
    {"reconnect_recall_mono", AsifStep::Reconnect, Freeze::Recall, settings::cmMono, 1},
    {"reconnect_adapt_button_independent", AsifStep::Reconnect, Freeze::AdaptButton, settings::cmStereoIndependent, 2},
    {"reconnect_recall_independent", AsifStep::Reconnect, Freeze::Recall, settings::cmStereoIndependent, 2},
    {"exit_start_adapting_mono", AsifStep::ExitAndStart, Freeze::Adapting, settings::cmMono, 1},
    {"open_adapting_mono", AsifStep::Open, Freeze::Adapting, settings::cmMono, 1},
    {"reconnect_adapting_independent", AsifStep::Reconnect, Freeze::Adapting, settings::cmStereoIndependent, 2},
};

constexpr std::size_t kSolutionAt = 2112;

// A solution as the unit adapts one: first + bin / 1024, all within 0..1 and exact as floats.
std::vector<float> solution(float first)
{
    std::vector<float> v(settings::AsifCurvePoints);
    for (int i = 0; i < settings::AsifCurvePoints; ++i)
        v[static_cast<std::size_t>(i)] = first + static_cast<float>(i) / 1024.0f;
    return v;
}

std::vector<uint8_t> bytesOf(const std::vector<float>& values)
{
    std::vector<uint8_t> out(4 * values.size());
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

class AsifData : public FrozenData {
protected:
    std::vector<float> unitSolution(int slot) const
    {
        const std::vector<uint8_t> record = unit->record(slot);
        std::vector<float> v(settings::AsifCurvePoints);
        std::memcpy(v.data(), record.data() + kSolutionAt, 4 * v.size());
        return v;
    }

    static std::vector<float> fileSolution(const settings::ConfigModel& m, int slot)
    {
        return std::vector<float>(m.Asif[slot].solutionData.begin(), m.Asif[slot].solutionData.end());
    }

    // Clicks button, which opens the "Select Memory" dialog, and enters name there.
    static void withMemory(common::GraphicButton* button, const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* dlg = qobject_cast<settings::dialogs::MemSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->txtFileName()->setFocus();
            dlg->txtFileName()->clear();
            QTest::keyClicks(dlg->txtFileName(), name);
            QTest::keyClick(dlg->txtFileName(), Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

class FrozenAsif : public AsifData, public ::testing::WithParamInterface<AsifCase> {};

TEST_P(FrozenAsif, KeepsItsSolutionOnTheUnitAndInTheFiles)
{
    const AsifCase& c = GetParam();
    const std::vector<float> learned = solution(0.25f);
    attachUnit();
    MasterControl* w = &start();
    windows = std::make_unique<master::ConfigWindows>(*w);
    settings::ConfigModel& m = settings::Model();
    m.WorkingFolder = dir.path().string();
    w->cmbBandwidth->setCurrentIndex(0);
    w->cmbConfig->setCurrentIndex(c.channel);
    w->cmbBroadband[c.slot]->setCurrentIndex(settings::bbAsif);
    ASSERT_EQ(m.Asif[c.slot].adaptOn, 1) << "a new ASIF adapts";
    settle();
    // What the unit has learned meanwhile.
    unit->setRecordBytes(c.slot, kSolutionAt, bytesOf(learned));

    if (c.freeze == Freeze::AdaptButton) {
        inAsifWindow(*w, c.slot, [&](panels::CtlASIF& asif) { QTest::mouseClick(asif.btnAdapt, Qt::LeftButton); });
        ASSERT_EQ(m.Asif[c.slot].adaptOn, 0);
    } else if (c.freeze == Freeze::Recall) {
        inAsifWindow(*w, c.slot, [&](panels::CtlASIF& asif) {
            withMemory(asif.btnStore, "learned");
            ASSERT_TRUE(std::filesystem::is_regular_file(dir / "learned.asf"));
            settle();
            // The unit learns on; the memory brings the stored solution back, frozen.
            unit->setRecordBytes(c.slot, kSolutionAt, bytesOf(solution(0.5f)));
            withMemory(asif.btnRecall, "learned");
        });
        ASSERT_EQ(m.Asif[c.slot].adaptOn, 0);
        ASSERT_EQ(fileSolution(m, c.slot), learned);
    }
    settle();
    if (c.freeze != Freeze::Adapting) {
        ASSERT_EQ(unitSolution(c.slot), learned);
    }
    unit->clearTrace();

    switch (c.step) {
    case AsifStep::ExitAndStart:
        exitProgram(*w);
        w = &restart();
        break;
    case AsifStep::Open:
        saveSetup(*w, "asif.jvx");
        openSetup(*w, "asif.jvx");
        break;
    case AsifStep::Reconnect:
        w->mnuDisconnect->trigger();
        w->mnuConnect->trigger();
        ASSERT_NE(device::Link().Connected, 0);
        break;
    }
    settle();
    const std::vector<std::string> frames = received();
    ASSERT_EQ(m.BbType[c.slot], settings::bbAsif);
    EXPECT_NE(std::find(frames.begin(), frames.end(), "113:255"), frames.end()) << "the step's broadband clear";
    if (c.freeze == Freeze::Adapting) {
        EXPECT_EQ(unitSolution(c.slot), std::vector<float>(settings::AsifCurvePoints, 0.0f))
            << "an adapting ASIF learns again from its clear";
        return;
    }
    EXPECT_EQ(m.Asif[c.slot].adaptOn, 0);
    EXPECT_EQ(unitSolution(c.slot), learned);
    EXPECT_EQ(fileSolution(m, c.slot), learned);
    exitProgram(*w);
    EXPECT_EQ(fileSolution(*loaded(settings::settingsFilePath()), c.slot), learned);
}

INSTANTIATE_TEST_SUITE_P(Steps, FrozenAsif, ::testing::ValuesIn(asifCases),
                         [](const ::testing::TestParamInfo<AsifCase>& info) { return std::string(info.param.name); });

// A setup at the bandwidth index given, with broadband slot `slot` an ASIF holding `learned`,
// frozen or adapting, and a lowpass stage 2 whose 1-channel size needs two DSP stages.
std::unique_ptr<settings::ConfigModel> asifSetup(int16_t channel, int slot, int16_t bandwidth, bool frozen,
                                                 const std::vector<float>& learned)
{
    auto s = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*s, config::DspLimits{});
    s->ComPort = 1;
    s->BandwidthIndex = bandwidth;
    s->ChannelConfig = channel;
    s->NumFilters = 2;
    for (int16_t st : {int16_t{2}, int16_t{5}}) {
        s->StageType[st] = settings::ftLowpass;
        s->OneChFilterSize[st] = 2048;
    }
    s->BbType[slot] = settings::bbAsif;
    settings::DefaultAsifSettings(s->Asif[slot], *s);
    s->Asif[slot].adaptOn = frozen ? 0 : 1;
    std::copy(learned.begin(), learned.end(), s->Asif[slot].solutionData.begin());
    return s;
}

const std::vector<float> cleared(settings::AsifCurvePoints, 0.0f);

// A frozen ASIF holds a solution learned at 8 kHz; the user then picks 3.2 kHz. The unit's clear
// of that change is the ASIF's state from then on: no later step that keeps the rate, and no
// exit with or without the unit, brings the 8 kHz solution back.
TEST_F(AsifData, ABandwidthChangeLeavesAFrozenAsifCleared)
{
    enum class Then { Reconnect, ModeChange, TypeChange, ExitOffline };
    struct Case {
        const char* name;
        Then then;
        int16_t channel;
        int slot;
    };
    const Case cases[] = {
        {"Connect, mono slot 1", Then::Reconnect, settings::cmMono, 1},
        {"Connect, independent slot 2", Then::Reconnect, settings::cmStereoIndependent, 2},
        {"mode change, mono slot 1", Then::ModeChange, settings::cmMono, 1},
        {"mode change, independent slot 2", Then::ModeChange, settings::cmStereoIndependent, 2},
        {"type change, mono slot 1", Then::TypeChange, settings::cmMono, 1},
        {"type change, independent slot 2", Then::TypeChange, settings::cmStereoIndependent, 2},
        {"exit offline, mono slot 1", Then::ExitOffline, settings::cmMono, 1},
        {"exit offline, independent slot 2", Then::ExitOffline, settings::cmStereoIndependent, 2},
    };
    const std::vector<float> learned = solution(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterControl& w = restart([&] {
            attachUnit();
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*asifSetup(c.channel, c.slot, 3, true, learned),
                                                         settings::settingsFilePath(), 0));
        });
        ASSERT_EQ(unitSolution(c.slot), learned) << "the start gives the frozen solution back";
        w.cmbBandwidth->setCurrentIndex(0);
        settle();
        EXPECT_EQ(unitSolution(c.slot), cleared);
        EXPECT_EQ(fileSolution(m, c.slot), cleared);
        unit->clearTrace();

        switch (c.then) {
        case Then::Reconnect:
            w.mnuDisconnect->trigger();
            w.mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
            break;
        case Then::ModeChange:
            // Mono to Stereo Linked; Stereo Independent to Mono and back, which brings slot 2 in again.
            if (c.channel == settings::cmMono) {
                w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
            } else {
                w.cmbConfig->setCurrentIndex(settings::cmMono);
                settle();
                w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
            }
            break;
        case Then::TypeChange:
            // The size stage 2 had before the rate gave it one DSP stage: as a 1-channel stage it needs two.
            m.OneChFilterSize[2] = 2048;
            w.cmbFilter[2]->setCurrentIndex(settings::ftOneChAdaptive);
            break;
        case Then::ExitOffline:
            w.mnuDisconnect->trigger();
            break;
        }
        settle();
        if (c.then != Then::ExitOffline) {
            const std::vector<std::string> frames = received();
            ASSERT_TRUE(sent(frames, "89:255")) << "the step's full configuration";
            ASSERT_EQ(m.BbType[c.slot], settings::bbAsif);
            ASSERT_EQ(m.Asif[c.slot].adaptOn, 0);
            EXPECT_EQ(unitSolution(c.slot), cleared);
        }
        exitProgram(w);
        EXPECT_EQ(fileSolution(*loaded(settings::settingsFilePath()), c.slot), cleared);
    }
}

// A Clear of a frozen ASIF (its window's Clear, or Clear All) while the unit is away, or within
// the countdown before a full configuration, is what the unit and the files hold afterwards.
// (Closing the window sends its clear at once: it has no countdown.)
TEST_F(AsifData, AClearBeforeTheUnitGotItStaysCleared)
{
    enum class Clear { Window, All };
    enum class Then { Connect, ExitAndStart, ModeChangeAtOnce };
    struct Case {
        const char* name;
        Clear clear;
        Then then;
    };
    const Case cases[] = {
        {"window Clear offline, Connect", Clear::Window, Then::Connect},
        {"Clear All offline, Connect", Clear::All, Then::Connect},
        {"window Clear offline, exit and start", Clear::Window, Then::ExitAndStart},
        {"Clear All offline, exit and start", Clear::All, Then::ExitAndStart},
        {"Clear All, at once a mode change", Clear::All, Then::ModeChangeAtOnce},
    };
    const std::vector<float> learned = solution(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterControl* w = &restart([&] {
            attachUnit();
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*asifSetup(settings::cmMono, 1, 3, true, learned),
                                                         settings::settingsFilePath(), 0));
        });
        ASSERT_EQ(unitSolution(1), learned);
        // The read-back before a pass would otherwise fetch the solution the unit still holds.
        m.SlotUnit[1] = {settings::UnitHolds::newer, 0};
        if (c.then != Then::ModeChangeAtOnce)
            w->mnuDisconnect->trigger();
        if (c.clear == Clear::Window)
            inAsifWindow(*w, 1, [](panels::CtlASIF& asif) { QTest::mouseClick(asif.btnClear, Qt::LeftButton); });
        else
            QTest::mouseClick(w->btnClearAll, Qt::LeftButton);
        ASSERT_EQ(m.Asif[1].adaptOn, 0);

        switch (c.then) {
        case Then::Connect:
            settle();
            w->mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
            break;
        case Then::ExitAndStart:
            settle();
            exitProgram(*w);
            EXPECT_EQ(fileSolution(*loaded(settings::settingsFilePath()), 1), cleared) << "the exit";
            w = &restart();
            break;
        case Then::ModeChangeAtOnce:
            ASSERT_NE(config::RefreshCountdown(), 0) << "the clear is still on its way";
            w->cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
            break;
        }
        settle();
        EXPECT_EQ(unitSolution(1), cleared);
        EXPECT_EQ(fileSolution(m, 1), cleared);
        exitProgram(*w);
        EXPECT_EQ(fileSolution(*loaded(settings::settingsFilePath()), 1), cleared) << "the exit with the unit";
    }
}

// A save reads back what an adapting ASIF learned and sends none of it back.
TEST_F(AsifData, ASaveAfterAdaptationSendsNoSolution)
{
    MasterControl& w = restart([&] {
        attachUnit();
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*asifSetup(settings::cmMono, 1, 3, false, solution(0.0f)),
                                                     settings::settingsFilePath(), 0));
    });
    m.WorkingFolder = dir.path().string();
    const std::vector<float> learned = solution(0.25f);
    unit->setRecordBytes(1, kSolutionAt, bytesOf(learned));
    unit->clearTrace();
    saveSetup(w, "adapted.jvx");
    const std::vector<std::string> frames = received();
    EXPECT_EQ(fileSolution(*loaded(dir / "adapted.jvx"), 1), learned);
    for (int packet = 44; packet <= 86; ++packet)
        EXPECT_FALSE(sent(frames, "P" + std::to_string(packet))) << packet;
}

// An ASIF frozen after it adapted is read back inside a mode change before its full
// configuration; that read sends nothing: every frame up to the last read is a read.
TEST_F(AsifData, AFrozenAsifIsReadInAModeChangeWithoutASend)
{
    MasterControl& w = restart([&] {
        attachUnit();
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*asifSetup(settings::cmMono, 1, 3, false, solution(0.0f)),
                                                     settings::settingsFilePath(), 0));
    });
    const std::vector<float> learned = solution(0.25f);
    unit->setRecordBytes(1, kSolutionAt, bytesOf(learned));
    inAsifWindow(w, 1, [](panels::CtlASIF& asif) { QTest::mouseClick(asif.btnAdapt, Qt::LeftButton); });
    ASSERT_EQ(m.Asif[1].adaptOn, 0);
    settle();
    ASSERT_EQ(m.SlotUnit[1].holds, settings::UnitHolds::newer) << "what it learned is newer than the model's";
    unit->clearTrace();
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    settle();
    const std::vector<std::string> frames = received();
    const auto isRead = [](const std::string& f) { return f.rfind("124:", 0) == 0; };
    const auto lastRead = std::find_if(frames.rbegin(), frames.rend(), isRead);
    ASSERT_NE(lastRead, frames.rend()) << "the read-back";
    const std::vector<std::string> upToLastRead(frames.begin(), lastRead.base());
    EXPECT_EQ(std::count_if(upToLastRead.begin(), upToLastRead.end(), isRead),
              static_cast<long>(upToLastRead.size()));
    EXPECT_EQ(std::count_if(upToLastRead.begin(), upToLastRead.end(), isRead), 44) << "blocks 44 to 87";
    EXPECT_EQ(unitSolution(1), learned);
    EXPECT_EQ(fileSolution(m, 1), learned);
}

// ---- What keeping costs ----------------------------------------------------------------------

std::size_t countOf(const std::vector<std::string>& frames, const std::string& frame)
{
    return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
}

std::size_t commandsOf(const std::vector<std::string>& frames, int command)
{
    const std::string prefix = std::to_string(command) + ":";
    return static_cast<std::size_t>(
        std::count_if(frames.begin(), frames.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; }));
}

// Stages 1 and 2 and the ASIF adapted on the unit and were frozen, so each is read back before a
// full configuration; then the unit stops answering and the user picks Stereo Independent. A
// unit known silent is asked for no read; one not yet known silent for the first stage's first
// group alone, five tries (about one stage's wait). Then the pass's first command fails and one
// box says so.
TEST_F(FrozenData, BesideASilentUnitAModeChangeEndsInOneBox)
{
    struct Case {
        const char* name;
        bool knownSilent;
        std::size_t coefReads;  // 91 frames
    };
    for (const Case& c : {Case{"known silent", true, 0}, Case{"not yet known silent", false, 5}}) {
        SCOPED_TRACE(c.name);
        MasterControl& w = restart([&] {
            attachUnit();
            const auto s = stagesSetup(settings::cmMono, 2,
                                       {{1, settings::ftOneChAdaptive, 256, false, {}},
                                        {2, settings::ftOneChAdaptive, 256, false, {}}},
                                       dir.path());
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*s, settings::settingsFilePath(), 0));
        });
        w.cmbBroadband[1]->setCurrentIndex(settings::bbAsif);
        settle();
        inAsifWindow(w, 1, [&](panels::CtlASIF& asif) { QTest::mouseClick(asif.btnAdapt, Qt::LeftButton); });
        w.btnFilterAdapt[1]->Click();
        w.btnFilterAdapt[2]->Click();
        settle();
        ASSERT_EQ(m.Asif[1].adaptOn, 0);
        ASSERT_EQ(m.StageUnit[1], (settings::UnitFilter{settings::UnitHolds::newer, 1}));
        ASSERT_EQ(m.StageUnit[2], (settings::UnitFilter{settings::UnitHolds::newer, 2}));
        ASSERT_EQ(m.SlotUnit[1].holds, settings::UnitHolds::newer);

        unit->injectFault(unitsim::silentForever());
        unitAnswers = false;
        maintest::SteppedClockPort clock;
        if (c.knownSilent) {
            // Polls 50 ms of the link's clock apart: two unanswered seconds make it silent.
            device::setPort(&clock);
            for (int i = 0; i < 60 && !device::UnitSilent(); ++i) {
                tick();
                clock.step(5);
            }
            ASSERT_TRUE(device::UnitSilent());
        }
        // The tries' waits pass quickly.
        useFastClock();
        unit->clearTrace();
        shown.clear();
        w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
        const std::vector<std::string> frames = received();
        EXPECT_EQ(titles(), std::vector<std::string>{"Brimvale Communications Failure"});
        EXPECT_EQ(commandsOf(frames, 91), c.coefReads);
        EXPECT_EQ(commandsOf(frames, 124), 0u) << "no ASIF read";
        EXPECT_EQ(device::Link().Connected, 0);
        unit->clearFaults();
        unitAnswers = true;
        device::setPort(nullptr);
    }
}

// A start with stages 1 and 2 frozen and stage 3 a lowpass the unit designs: the pass switches
// every block off (85 and 86 at 32767), empties them (89 at 255) and designs the lowpass on
// block 3 (192 at 2 * 4096 + 1); the filters then go straight into their emptied blocks, with
// no other switch-off, resize or design of that block.
TEST_F(FrozenData, ARestoreAfterAStartSendsOnlyTheFilters)
{
    const std::vector<int32_t> first = known(256, 1000);
    const std::vector<int32_t> second = known(304, 3000);
    restart([&] {
        attachUnit();
        const auto s = stagesSetup(settings::cmMono, 3,
                                   {{1, settings::ftOneChAdaptive, 256, true, first},
                                    {2, settings::ftRefCanceller, 304, true, second}},
                                   dir.path());
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*s, settings::settingsFilePath(), 0));
    });
    const std::vector<std::string> frames = received();
    EXPECT_EQ(countOf(frames, "85:32767"), 1u);
    EXPECT_EQ(countOf(frames, "86:32767"), 1u);
    EXPECT_EQ(commandsOf(frames, 89), 1u);
    EXPECT_EQ(countOf(frames, "89:255"), 1u);
    EXPECT_EQ(countOf(frames, "192:8193"), 1u);
    // From the first commit to the last, packets and commits only.
    const auto isCommit = [](const std::string& f) { return f.rfind("90:", 0) == 0; };
    const auto firstCommit = std::find_if(frames.begin(), frames.end(), isCommit);
    const auto lastCommit = std::find_if(frames.rbegin(), frames.rend(), isCommit).base();
    ASSERT_NE(firstCommit, frames.end());
    EXPECT_TRUE(std::all_of(firstCommit, lastCommit, [&](const std::string& f) { return f[0] == 'P' || isCommit(f); }));

    EXPECT_EQ(commitsToBlock(frames, 1), (std::vector<int>{0}));
    EXPECT_EQ(commitsToBlock(frames, 2), (std::vector<int>{4096, 4097}));
    const std::vector<int32_t> block1 = unit->coefficients(1);
    const std::vector<int32_t> block2 = unit->coefficients(2);
    EXPECT_EQ(std::vector<int32_t>(block1.begin(), block1.begin() + 256), first);
    EXPECT_EQ(std::vector<int32_t>(block2.begin(), block2.begin() + 304), second);
}

// ---- Over-budget recall ---------------------------------------------------------------------

// A 2048-tap memory recalled into the last of six mono stages at 3.2 kHz (1024 taps a DSP stage,
// none free): the fit leaves it 1024 taps, and the exit without the unit writes the first 1024
// recalled values as the stage's block.
TEST_F(FrozenData, AnOverBudgetRecallKeepsTheValuesTheStageRuns)
{
    MasterControl& w = startOffline();
    m.WorkingFolder = dir.path().string();
    w.cmbBandwidth->setCurrentIndex(0);
    w.optNumFilters[5]->click();
    w.cmbFilter[6]->setCurrentIndex(settings::ftOneChAdaptive);
    m.OneChFilterSize[6] = 512;
    config::ConfigureDevice(true);
    ASSERT_EQ(m.NumFilters, 6);
    const std::vector<int32_t> recalled = known(2048, 500);
    std::string cof = "2048\r\n100\r\n1\r\n0\r\n1\r\n0\r\n\"Coefficients\"\r\n6\r\n2048\r\n";
    for (int32_t v : recalled)
        cof += std::to_string(v) + "\r\n";
    testsupport::writeFile(dir / "long.cof", cof);
    ASSERT_TRUE(settings::RecallIndivSettings(m, config::Limits(), (dir / "long.cof").string(),
                                              settings::istOneChannelAdaptive, {6, 1, 1}));
    ASSERT_EQ(m.OneChFilterSize[6], 2048);
    config::SendContext ctx = config::ProgramContext();
    config::RefitAdaptiveStage(ctx, 6);
    ASSERT_EQ(m.OneChFilterSize[6], 1024) << "the fit's cut";
    ASSERT_EQ(m.NumFilters, 6);

    exitProgram(w);
    EXPECT_EQ(blockOf(testsupport::readFile(settings::settingsFilePath()), 6),
              std::vector<int32_t>(recalled.begin(), recalled.begin() + 1024));
}

} // namespace
} // namespace menustest
