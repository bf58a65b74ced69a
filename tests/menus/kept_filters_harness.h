// What the unit learned stays what frozen filters run: user steps driven through the main
// window, the configuration windows and the program's own link against the simulated unit, each
// followed by a check of the unit and the saved files against this harness's own account of
// what every frozen adaptive stage (W) and frozen ASIF slot (V) must run, and of what the
// program's copy (P, Q) is where it cannot ask the unit.
//
// The account is kept from the rules of the steps, never from the program's copies: before a
// step every filter the unit runs adapting is taken as the unit holds it; a clear, a new type or
// bandwidth leaves nothing; a recall or a file gives its own; a Stereo Linked right copy has its
// own only when it was had on the right with its left's type and length. The stages in use,
// their types, lengths and Adapt buttons are read from the windows.
//
// After each step, the line quiet:
//   1. a frozen stage in use runs W (zeros when W is none or of another type or length);
//   2. a frozen ASIF in use holds V (Linked slot 2: slot 1's, after a full configuration);
//   3. no upload (90) to a block adapting before and after the step; solution packets (44-86)
//      only in a recall or after the full configuration's last 113, at most 43 a frozen slot;
//      at most one communications box; beside a unit known silent, no read;
//   4. a save (File > Save, the exit) holds what the unit runs for every stage and slot in use
//      when the unit answers, else the program's copy.
#pragma once

#include "menus_fixture.h"

#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "device/polls.h"
#include "common/numeric.h"
#include "main/aux_ctl.h"
#include "main/config_windows.h"
#include "main/fs_adjust.h"
#include "main/stepped_clock_port.h"
#include "panels/adaptive/adaptive_panels.h"
#include "panels/spectral/ctl_asif.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/conversions.h"
#include "settings/indiv_settings.h"
#include "settings/value_stream.h"
#include "settings/dialogs/mem_select.h"
#include "settings/dialogs/setup_dialogs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace menustest::kept {

using Values = std::vector<int32_t>;
using Solution = std::vector<float>;

inline Solution clearedSolution() { return Solution(settings::AsifCurvePoints, 0.0f); }

// A well-mixed value of x, for the values this harness makes up.
inline uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A filter a file holds: below 2^20 in size, so never one the unit learned (those reach 2^23 and
// are rarely this small throughout).
inline Values fileValues(uint64_t seed, int stage, int n)
{
    Values v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const uint64_t h = mix(seed * 131 + static_cast<uint64_t>(stage) * 8191 + static_cast<uint64_t>(i));
        v[static_cast<std::size_t>(i)] = static_cast<int32_t>(h % 0xFFFFF + 1) * ((h >> 40) & 1 ? 1 : -1);
    }
    return v;
}

// A solution a file holds: k / 2048 for odd k, so never one the unit learned (k / 1024).
inline Solution fileSolution(uint64_t seed, int slot)
{
    Solution v(settings::AsifCurvePoints);
    for (int i = 0; i < settings::AsifCurvePoints; ++i)
        v[static_cast<std::size_t>(i)] =
            static_cast<float>(2 * (mix(seed * 17 + static_cast<uint64_t>(slot) * 1000 + static_cast<uint64_t>(i)) % 1024) + 1) /
            2048.0f;
    return v;
}

// A filter as a stage must run it: none (values empty) or the values of one type and length.
struct Filter {
    int16_t type = -1;
    int16_t length = 0;
    Values values;
    bool right = false;  // had while a right-channel stage of a stereo mode
    bool has() const { return !values.empty(); }
    bool fits(int16_t t, int16_t l) const { return has() && type == t && length == l; }
};

// ---- The steps ----------------------------------------------------------------------------------

enum class Kind {
    Mode,              // a: the channel configuration
    Count,             // a: the stage count
    Bandwidth,         // a: the bandwidth index
    StageTypeAndBack,  // a: stage; to Lowpass and back
    SlotTypeAndBack,   // a: slot; to Noise Reducer and back to ASIF
    StageAdapt,        // a: stage; its Adapt button
    AdaptEnabled,      // the main window's Adapt Enabled
    StageClear,        // a: stage; its Clear button
    Taps,              // a: stage; a new filter size typed in its window (b picks it)
    AdjustMaximum,     // a: stage; its window's Adjust Maximum Filter Size (b picks the choice)
    OtherAdaptiveType, // a: stage; 1-Ch Adaptive to Ref Canceller or back
    SlotAdapt,         // a: slot; the ASIF window's Adapt
    SlotRate,          // a: slot; the ASIF window's adapt rate
    Learn,             // the unit adapts
    SlotClear,         // a: slot; the ASIF window's Clear
    ClearAll,
    StoreCof,          // a: stage; its window's Store
    RecallCof,         // a: stage; its window's Recall of a memory of its type and bandwidth (b picks it)
    StoreAsf,          // a: slot
    RecallAsf,         // a: slot; a memory of any bandwidth (b picks it)
    RecallPrevious,    // a: slot; a "Previous ... Settings.asf" backup (b picks it)
    StandAloneStore,   // Stand-Alone > Memory 1, Store
    Save,              // File > Save (b: which of two files)
    Open,              // File > Open of a saved file (b: which)
    New,
    ExitAndStart,
    Disconnect,
    Connect,
    SwitchOff,         // the unit takes in nothing
    SwitchOn,
    Silence,           // the unit's answers are lost from now on; it becomes known silent
};

struct Step {
    Kind kind;
    int a = 0;
    int b = 0;
};

// The setup files the steps save and open.
inline std::string setupName(int b) { return b == 0 ? "seq.jvx" : "seq" + std::to_string(b) + ".jvx"; }

inline std::string describe(const Step& s)
{
    static const char* const modes[] = {"Mono", "Stereo Linked", "Stereo Independent"};
    const std::string n = std::to_string(s.a);
    switch (s.kind) {
    case Kind::Mode: return std::string("mode ") + modes[s.a];
    case Kind::Count: return "count " + n;
    case Kind::Bandwidth: return "bandwidth " + n;
    case Kind::StageTypeAndBack: return "stage " + n + " type and back";
    case Kind::SlotTypeAndBack: return "slot " + n + " type and back";
    case Kind::StageAdapt: return "stage " + n + " Adapt";
    case Kind::AdaptEnabled: return "Adapt Enabled";
    case Kind::StageClear: return "stage " + n + " Clear";
    case Kind::Taps: return "stage " + n + " taps (" + std::to_string(s.b) + ")";
    case Kind::AdjustMaximum: return "stage " + n + " Adjust Maximum (" + std::to_string(s.b) + ")";
    case Kind::OtherAdaptiveType: return "stage " + n + " other adaptive type";
    case Kind::SlotAdapt: return "slot " + n + " Adapt";
    case Kind::SlotRate: return "slot " + n + " adapt rate";
    case Kind::Learn: return "the unit learns";
    case Kind::SlotClear: return "slot " + n + " Clear";
    case Kind::ClearAll: return "Clear All";
    case Kind::StoreCof: return "stage " + n + " Store";
    case Kind::RecallCof: return "stage " + n + " Recall (" + std::to_string(s.b) + ")";
    case Kind::StoreAsf: return "slot " + n + " Store";
    case Kind::RecallAsf: return "slot " + n + " Recall (" + std::to_string(s.b) + ")";
    case Kind::RecallPrevious: return "slot " + n + " Recall of a backup (" + std::to_string(s.b) + ")";
    case Kind::StandAloneStore: return "Stand-Alone store";
    case Kind::Save: return "Save " + setupName(s.b);
    case Kind::Open: return "Open " + setupName(s.b);
    case Kind::New: return "New";
    case Kind::ExitAndStart: return "exit and start";
    case Kind::Disconnect: return "Disconnect";
    case Kind::Connect: return "Connect";
    case Kind::SwitchOff: return "unit off";
    case Kind::SwitchOn: return "unit on";
    case Kind::Silence: return "unit silent";
    }
    return "?";
}

// ---- The setup a run starts from -------------------------------------------------------------------

struct StageSetup {
    int16_t type = settings::ftLowpass;
    int16_t size = 256;
    bool adapting = false;
    bool kept = false;  // the file holds a block for it (frozen adaptive stages in use only)
};

struct StartFile {
    int16_t mode = settings::cmMono;
    int16_t count = 2;
    int16_t bandwidth = 0;
    std::array<StageSetup, 7> stages{};  // 1..6
    std::array<int16_t, 3> bbType{0, settings::bbNoiseReducer, settings::bbNoiseReducer};
    std::array<bool, 3> asifAdapting{};
    uint64_t valueSeed = 1;
};

inline bool stereoMode(int16_t mode) { return mode != settings::cmMono; }

inline bool stageInUse(int s, int n, int16_t mode)
{
    return s <= n || (stereoMode(mode) && s >= 4 && s <= n + 3);
}

// ---- Seeded setups -------------------------------------------------------------------------------

