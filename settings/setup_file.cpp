/*
 * Saves, loads and maps the setup file through one layout walk. setupFileLayout hands each model
 * field, in file order, to an IO object that writes it (SetupWriter), reads it (SetupReader) or
 * lists it as a line (SetupLineMapper). A load reads into a fresh model built from defaults, so a
 * file that ends early leaves defaults instead of the previous setup. The fresh model replaces the
 * caller's only after the whole walk succeeds. A save builds the text in memory and writes it
 * atomically. Around these sit the coefficient-block hooks, the keeping of unreadable files and
 * the held notices of files that ended early.
 */
#include "settings/setup_file.h"

#include "common/app_paths.h"
#include "common/files.h"
#include "common/message_box.h"
#include "common/strings.h"
#include "settings/adaptive_coefs.h"
#include "settings/asif_settings.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/noise_params.h"
#include "settings/stage_use.h"
#include "settings/value_stream.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace settings {

// The short LoadSetupFile overload passes this as loadingSetup; a non-zero value makes the reader
// keep the description already in memory.
int16_t LoadingSetup = 0;

namespace {

// ---- The layout ----------------------------------------------------------------------------
// One description of the file drives the writer, the reader and the line map, so that they
// cannot drift apart.

enum class Rule {
    // Read from the file and stored into the model.
    Taken,
    Dropped,        // written from the model (or 0 / ""), read as text and thrown away
    ModelId,        // line 1
    Description,    // line 2: taken unless the load keeps the description in memory (New)
    Protect,        // line 3: read as an Integer and thrown away
    PrefComPort,    // the four preferences: taken only when the load applies them
    PrefBaudIndex,
    PrefLevelMode,  // written as 256 x (mode And 1)
    PrefFolder,
};

// INT_MIN marks an absent index, so labelText prints "name", "name(i)" or "name(i,j)".
struct Label {
    const char* name;
    int i = INT_MIN;
    int j = INT_MIN;
};

using StageInts = PerStage<int16_t> ConfigModel::*;

// The member pointer selects one per-stage array of ConfigModel, so a single table serves the
// writer, the reader and the mapper alike.
struct NamedStageInts {
    const char* name;
    StageInts member;
};

// The order of these entries is the file's line order; reordering them moves lines in every file
// written and misreads every file already saved.
constexpr NamedStageInts kAdaptiveArrays[] = {
    {"OneChFilterSize", &ConfigModel::OneChFilterSize}, {"OneChMu", &ConfigModel::OneChMu},
    {"OneChPredSpan", &ConfigModel::OneChPredSpan},     {"OneChAutoNormalize", &ConfigModel::OneChAutoNormalize},
    {"OneChProcOutput", &ConfigModel::OneChProcOutput}, {"RcFilterSize", &ConfigModel::RcFilterSize},
    {"RcMu", &ConfigModel::RcMu},                       {"RcDelay", &ConfigModel::RcDelay},
    {"RcAutoNormalize", &ConfigModel::RcAutoNormalize}, {"RcProcOutput", &ConfigModel::RcProcOutput},
    {"RcDelayChannel", &ConfigModel::RcDelayChannel},
};

constexpr NamedStageInts kFixedFilterArrays[] = {
    {"LpfCutoff", &ConfigModel::LpfCutoff},           {"LpfLength", &ConfigModel::LpfLength},
    {"LpfAtten", &ConfigModel::LpfAtten},             {"HpfCutoff", &ConfigModel::HpfCutoff},
    {"HpfLength", &ConfigModel::HpfLength},           {"HpfAtten", &ConfigModel::HpfAtten},
    {"BpfUpperCutoff", &ConfigModel::BpfUpperCutoff}, {"BpfLowerCutoff", &ConfigModel::BpfLowerCutoff},
    {"BpfLength", &ConfigModel::BpfLength},           {"BpfAtten", &ConfigModel::BpfAtten},
    {"BsfUpperCutoff", &ConfigModel::BsfUpperCutoff}, {"BsfLowerCutoff", &ConfigModel::BsfLowerCutoff},
    {"BsfLength", &ConfigModel::BsfLength},           {"BsfAtten", &ConfigModel::BsfAtten},
    {"CombDelay", &ConfigModel::CombDelay},           {"CombLimit", &ConfigModel::CombLimit},
    {"CombDepth", &ConfigModel::CombDepth},           {"CombHarmonics", &ConfigModel::CombHarmonics},
    {"NotchFreq", &ConfigModel::NotchFreq},           {"NotchWidth", &ConfigModel::NotchWidth},
    {"NotchDepth", &ConfigModel::NotchDepth},         {"SlotFreq", &ConfigModel::SlotFreq},
    {"SlotWidth", &ConfigModel::SlotWidth},           {"SlotAtten", &ConfigModel::SlotAtten},
    {"SifLowerBin", &ConfigModel::SifLowerBin},       {"SifUpperBin", &ConfigModel::SifUpperBin},
};

constexpr NamedStageInts kStageTailArrays[] = {
    {"SifAverages", &ConfigModel::SifAverages},
    {"SifAnalyzerGain", &ConfigModel::SifAnalyzerGain},
    {"StageAdapt", &ConfigModel::StageAdapt},
    {"OneChAdaptCondition", &ConfigModel::OneChAdaptCondition},
    {"OneChThreshold", &ConfigModel::OneChThreshold},
    {"RcAdaptCondition", &ConfigModel::RcAdaptCondition},
    {"RcThreshold", &ConfigModel::RcThreshold},
};

using MultiBand = PerStageOf<int16_t, 1, 16> ConfigModel::*;
constexpr std::pair<const char*, MultiBand> kMultiBandArrays[] = {
    {"MNotchFreq", &ConfigModel::MNotchFreq},
    {"MNotchWidth", &ConfigModel::MNotchWidth},
    {"MSlotFreq", &ConfigModel::MSlotFreq},
    {"MSlotWidth", &ConfigModel::MSlotWidth},
};

// Each array of a list for stages from..to in turn.
template <class IO, std::size_t N>
void arraysForStages(IO& io, ConfigModel& m, const NamedStageInts (&arrays)[N], int from, int to, Rule rule)
{
    // The arrays form the outer loop. For stages 1..4, the four OneChFilterSize lines all come
    // before any OneChMu line.
    for (const auto& a : arrays)
        for (int s = from; s <= to; ++s)
            io.value(Label{a.name, s}, (m.*a.member)[s], rule);
}

// A curve or table row of one stage; a group the file holds whole or not at all.
template <class IO, class A>
void row(IO& io, const char* name, A& a, int s, long from, long to, Rule rule = Rule::Taken)
{
    // The group lets the reader tell a row the file ends inside from one it lacks entirely.
    io.beginGroup();
    for (long i = from; i <= to; ++i)
        io.value(Label{name, s, static_cast<int>(i)}, a(s, i), rule);
    io.endGroup(Label{name, s});
}

template <class IO>
void zeros(IO& io, int count)
{
    // Each placeholder line is written as 0 and skipped on reading, because its rule is Dropped.
    for (int k = 0; k < count; ++k) {
        int16_t zero = 0;
        io.value(Label{"0"}, zero, Rule::Dropped);
    }
}

// All values of one general stage (lines 4889 on hold stages 5 and 6 this way, then again).
template <class IO>
void stageRecord(IO& io, ConfigModel& m, int s, Rule rule)
{
    // Groups nest. Because endedInside keeps only the first note and the innermost group closes
    // first, a file ending inside a curve of this record is reported by that curve's label.
    io.beginGroup();
    io.value(Label{"StageType", s}, m.StageType[s], rule);
    io.value(Label{"StageActive", s}, m.StageActive[s], rule);
    arraysForStages(io, m, kAdaptiveArrays, s, s, rule);
    arraysForStages(io, m, kFixedFilterArrays, s, s, rule);
    zeros(io, 2);
    io.value(Label{"SifShape", s}, m.SifShape[s], rule);
    // Stage 5 and 6 records hold bands 1..16 in one row, while stages 1..4 split them into 1..12
    // and 13..16 further on.
    for (const auto& [name, member] : kMultiBandArrays)
        row(io, name, m.*member, s, 1, 16, rule);
    io.value(Label{"SifMode", s}, m.SifMode[s], rule);
    row(io, "SifCurve", m.SifCurve, s, 0, 512, rule);
    row(io, "HiResCurve", m.HiResCurve, s, 0, 512, rule);
    arraysForStages(io, m, kStageTailArrays, s, s, rule);
    io.endGroup(Label{"StageRecord", s});
}

// k = 0..3 of centre, Q, boost and active, then the input attenuator and the reference channel.
template <class IO>
void triParGroup(IO& io, ConfigModel& m, int s, Rule rule)
{
    // Each stage takes 4 bands of 4 values plus 2 more, which makes 18 lines.
    io.beginGroup();
    for (long k = 0; k <= 3; ++k) {
        io.value(Label{"TriParCenter", s, int(k)}, m.TriParCenter(s, k), rule);
        io.value(Label{"TriParQ", s, int(k)}, m.TriParQ(s, k), rule);
        io.value(Label{"TriParBoost", s, int(k)}, m.TriParBoost(s, k), rule);
        io.value(Label{"TriParActive", s, int(k)}, m.TriParActive(s, k), rule);
    }
    io.value(Label{"TriParInputAtten", s}, m.TriParInputAtten[s], rule);
    io.value(Label{"RefSecondChannel", s}, m.RefSecondChannel[s], rule);
    io.endGroup(Label{"TriPar", s});
}

template <class IO>
void lceGroup(IO& io, ConfigModel& m, int s, Rule rule)
{
    io.beginGroup();
    io.value(Label{"LceCompThresh", s}, m.LceCompThresh[s], rule);
    io.value(Label{"LceLimitThresh", s}, m.LceLimitThresh[s], rule);
    io.value(Label{"LceCompRatio", s}, m.LceCompRatio[s], rule);
    io.value(Label{"LceExpRatio", s}, m.LceExpRatio[s], rule);
    io.value(Label{"LceAttack", s}, m.LceAttack[s], rule);
    io.value(Label{"LceRelease", s}, m.LceRelease[s], rule);
    io.endGroup(Label{"Lce", s});
}

template <class IO>
void fixedPartToStageRecords(IO& io, ConfigModel& m, std::string& modelId, int16_t& protect)
{
    // These first three lines are also all that ReadSetupFileHeader reads.
    io.value(Label{"ModelId"}, modelId, Rule::ModelId);
    io.value(Label{"SetupDescription"}, m.SetupDescription, Rule::Description);
    io.value(Label{"protect"}, protect, Rule::Protect);
    io.value(Label{"ComPort"}, m.ComPort, Rule::PrefComPort);
    io.value(Label{"BaudIndex"}, m.BaudIndex, Rule::PrefBaudIndex);
    io.value(Label{"LimiterThreshold"}, m.LimiterThreshold, Rule::Taken);
    auto& analyser = m.SpecSettings;
    io.value(Label{"averagesExp"}, analyser.averagesExp, Rule::Taken);
    io.value(Label{"traceSelect"}, analyser.traceSelect, Rule::Taken);
    io.value(Label{"trace1Gain"}, analyser.trace1Gain, Rule::Taken);
    io.value(Label{"trace2Gain"}, analyser.trace2Gain, Rule::Taken);
    io.value(Label{"trace1Source"}, analyser.trace1Source, Rule::Taken);
    io.value(Label{"trace2Source"}, analyser.trace2Source, Rule::Taken);
    // The pairs are walked in list order, which is file order; every member named must be an
    // int16_t per the value overloads.
    for (auto [name, member] : {std::pair{"NumFilters", &ConfigModel::NumFilters},
                                {"ChannelConfig", &ConfigModel::ChannelConfig},
                                {"BandwidthIndex", &ConfigModel::BandwidthIndex},
                                {"LimiterOn", &ConfigModel::LimiterOn},
                                {"LimiterLinked", &ConfigModel::LimiterLinked},
                                {"LimiterRelease", &ConfigModel::LimiterRelease},
                                {"AgcOn", &ConfigModel::AgcOn},
                                {"AgcLinked", &ConfigModel::AgcLinked},
                                {"AgcRelease", &ConfigModel::AgcRelease},
                                {"AgcMaxGain", &ConfigModel::AgcMaxGain},
                                {"InputHpfOn", &ConfigModel::InputHpfOn},
                                {"OutputHpfOn", &ConfigModel::OutputHpfOn},
                                {"AdaptEnabled", &ConfigModel::AdaptEnabled},
                                {"ProcEnabled", &ConfigModel::ProcEnabled}})
        io.value(Label{name}, m.*member, Rule::Taken);
    for (int s = 1; s <= 4; ++s)
        io.value(Label{"StageType", s}, m.StageType[s], Rule::Taken);
    for (int e = 1; e <= 2; ++e)
        io.value(Label{"EqType", e}, m.EqType[e], Rule::Taken);
    for (int s = 1; s <= 4; ++s)
        io.value(Label{"StageActive", s}, m.StageActive[s], Rule::Taken);
    for (int e = 1; e <= 2; ++e)
        io.value(Label{"EqActive", e}, m.EqActive[e], Rule::Taken);
    arraysForStages(io, m, kAdaptiveArrays, 1, 4, Rule::Taken);
    arraysForStages(io, m, kFixedFilterArrays, 1, 4, Rule::Taken);
    // Eight placeholder lines, written as 0 and skipped on reading.
    zeros(io, 8);
    for (int s = 1; s <= 4; ++s)
        io.value(Label{"SifShape", s}, m.SifShape[s], Rule::Taken);
    // Bands 1..12 of each multi-band array are stored here; bands 13..16 of the same rows follow
    // the tail arrays further down.
    for (const auto& [name, member] : kMultiBandArrays)
        for (int s = 1; s <= 4; ++s)
            row(io, name, m.*member, s, 1, 12);
    // BlockGraphicGains uses indices 9 and 10, not 1 and 2.
    for (int b = 9; b <= 10; ++b)
        row(io, "BlockGraphicGains", m.BlockGraphicGains, b, 0, 19);
    for (int s = 1; s <= 4; ++s)
        io.value(Label{"SifMode", s}, m.SifMode[s], Rule::Taken);
    for (int s = 1; s <= 4; ++s)
        row(io, "SifCurve", m.SifCurve, s, 0, 512);
    for (int e = 1; e <= 2; ++e)
        row(io, "SpectralCurve", m.SpectralCurve, e, 0, 128);
    for (int s = 1; s <= 4; ++s)
        row(io, "HiResCurve", m.HiResCurve, s, 0, 512);
    arraysForStages(io, m, kStageTailArrays, 1, 4, Rule::Taken);
    for (const auto& [name, member] : kMultiBandArrays)
        for (int s = 1; s <= 4; ++s)
            row(io, name, m.*member, s, 13, 16);
    stageRecord(io, m, 5, Rule::Taken);
    stageRecord(io, m, 6, Rule::Taken);
    // Places of a stage 7 and 8 that the unit never had.
    stageRecord(io, m, 5, Rule::Dropped);
    stageRecord(io, m, 6, Rule::Dropped);
}

template <class IO>
void fixedPartFromInputLevels(IO& io, ConfigModel& m)
{
    // InputLevelPos is written twice. The second pass is written from the model, then skipped on
    // reading, so the first copy is the one taken.
    for (int pass = 0; pass < 2; ++pass)
        for (long c = 0; c <= 1; ++c)
            io.value(Label{"InputLevelPos", int(c)}, m.InputLevelPos[c], pass ? Rule::Dropped : Rule::Taken);
    io.value(Label{"InputHpfCutoff"}, m.InputHpfCutoff, Rule::Taken);
    io.value(Label{"OutputHpfCutoff"}, m.OutputHpfCutoff, Rule::Taken);
    for (long k = 1; k <= 4; ++k)
        io.value(Label{"SpareSingles", int(k)}, m.SpareSingles[k], Rule::Taken);
    zeros(io, 4);
    // Only bit 0 of the mode survives the round trip. The writer stores 256 * (mode & 1), and the
    // reader takes (value / 256) & 1; a mode of 3 is written as 256 and read back as 1.
    io.value(Label{"LevelControlMode"}, m.LevelControlMode, Rule::PrefLevelMode);
    zeros(io, 2);
    for (int s = 1; s <= 6; ++s)
        row(io, "GraphicGains", m.GraphicGains, s, 0, 19);
    // Stages 5 and 6 appear again as dropped copies; the same pattern repeats for the TriPar and
    // Lce groups below.
    for (int s = 5; s <= 6; ++s)
        row(io, "GraphicGains", m.GraphicGains, s, 0, 19, Rule::Dropped);
    for (int s = 1; s <= 6; ++s)
        triParGroup(io, m, s, Rule::Taken);
    for (int s = 5; s <= 6; ++s)
        triParGroup(io, m, s, Rule::Dropped);
    for (int b = 9; b <= 10; ++b) {
        io.beginGroup();
        for (long k = 0; k <= 1; ++k) {
            io.value(Label{"BlockParCenter", b, int(k)}, m.BlockParCenter(b, k), Rule::Taken);
            io.value(Label{"BlockParQ", b, int(k)}, m.BlockParQ(b, k), Rule::Taken);
            io.value(Label{"BlockParBoost", b, int(k)}, m.BlockParBoost(b, k), Rule::Taken);
            io.value(Label{"BlockParActive", b, int(k)}, m.BlockParActive(b, k), Rule::Taken);
        }
        io.value(Label{"BlockParInputAtten", b}, m.BlockParInputAtten[b], Rule::Taken);
        io.endGroup(Label{"BlockPar", b});
    }
    io.value(Label{"averagerMode"}, m.SpecSettings.averagerMode, Rule::Taken);
    // Three empty-string lines, written and skipped.
    for (int k = 0; k < 3; ++k) {
        std::string empty;
        io.value(Label{"\"\""}, empty, Rule::Dropped);
    }
    for (int s = 1; s <= 6; ++s)
        lceGroup(io, m, s, Rule::Taken);
    for (int s = 5; s <= 6; ++s)
        lceGroup(io, m, s, Rule::Dropped);
    for (int b = 9; b <= 10; ++b) {
        io.beginGroup();
        io.value(Label{"BlockCompThresh", b}, m.BlockCompThresh[b], Rule::Taken);
        io.value(Label{"BlockLimitThresh", b}, m.BlockLimitThresh[b], Rule::Taken);
        io.value(Label{"BlockCompRatio", b}, m.BlockCompRatio[b], Rule::Taken);
        io.value(Label{"BlockExpRatio", b}, m.BlockExpRatio[b], Rule::Taken);
        io.value(Label{"BlockAttack", b}, m.BlockAttack[b], Rule::Taken);
        io.value(Label{"BlockRelease", b}, m.BlockRelease[b], Rule::Taken);
        io.endGroup(Label{"BlockCompressor", b});
    }
    io.value(Label{"ChannelSwap"}, m.ChannelSwap, Rule::Taken);
    io.value(Label{"WorkingFolder"}, m.WorkingFolder, Rule::PrefFolder);
    for (int k = 1; k <= 8; ++k)
        io.value(Label{"BlockAtten", k}, m.BlockAtten[k], Rule::Taken);
    for (int k = 1; k <= 8; ++k)
        io.value(Label{"BlockOutputGain", k}, m.BlockOutputGain[k], Rule::Taken);
    // Each custom curve row holds 461 values, indices 0 through 460.
    for (int s = 1; s <= 6; ++s)
        row(io, "SifCustomCurve", m.SifCustomCurve, s, 0, 460);
}

template <class IO>
void variablePart(IO& io, ConfigModel& m)
{
    // The number of block lines depends on which adaptive stages are in use, so every line after
    // this point moves with the model.
    io.coefficientBlocks(m);
    for (int b = 1; b <= 2; ++b) {
        io.beginGroup();
        io.value(Label{"BbType", b}, m.BbType[b], Rule::Taken);
        io.value(Label{"BbActive", b}, m.BbActive[b], Rule::Taken);
        row(io, "NoiseEqReduction", m.NoiseEqReduction, b, 0, 19);
        // A noise record is taken only when all 27 of its lines are present.
        io.noiseParams(Label{"BroadbandParams", b}, m.BroadbandParams[b]);
        io.endGroup(Label{"Broadband", b});
    }
    for (int b = 1; b <= 2; ++b)
        io.asifSettings(Label{"Asif", b}, m.Asif[b]);
    for (int b = 1; b <= 2; ++b)
        row(io, "AsifCustomCurve", m.AsifCustomCurve, b, 0, 460);
}

template <class IO>
void setupFileLayout(IO& io, ConfigModel& m, std::string& modelId, int16_t& protect)
{
    // The three parts are always walked in this order; the variable part must come last because
    // its length varies.
    fixedPartToStageRecords(io, m, modelId, protect);
    fixedPartFromInputLevels(io, m);
    variablePart(io, m);
}

// "LpfCutoff(3)", "MNotchFreq(1,12)".
std::string labelText(Label l)
{
    std::string s = l.name;
    if (l.i != INT_MIN)
        s += "(" + std::to_string(l.i) + (l.j != INT_MIN ? "," + std::to_string(l.j) : "") + ")";
    return s;
}

// ---- Writer --------------------------------------------------------------------------------

using BlockSaver = std::function<bool(ValueWriter&, ConfigModel&)>;

class SetupWriter {
public:
    SetupWriter(ValueWriter& out, BlockSaver blocks) : out_(out), blocks_(std::move(blocks)) {}

