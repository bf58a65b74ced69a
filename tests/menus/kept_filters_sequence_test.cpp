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

template <class T> T pick(std::mt19937_64& rng, const std::vector<T>& from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

bool chance(std::mt19937_64& rng, int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

// Filters of one and of more DSP stages (1024 taps at 3.2 kHz, 480 at the widest bandwidth).
const std::vector<int16_t> kSizes = {200, 256, 304, 600, 1100, 2048};

StartFile randomSetup(std::mt19937_64& rng, uint64_t seed)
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

struct Weighted {
    Kind kind;
    int weight;
    int lo, hi;  // the range of the step's argument
};

const std::vector<Weighted> kSteps = {
    {Kind::Learn, 7, 0, 0},       {Kind::Mode, 3, 0, 2},          {Kind::Count, 3, 1, 6},
    {Kind::Bandwidth, 1, 0, 5},   {Kind::StageTypeAndBack, 1, 1, 6}, {Kind::SlotTypeAndBack, 1, 1, 2},
    {Kind::StageAdapt, 5, 1, 6},  {Kind::SlotAdapt, 3, 1, 2},      {Kind::SlotRate, 1, 1, 2},
    {Kind::SlotClear, 2, 1, 2},   {Kind::ClearAll, 1, 0, 0},       {Kind::StoreCof, 2, 1, 6},
    {Kind::RecallCof, 2, 1, 6},   {Kind::StoreAsf, 1, 1, 2},       {Kind::RecallAsf, 2, 1, 2},
    {Kind::Save, 2, 0, 0},        {Kind::Open, 1, 0, 0},           {Kind::New, 1, 0, 0},
    {Kind::ExitAndStart, 1, 0, 0}, {Kind::Disconnect, 1, 0, 0},    {Kind::Connect, 3, 0, 0},
    {Kind::SwitchOff, 1, 0, 0},   {Kind::SwitchOn, 3, 0, 0},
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
            const Step step{chosen->kind, std::uniform_int_distribution<int>(chosen->lo, chosen->hi)(rng)};
            if (applicable(step))
                return step;
        }
        return Step{Kind::Learn};
    }

    // One sequence on a fresh program and unit.
    void sequence(uint64_t s)
    {
        std::mt19937_64 rng(s);
        StartFile factorySetup = randomSetup(rng, s + 500);
        factorySetup.bandwidth = 0;
        const StartFile setup = randomSetup(rng, s);
        begin(setup, factorySetup);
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
