// Named paths through the kept filters, each a fixed list of steps on the harness of
// kept_filters_harness.h: a Clear then a freeze, stereo round trips through Mono, what keeping
// costs on the line, and the ways a learned filter used to be lost.
#include "kept_filters_harness.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace menustest::kept {
namespace {

// Stage s an adaptive filter of the type and size given, adapting or frozen, with or without a
// block in the file.
StageSetup adaptive(int16_t type, int16_t size, bool adapting, bool kept)
{
    return StageSetup{type, size, adapting, kept};
}

const StageSetup oneCh256Adapting = adaptive(settings::ftOneChAdaptive, 256, true, false);

// Mono at 3.2 kHz, stage 1 a 1-channel filter of 256 taps adapting, slot 1 an adapting ASIF.
StartFile monoAsif(bool adapting = true)
{
    StartFile s;
    s.mode = settings::cmMono;
    s.count = 1;
    s.stages[1] = oneCh256Adapting;
    s.bbType[1] = settings::bbAsif;
    s.asifAdapting[1] = adapting;
    s.valueSeed = 11;
    return s;
}

// A stereo mode at 3.2 kHz, one stage a channel: 1-channel filters of 256 taps, adapting, the
// right one (stage 4) holding a block from the file when asked.
StartFile stereoPair(int16_t mode, bool rightKept = false)
{
    StartFile s;
    s.mode = mode;
    s.count = 1;
    s.stages[1] = oneCh256Adapting;
    s.stages[4] = oneCh256Adapting;
    s.stages[4].kept = rightKept;
    s.valueSeed = 23;
    return s;
}

const Step learn{Kind::Learn};
const Step save{Kind::Save};
const Step exitAndStart{Kind::ExitAndStart};
Step mode(int16_t m) { return Step{Kind::Mode, m}; }
Step count(int n) { return Step{Kind::Count, n}; }
Step stageAdapt(int s) { return Step{Kind::StageAdapt, s}; }
const Step slot1Adapt{Kind::SlotAdapt, 1};
const Step slot1Clear{Kind::SlotClear, 1};
const Step slot1Rate{Kind::SlotRate, 1};
const Step clearAll{Kind::ClearAll};
const Step disconnect{Kind::Disconnect};
const Step connect{Kind::Connect};
Step stageClear(int s) { return Step{Kind::StageClear, s}; }
Step saveAs(int file) { return Step{Kind::Save, 0, file}; }
Step open(int file) { return Step{Kind::Open, 0, file}; }

std::vector<Step> roundTrip(int16_t m, const std::vector<Step>& before, const std::vector<Step>& after)
{
    std::vector<Step> steps = before;
    steps.push_back(mode(settings::cmMono));
    steps.push_back(mode(m));
    steps.insert(steps.end(), after.begin(), after.end());
    return steps;
}

// Freezing a stereo pair: in Linked the right copy follows its left stage.
std::vector<Step> freezePair(int16_t m)
{
    if (m == settings::cmStereoLinked)
        return {stageAdapt(1)};
    return {stageAdapt(1), stageAdapt(4)};
}

std::vector<Step> concat(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Steps as a failed sequence prints them: "mode Stereo Linked, the unit learns, stage 1 Adapt, ...".
std::vector<Step> parseSteps(const std::string& text)
{
    static const std::map<std::string, Kind> plain = {
        {"the unit learns", Kind::Learn}, {"Save", Kind::Save},           {"exit and start", Kind::ExitAndStart},
        {"Disconnect", Kind::Disconnect}, {"Connect", Kind::Connect},     {"New", Kind::New},
        {"unit off", Kind::SwitchOff},    {"unit on", Kind::SwitchOn},    {"Clear All", Kind::ClearAll},
        {"mode Mono", Kind::Mode},        {"mode Stereo Linked", Kind::Mode}, {"mode Stereo Independent", Kind::Mode},
    };
    // "<what> N <verb>": the argument is the number.
    static const std::map<std::pair<std::string, std::string>, Kind> numbered = {
        {{"count", ""}, Kind::Count},           {{"bandwidth", ""}, Kind::Bandwidth},
        {{"stage", "Adapt"}, Kind::StageAdapt}, {{"stage", "Store"}, Kind::StoreCof},
        {{"stage", "Recall"}, Kind::RecallCof}, {{"stage", "type and back"}, Kind::StageTypeAndBack},
        {{"slot", "Adapt"}, Kind::SlotAdapt},   {{"slot", "Clear"}, Kind::SlotClear},
        {{"slot", "Store"}, Kind::StoreAsf},    {{"slot", "Recall"}, Kind::RecallAsf},
    };
    std::vector<Step> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(0, item.find_first_not_of(' '));
        if (const auto it = plain.find(item); it != plain.end()) {
            const int m = item == "mode Stereo Linked" ? settings::cmStereoLinked
                          : item == "mode Stereo Independent" ? settings::cmStereoIndependent
                                                              : settings::cmMono;
            out.push_back(Step{it->second, it->second == Kind::Mode ? m : 0});
            continue;
        }
        std::istringstream words(item);
        std::string what, verb;
        int n = 0;
        words >> what >> n;
        std::getline(words, verb);
        verb.erase(0, verb.find_first_not_of(' '));
        const auto it = numbered.find({what, verb});
        if (it == numbered.end())
            throw std::invalid_argument("no step \"" + item + "\"");
        out.push_back(Step{it->second, n});
    }
    return out;
}

struct Case {
    std::string name;
    StartFile setup;
    std::vector<Step> steps;
    std::optional<StartFile> factory;  // New's file; a fixed one when not given
};

// Stage 1 a 1-channel filter of 2048 taps (two DSP stages) that adapted and was frozen, stage 2
// a frozen 1-channel filter of 256 taps from the file, in Mono.
StartFile longFilterLearned()
{
    StartFile s;
    s.mode = settings::cmMono;
    s.count = 2;
    s.stages[1] = adaptive(settings::ftOneChAdaptive, 2048, true, false);
    s.stages[2] = adaptive(settings::ftOneChAdaptive, 256, false, true);
    s.valueSeed = 71;
    return s;
}

// Slot 2 an adapting ASIF in Stereo Independent, slot 1 a noise reducer: the only broadband
// backup a load writes is slot 2's.
StartFile rightAsif()
{
    StartFile s;
    s.mode = settings::cmStereoIndependent;
    s.count = 1;
    s.bbType[2] = settings::bbAsif;
    s.asifAdapting[2] = true;
    s.valueSeed = 81;
    return s;
}

// Both ASIFs adapting in Stereo Linked.
StartFile linkedAsifs()
{
    StartFile s;
    s.mode = settings::cmStereoLinked;
    s.count = 1;
    s.bbType[1] = s.bbType[2] = settings::bbAsif;
    s.asifAdapting[1] = s.asifAdapting[2] = true;
    s.valueSeed = 91;
    return s;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    const int16_t independent = settings::cmStereoIndependent;
    const int16_t linkedMode = settings::cmStereoLinked;

    // A Clear of an adapting ASIF, then a freeze: the unit keeps what it relearned, the exit
    // saves it, and the next start gives it back.
    for (const auto& [clearName, clear] : {std::pair{"window_clear", slot1Clear}, std::pair{"clear_all", clearAll}}) {
        const std::vector<Step> head{learn, clear, learn};
        out.push_back({std::string("clear_then_freeze_") + clearName + "_adapt_off", monoAsif(),
                       concat(head, {slot1Adapt, exitAndStart})});
        out.push_back({std::string("clear_then_freeze_") + clearName + "_rate_edit", monoAsif(),
                       concat(head, {slot1Rate, slot1Adapt, exitAndStart})});
        out.push_back({std::string("clear_then_freeze_") + clearName + "_adapt_off_then_mode", monoAsif(),
                       concat(head, {slot1Adapt, mode(independent), exitAndStart})});
    }

    // Stereo to Mono and back: block 2 and the files hold what the right stage learned.
    for (const auto& [modeName, m] : {std::pair{"independent", independent}, std::pair{"linked", linkedMode}}) {
        out.push_back({std::string("round_trip_") + modeName + "_adapting_then_save", stereoPair(m, true),
                       roundTrip(m, {learn}, {learn, save})});
        out.push_back({std::string("round_trip_") + modeName + "_frozen_then_exit_and_start", stereoPair(m, true),
                       roundTrip(m, concat({learn}, freezePair(m)), {exitAndStart, save})});
        out.push_back({std::string("round_trip_") + modeName + "_frozen_then_count", stereoPair(m, true),
                       roundTrip(m, concat({learn}, freezePair(m)), {count(2), save})});
    }

    // Costs on the line.
    out.push_back({"cost_connect_sends_a_frozen_solution_once", monoAsif(), {learn, slot1Adapt, disconnect, connect}});
    out.push_back({"cost_save_after_adaptation_sends_no_solution", monoAsif(), {learn, save}});
    {
        StartFile s = monoAsif();
        s.count = 2;
        s.stages[2] = oneCh256Adapting;
        out.push_back({"cost_silent_unit_one_box_no_reads", s,
                       {learn, stageAdapt(1), stageAdapt(2), slot1Adapt, Step{Kind::Silence}, mode(independent)}});
    }

    // The ways a learned filter was lost.
    out.push_back({"clear_then_adapt_off", monoAsif(), {learn, slot1Clear, learn, slot1Adapt, exitAndStart}});
    out.push_back({"right_stage_saved_from_its_file_block", stereoPair(independent, true),
                   {mode(settings::cmMono), mode(independent), learn, save, exitAndStart}});
    out.push_back({"frozen_right_stage_through_mono", stereoPair(independent),
                   {learn, stageAdapt(1), stageAdapt(4), mode(settings::cmMono), mode(independent), save}});
    out.push_back({"linked_right_copy_through_mono", stereoPair(linkedMode),
                   {learn, stageAdapt(1), mode(settings::cmMono), mode(linkedMode), save}});
    {
        StartFile s;
        s.count = 3;
        s.stages[2] = adaptive(settings::ftRefCanceller, 304, true, true);
        s.valueSeed = 41;
        out.push_back({"count_lowered_and_raised_offline", s,
                       {learn, stageAdapt(2), disconnect, count(1), count(3), connect, save}});
    }
    {
        StartFile s;
        s.count = 4;
        s.stages[1] = adaptive(settings::ftOneChAdaptive, 256, false, true);
        s.stages[4] = adaptive(settings::ftOneChAdaptive, 256, false, true);
        s.valueSeed = 51;
        out.push_back({"mono_to_linked_takes_no_mono_stage_4", s, {mode(linkedMode), save}});
    }
    {
        StartFile s;
        s.mode = linkedMode;
        s.count = 2;
        s.stages[2] = adaptive(settings::ftOneChAdaptive, 256, false, true);
        s.stages[5] = adaptive(settings::ftOneChAdaptive, 256, false, false);
        s.valueSeed = 61;
        // The pass while stage 2 is out of use empties blocks 3 and 4: the count gives both back.
        out.push_back({"linked_count_gives_the_copy_back", s, {count(1), disconnect, connect, count(2), save}});
    }
    out.push_back({"offline_asf_recall", monoAsif(),
                   {learn, Step{Kind::StoreAsf, 1}, learn, disconnect, Step{Kind::RecallAsf, 1}, connect, save}});
    {
        StartFile s = monoAsif(false);
        out.push_back({"frozen_solution_once_a_pass", s, {disconnect, connect}});
    }

    // A recall gives the unit its solution once, whether the record adapts or not: a stored
    // memory (it never adapts), the backup a load wrote of an adapting record, the backup a
    // recall wrote; online, and offline until Connect.
    {
        const Step slot2Store{Kind::StoreAsf, 2};
        const Step slot2Recall{Kind::RecallAsf, 2};
        const Step loadBackup{Kind::RecallPrevious, 2, 0};   // "Previous Broadband Right ..."
        const Step recallBackup{Kind::RecallPrevious, 2, 1}; // "Previous Filter Settings"
        out.push_back({"asf_recall_of_a_memory_on_an_adapting_slot", rightAsif(),
                       {learn, slot2Store, learn, slot2Recall, exitAndStart}});
        out.push_back({"asf_recall_of_an_adapting_record", rightAsif(),
                       {learn, save, learn, open(0), learn, loadBackup, learn, exitAndStart}});
        out.push_back({"asf_recall_of_an_adapting_record_offline", rightAsif(),
                       {learn, save, learn, open(0), learn, disconnect, loadBackup, connect, exitAndStart}});
        out.push_back({"asf_recall_of_the_recall_backup", rightAsif(),
                       {learn, slot2Store, learn, slot2Recall, learn, Step{Kind::SlotAdapt, 2}, learn, recallBackup,
                        exitAndStart}});
    }

    // What the user dropped offline (a Clear, Clear All, a new size, a new type and back, the
    // other adaptive type), then an offline pass or none: Connect reads nothing of it, and the
    // stage runs the new filter.
    {
        const std::vector<std::pair<std::string, Step>> drops = {
            {"clear", stageClear(1)},
            {"clear_all", clearAll},
            {"taps", Step{Kind::Taps, 1, 1}},
            {"type_and_back", Step{Kind::StageTypeAndBack, 1}},
            {"to_ref_canceller", Step{Kind::OtherAdaptiveType, 1}},
        };
        const std::vector<std::pair<std::string, std::vector<Step>>> passes = {
            {"mode_change", {mode(independent)}},
            {"adjust_maximum", {Step{Kind::AdjustMaximum, 2, 1}}},
            {"no_pass", {}},
        };
        out.push_back({"offline_clear_all_then_linked_then_connect", longFilterLearned(),
                       {learn, stageAdapt(1), disconnect, clearAll, mode(linkedMode), connect, save}});
        for (const auto& [dropName, drop] : drops)
            for (const auto& [passName, pass] : passes)
                out.push_back({"offline_" + dropName + "_then_" + passName + "_then_connect", longFilterLearned(),
                               concat(concat({learn, stageAdapt(1), disconnect, drop}, pass), {connect, save})});
    }

    // Right copies by the Linked copy rule when Linked is entered offline: a Mono stage 4 gives
    // nothing, a right copy had on the right keeps its own.
    {
        StartFile mono4;
        mono4.count = 4;
        mono4.stages[1] = oneCh256Adapting;
        mono4.stages[4] = oneCh256Adapting;
        mono4.valueSeed = 101;
        out.push_back({"offline_mono_to_linked", mono4,
                       {learn, stageAdapt(1), disconnect, mode(linkedMode), connect, save}});
        out.push_back({"offline_linked_to_mono_to_linked", stereoPair(linkedMode),
                       {learn, stageAdapt(1), disconnect, mode(settings::cmMono), mode(linkedMode), connect, save}});
        out.push_back({"linked_to_mono_offline_connect_then_linked", stereoPair(linkedMode),
                       {learn, stageAdapt(1), disconnect, mode(settings::cmMono), connect, mode(linkedMode), save}});
        out.push_back({"offline_independent_to_linked", stereoPair(independent),
                       {learn, stageAdapt(1), stageAdapt(4), disconnect, mode(linkedMode), connect, save}});
        // A Linked file whose right copy has no block of its own, loaded offline (New), then
        // Independent before any Connect: the right stage keeps its left's filter.
        StartFile linkedNoRight = stereoPair(linkedMode);
        linkedNoRight.stages[1] = adaptive(settings::ftOneChAdaptive, 256, false, true);
        linkedNoRight.stages[4] = adaptive(settings::ftOneChAdaptive, 256, false, false);
        linkedNoRight.valueSeed = 111;
        out.push_back({"linked_file_loaded_offline_then_independent", stereoPair(independent),
                       {disconnect, Step{Kind::New}, mode(independent), connect, save}, linkedNoRight});
    }

    // Sequences that lost a filter, as their seeds drew them before the sequence test drew
    // every step: a Clear All and a new Linked pair made offline (1423), a Linked file loaded
    // offline left for Independent (1625), Mono to Linked offline (1901), and a right stage
    // frozen before a pass into Linked, whose read the program keeps (7145).
    for (const auto& [seed, steps] : std::vector<std::pair<uint64_t, std::string>>{
             {1423, "mode Stereo Independent, Save, the unit learns, mode Mono, unit off, stage 1 Adapt, unit on, "
                    "Connect, count 2, stage 2 Adapt, stage 2 Adapt, exit and start, the unit learns, Disconnect, "
                    "stage 1 Adapt, slot 1 Clear, slot 1 Clear, Clear All, stage 2 Adapt, Save, mode Stereo Linked, "
                    "Connect"},
             {1625, "slot 1 Adapt, the unit learns, mode Stereo Linked, the unit learns, New, the unit learns, "
                    "Disconnect, Connect, stage 1 Adapt, the unit learns, count 4, exit and start, the unit learns, "
                    "count 3, the unit learns, New, Clear All, count 6, New, the unit learns, the unit learns, stage 1 "
                    "type and back, count 4, Clear All, the unit learns, mode Stereo Independent, mode Mono, "
                    "Disconnect, Clear All, New, mode Stereo Independent, Connect"},
             {1901, "count 4, slot 1 Adapt, the unit learns, the unit learns, Save, slot 2 Adapt, exit and start, slot "
                    "2 Clear, slot 2 Store, slot 1 Adapt, mode Stereo Linked, bandwidth 1, the unit learns, stage 1 "
                    "Adapt, count 6, mode Mono, the unit learns, count 5, stage 1 Adapt, Disconnect, mode Stereo "
                    "Linked, Connect"},
             {7145, "the unit learns, the unit learns, mode Stereo Independent, slot 2 Adapt, stage 4 Adapt, the unit "
                    "learns, mode Stereo Linked, slot 1 Store, slot 1 Recall, slot 1 Adapt, mode Stereo Independent, "
                    "slot 1 Recall, stage 1 Store, Disconnect, count 2, stage 2 Recall, count 3, slot 1 Recall, exit "
                    "and start"},
         }) {
        const SeededSetups setups = seededSetups(seed);
        out.push_back({"seed_" + std::to_string(seed), setups.setup, concat(parseSteps(steps), {save}), setups.factory});
    }

    // Slot 2 keeps what the right channel learned in Stereo Linked through a save, an edit of
    // slot 1 and the unlink.
    for (const bool saved : {true, false})
        for (const bool edited : {true, false}) {
            std::vector<Step> steps{learn, slot1Adapt};
            if (saved)
                steps.push_back(save);
            if (edited)
                steps.push_back(slot1Rate);
            steps.insert(steps.end(), {mode(independent), save, exitAndStart});
            out.push_back({std::string("linked_slot_2_") + (saved ? "saved" : "unsaved") + (edited ? "_slot_1_edited" : "") +
                               "_then_independent",
                           linkedAsifs(), steps});
        }
    return out;
}

class KeptFilterCase : public Harness, public ::testing::WithParamInterface<Case> {};

TEST_P(KeptFilterCase, KeepsWhatTheUnitLearned)
{
    const Case& c = GetParam();
    StartFile factorySetup;
    factorySetup.valueSeed = 99;
    begin(c.setup, c.factory.value_or(factorySetup));
    if (HasFatalFailure())
        return;
    for (const Step& step : c.steps)
        if (!run(step))
            break;
}

INSTANTIATE_TEST_SUITE_P(Paths, KeptFilterCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
} // namespace menustest::kept