    void value(Label, int16_t& v, Rule rule)
    {
        // Only PrefLevelMode is packed. Every other integer, the preferences included, is written
        // as it stands.
        out_.writeInteger(rule == Rule::PrefLevelMode ? static_cast<int16_t>(256 * (v & 1)) : v);
    }
    void value(Label, float& v, Rule) { out_.writeSingle(v); }
    void value(Label, std::string& v, Rule) { out_.writeString(v); }
    void beginGroup() {}
    void endGroup(Label) {}
    void noiseParams(Label, NoiseParams& rec) { WriteNoiseParams(out_, rec); }
    void asifSettings(Label, AsifSettings& rec) { WriteAsifSettings(out_, rec); }
    void coefficientBlocks(ConfigModel& m)
    {
        // The throw is caught by writeSetupFileWith, which turns it into a false return.
        if (!blocks_(out_, m))
            throw std::runtime_error("the coefficient blocks could not be written");
    }

private:
    ValueWriter& out_;
    BlockSaver blocks_;
};

// ---- Reader --------------------------------------------------------------------------------

// Before every value the reader looks for the end of the file: a value past it is not read and
// keeps what the model held. A record, curve or group of lines that the file ends inside is
// noted, so that the load can say where the file ended; a noise or ASIF record is taken only
// when the file holds all of it.
class SetupReader {
public:
    SetupReader(ValueReader& in, bool applyPrefs, bool keepDescription, PendingFiles& backups)
        : in_(in), applyPrefs_(applyPrefs), keepDescription_(keepDescription), backups_(backups)
    {
    }

