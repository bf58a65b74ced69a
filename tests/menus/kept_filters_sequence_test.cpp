// Seeded random sequences of user steps on the harness of kept_filters_harness.h: any order of
// mode and count changes, bandwidths, type changes, Adapt, learning, clears, memories, saves,
// Open, New, exit and start, Disconnect, Connect and a unit switched off for a while keeps what
// the unit learned. A failure prints its seed and steps; the first failing step ends the run.
//
// The fixed seeds run in this test's own entry. BRIMVALEX_SEQUENCE_SEEDS runs more: a count
// ("40": seeds 1000 to 1039) or a list with commas ("17,23,": those seeds only).
#include "kept_filters_harness.h"

#include <cstdlib>
#include <random>

namespace menustest::kept {
namespace {

constexpr int kStepsPerSequence = 32;
const std::vector<uint64_t> kFixedSeeds = [] {
    std::vector<uint64_t> v;
    for (uint64_t s = 1; s <= 20; ++s)
        v.push_back(s);
    return v;
}();

std::vector<uint64_t> seedsToRun()
{
    const char* env = std::getenv("BRIMVALEX_SEQUENCE_SEEDS");
    if (env == nullptr || *env == '\0')
        return kFixedSeeds;
    const std::string text(env);
    std::vector<uint64_t> out;
    if (text.find(',') != std::string::npos) {
        std::stringstream in(text);
        std::string item;
        while (std::getline(in, item, ','))
            if (!item.empty())
                out.push_back(std::stoull(item));
        return out;
    }
    out = kFixedSeeds;
    for (uint64_t i = 0; i < std::stoull(text); ++i)
        out.push_back(1000 + i);
    return out;
}

struct Weighted {
    Kind kind;
    int weight;
    int lo, hi;  // the range of the step's argument
    int choices = 1;  // of its second argument: 0 .. choices - 1
};

// Every user step that changes what a kept filter holds or where it runs.
const std::vector<Weighted> kSteps = {
    {Kind::Learn, 7, 0, 0},          {Kind::Mode, 3, 0, 2},           {Kind::Count, 3, 1, 6},
    {Kind::Bandwidth, 1, 0, 5},      {Kind::StageTypeAndBack, 1, 1, 6}, {Kind::OtherAdaptiveType, 1, 1, 6},
    {Kind::SlotTypeAndBack, 1, 1, 2}, {Kind::StageAdapt, 5, 1, 6},    {Kind::AdaptEnabled, 1, 0, 0},
    {Kind::SlotAdapt, 3, 1, 2},      {Kind::SlotRate, 1, 1, 2},       {Kind::StageClear, 2, 1, 6},
    {Kind::SlotClear, 2, 1, 2},      {Kind::ClearAll, 1, 0, 0},       {Kind::Taps, 1, 1, 6, 6},
    {Kind::AdjustMaximum, 1, 1, 6, 8}, {Kind::StoreCof, 2, 1, 6},     {Kind::RecallCof, 2, 1, 6, 4},
    {Kind::StoreAsf, 1, 1, 2},       {Kind::RecallAsf, 2, 1, 2, 4},   {Kind::RecallPrevious, 1, 1, 2, 4},
    {Kind::StandAloneStore, 1, 0, 0}, {Kind::Save, 2, 0, 0, 2},       {Kind::Open, 1, 0, 0, 2},
    {Kind::New, 1, 0, 0},            {Kind::ExitAndStart, 1, 0, 0},   {Kind::Disconnect, 1, 0, 0},
    {Kind::Connect, 3, 0, 0},        {Kind::SwitchOff, 1, 0, 0},      {Kind::SwitchOn, 3, 0, 0},
    {Kind::Silence, 1, 0, 0},
};

class KeptFilterSequence : public Harness {
protected:
    Step randomStep(std::mt19937_64& rng) const
    {
        int total = 0;
        for (const Weighted& w : kSteps)
            total += w.weight;
        for (int attempt = 0; attempt < 50; ++attempt) {
            int r = std::uniform_int_distribution<int>(0, total - 1)(rng);
            const Weighted* chosen = &kSteps.front();
            for (const Weighted& w : kSteps) {
                if (r < w.weight) {
                    chosen = &w;
                    break;
                }
                r -= w.weight;
            }
            const int a = std::uniform_int_distribution<int>(chosen->lo, chosen->hi)(rng);
            const Step step{chosen->kind, a, std::uniform_int_distribution<int>(0, chosen->choices - 1)(rng)};
            if (applicable(step))
                return step;
        }
        return Step{Kind::Learn};
    }

    // One sequence on a fresh program and unit.
    void sequence(uint64_t s)
    {
        const SeededSetups setups = seededSetups(s);
        std::mt19937_64 rng = setups.rng;
        begin(setups.setup, setups.factory);
        if (HasFatalFailure())
            return;
        for (int i = 0; i < kStepsPerSequence; ++i) {
            const Step step = randomStep(rng);
            if (step.kind == Kind::Learn && !applicable(step))
                continue;
            if (!run(step))
                return;
        }
    }
};

TEST_F(KeptFilterSequence, SeededStepsKeepWhatTheUnitLearned)
{
    const std::vector<uint64_t> seeds = seedsToRun();
    ASSERT_FALSE(seeds.empty());
    bool first = true;
    for (uint64_t s : seeds) {
        SCOPED_TRACE("seed " + std::to_string(s));
        if (!first) {
            // A fresh program, unit and folder for every seed.
            windows.reset();
            services.reset();
            window.reset();
            device::setPort(nullptr);
            freshProgramState();
            namespace fs = std::filesystem;
            for (const auto& entry : fs::directory_iterator(dir.path()))
                fs::remove_all(entry.path());
            resetAccount();
        }
        first = false;
        sequence(s);
    }
}

} // namespace
} // namespace menustest::kept