template <class T> inline T pick(std::mt19937_64& rng, const std::vector<T>& from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

inline bool chance(std::mt19937_64& rng, int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

// Filters of one and of more DSP stages (1024 taps at 3.2 kHz, 480 at the widest bandwidth).
inline const std::vector<int16_t> kSizes = {200, 256, 304, 600, 1100, 2048};

inline StartFile randomSetup(std::mt19937_64& rng, uint64_t seed)
{
    StartFile s;
    s.valueSeed = seed;
    s.mode = pick<int16_t>(rng, {settings::cmMono, settings::cmStereoLinked, settings::cmStereoIndependent});
    s.count = pick<int16_t>(rng, {1, 2, 3});
    s.bandwidth = pick<int16_t>(rng, {0, 0, 1, 3});
    for (int st = 1; st <= 6; ++st) {
        StageSetup& g = s.stages[static_cast<std::size_t>(st)];
        if (s.mode == settings::cmStereoLinked && st >= 4) {
            g = s.stages[static_cast<std::size_t>(st - 3)];
            g.kept = g.type != settings::ftLowpass && stageInUse(st, s.count, s.mode) && chance(rng, 50);
            continue;
        }
        g.type = pick<int16_t>(rng, {settings::ftOneChAdaptive, settings::ftOneChAdaptive, settings::ftRefCanceller,
                                     settings::ftLowpass});
        g.size = pick(rng, kSizes);
        g.adapting = chance(rng, 50);
        g.kept = g.type != settings::ftLowpass && stageInUse(st, s.count, s.mode) && chance(rng, 70);
    }
    s.bbType[1] = chance(rng, 80) ? settings::bbAsif : settings::bbNoiseReducer;
    s.asifAdapting[1] = chance(rng, 50);
    if (s.mode == settings::cmStereoLinked) {
        s.bbType[2] = s.bbType[1];
        s.asifAdapting[2] = s.asifAdapting[1];
    } else {
        s.bbType[2] = chance(rng, 60) ? settings::bbAsif : settings::bbNoiseReducer;
        s.asifAdapting[2] = chance(rng, 50);
    }
    return s;
}

// A seed's factory file and start file, and its generator as the steps go on to use it.
struct SeededSetups {
    std::mt19937_64 rng;
    StartFile factory, setup;
};

inline SeededSetups seededSetups(uint64_t seed)
{
    SeededSetups out{std::mt19937_64(seed), {}, {}};
    out.factory = randomSetup(out.rng, seed + 500);
    out.factory.bandwidth = 0;
    out.setup = randomSetup(out.rng, seed);
    return out;
}

// What the windows must show of the stages and slots: set by the steps themselves, taken from a
// file where one is loaded. Only the fit may change it, by cutting the count or a filter size.
struct Shape {
    int16_t mode = settings::cmMono;
    int16_t count = 1;
    int16_t bandwidth = 0;
    bool adaptEnabled = true;
    std::array<int16_t, 7> type{};
    std::array<int16_t, 7> rcSize{}, oneChSize{};
    std::array<bool, 7> adapt{};
    std::array<int16_t, 3> bbType{};
    std::array<bool, 3> adaptOn{};

    int16_t& size(int s, int16_t t)
    {
        return t == settings::ftRefCanceller ? rcSize[static_cast<std::size_t>(s)] : oneChSize[static_cast<std::size_t>(s)];
    }
    int16_t size(int s, int16_t t) const { return const_cast<Shape&>(*this).size(s, t); }
};

inline Shape shapeOf(const StartFile& f)
{
    Shape a;
    a.mode = f.mode;
    a.count = f.count;
    a.bandwidth = f.bandwidth;
    for (std::size_t st = 1; st <= 6; ++st) {
        a.type[st] = f.stages[st].type;
        a.rcSize[st] = a.oneChSize[st] = f.stages[st].size;
        a.adapt[st] = f.stages[st].adapting;
    }
    for (std::size_t k = 1; k <= 2; ++k) {
        a.bbType[k] = f.bbType[k];
        a.adaptOn[k] = f.bbType[k] == settings::bbAsif && f.asifAdapting[k];
    }
    return a;
}

// What a saved file holds of the kept filters.
struct FileHolds {
    Shape shape;
    int16_t mode = 0;
    std::array<Filter, 7> stages{};
    std::array<Solution, 3> solutions{};
};

// ---- The harness ---------------------------------------------------------------------------------

class Harness : public Menus {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<master::ConfigWindows> windows;

    enum class Power { On, Off, Silent };
    Power power = Power::On;
    maintest::SteppedClockPort steppedClock;
    bool silenceKnown = false;
    uint64_t seed = 1;
    std::vector<Step> done;            // the steps so far, for the report
    std::vector<std::string> faults;   // what the current step broke

    // The account.
    std::array<Filter, 7> W{}, P{};
    std::array<Solution, 3> V{}, Q{};
    // What the unit runs adapting as the program last told it: stage -> the filter's type,
    // length, block and side; slots.
    struct Running {
        int block;
        int16_t type;
        int16_t length;
        bool right;
    };
    std::map<int, Running> running;
    std::set<int> runningSlots;

    struct CofMemory {
        std::string name;
        int16_t type, length, bandwidth;
        Values values;
    };
    struct AsfMemory {
        std::string name;
        int16_t bandwidth;
        Solution values;
    };
    // Every filter and solution the account has met, named, to tell what a unit runs instead.
    std::vector<std::pair<std::string, Values>> seen;
    std::vector<std::pair<std::string, Solution>> seenSolutions;
    void meet(const std::string& name, const Values& v)
    {
        if (!v.empty() && std::none_of(seen.begin(), seen.end(), [&](const auto& e) { return e.second == v; }))
            seen.emplace_back(name, v);
    }
    void meetSolution(const std::string& name, const Solution& v)
    {
        if (v != clearedSolution() &&
            std::none_of(seenSolutions.begin(), seenSolutions.end(), [&](const auto& e) { return e.second == v; }))
            seenSolutions.emplace_back(name, v);
    }
    std::vector<CofMemory> cofs;
    std::vector<AsfMemory> asfs;
    std::map<int, FileHolds> savedFiles;  // by setupName's number, as the last Save left each
    FileHolds factory;
    int memoryCount = 0;
    // Slots whose recalled solution the unit has still to be given, and the stages the user
    // dropped (Clear, a new type or size) whose blocks no resize has reached since: never read.
    std::map<int, Solution> recallOwed;
    std::map<int, int> dropped;  // stage -> the block it ran on when dropped

    // Forgets the account and the unit's state, for another run in the same test.
    void resetAccount()
    {
        power = Power::On;
        silenceKnown = false;
        done.clear();
        faults.clear();
        W = P = {};
        V = Q = {};
        running.clear();
        runningSlots.clear();
        cofs.clear();
        asfs.clear();
        savedFiles.clear();
        recallOwed.clear();
        dropped.clear();
        lastSave.reset();
        seen.clear();
        seenSolutions.clear();
        memoryCount = 0;
    }

    void TearDown() override
    {
        device::setPort(nullptr);
        windows.reset();
        Menus::TearDown();
    }

    // ---- what the windows show ----

    Shape acc;  // what the windows must show

    int16_t mode() const { return acc.mode; }
    bool linked() const { return acc.mode == settings::cmStereoLinked; }
    bool stereo() const { return stereoMode(acc.mode); }
    bool inUse(int s) const { return stageInUse(s, acc.count, acc.mode); }
    int blockOfStage(int s) const
    {
        if (!stereo())
            return s;
        return s <= 3 ? 2 * s - 1 : 2 * (s - 3);
    }
    // A Linked right copy follows its left stage.
    int source(int s) const { return linked() && s >= 4 ? s - 3 : s; }
    int16_t typeOf(int s) const { return acc.type[static_cast<std::size_t>(source(s))]; }
    bool adaptiveStage(int s) const { return typeOf(s) == settings::ftRefCanceller || typeOf(s) == settings::ftOneChAdaptive; }
    int16_t lengthOf(int s) const { return acc.size(source(s), typeOf(s)); }
    bool frozenFlag(int s) const { return !acc.adapt[static_cast<std::size_t>(source(s))]; }
    bool adapting(int s) const { return inUse(s) && adaptiveStage(s) && acc.adaptEnabled && !frozenFlag(s); }
    bool frozenInUse(int s) const { return inUse(s) && adaptiveStage(s) && !adapting(s); }
    bool slotInUse(int k) const { return k == 1 || stereo(); }
    int slotSource(int k) const { return linked() && k == 2 ? 1 : k; }
    bool slotAsif(int k) const { return acc.bbType[static_cast<std::size_t>(slotSource(k))] == settings::bbAsif; }
    bool slotAdapting(int k) const
    {
        return slotInUse(k) && slotAsif(k) && acc.adaptOn[static_cast<std::size_t>(slotSource(k))];
    }
    bool connected() const { return device::Link().Connected != 0; }
    bool answering() const { return power == Power::On && connected(); }

    // ---- what the unit holds ----

    Values unitBlock(int block, int n) const
    {
        const Values all = unit->coefficients(block);
        return Values(all.begin(), all.begin() + std::min<int>(n, static_cast<int>(all.size())));
    }
    Solution unitSolution(int slot) const
    {
        const std::vector<uint8_t> record = unit->record(slot);
        Solution v(settings::AsifCurvePoints);
        std::memcpy(v.data(), record.data() + unitsim::SimulatedUnit::kSolutionFirstByte, 4 * v.size());
        return v;
    }

    // ---- driving the windows ----

    // Offline the countdown stays: what it waits for goes at the next Connect.
    void settle()
    {
        tickUntil(
            [] {
                return device::Link().PendingTicks == 0 &&
                       (config::RefreshCountdown() == 0 || device::Link().Connected == 0);
            },
            "the pending changes sent and no poll outstanding");
    }

    static void openSetup(master::MasterControl& w, const QString& name)
    {
        onModal<settings::dialogs::RecSet>([name](settings::dialogs::RecSet& d) {
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), name);
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
        w.mnuOpen->trigger();
    }

    static void saveSetup(master::MasterControl& w, const QString& name)
    {
        onModal<settings::dialogs::StoSet>([name](settings::dialogs::StoSet& d) {
            d.txtFileName()->clear();
            QTest::keyClicks(d.txtFileName(), name);
            QTest::mouseClick(d.btnOK(), Qt::LeftButton);
        });
        w.mnuSave->trigger();
    }

    // Runs body in the configuration window that button opens; OK closes it.
    template <class Form>
    bool inWindow(common::GraphicButton* button, const std::function<void(Form&)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* form = dynamic_cast<Form*>(windows->ActiveConfigForm());
            if (form == nullptr)
                return;
            body(*form);
            ran = true;
            if (windows->ActiveConfigForm() == form)
                QTest::mouseClick(form->btnOK, Qt::LeftButton);
        });
        button->Click();
        return ran;
    }

    // Clicks button, which opens "Select Memory", and enters name there.
    static void withMemory(common::GraphicButton* button, const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* dlg = qobject_cast<settings::dialogs::MemSelect*>(QApplication::activeModalWidget());
            if (dlg == nullptr)
                return;
            dlg->txtFileName()->setFocus();
            dlg->txtFileName()->clear();
            QTest::keyClicks(dlg->txtFileName(), name);
            QTest::keyClick(dlg->txtFileName(), Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // ---- the setup ----

    std::unique_ptr<settings::ConfigModel> modelOf(const StartFile& s) const
    {
        auto c = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*c, config::DspLimits{});
        c->ComPort = 1;
        c->BandwidthIndex = s.bandwidth;
        c->ChannelConfig = s.mode;
        c->NumFilters = s.count;
        c->AdaptEnabled = 1;
        c->WorkingFolder = dir.path().string();
        for (int16_t st = 1; st <= 6; ++st) {
            const StageSetup& g = s.stages[static_cast<std::size_t>(st)];
            c->StageType[st] = g.type;
            c->RcFilterSize[st] = g.size;
            c->OneChFilterSize[st] = g.size;
            c->StageAdapt[st] = g.adapting ? 1 : 0;
            if (g.kept)
                c->KeptCoefs[st] = settings::KeptCoefficients{g.type, g.size, fileValues(s.valueSeed, st, g.size)};
        }
        for (int16_t k = 1; k <= 2; ++k) {
            c->BbType[k] = s.bbType[static_cast<std::size_t>(k)];
            if (c->BbType[k] != settings::bbAsif)
                continue;
            settings::DefaultAsifSettings(c->Asif[k], *c);
            c->Asif[k].adaptOn = s.asifAdapting[static_cast<std::size_t>(k)] ? 1 : 0;
            const Solution v = fileSolution(s.valueSeed, k);
            std::copy(v.begin(), v.end(), c->Asif[k].solutionData.begin());
        }
        return c;
    }

    FileHolds holdsOf(const StartFile& s) const
    {
        FileHolds f;
        f.shape = shapeOf(s);
        f.mode = s.mode;
        for (int st = 1; st <= 6; ++st) {
            const StageSetup& g = s.stages[static_cast<std::size_t>(st)];
            if (g.kept)
                f.stages[static_cast<std::size_t>(st)] =
                    Filter{g.type, g.size, fileValues(s.valueSeed, st, g.size), stereoMode(s.mode) && st >= 4};
        }
        for (int k = 1; k <= 2; ++k)
            f.solutions[static_cast<std::size_t>(k)] =
                s.bbType[static_cast<std::size_t>(k)] == settings::bbAsif ? fileSolution(s.valueSeed, k) : clearedSolution();
        return f;
    }

    void takeFile(const FileHolds& f, const std::string& name)
    {
        acc = f.shape;
        linkedPending.clear();
        // The load's fit cuts from the file's sizes.
        for (int st = 1; st <= 6; ++st)
            lengthsBefore[static_cast<std::size_t>(st)] = lengthOf(st);
        for (int s = 1; s <= 6; ++s) {
            W[static_cast<std::size_t>(s)] = P[static_cast<std::size_t>(s)] = f.stages[static_cast<std::size_t>(s)];
            meet(name + "'s stage " + std::to_string(s) + " block", f.stages[static_cast<std::size_t>(s)].values);
        }
        for (int k = 1; k <= 2; ++k) {
            V[static_cast<std::size_t>(k)] = Q[static_cast<std::size_t>(k)] = f.solutions[static_cast<std::size_t>(k)];
            meetSolution(name + "'s slot " + std::to_string(k) + " solution", f.solutions[static_cast<std::size_t>(k)]);
        }
    }

    // Starts the program over the unit from a settings file made of setup; New gives factoryOf.
    void begin(const StartFile& setup, const StartFile& factorySetup)
    {
        attachUnit();
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*modelOf(setup), settings::settingsFilePath(), 0));
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*modelOf(factorySetup), settings::factoryDefaultsPath(), 0));
        factory = holdsOf(factorySetup);
        seed = setup.valueSeed;
        unit->clearTrace();
        master::MasterControl& w = start();
        windows = std::make_unique<master::ConfigWindows>(w);
        settle();
        takeFile(holdsOf(setup), "the start file");
        const std::vector<std::string> frames = received();
        if (std::getenv("BRIMVALEX_SEQUENCE_TRACE") != nullptr) {
            std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
            dumpFrames(Step{Kind::ExitAndStart}, frames);
        }
        before = Before{};
        afterStep(Step{Kind::ExitAndStart}, frames, acc.count, acc.mode);
        report("start");
    }

    void restart()
    {
        windows.reset();
        services.reset();
        window.reset();
        freshProgramState();
        unitAnswers = power == Power::On;
        master::MasterControl& w = start();
        windows = std::make_unique<master::ConfigWindows>(w);
        settle();
    }

    // ---- the checks ----

    static std::string sample(const Values& v)
    {
        std::ostringstream o;
        o << "[";
        for (std::size_t i = 0; i < std::min<std::size_t>(v.size(), 3); ++i)
            o << (i ? " " : "") << v[i];
        o << (v.size() > 3 ? " ...]" : "]");
        return o.str();
    }

    // Names what values are, when the account knows them.
    std::string whose(const Values& v) const
    {
        if (std::all_of(v.begin(), v.end(), [](int32_t x) { return x == 0; }))
            return "zeros";
        for (int s = 1; s <= 6; ++s) {
            const Filter& w = W[static_cast<std::size_t>(s)];
            if (w.has() && w.values.size() >= v.size() && std::equal(v.begin(), v.end(), w.values.begin()))
                return "stage " + std::to_string(s) + "'s W";
            const Filter& p = P[static_cast<std::size_t>(s)];
            if (p.has() && p.values.size() >= v.size() && std::equal(v.begin(), v.end(), p.values.begin()))
                return "stage " + std::to_string(s) + "'s older copy P";
        }
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->second.size() >= v.size() && std::equal(v.begin(), v.end(), it->second.begin()))
                return it->first;
        return "other values " + sample(v);
    }

    std::string whoseSolution(const Solution& v) const
    {
        if (v == clearedSolution())
            return "zeros";
        for (int k = 1; k <= 2; ++k) {
            if (v == V[static_cast<std::size_t>(k)])
                return "slot " + std::to_string(k) + "'s V";
            if (v == Q[static_cast<std::size_t>(k)])
                return "slot " + std::to_string(k) + "'s older copy Q";
        }
        for (auto it = seenSolutions.rbegin(); it != seenSolutions.rend(); ++it)
            if (it->second == v)
                return it->first;
        return "other values [" + std::to_string(v[0]) + " " + std::to_string(v[1]) + " ...]";
    }

    void fault(const std::string& what) { faults.push_back(what); }

    Values expectedRun(int s) const
    {
        const Filter& w = W[static_cast<std::size_t>(s)];
        if (w.fits(typeOf(s), lengthOf(s)))
            return w.values;
        return Values(static_cast<std::size_t>(lengthOf(s)), 0);
    }

    void checkUnit(bool fullPass)
    {
        for (int s = 1; s <= 6; ++s) {
            if (!frozenInUse(s))
                continue;
            const int b = blockOfStage(s);
            const Values want = expectedRun(s);
            const Values got = unitBlock(b, lengthOf(s));
            if (got != want)
                fault("stage " + std::to_string(s) + " frozen (block " + std::to_string(b) + ", " +
                      std::to_string(lengthOf(s)) + " taps) must run " + whose(want) + " " + sample(want) + " but runs " +
                      whose(got) + " " + sample(got));
        }
        for (int k = 1; k <= 2; ++k) {
            if (!slotInUse(k) || !slotAsif(k) || slotAdapting(k))
                continue;
            if (linked() && k == 2 && !fullPass)
                continue;
            const Solution want = linked() && k == 2 ? V[1] : V[static_cast<std::size_t>(k)];
            const Solution got = unitSolution(k);
            if (got != want)
                fault("ASIF slot " + std::to_string(k) + " frozen must hold " + whoseSolution(want) + " but holds " +
                      whoseSolution(got));
        }
        // A recalled solution that went to the unit in this step is what it holds now, adapting
        // or not (nothing learns within a step).
        for (const auto& [k, given] : givenNow) {
            const Solution got = unitSolution(k);
            if (got != given)
                fault("ASIF slot " + std::to_string(k) + " was sent its recalled solution " + whoseSolution(given) +
                      " but holds " + whoseSolution(got));
        }
    }

    // What held when the step began, for the checks of its traffic.
    struct Before {
        std::set<int> stages, blocks;      // adapting
        std::set<int> asifs;               // adapting
        std::map<int, Solution> owed;      // recalls still to be given
        std::map<int, int> droppedBlocks;  // block -> the stage the user dropped on it
        std::set<int> stepBlocks, stepSlots;  // what the step itself clears
        bool answered = false;
    };
    Before before;
    std::map<int, Solution> givenNow;  // slot -> the recalled solution it was sent in this step

    static std::pair<int, int> frame(const std::string& f)
    {
        const std::size_t colon = f.find(':');
        if (colon == std::string::npos)
            return {-1, 0};
        return {std::stoi(f.substr(0, colon)), std::stoi(f.substr(colon + 1))};
    }

    void checkTraffic(const Step& step, const std::vector<std::string>& frames, bool fullPass)
    {
        std::set<int> blocksAfter, slotsAfter;
        if (answering()) {
            for (int s = 1; s <= 6; ++s)
                if (adapting(s))
                    blocksAfter.insert(blockOfStage(s));
            for (int k = 1; k <= 2; ++k)
                if (slotAdapting(k))
                    slotsAfter.insert(k);
        } else {
            for (const auto& [s, r] : running)
                blocksAfter.insert(r.block);
            slotsAfter = runningSlots;
        }
        const auto adaptingThrough = [&](const std::set<int>& b, const std::set<int>& a, int x) {
            return b.count(x) != 0 && a.count(x) != 0;
        };
        long lastPassClear = -1;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == "113:255")
                lastPassClear = static_cast<long>(i);
        const bool recall = step.kind == Kind::RecallAsf || step.kind == Kind::RecallPrevious;
        std::map<int, int> solutionPackets;
        std::set<int> early;
        std::set<int> uploadedAdapting;
        bool resized = false;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto [cmd, value] = frame(frames[i]);
            if (cmd == 90) {
                const int b = (value >> 12) + 1;
                if (adaptingThrough(before.blocks, blocksAfter, b))
                    uploadedAdapting.insert(b);
            }
            if (cmd == 102 && (value & 0xFFF) >= 44 && (value & 0xFFF) <= 86) {
                const int k = (value >> 12) + 1;
                ++solutionPackets[k];
                if (static_cast<long>(i) < lastPassClear || lastPassClear < 0)
                    early.insert(k);
            }
            // Reads before the step's resize: what the user dropped is never among them.
            if (cmd == 91 && !resized) {
                const int b = (value >> 12) + 1;
                if (const auto it = before.droppedBlocks.find(b); it != before.droppedBlocks.end())
                    fault("a read (" + frames[i] + ") of block " + std::to_string(b) + ", which holds stage " +
                          std::to_string(it->second) + "'s filter the user dropped");
            }
            if (cmd == 89) {
                resized = true;
                for (int b = 1; b <= 6 && !fullPass; ++b)
                    if ((value >> (8 - b) & 1) != 0 && adaptingThrough(before.blocks, blocksAfter, b) &&
                        before.stepBlocks.count(b) == 0)
                        fault("a resize (" + frames[i] + ") of block " + std::to_string(b) +
                              ", adapting before and after the step, which did not ask for it");
            }
            if (cmd == 113 && !fullPass)
                for (int k = 1; k <= 2; ++k)
                    if ((value >> (k - 1) & 1) != 0 && adaptingThrough(before.asifs, slotsAfter, k) &&
                        before.stepSlots.count(k) == 0)
                        fault("a clear (" + frames[i] + ") of ASIF slot " + std::to_string(k) +
                              ", adapting before and after the step, which did not ask for it");
        }
        for (int b : uploadedAdapting)
            fault("an upload (90) to block " + std::to_string(b) + ", adapting before and after the step");
        for (const auto& [k, count] : solutionPackets) {
            const bool given = recall || before.owed.count(k) != 0;
            const bool frozenAfter = slotInUse(k) && slotAsif(k) && !slotAdapting(k);
            if (count > 43)
                fault("slot " + std::to_string(k) + " was sent its solution " + std::to_string(count) +
                      " packets (more than once)");
            else if (given)
                continue;
            else if (adaptingThrough(before.asifs, slotsAfter, k))
                fault("slot " + std::to_string(k) + ", adapting before and after, was sent " + std::to_string(count) +
                      " solution packets");
            else if (!frozenAfter)
                fault("slot " + std::to_string(k) + ", not a frozen ASIF after the step, was sent " +
                      std::to_string(count) + " solution packets");
            else if (early.count(k) != 0)
                fault("solution packets (44-86) for slot " + std::to_string(k) +
                      " outside a recall and not after a full configuration's last 113");
        }
    }

    // A save's file against the unit (it answers) or the account's copies.
    void checkSaved(const std::filesystem::path& path, bool unitAnswered, const char* what)
    {
        const std::string text = testsupport::readFile(path);
        auto loadedModel = std::make_unique<settings::ConfigModel>();
        if (!settings::LoadSetupFile(*loadedModel, config::DspLimits{}, path.string(), 1, 0)) {
            fault(std::string(what) + ": the file does not load");
            return;
        }
        FileHolds f;
        f.shape = acc;
        f.mode = mode();
        for (int s = 1; s <= 6; ++s) {
            if (!inUse(s) || !adaptiveStage(s))
                continue;
            const std::optional<Values> block = maintest::blockOf(text, s);
            Values want;
            if (unitAnswered)
                want = unitBlock(blockOfStage(s), lengthOf(s));
            else if (P[static_cast<std::size_t>(s)].fits(typeOf(s), lengthOf(s)))
                want = P[static_cast<std::size_t>(s)].values;
            const Values got = block.value_or(Values{});
            // No block and a block of zeros both leave the stage nothing.
            const auto nothing = [](const Values& v) { return std::all_of(v.begin(), v.end(), [](int32_t x) { return x == 0; }); };
            if (got != want && !(nothing(got) && nothing(want)))
                fault(std::string(what) + ": stage " + std::to_string(s) + "'s block must be " +
                      (unitAnswered ? "what the unit runs, " : "the program's copy, ") +
                      (want.empty() ? std::string("none") : whose(want)) + " (" + std::to_string(want.size()) +
                      " values), but is " + (got.empty() ? std::string("none") : whose(got)) + " (" +
                      std::to_string(got.size()) + " values)");
            if (!want.empty())
                f.stages[static_cast<std::size_t>(s)] = Filter{typeOf(s), lengthOf(s), want, stereo() && s >= 4};
        }
        for (int k = 1; k <= 2; ++k) {
            f.solutions[static_cast<std::size_t>(k)] = Q[static_cast<std::size_t>(k)];
            if (!slotInUse(k) || !slotAsif(k))
                continue;
            const Solution want = unitAnswered ? unitSolution(k) : Q[static_cast<std::size_t>(k)];
            f.solutions[static_cast<std::size_t>(k)] = want;
            if (linked() && k == 2)
                continue;
            const auto& data = loadedModel->Asif[static_cast<int16_t>(k)].solutionData;
            const Solution got(data.begin(), data.end());
            if (got != want)
                fault(std::string(what) + ": slot " + std::to_string(k) + "'s solution must be " +
                      (unitAnswered ? "what the unit holds, " : "the program's copy, ") + whoseSolution(want) +
                      ", but is " + whoseSolution(got));
        }
        lastSave = f;
    }
    std::optional<FileHolds> lastSave;

    // ---- the account's rules ----

    // Only while the program and the unit talk: offline, the windows may have given the stage
    // another filter (a file, New, a clear) that the unit has not heard of, and nothing learns.
    void capture()
    {
        if (!answering())
            return;
        const std::string when = " before step " + std::to_string(done.size());
        for (const auto& [s, r] : running) {
            W[static_cast<std::size_t>(s)] = Filter{r.type, r.length, unitBlock(r.block, r.length), r.right};
            meet("what stage " + std::to_string(s) + " learned on block " + std::to_string(r.block) + when,
                 W[static_cast<std::size_t>(s)].values);
        }
        for (int k : runningSlots) {
            V[static_cast<std::size_t>(k)] = unitSolution(k);
            meetSolution("what slot " + std::to_string(k) + " learned" + when, V[static_cast<std::size_t>(k)]);
        }
    }

    void noteRunning()
    {
        running.clear();
        runningSlots.clear();
        for (int s = 1; s <= 6; ++s)
            if (adapting(s))
                running[s] = Running{blockOfStage(s), typeOf(s), lengthOf(s), stereo() && s >= 4};
        for (int k = 1; k <= 2; ++k)
            if (slotAdapting(k))
                runningSlots.insert(k);
    }

    void noneStage(int s)
    {
        W[static_cast<std::size_t>(s)] = P[static_cast<std::size_t>(s)] = Filter{};
        if (linked() && s <= 3)
            W[static_cast<std::size_t>(s + 3)] = P[static_cast<std::size_t>(s + 3)] = Filter{};
    }

    void clearSlot(int k)
    {
        V[static_cast<std::size_t>(k)] = Q[static_cast<std::size_t>(k)] = clearedSolution();
        if (linked() && k == 1)
            V[2] = Q[2] = clearedSolution();
    }

    // The fit cut a filter: it runs the first values. A right stage that has just become a
    // Linked copy takes its left's length: that is a cut only where its filter had the length
    // its left stage had before (the fit cut the pair); else the copy rule decides.
    void cutToLengths(bool joinedLinked, const std::array<int16_t, 7>& lengthsBefore)
    {
        for (int s = 1; s <= 6; ++s) {
            // Only a filter of the length its stage had is cut; any other is not the stage's.
            const int16_t had = lengthsBefore[static_cast<std::size_t>(joinedLinked && s >= 4 ? s - 3 : s)];
            for (Filter* f : {&W[static_cast<std::size_t>(s)], &P[static_cast<std::size_t>(s)]}) {
                if (f->length != had)
                    continue;
                if (f->has() && f->type == typeOf(s) && lengthOf(s) < f->length && lengthOf(s) > 0) {
                    f->values.resize(static_cast<std::size_t>(lengthOf(s)));
                    f->length = lengthOf(s);
                }
            }
        }
    }

    // A frozen Linked right copy coming into use runs its own filter only when it was had on the
    // right with its left's type and length; else its left's, which it keeps as its own.
    void linkedCopies(int fromStage, int toStage)
    {
        if (!linked())
            return;
        for (int s = fromStage; s <= toStage; ++s) {
            Filter& right = W[static_cast<std::size_t>(s + 3)];
            const Filter& left = W[static_cast<std::size_t>(s)];
            if ((frozenFlag(s) || !acc.adaptEnabled) && !(right.right && right.fits(typeOf(s), lengthOf(s)))) {
                right = left;
                right.right = true;
                linkedPending.insert(s + 3);
            }
        }
    }

    // Applies what the step did to the account, then checks.
    std::array<int16_t, 7> lengthsBefore{};
    // Frozen Linked right copies the copy rule gave a filter that the program has still to take
    // as its own (it does at a give-back, or when Linked is left).
    std::set<int> linkedPending;

    // The slots sent solution packets (44-86) in frames.
    static std::set<int> solutionsSent(const std::vector<std::string>& frames)
    {
        std::set<int> out;
        for (const std::string& f : frames) {
            const auto [cmd, value] = frame(f);
            if (cmd == 102 && (value & 0xFFF) >= 44 && (value & 0xFFF) <= 86)
                out.insert((value >> 12) + 1);
        }
        return out;
    }

    // The windows against the account: only the fit may cut the count and the filter sizes,
    // which the account then takes.
    void reconcile()
    {
        const auto differ = [this](const std::string& what, long want, long got) {
            fault("the windows show " + what + " " + std::to_string(got) + " where the steps set " + std::to_string(want));
        };
        if (m.ChannelConfig != acc.mode)
            differ("the mode", acc.mode, m.ChannelConfig);
        if (m.BandwidthIndex != acc.bandwidth)
            differ("the bandwidth", acc.bandwidth, m.BandwidthIndex);
        if (m.NumFilters > acc.count || m.NumFilters < 1)
            differ("the stage count", acc.count, m.NumFilters);
        acc.count = m.NumFilters;
        if ((m.AdaptEnabled != 0) != acc.adaptEnabled)
            differ("Adapt Enabled", acc.adaptEnabled, m.AdaptEnabled);
        for (int s = 1; s <= 6; ++s) {
            const auto st = static_cast<int16_t>(s);
            const auto i = static_cast<std::size_t>(s);
            if (linked() && s >= 4)
                continue;
            const std::string stage = "stage " + std::to_string(s) + "'s ";
            if (m.StageType[st] != acc.type[i])
                differ(stage + "type", acc.type[i], m.StageType[st]);
            if (acc.type[i] != settings::ftRefCanceller && acc.type[i] != settings::ftOneChAdaptive)
                continue;
            if ((m.StageAdapt[st] != 0) != acc.adapt[i])
                differ(stage + "Adapt", acc.adapt[i], m.StageAdapt[st]);
            for (const int16_t t : {settings::ftRefCanceller, settings::ftOneChAdaptive}) {
                const int16_t got = t == settings::ftRefCanceller ? m.RcFilterSize[st] : m.OneChFilterSize[st];
                if (got > acc.size(s, t) || got < 1)
                    differ(stage + (t == settings::ftRefCanceller ? "Ref Canceller" : "1-Ch") + " size", acc.size(s, t), got);
                acc.size(s, t) = got;
            }
        }
        for (int k = 1; k <= 2; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (linked() && k == 2)
                continue;
            if (m.BbType[static_cast<int16_t>(k)] != acc.bbType[i])
                differ("slot " + std::to_string(k) + "'s type", acc.bbType[i], m.BbType[static_cast<int16_t>(k)]);
            else if (acc.bbType[i] == settings::bbAsif && (m.Asif[static_cast<int16_t>(k)].adaptOn == 1) != acc.adaptOn[i])
                differ("slot " + std::to_string(k) + "'s Adapt", acc.adaptOn[i], m.Asif[static_cast<int16_t>(k)].adaptOn);
        }
    }

    // A step that edits slot 1's record: in Stereo Linked the program copies it into slot 2.
    static bool editsSlot1(const Step& step)
    {
        switch (step.kind) {
        case Kind::SlotAdapt:
        case Kind::SlotRate:
        case Kind::SlotClear:
        case Kind::SlotTypeAndBack:
        case Kind::RecallAsf:
        case Kind::RecallPrevious: return step.a == 1;
        default: return false;
        }
    }

    void afterStep(const Step& step, const std::vector<std::string>& frames, int16_t countBefore, int16_t modeBefore)
    {
        const bool fullPass = std::find(frames.begin(), frames.end(), "89:255") != frames.end();
        const bool loaded = step.kind == Kind::New || step.kind == Kind::Open || step.kind == Kind::ExitAndStart;
        reconcile();
        // Slot 2 never comes back from Mono with a solution of its own: Independent clears it.
        if (modeBefore == settings::cmMono && mode() == settings::cmStereoIndependent && step.kind == Kind::Mode) {
            V[2] = Q[2] = clearedSolution();
            recallOwed.erase(2);
        }
        // In Stereo Linked slot 2 runs a copy of slot 1 from a full pass or a loaded file on; an
        // adapting copy learns on its own meanwhile.
        if (linked() && ((fullPass && answering()) || loaded || modeBefore != settings::cmStereoLinked))
            V[2] = V[1];
        // Into Linked slot 2 is slot 1's copy: a recall owed to it is slot 1's, if any.
        if (linked() && modeBefore != settings::cmStereoLinked) {
            if (const auto it = recallOwed.find(1); it != recallOwed.end())
                recallOwed[2] = it->second;
            else
                recallOwed.erase(2);
        }
        cutToLengths(linked() && modeBefore != settings::cmStereoLinked && step.kind == Kind::Mode, lengthsBefore);
        // A right copy frozen in Linked (also by its left's Adapt or Adapt Enabled) takes the rule's.
        const bool freezes = step.kind == Kind::AdaptEnabled || step.kind == Kind::StageAdapt;
        if (linked() && (modeBefore != settings::cmStereoLinked || fullPass || loaded || freezes))
            linkedCopies(1, acc.count);
        else if (linked() && acc.count > countBefore)
            linkedCopies(countBefore + 1, acc.count);
        // Linked left before the unit had the right copies' filters: each keeps the program's copy
        // of its left stage as its own (the left's newest, where the unit holds it, is read from
        // the left's block at the next pass).
        if (modeBefore == settings::cmStereoLinked && !linked()) {
            for (int s : linkedPending) {
                const Filter& left = P[static_cast<std::size_t>(s - 3)];
                const Filter& w = W[static_cast<std::size_t>(s)];
                Filter& p = P[static_cast<std::size_t>(s)];
                p = left.fits(w.type, w.length) ? left : Filter{};
                p.right = p.has();
            }
            linkedPending.clear();
        }
        // A full pass reads every filter but those adapting before and after it, and gives back
        // what it emptied.
        if (fullPass && answering()) {
            for (int s = 1; s <= 6; ++s)
                if (!adapting(s) || before.stages.count(s) == 0)
                    P[static_cast<std::size_t>(s)] = W[static_cast<std::size_t>(s)];
            for (int k = 1; k <= 2; ++k)
                if (!slotAdapting(k))
                    Q[static_cast<std::size_t>(k)] = V[static_cast<std::size_t>(k)];
        }
        if (answering() && (fullPass || acc.count > countBefore)) {
            for (int s : linkedPending)
                P[static_cast<std::size_t>(s)] = W[static_cast<std::size_t>(s)];
            linkedPending.clear();
        }
        // In Stereo Linked the program's slot 2 is a copy of slot 1 once the link has copied it;
        // a save reads what the unit's slot 2 holds.
        if (linked() && (modeBefore != settings::cmStereoLinked || loaded || fullPass || editsSlot1(step)))
            Q[2] = Q[1];
        // A stage leaving use is read while its block is its own: frozen, or before a pass (an
        // adapting one keeps its block until then).
        if (answering())
            for (int s = 1; s <= 6; ++s)
                if (stageInUse(s, countBefore, modeBefore) && !inUse(s) && (fullPass || before.stages.count(s) == 0))
                    P[static_cast<std::size_t>(s)] = W[static_cast<std::size_t>(s)];

        // The recalls given in this step, and those still owed.
        givenNow.clear();
        const std::set<int> sent = solutionsSent(frames);
        if (answering())
            for (int k : sent)
                if (const auto it = recallOwed.find(k); it != recallOwed.end()) {
                    givenNow[k] = it->second;
                    recallOwed.erase(it);
                }
        // A resize that reached the unit ends what the user dropped on its blocks.
        if (answering())
            for (const std::string& f : frames) {
                const auto [cmd, value] = frame(f);
                if (cmd != 89)
                    continue;
                for (auto it = dropped.begin(); it != dropped.end();)
                    it = (value >> (8 - it->second) & 1) != 0 ? dropped.erase(it) : std::next(it);
            }

        if (answering()) {
            checkUnit(fullPass);
            noteRunning();
        }
        checkTraffic(step, frames, fullPass);
        int boxes = 0;
        for (const auto& s : shown)
            if (s.title.find("Communications Failure") != std::string::npos)
                ++boxes;
        if (boxes > 1)
            fault(std::to_string(boxes) + " communications failure boxes");
    }

    // Prints what the step broke with the seed and the steps so far; false when it broke anything.
    bool report(const std::string& where)
    {
        if (faults.empty())
            return true;
        std::ostringstream o;
        o << "seed " << seed << ", " << where << " broke:";
        for (const std::string& f : faults)
            o << "\n  - " << f;
        o << "\nsteps:";
        for (std::size_t i = 0; i < done.size(); ++i)
            o << (i ? ", " : " ") << describe(done[i]);
        ADD_FAILURE() << o.str();
        faults.clear();
        return false;
    }

    // The step's commands on standard output, runs of packets as one count.
    static void dumpFrames(const Step& step, const std::vector<std::string>& frames)
    {
        std::ostringstream o;
        o << describe(step)
          << (device::Link().Connected ? (device::UnitSilent() ? " [connected, silent]" : " [connected]") : " [offline]")
          << ":";
        std::string run;
        int count = 0;
        const auto flush = [&] {
            if (count)
                o << " " << run << "*" << count;
            count = 0;
        };
        for (const std::string& f : frames) {
            if (f.rfind("232:", 0) == 0 || f[0] == 'P')
                continue;
            if (f.rfind("102:", 0) == 0 || f.rfind("90:", 0) == 0) {
                const std::string kind = f.substr(0, f.find(':') + 1) + std::to_string(std::stoi(f.substr(f.find(':') + 1)) >> 12);
                if (kind != run)
                    flush();
                run = kind;
                ++count;
                continue;
            }
            const std::string kind = f[0] == 'P' ? "P" : f.rfind("91:", 0) == 0 ? "read91" : f.rfind("124:", 0) == 0 ? "read124" : "";
            if (!kind.empty()) {
                if (kind != run)
                    flush();
                run = kind;
                ++count;
                continue;
            }
            flush();
            o << " " << f;
        }
        flush();
        std::printf("%s\n", o.str().c_str());
    }

    // The windows' stages and the account's W for each, on standard output.
    void dumpAccount() const
    {
        std::ostringstream o;
        o << "    mode " << mode() << " count " << acc.count << " bandwidth " << acc.bandwidth << ";";
        for (int s = 1; s <= 6; ++s) {
            const Filter& w = W[static_cast<std::size_t>(s)];
            o << " " << s << (inUse(s) ? "" : "(out)") << ":" << typeOf(s) << "/" << lengthOf(s)
              << (adaptiveStage(s) ? (frozenFlag(s) ? "F" : "A") : "") << " W=";
            for (const Filter* f : {&w, &P[static_cast<std::size_t>(s)]}) {
                if (f->has())
                    o << f->type << "/" << f->length << (f->right ? "R" : "") << sample(f->values);
                else
                    o << "none";
                o << (f == &w ? " P=" : "");
            }
        }
        std::printf("%s\n", o.str().c_str());
    }

    // ---- one step ----

    // Runs the step; false when it could not be taken as it stands (the sequence skips it).
    bool applicable(const Step& s) const
    {
        // A stage or slot of the user's own, for the steps whose argument names one.
        const auto stage = [&] { return inUse(s.a) && adaptiveStage(s.a) && !(linked() && s.a >= 4); };
        const auto slot = [&] { return slotInUse(s.a) && slotAsif(s.a) && !(linked() && s.a == 2); };
        switch (s.kind) {
        case Kind::StageTypeAndBack:
        case Kind::StageClear:
        case Kind::Taps:
        case Kind::AdjustMaximum:
        case Kind::OtherAdaptiveType: return stage();
        // The stages' Adapt buttons take no click while adaptation is off altogether.
        case Kind::StageAdapt: return stage() && acc.adaptEnabled;
        case Kind::SlotTypeAndBack:
        case Kind::SlotAdapt:
        case Kind::SlotRate:
        case Kind::SlotClear: return slot();
        case Kind::StoreAsf: return slot() && answering();
        case Kind::RecallAsf: return slot() && !asfs.empty();
        case Kind::RecallPrevious: return slot() && !backups().empty();
        case Kind::StoreCof: return answering() && stage() && !linked();
        case Kind::RecallCof: return stage() && !linked() && !cofsFor(s.a).empty();
        case Kind::Open: return savedFiles.count(s.b) != 0;
        case Kind::Learn: return answering();
        case Kind::Connect: return !connected();
        case Kind::Disconnect: return connected();
        case Kind::StandAloneStore: return answering();
        case Kind::SwitchOff: return power == Power::On;
        case Kind::SwitchOn: return power != Power::On;
        case Kind::Silence: return power == Power::On && connected();
        case Kind::Mode: return s.a != mode();
        case Kind::Count: return s.a != acc.count;
        case Kind::Bandwidth: return s.a != acc.bandwidth;
        default: return true;
        }
    }

    std::vector<const CofMemory*> cofsFor(int s) const
    {
        std::vector<const CofMemory*> out;
        for (const CofMemory& c : cofs)
            if (c.type == typeOf(s) && c.bandwidth == acc.bandwidth)
                out.push_back(&c);
        return out;
    }

    // The "Previous ... Settings.asf" backups in the folder, by name.
    std::vector<std::string> backups() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Previous", 0) == 0 && e.path().extension() == ".asf")
                out.push_back(e.path().stem().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // What a recall of an ".asf" file gives a slot: its solution, cleared when it was had at
    // another sample rate, and whether it adapts.
    struct AsfFile {
        Solution values;
        bool adaptOn = false;
    };
    AsfFile asfFile(const std::string& stem) const
    {
        settings::ValueReader in(testsupport::readFile(dir / (stem + ".asf")));
        auto scratch = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*scratch, config::DspLimits{});
        AsfFile f;
        if (!settings::LoadIndivSettings(*scratch, settings::istAutomaticSif, in, 1)) {
            ADD_FAILURE() << stem << ".asf does not load";
            return f;
        }
        const settings::AsifSettings& rec = scratch->Asif[1];
        const int32_t nyquist = common::roundToInt32(settings::GetSampleRateHz(acc.bandwidth) / 2.0);
        f.values = rec.nyquistHz == nyquist ? Solution(rec.solutionData.begin(), rec.solutionData.end()) : clearedSolution();
        f.adaptOn = rec.adaptOn == 1;
        return f;
    }

    // The user dropped stage s's filter: nothing kept, and the block's filter never read again.
    void dropStage(int s)
    {
        noneStage(s);
        for (int k : linked() && s <= 3 ? std::vector<int>{s, s + 3} : std::vector<int>{s}) {
            const auto r = running.find(k);
            const int b = r != running.end() ? r->second.block : blockOfStage(k);
            dropped[k] = b;
            linkedPending.erase(k);
            before.stepBlocks.insert(b);
        }
    }

    void clearSlotStep(int k)
    {
        clearSlot(k);
        for (int j : linked() && k == 1 ? std::vector<int>{1, 2} : std::vector<int>{k}) {
            recallOwed.erase(j);
            before.stepSlots.insert(j);
        }
    }

    // A recall gives slot k (in Stereo Linked slot 1 also slot 2) the file's solution and Adapt.
    void recallSolution(int k, const AsfFile& f)
    {
        for (int j : linked() && k == 1 ? std::vector<int>{1, 2} : std::vector<int>{k}) {
            V[static_cast<std::size_t>(j)] = Q[static_cast<std::size_t>(j)] = f.values;
            recallOwed[j] = f.values;
        }
        acc.adaptOn[static_cast<std::size_t>(k)] = f.adaptOn;
    }

    // The stage's window changes its filter size to one of these (multiples of 16: the size
    // slider's steps above 120 taps).
    static int16_t tapsChoice(int b)
    {
        static const int16_t sizes[] = {192, 256, 304, 608, 1104, 2048};
        return sizes[static_cast<std::size_t>(b) % std::size(sizes)];
    }

    // The size an "Adjust Maximum Filter Size" choice names ("... to 960 taps").
    static int16_t choiceTaps(const QString& text)
    {
        const QStringList words = text.split(' ', Qt::SkipEmptyParts);
        return words.size() >= 2 ? static_cast<int16_t>(words[words.size() - 2].toInt()) : int16_t{0};
    }

    void newSize(int s, int16_t size)
    {
        const int16_t type = typeOf(s);
        if (size == acc.size(s, type))
            return;
        acc.size(s, type) = size;
        dropStage(s);
    }

    // Takes the step and checks after it; false when a check failed.
    bool run(const Step& step)
    {
        done.push_back(step);
        master::MasterControl& w = *window;
        capture();
        before = Before{};
        if (power != Power::Off) {
            for (const auto& [s, r] : running) {
                before.stages.insert(s);
                before.blocks.insert(r.block);
            }
            before.asifs = runningSlots;
        }
        before.owed = recallOwed;
        for (const auto& [s, b] : dropped)
            before.droppedBlocks[b] = s;
        const int16_t countBefore = acc.count;
        for (int st = 1; st <= 6; ++st)
            lengthsBefore[static_cast<std::size_t>(st)] = lengthOf(st);
        const int16_t modeBefore = acc.mode;
        const bool answeredBefore = answering();
        const bool silentBefore = power == Power::Silent && silenceKnown;
        unit->clearTrace();
        shown.clear();
        const auto s = static_cast<int16_t>(step.a);
        const auto si = static_cast<std::size_t>(step.a);

        switch (step.kind) {
        case Kind::Mode:
            w.cmbConfig->setCurrentIndex(s);
            // Linked left: the right stages and slot 2 hold what the link last copied into them.
            if (linked()) {
                for (std::size_t st = 4; st <= 6; ++st) {
                    const auto i = static_cast<int16_t>(st);
                    acc.type[st] = m.StageType[i];
                    acc.rcSize[st] = m.RcFilterSize[i];
                    acc.oneChSize[st] = m.OneChFilterSize[i];
                    acc.adapt[st] = m.StageAdapt[i] != 0;
                }
                acc.bbType[2] = m.BbType[2];
                acc.adaptOn[2] = m.Asif[2].adaptOn == 1;
            }
            acc.mode = s;
            break;
        case Kind::Count:
            w.optNumFilters[s - 1]->click();
            acc.count = s;
            break;
        case Kind::Bandwidth:
            w.cmbBandwidth->setCurrentIndex(s);
            acc.bandwidth = s;
            linkedPending.clear();
            for (int st = 1; st <= 6; ++st)
                W[static_cast<std::size_t>(st)] = P[static_cast<std::size_t>(st)] = Filter{};
            for (int k = 1; k <= 2; ++k)
                V[static_cast<std::size_t>(k)] = Q[static_cast<std::size_t>(k)] = clearedSolution();
            recallOwed.clear();
            break;
        case Kind::StageTypeAndBack: {
            const int16_t type = acc.type[si];
            w.cmbFilter[s]->setCurrentIndex(settings::ftLowpass);
            settle();
            w.cmbFilter[s]->setCurrentIndex(type);
            dropStage(s);
            break;
        }
        case Kind::OtherAdaptiveType: {
            const int16_t type =
                acc.type[si] == settings::ftRefCanceller ? settings::ftOneChAdaptive : settings::ftRefCanceller;
            dropStage(s);
            w.cmbFilter[s]->setCurrentIndex(type);
            acc.type[si] = type;
            break;
        }
        case Kind::SlotTypeAndBack:
            w.cmbBroadband[s]->setCurrentIndex(settings::bbNoiseReducer);
            settle();
            w.cmbBroadband[s]->setCurrentIndex(settings::bbAsif);
            // A new ASIF starts from the unit's clear, the unit there or not, with the record's
            // defaults: adapting.
            clearSlotStep(s);
            acc.adaptOn[si] = true;
            break;
        case Kind::StageAdapt:
            w.btnFilterAdapt[s]->Click();
            acc.adapt[si] = !acc.adapt[si];
            break;
        case Kind::AdaptEnabled:
            w.btnAdaptEnabled->Click();
            acc.adaptEnabled = !acc.adaptEnabled;
            break;
        case Kind::StageClear:
            w.btnFilterClear[s]->Click();
            dropStage(s);
            break;
        case Kind::Taps: {
            int16_t size = 0;
            if (!inWindow<panels::AdaptivePanel>(w.btnFilterConfig[s], [&](panels::AdaptivePanel& a) {
                    const auto low = static_cast<int16_t>(a.sldrTaps->PositionMin());
                    const auto high = static_cast<int16_t>(a.sldrTaps->PositionMax());
                    size = std::clamp(tapsChoice(step.b), low, high);
                    a.txtTaps->setFocus();
                    a.txtTaps->selectAll();
                    QTest::keyClicks(a.txtTaps, QString::number(size));
                    QTest::keyClick(a.txtTaps, Qt::Key_Return);
                }))
                fault("the stage's window did not open");
            newSize(s, size);
            break;
        }
        case Kind::AdjustMaximum: {
            int16_t size = 0;
            if (!inWindow<panels::AdaptivePanel>(w.btnFilterConfig[s], [&](panels::AdaptivePanel& a) {
                    onModal<master::FSAdjust>([&](master::FSAdjust& d) {
                        std::vector<QRadioButton*> offered;
                        for (int k = 0; k <= 7; ++k)
                            if (!d.AdjustChoice[k]->isHidden())
                                offered.push_back(d.AdjustChoice[k]);
                        QRadioButton* choice = offered[static_cast<std::size_t>(step.b) % offered.size()];
                        QTest::mouseClick(choice, Qt::LeftButton);
                        size = choiceTaps(choice->text());
                        QTest::mouseClick(d.btnOK, Qt::LeftButton);
                    });
                    QTest::mouseClick(a.btnAdjustMaximum, Qt::LeftButton);
                }))
                fault("the stage's window did not open");
            if (size == 0)
                fault("the Adjust Maximum Filter Size dialog offered nothing");
            else
                newSize(s, size);
            break;
        }
        case Kind::SlotAdapt:
            if (!inWindow<panels::CtlASIF>(w.btnBroadbandConfig[s],
                                           [](panels::CtlASIF& a) { QTest::mouseClick(a.btnAdapt, Qt::LeftButton); }))
                fault("the ASIF window did not open");
            acc.adaptOn[si] = !acc.adaptOn[si];
            break;
        case Kind::SlotRate:
            if (!inWindow<panels::CtlASIF>(w.btnBroadbandConfig[s], [](panels::CtlASIF& a) {
                    a.sldrAdapt->setPosition(a.sldrAdapt->Position() > -2.5 ? -3.0 : -2.0);
                }))
                fault("the ASIF window did not open");
            break;
        case Kind::Learn: {
            std::set<int> blocks;
            for (int st = 1; st <= 6; ++st)
                if (adapting(st))
                    blocks.insert(blockOfStage(st));
            std::vector<int> asif;
            std::set<int> asifAdapting;
            for (int k = 1; k <= 2; ++k) {
                if (slotInUse(k) && slotAsif(k))
                    asif.push_back(k);
                if (slotAdapting(k))
                    asifAdapting.insert(k);
            }
            const unitsim::Learned learned = unit->learn(seed, asif);
            if (std::set<int>(learned.blocks.begin(), learned.blocks.end()) != blocks)
                fault("the unit adapts other blocks than the windows show adapting");
            if (std::set<int>(learned.asif.begin(), learned.asif.end()) != asifAdapting)
                fault("the unit adapts other ASIF slots than the windows show adapting");
            break;
        }
        case Kind::SlotClear:
            if (!inWindow<panels::CtlASIF>(w.btnBroadbandConfig[s],
                                           [](panels::CtlASIF& a) { QTest::mouseClick(a.btnClear, Qt::LeftButton); }))
                fault("the ASIF window did not open");
            clearSlotStep(s);
            break;
        case Kind::ClearAll:
            QTest::mouseClick(w.btnClearAll, Qt::LeftButton);
            for (int st = 1; st <= 6; ++st)
                if (adaptiveStage(st))
                    dropStage(st);
            for (int st = 1; st <= 6; ++st)
                W[static_cast<std::size_t>(st)] = P[static_cast<std::size_t>(st)] = Filter{};
            for (int k = 1; k <= 2; ++k)
                clearSlotStep(k);
            break;
        case Kind::StoreCof: {
            const std::string name = "cof" + std::to_string(++memoryCount);
            const Values held = unitBlock(blockOfStage(s), lengthOf(s));
            if (!inWindow<panels::AdaptivePanel>(w.btnFilterConfig[s], [&](panels::AdaptivePanel& a) {
                    withMemory(a.btnStore, QString::fromStdString(name));
                }))
                fault("the stage's window did not open");
            const std::filesystem::path cof = dir / (name + ".cof");
            if (!std::filesystem::is_regular_file(cof))
                fault("no " + name + ".cof stored");
            else if (const auto stored = maintest::blockOf(testsupport::readFile(cof), s); stored != held)
                fault("the memory stored " + (stored ? whose(*stored) : std::string("no block")) + ", not what the unit runs, " +
                      whose(held));
            cofs.push_back({name, typeOf(s), lengthOf(s), acc.bandwidth, held});
            meet("memory " + name, held);
            P[si] = Filter{typeOf(s), lengthOf(s), held, stereo() && s >= 4};
            break;
        }
        case Kind::RecallCof: {
            const std::vector<const CofMemory*> offered = cofsFor(s);
            const CofMemory mem = *offered[static_cast<std::size_t>(step.b) % offered.size()];
            if (!inWindow<panels::AdaptivePanel>(w.btnFilterConfig[s], [&](panels::AdaptivePanel& a) {
                    withMemory(a.btnRecall, QString::fromStdString(mem.name));
                }))
                fault("the stage's window did not open");
            // The record gives the stage its size and freezes it.
            acc.size(s, mem.type) = mem.length;
            acc.adapt[si] = false;
            // The refit cuts the recalled filter where the stage cannot hold it.
            lengthsBefore[si] = mem.length;
            W[si] = P[si] = Filter{mem.type, mem.length, mem.values, stereo() && s >= 4};
            dropped.erase(s);
            before.stepBlocks.insert(blockOfStage(s));
            if (m.StageAdapt[s] != 0)
                fault("the recalled stage is not frozen");
            break;
        }
        case Kind::StoreAsf: {
            const std::string name = "asf" + std::to_string(++memoryCount);
            const Solution held = unitSolution(s);
            if (!inWindow<panels::CtlASIF>(w.btnBroadbandConfig[s], [&](panels::CtlASIF& a) {
                    withMemory(a.btnStore, QString::fromStdString(name));
                }))
                fault("the ASIF window did not open");
            if (!std::filesystem::is_regular_file(dir / (name + ".asf")))
                fault("no " + name + ".asf stored");
            asfs.push_back({name, acc.bandwidth, held});
            meetSolution("memory " + name, held);
            break;
        }
        case Kind::RecallAsf:
        case Kind::RecallPrevious: {
            const bool backup = step.kind == Kind::RecallPrevious;
            const std::string name = backup ? backups()[static_cast<std::size_t>(step.b) % backups().size()]
                                            : asfs[static_cast<std::size_t>(step.b) % asfs.size()].name;
            const AsfFile file = asfFile(name);
            if (!inWindow<panels::CtlASIF>(w.btnBroadbandConfig[s], [&](panels::CtlASIF& a) {
                    withMemory(a.btnRecall, QString::fromStdString(name));
                }))
                fault("the ASIF window did not open");
            meetSolution("the recalled " + name + ".asf", file.values);
            recallSolution(s, file);
            break;
        }
        case Kind::StandAloneStore:
            onModal<master::AuxCtl>([](master::AuxCtl& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); });
            w.mnuMemorySelect[0]->trigger();
            break;
        case Kind::Save:
            saveSetup(w, QString::fromStdString(setupName(step.b)));
            break;
        case Kind::Open:
            openSetup(w, QString::fromStdString(setupName(step.b)));
            takeFile(savedFiles.at(step.b), "the saved " + setupName(step.b));
            recallOwed.clear();
            break;
        case Kind::New:
            w.mnuNew->trigger();
            takeFile(factory, "the factory file");
            recallOwed.clear();
            break;
        case Kind::ExitAndStart:
            w.mnuExit->trigger();
            if (!w.unloaded())
                fault("the exit did not end the program");
            recallOwed.clear();
            break;
        case Kind::Disconnect: w.mnuDisconnect->trigger(); break;
        case Kind::Connect: w.mnuConnect->trigger(); break;
        case Kind::SwitchOff:
            unit->setSwitchedOff(true);
            power = Power::Off;
            unitAnswers = false;
            useFastClock();
            break;
        case Kind::SwitchOn:
            unit->clearFaults();
            unit->setSwitchedOff(false);
            power = Power::On;
            silenceKnown = false;
            unitAnswers = true;
            device::setPort(nullptr);
            // A unit known silent is heard again at the next poll it answers.
            if (connected())
                tickUntil([] { return !device::UnitSilent(); }, "the unit heard again");
            break;
        case Kind::Silence:
            unit->injectFault(unitsim::silentForever());
            power = Power::Silent;
            unitAnswers = false;
            // Polls 50 ms of the link's clock apart: two unanswered seconds make it known silent.
            device::setPort(&steppedClock);
            for (int i = 0; i < 100 && connected() && !device::UnitSilent(); ++i) {
                tick();
                steppedClock.step(5);
            }
            silenceKnown = device::UnitSilent();
            if (!silenceKnown)
                fault("the unit is not known silent after five seconds of polls");
            // The tries' waits pass quickly from now on.
            useFastClock();
            break;
        }
        if (step.kind != Kind::ExitAndStart)
            settle();

        // The saves: the file against the unit as it is now (nothing learns meanwhile).
        if (step.kind == Kind::Save) {
            checkSaved(dir / setupName(step.b), answeredBefore, "File > Save");
            if (lastSave)
                savedFiles[step.b] = *lastSave;
        }
        if (step.kind == Kind::ExitAndStart) {
            // The exit saved with the program as it stood; the check needs its windows' values,
            // so it reads the file before the next start replaces them.
            checkSaved(settings::settingsFilePath(), answeredBefore, "the exit");
            const std::optional<FileHolds> exitFile = lastSave;
            restart();
            if (exitFile)
                takeFile(*exitFile, "the exit's file");
        }
        if (step.kind == Kind::Save && answeredBefore) {
            for (int st = 1; st <= 6; ++st)
                if (inUse(st))
                    P[static_cast<std::size_t>(st)] = W[static_cast<std::size_t>(st)];
            for (int k = 1; k <= 2; ++k)
                if (slotInUse(k))
                    Q[static_cast<std::size_t>(k)] = V[static_cast<std::size_t>(k)];
        }

        const std::vector<std::string> frames = received();
        if (silentBefore)
            for (const std::string& f : frames)
                if (f.rfind("91:", 0) == 0 || f.rfind("124:", 0) == 0) {
                    fault("a read (" + f + ") beside a unit known silent");
                    break;
                }
        if (std::getenv("BRIMVALEX_SEQUENCE_TRACE") != nullptr)
            dumpFrames(step, frames);
        afterStep(step, frames, countBefore, modeBefore);
        if (std::getenv("BRIMVALEX_SEQUENCE_TRACE") != nullptr)
            dumpAccount();
        return report("step " + std::to_string(done.size()) + " (" + describe(step) + ")");
    }
};

} // namespace menustest::kept