    void value(Label, int16_t& v, Rule rule)
    {
        // Dropped and preference lines still count as read when present, so group sizes match the
        // layout.
        if (!take())
            return;
        if (rule == Rule::Dropped) {
            in_.skipValue();
            return;
        }
        // Any exception from the reader leaves the walk and is caught in LoadSetupFile, which then
        // fails the load without touching the model.
        const int16_t read = in_.readInteger();
        switch (rule) {
        case Rule::Taken: v = read; break;
        // Only the low four bits of the port are kept; a stored 17 becomes 1.
        case Rule::PrefComPort: if (applyPrefs_) v = read & 15; break;
        case Rule::PrefBaudIndex: if (applyPrefs_) v = read; break;
        case Rule::PrefLevelMode: if (applyPrefs_) v = (read / 256) & 1; break;
        default: break;
        }
    }
    void value(Label, float& v, Rule rule)
    {
        if (!take())
            return;
        if (rule == Rule::Dropped)
            in_.skipValue();
        else
            v = in_.readSingle();
    }
    void value(Label, std::string& v, Rule rule)
    {
        if (!take())
            return;
        // The model id is never stored, since the writer always writes SetupModelId.
        if (rule == Rule::Dropped || rule == Rule::ModelId) {
            in_.skipValue();
            return;
        }
        std::string read = in_.readString();
        // A description or folder line that is not applied is read anyway, so the stream stays in
        // step.
        if (rule == Rule::Description && !keepDescription_)
            v = std::move(read);
        else if (rule == Rule::PrefFolder && applyPrefs_)
            v = std::move(read);  // kept also while absent; its users fall back to the data folder
    }
    // Saves the counters as they stand when the group opens; endGroup subtracts them to get the
    // group's own counts.
    void beginGroup() { groups_.push_back({visited_, read_}); }
    void endGroup(Label label)
    {
        const auto [visited, read] = groups_.back();
        groups_.pop_back();
        const long got = read_ - read;
        // A group the file lacks entirely (got 0) is taken as an older, shorter file and stays
        // silent. A SifCurve row of 513 values that stops after 100 is noted.
        if (got > 0 && got < visited_ - visited)
            endedInside(label, "the values it does not hold keep their defaults");
        // An ASIF backup holds the stage's custom curve too.
        if (std::string_view(label.name) == "AsifCustomCurve")
            asifCurveWhole_[static_cast<std::size_t>(label.i - 1)] = got == visited_ - visited;
    }
    void noiseParams(Label label, NoiseParams& rec)
    {
        // Reads into a copy, so a record the file ends inside leaves rec at its defaults.
        NoiseParams read = rec;
        if (record(label, ReadNoiseParams(in_, read), NoiseParamsLines))
            rec = read;
    }
    void asifSettings(Label label, AsifSettings& rec)
    {
        AsifSettings read = rec;
        const bool whole = record(label, ReadAsifSettings(in_, read), AsifSettingsLines);
        if (whole)
            rec = read;
        // Stored per stage for asifRecordsWhole, which also requires that stage's custom curve to
        // be whole.
        asifWhole_[static_cast<std::size_t>(label.i - 1)] = whole;
    }
    // By this point the stage types and counts have already been read from the file into the
    // model, so the block hook sees the same stages in use as the save did.
    void coefficientBlocks(ConfigModel& m) { setupCoefficientBlocks().load(in_, m, backups_); }

    // Whether each broadband stage's ASIF record and custom curve came whole from the file.
    std::array<bool, 2> asifRecordsWhole() const
    {
        return {asifWhole_[0] && asifCurveWhole_[0], asifWhole_[1] && asifCurveWhole_[1]};
    }
    // Where the file ended inside a record or curve, with what that left; empty when it did not.
    const std::string& endedInside() const { return endedInside_; }

private:
    // Counts the value; false when the file has ended before it.
    bool take()
    {
        // visited_ counts every value of the layout, even past the end, so the group arithmetic
        // compares against the layout's full size.
        ++visited_;
        if (in_.atEnd())
            return false;
        ++read_;
        return true;
    }
    bool record(Label label, long lines, long expected)
    {
        // The record's expected line count is added at once, because the record reader handles its
        // own lines.
        visited_ += expected;
        read_ += lines;
        if (lines > 0 && lines < expected)
            endedInside(label, "the stage keeps its defaults for it");
        // Zero lines returns false with no note, just as an absent group does.
        return lines == expected;
    }
    // The file ends at one place: the innermost record or curve around it names it.
    void endedInside(Label label, const char* left)
    {
        in_.markCutShort();
        // The file ends at one place, so only the first note is kept.
        if (endedInside_.empty())
            endedInside_ = labelText(label) + "; " + left;
    }

    ValueReader& in_;
    bool applyPrefs_;
    bool keepDescription_;
    PendingFiles& backups_;
    long visited_ = 0;  // values of the layout so far
    long read_ = 0;     // of them, those the file held
    // Each entry holds the visited_ and read_ counts at one open group, innermost last.
    std::vector<std::pair<long, long>> groups_;
    std::array<bool, 2> asifWhole_{};
    std::array<bool, 2> asifCurveWhole_{};
    std::string endedInside_;
};

// ---- Line map ------------------------------------------------------------------------------

class SetupLineMapper {
public:
    explicit SetupLineMapper(std::vector<SetupLine>& lines) : lines_(lines) {}

    // The kinds are 'I' integer, 'S' single, 'T' text, 'R' record line and 'C' coefficient line.
    void value(Label label, int16_t&, Rule rule) { add(label, rule, 'I'); }
    void value(Label label, float&, Rule rule) { add(label, rule, 'S'); }
    void value(Label label, std::string&, Rule rule) { add(label, rule, 'T'); }
    void beginGroup() {}
    void endGroup(Label) {}
    void noiseParams(Label label, NoiseParams& rec)
    {
        // The line count comes from actually writing the record, so the map follows
        // WriteNoiseParams if that changes.
        ValueWriter w;
        WriteNoiseParams(w, rec);
        record(label, w.lines());
    }
    void asifSettings(Label label, AsifSettings& rec)
    {
        ValueWriter w;
        WriteAsifSettings(w, rec);
        record(label, w.lines());
    }
    void coefficientBlocks(ConfigModel& m)
    {
        // The coefficient lines are counted by saving this model's blocks into a scratch writer.
        ValueWriter w;
        setupCoefficientBlocks().save(w, m);
        for (long k = 0; k < w.lines(); ++k)
            lines_.push_back({"Coefficients", 'C'});
    }

private:
    static std::string text(Label l) { return labelText(l); }
    void add(Label label, Rule rule, char kind)
    {
        // A line that is written but dropped on reading gets a "-" prefix.
        lines_.push_back({(rule == Rule::Dropped ? "-" : "") + text(label), kind});
    }
    void record(Label label, long count)
    {
        for (long k = 1; k <= count; ++k)
            lines_.push_back({text(label) + "[" + std::to_string(k) + "]", 'R'});
    }
    std::vector<SetupLine>& lines_;
};

// The whole file is built in memory. Any exception, including a failed block save, returns false
// and leaves out partly filled.
bool writeSetupFileWith(ValueWriter& out, ConfigModel& m, int16_t protect, const BlockSaver& blocks)
{
    try {
        SetupWriter writer(out, blocks);
        std::string modelId = SetupModelId;
        setupFileLayout(writer, m, modelId, protect);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Default coefficient blocks ------------------------------------------------------------

constexpr std::size_t kHeaderReadLimit = 1 << 20;

template <class F>
void forEachAdaptiveStageInUse(const ConfigModel& m, F f)
{
    // Stages 1..6 are checked in order. Save and load use this same test, so a load reads one
    // block for each stage the save wrote.
    for (int16_t s = 1; s <= 6; ++s)
        if (IsAdaptiveFilterType(m.StageType[s]) && IsStageInUse(s, m.NumFilters, m.ChannelConfig))
            f(s);
}

// Each block from what the model keeps for its stage.
bool saveBlocksFromModel(ValueWriter& out, ConfigModel& m)
{
    bool ok = true;
    // The write comes before && ok, so a failed stage does not stop the remaining stages from
    // being written.
    forEachAdaptiveStageInUse(m, [&](int16_t s) { ok = WriteKeptCoefficients(out, m, s) && ok; });
    return ok;
}

void loadBlocksIntoModel(ValueReader& in, ConfigModel& m, PendingFiles&)
{
    forEachAdaptiveStageInUse(m, [&](int16_t s) { ReadSetupCoefficientBlock(in, m, s); });
}

// Older, shorter files end between records and load without a word; one that ends inside a
// record, a curve or a coefficient block was cut, and the user should know what it lost.
void tellEndedEarly(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    common::MsgBox("The setup file \"" + name + "\" ends early.  The settings it does not hold whole are the defaults.",
                   common::vbOKOnly | common::vbExclamation, "Setup File Ends Early");
}

// The innermost live holder, or null. Each holder keeps the one it replaced in outer_, which makes
// a stack.
EndedEarlyNoticesHeld*& heldNotices()
{
    static EndedEarlyNoticesHeld* innermost = nullptr;
    return innermost;
}

bool saveSetupFileWith(ConfigModel& m, const std::string& path, int16_t protect, const BlockSaver& blocks,
                       std::string* why)
{
    // A save that cannot be made reports False and says why; the old file stays and the caller
    // (the shut-down among them) goes on. errno keeps the system's reason.
    std::error_code ec;
    std::string reason;
    try {
        // The quote replacement changes the caller's model itself, not a copy.
        common::ReplaceAll(m.SetupDescription, "\"", "'");
        ValueWriter out;
        if (!writeSetupFileWith(out, m, protect, blocks))
            reason = "the coefficient blocks could not be written";
        else if (common::writeFileAtomically(path, out.bytes(), ec))
            return true;
        else
            reason = ec.message();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    common::tellSaveFailed(path, reason);
    if (why)
        *why = reason;
    // EIO stands in when the failure carried no system error code.
    errno = ec ? ec.value() : EIO;
    return false;
}

// path + ".unreadable", ".unreadable.1", ".unreadable.2", ...
std::string unreadableName(const std::string& path, int n)
{
    // n = 0 gives path + ".unreadable", and n = 2 gives path + ".unreadable.2".
    return path + ".unreadable" + (n == 0 ? "" : "." + std::to_string(n));
}

// Moves path to path + ".unreadable", or the first of ".unreadable.1", ".unreadable.2", ... that
// is free: a file kept earlier is never replaced.
std::string keepUnderFreeName(const std::string& path, std::error_code& ec)
{
    ec.clear();
    for (int n = 0;; ++n) {
        const std::string kept = unreadableName(path, n);
        // With RENAME_NOREPLACE, a taken name fails with EEXIST and the loop tries the next n.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        // A folder that cannot promise not to replace: look first.
        if (errno == EINVAL || errno == ENOSYS) {
            std::error_code lookEc;
            if (std::filesystem::exists(std::filesystem::symlink_status(kept, lookEc)))
                continue;
            std::filesystem::rename(path, kept, ec);
            return ec ? std::string() : kept;
        }
        ec.assign(errno, std::generic_category());
        return {};
    }
}

bool writeAllTo(int fd, std::string_view bytes)
{
    // Partial writes advance the view. EINTR retries, and a write of 0 bytes counts as failure so
    // the loop cannot spin.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A link stays, so that the exit's save writes through it to the file the user linked: the
// target's bytes are copied to the first free ".unreadable" name beside the link. A copy that
// cannot be made whole is removed.
std::string keepCopyUnderFreeName(const std::string& path, std::error_code& ec)
{
    ec.clear();
    std::string bytes;
    // errno is cleared first, so a read failure that sets none is reported as EIO.
    errno = 0;
    if (!common::readWholeFile(path, bytes)) {
        ec.assign(errno != 0 ? errno : EIO, std::generic_category());
        return {};
    }
    for (int n = 0;; ++n) {
        const std::string kept = unreadableName(path, n);
        // O_EXCL never opens an existing file, so an earlier copy is skipped rather than
        // overwritten.
        const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            ec.assign(errno, std::generic_category());
            return {};
        }
        errno = 0;
        // why holds the first error, from the write or fsync. A close error is used only when
        // nothing failed before it.
        int why = writeAllTo(fd, bytes) && ::fsync(fd) == 0 ? 0 : (errno != 0 ? errno : EIO);
        if (::close(fd) != 0 && why == 0)
            why = errno;
        if (why == 0)
            return kept;
        ::unlink(kept.c_str());
        ec.assign(why, std::generic_category());
        return {};
    }
}

} // namespace

std::string settingsFilePath()
{
    return (common::programDataDir() / SettingsFileName).string();
}

std::string factoryDefaultsPath()
{
    return (common::programDataDir() / FactoryDefaultsFileName).string();
}

SetupCoefficientBlocks& setupCoefficientBlocks()
{
    // The hooks are created once and returned by reference, so other code can replace save, load
    // or unitSolutions.
    static SetupCoefficientBlocks blocks{saveBlocksFromModel, loadBlocksIntoModel};
    return blocks;
}

bool writeSetupFile(ValueWriter& out, ConfigModel& m, int16_t protect)
{
    return writeSetupFileWith(out, m, protect, setupCoefficientBlocks().save);
}

bool SaveSetupFile(ConfigModel& m, const std::string& path, int16_t protect, std::string* why)
{
    // When the optional unitSolutions hook is set, it runs before the blocks are saved.
    if (setupCoefficientBlocks().unitSolutions)
        setupCoefficientBlocks().unitSolutions(m);
    return saveSetupFileWith(m, path, protect, setupCoefficientBlocks().save, why);
}

bool SaveSetupFileFromModel(ConfigModel& m, const std::string& path, int16_t protect, std::string* why)
{
    // This save bypasses both the hooks and unitSolutions and writes blocks from what the model
    // keeps.
    return saveSetupFileWith(m, path, protect, saveBlocksFromModel, why);
}

bool SaveSetupFile(const std::string& path, int16_t protect)
{
    return SaveSetupFile(Model(), path, protect);
}

std::unique_ptr<ConfigModel> FreshModelFor(const ConfigModel& m, const config::DspLimits& limits, int16_t applyPrefs)
{
    auto fresh = std::make_unique<ConfigModel>();
    // The description and folder are copied before InitSettings runs.
    fresh->SetupDescription = m.SetupDescription;
    fresh->WorkingFolder = m.WorkingFolder;
    InitSettings(*fresh, limits);
    // When applyPrefs is 1, the file supplies the preferences. Otherwise the reader never sets
    // them, so the current ones are carried over.
    if (applyPrefs != 1) {
        fresh->ComPort = m.ComPort;
        fresh->BaudIndex = m.BaudIndex;
        fresh->LevelControlMode = m.LevelControlMode;
    }
    return fresh;
}

bool LoadSetupFile(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t applyPrefs,
                   int16_t loadingSetup, std::string* why)
{
    // Nothing of the previous setup leaks into a file that ends early.
    std::unique_ptr<ConfigModel> fresh = FreshModelFor(m, limits, applyPrefs);
    PendingFiles backups;
    std::array<bool, 2> asifWhole{};
    std::string endedInside;
    bool cutShort = false;
    std::string failure;
    try {
        std::string bytes;
        errno = 0;
        if (!common::readWholeFile(path, bytes)) {
            failure = errno != 0 ? std::generic_category().message(errno) : "it is not a file";
        } else {
            ValueReader in(std::move(bytes));
            // The reader applies preferences only for applyPrefs 1, and any non-zero loadingSetup
            // keeps the current description.
            SetupReader reader(in, applyPrefs == 1, loadingSetup != 0, backups);
            std::string modelId;
            int16_t protect = 0;
            setupFileLayout(reader, *fresh, modelId, protect);
            asifWhole = reader.asifRecordsWhole();
            endedInside = reader.endedInside();
            cutShort = in.cutShort();
        }
    } catch (const std::exception& e) {
        // A format error names the line where the read stopped.
        failure = e.what();
    }
    // On any failure m is untouched and no backups are written.
    if (!failure.empty()) {
        // Every caller's user may look here; the caller's box tells what the load meant.
        std::cerr << "brimvalex: " << path << " could not be read: " << failure << '\n';
        if (why)
            *why = failure;
        return false;
    }
    // Only a setup that loaded whole leaves backups. Best effort: a backup that cannot be
    // written does not fail the load.
    for (const PendingFile& backup : backups)
        writeFileReplacing(backup.path, backup.bytes);
    SavePreviousAsifSettings(*fresh, fresh->ChannelConfig, fresh->WorkingFolder, asifWhole);
    ValidateSettings(*fresh);
    // The loaded model replaces the caller's only here, after validation.
    m = std::move(*fresh);
    if (!endedInside.empty())
        std::cerr << "brimvalex: " << path << " ends inside " << endedInside << '\n';
    // The cut-short flag is set by the reader's notes and by the record readers' markCutShort.
    if (cutShort)
        EndedEarlyNoticesHeld::tell(path);
    return true;
}

void EndedEarlyNoticesHeld::tell(const std::string& path)
{
    // While a holder exists the notice is queued on the innermost one; otherwise the box shows at
    // once.
    if (EndedEarlyNoticesHeld* held = heldNotices())
        held->paths_.push_back(path);
    else
        tellEndedEarly(path);
}

// The constructor makes this holder innermost. The destructor restores the outer one before
// showing, so an inner holder shows its own notices and never passes them out.
EndedEarlyNoticesHeld::EndedEarlyNoticesHeld() : outer_(std::exchange(heldNotices(), this)) {}

EndedEarlyNoticesHeld::~EndedEarlyNoticesHeld()
{
    heldNotices() = outer_;
    show();
}

void EndedEarlyNoticesHeld::show()
{
    // Taken first: a box's event loop may load again.
    const std::vector<std::string> paths = std::exchange(paths_, {});
    for (const std::string& path : paths)
        tellEndedEarly(path);
}

bool LoadSetupFile(const std::string& path, int16_t applyPrefs)
{
    return LoadSetupFile(Model(), config::Limits(), path, applyPrefs, LoadingSetup);
}

std::string KeepUnreadableSettingsFile(const std::string& path)
{
    std::error_code ec;
    // A missing file returns an empty string and prints nothing.
    if (!std::filesystem::exists(path, ec))
        return {};
    const std::string name = std::filesystem::path(path).filename().string();
    // A link is copied, so the link itself stays; a plain file is moved aside.
    const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
    const std::string kept = link ? keepCopyUnderFreeName(path, ec) : keepUnderFreeName(path, ec);
    const std::string told =
        ec ? name + " could not be read, nor kept (" + ec.message() + ").  The defaults are used."
           : name + " could not be read.  The defaults are used; the file is kept as " +
                 std::filesystem::path(kept).filename().string() + ".";
    std::cerr << "brimvalex: " << told << '\n';
    return told;
}

std::string LoadFailureLine(const std::string& why)
{
    if (why.empty())
        return {};
    std::string line = why;
    // Only an ASCII lower-case first letter is raised, and a final period is added: "no such file"
    // becomes "No such file.".
    if (line.front() >= 'a' && line.front() <= 'z')
        line.front() = static_cast<char>(line.front() - 'a' + 'A');
    if (line.back() != '.')
        line += '.';
    return line;
}

std::string ReasonLine(const std::string& why)
{
    return why.empty() ? std::string() : "\n" + LoadFailureLine(why);
}

bool ReadSetupFileHeader(const std::string& path, std::string& model, std::string& description, int16_t& protect)
{
    bool ok = true;
    try {
        // The header lies at the start; a large file that is no setup is not read whole.
        std::string bytes;
        // At most 1 MiB is read, as kHeaderReadLimit sets.
        if (!common::readWholeFile(path, bytes, kHeaderReadLimit))
            return false;
        ValueReader in(std::move(bytes));
        if (!in.atEnd())
            model = in.readString();
        if (!in.atEnd())
            description = in.readString();
        if (!in.atEnd())
            protect = in.readInteger();
    } catch (const std::exception&) {
        ok = false;
    }
    // The protect value is masked even when the read failed, so a stored 3 gives 1.
    protect &= 1;
    return ok;
}

bool IsKnownSetupModel(const std::string& model)
{
    // The match is exact and case-sensitive.
    return model == "TARV2+" || model == "TARV" || model == "LORN" || model == "QOLX";
}

std::vector<SetupLine> setupFileLineMap(ConfigModel& m)
{
    std::vector<SetupLine> lines;
    SetupLineMapper mapper(lines);
    std::string modelId = SetupModelId;
    int16_t protect = 0;
    // The map reflects this model's contents, so its record and coefficient line counts match what
    // a save of the same model would write.
    setupFileLayout(mapper, m, modelId, protect);
    return lines;
}

} // namespace settings
