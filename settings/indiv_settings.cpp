#include "settings/indiv_settings.h"

#include "common/files.h"
#include "common/message_box.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/noise_params.h"
#include "settings/value_stream.h"
#include "settings/working_folder.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace settings {

namespace {

bool isKnownType(int16_t type) { return type >= istSpectralGraphicEq && type <= istAsifCustomCurve; }

BusyPointerSink& busyPointerSink()
{
    static BusyPointerSink sink;
    return sink;
}

// The installed hourglass for the life of the object.
struct BusyPointer {
    BusyPointer() { show(true); }
    ~BusyPointer() { show(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    static void show(bool on)
    {
        if (busyPointerSink())
            busyPointerSink()(on);
    }
};

// An ASIF memory that ends right after its record (the automatic backup of older versions):
// the record is taken and the rest of the slot keeps its values.
struct EndAfterAsifRecord {};

// Visits the values of a kind's layout in file order; IO decides whether each is written or
// read. The adaptive kinds have layouts of their own and are not visited here.
template <class IO, class Model>
void visitLayout(IO& io, Model& m, int16_t type, int16_t slot, auto& asifRecord)
{
    const long s = slot;
    switch (type) {
    case istSpectralGraphicEq:
        for (long i = 0; i <= 114; ++i)
            io(m.SpectralCurve(s, i));
        break;
    case istGraphicEq20Band:
        for (long j = 0; j <= 19; ++j)
            io(m.BlockGraphicGains(s + 8, j));
        break;
    case istSpectralInverseFilter:
        io(m.SifMode[s]);
        io(m.BlockAtten[s]);
        io(m.SifShape[s]);
        io(m.SifLowerBin[s]);
        io(m.SifUpperBin[s]);
        io(m.BlockOutputGain[s]);
        for (long i = 0; i <= 512; ++i)
            io(m.SifCurve(s, i));
        for (long i = 0; i <= 460; ++i)
            io(m.SifCustomCurve(s, i));
        break;
    case istHiResGraphicEq:
        for (long i = 0; i <= 459; ++i)
            io(m.HiResCurve(s, i));
        break;
    case istGraphicFilter20Band:
        for (long j = 0; j <= 19; ++j)
            io(m.GraphicGains(s, j));
        break;
    case istSifCustomCurve:
        for (long i = 0; i <= 460; ++i)
            io(m.SifCustomCurve(s, i));
        break;
    case istNoiseEq20Band:
        for (long j = 0; j <= 19; ++j)
            io(m.NoiseEqReduction(s, j));
        io(m.BlockOutputGain[s + 6]);
        io.noise(m.BroadbandParams[s]);
        break;
    case istAutomaticSif:
        io.asif(asifRecord);
        io(m.BlockOutputGain[s + 6]);
        io(m.BlockAtten[s + 6]);
        for (long i = 0; i <= 459; ++i)
            io(m.AsifCustomCurve(s, i));
        break;
    case istAsifCustomCurve:
        for (long i = 0; i <= 459; ++i)
            io(m.AsifCustomCurve(s, i));
        break;
    default:
        throw std::logic_error("no plain layout for this kind");
    }
}

struct LayoutWriter {
    ValueWriter& file;
    void operator()(int16_t v) { file.writeInteger(v); }
    void operator()(float v) { file.writeSingle(v); }
    void noise(const NoiseParams& rec) { WriteNoiseParams(file, rec); }
    void asif(const AsifSettings& rec) { WriteAsifSettings(file, rec); }
};

// Plain values are required: a missing or bad line throws. The noise record must be whole too;
// the ASIF record takes what the file holds, and the plain values after it must follow.
struct LayoutReader {
    ValueReader& file;
    void operator()(int16_t& v) { v = file.readInteger(); }
    void operator()(float& v) { v = file.readSingle(); }
    void noise(NoiseParams& rec)
    {
        if (ReadNoiseParams(file, rec) != NoiseParamsLines) {
            file.markCutShort();
            throw ValueFormatError(file.line(), "the noise record is cut short");
        }
    }
    void asif(AsifSettings& rec)
    {
        const long first = file.line();
        ReadAsifSettings(file, rec);
        if (file.atEnd() && file.line() - first == AsifSettingsLines)
            throw EndAfterAsifRecord{};
    }
};

struct LayoutZeroer {
    void operator()(int16_t& v) { v = 0; }
    void operator()(float& v) { v = 0.0f; }
    void noise(NoiseParams&) {}
    void asif(AsifSettings&) {}
};

// Step before reading: the curves and gain tables start from an empty slot; a spectral
// inverse memory resets its operation and curve but keeps its amount, gain and custom curve.
void resetBeforeRead(ConfigModel& m, int16_t type, int16_t s)
{
    switch (type) {
    case istSpectralGraphicEq:
    case istGraphicEq20Band:
    case istHiResGraphicEq:
    case istGraphicFilter20Band: {
        LayoutZeroer zero;
        visitLayout(zero, m, type, s, m.AsifScratch);
        break;
    }
    case istSpectralInverseFilter:
        m.SifMode[s] = 0;
        m.SifShape[s] = 0;
        m.SifLowerBin[s] = 0;
        m.SifUpperBin[s] = 459;
        for (long i = 0; i <= 512; ++i)
            m.SifCurve(s, i) = 0.0f;
        break;
    default:
        break;
    }
}

std::filesystem::path defaultFolder(const ConfigModel& m)
{
    return WorkingFolderPath(m.WorkingFolder);
}

} // namespace

bool LoadAdaptiveMemory(ConfigModel& m, int16_t type, ValueReader& file, int16_t slot);
bool StoreAdaptiveMemory(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot);
bool StoreKeptAdaptiveMemory(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot);

std::string GetIndivSettingsFileExt(int16_t type)
{
    static const char* const ext[] = {".edf", ".tbg", ".sif", ".hrf", ".tbg", ".scc",
                                      ".neq", ".cof", ".cof", ".asf", ".acc"};
    if (!isKnownType(type)) {
        common::MsgBox("GetIndivSettingsFileExt: Unknown memory mode type", common::vbCritical);
        return "";
    }
    return ext[type];
}

int16_t GetIndivSettingsChannel(int16_t type, const CurrentSlots& slots)
{
    switch (type) {
    case istSpectralGraphicEq:
    case istGraphicEq20Band:
        return slots.eq;
    case istSpectralInverseFilter:
    case istHiResGraphicEq:
    case istGraphicFilter20Band:
    case istSifCustomCurve:
    case istReferenceCanceller:
    case istOneChannelAdaptive:
        return slots.stage;
    case istNoiseEq20Band:
    case istAutomaticSif:
    case istAsifCustomCurve:
        return slots.broadband;
    default:
        common::MsgBox("Unknown Individual Filter settings type.", common::vbCritical);
        return -1;
    }
}

bool StoreReadsUnit(int16_t type)
{
    return type == istReferenceCanceller || type == istOneChannelAdaptive || type == istAutomaticSif;
}

IndivReadbacks& indivReadbacks()
{
    static IndivReadbacks hooks{
        [](ConfigModel& m, int16_t) {
            m.AdaptiveCoefCount = 0;
            return true;
        },
        [](ConfigModel&, AsifSettings&, int16_t) { return true; },
    };
    return hooks;
}

bool LoadIndivSettings(ConfigModel& m, int16_t type, ValueReader& file, int16_t slot, std::string* why)
{
    if (!isKnownType(type)) {
        // Reading nothing is no success: the caller would take the slot as recalled.
        common::MsgBox("LoadIndivSettings: Unknown Individual Filter settings type.", common::vbCritical);
        return false;
    }
    try {
        if (type == istReferenceCanceller || type == istOneChannelAdaptive) {
            if (LoadAdaptiveMemory(m, type, file, slot))
                return true;
            if (why)
                *why = "it holds no whole adapted filter";
            return false;
        }
        resetBeforeRead(m, type, slot);
        LayoutReader reader{file};
        try {
            visitLayout(reader, m, type, slot, m.Asif[type == istAutomaticSif ? slot : 1]);
        } catch (const EndAfterAsifRecord&) {
            return true;
        }
        if (type == istGraphicEq20Band && m.ChannelConfig == cmStereoLinked)
            for (long j = 0; j <= 19; ++j)
                m.BlockGraphicGains(9, j) = m.BlockGraphicGains(10, j) = m.BlockGraphicGains(slot + 8, j);
        return true;
    } catch (const std::exception& e) {
        if (why)
            *why = e.what();
        return false;
    }
}

void WriteAsifMemory(ValueWriter& file, const ConfigModel& m, int16_t b, const AsifSettings& record)
{
    LayoutWriter writer{file};
    visitLayout(writer, m, istAutomaticSif, b, record);
}

namespace {

// The unit's part of a store: the adapted filter an adaptive or ASIF memory keeps. False when the
// unit did not give it.
bool readBackForStore(ConfigModel& m, int16_t type, int16_t slot)
{
    if (type == istReferenceCanceller || type == istOneChannelAdaptive)
        return indivReadbacks().adaptiveCoefs(m, slot) && m.AdaptiveCoefCount > 0;
    if (type == istAutomaticSif) {
        m.AsifScratch = m.Asif[slot];
        return indivReadbacks().asifSolution(m, m.AsifScratch, slot);
    }
    return true;
}

// The layout of a kind, from what readBackForStore fetched.
bool writeLayout(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot)
{
    if (type == istReferenceCanceller || type == istOneChannelAdaptive)
        return StoreAdaptiveMemory(m, type, file, slot);
    if (type == istAutomaticSif) {
        // A stored ASIF memory never adapts on recall, whatever the stage does now.
        m.AsifScratch.adaptOn = 0;
        WriteAsifMemory(file, m, slot, m.AsifScratch);
        return true;
    }
    LayoutWriter writer{file};
    const ConfigModel& cm = m;
    visitLayout(writer, cm, type, slot, m.AsifScratch);
    return true;
}

IndivStoreResult storeVals(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot)
{
    if (!isKnownType(type)) {
        common::MsgBox("StoreIndivSettingsVals:  Unknown Individual Filter settings type.", common::vbCritical);
        return IndivStoreResult::failed;
    }
    try {
        if (!readBackForStore(m, type, slot))
            return IndivStoreResult::noFilterFromUnit;
        return writeLayout(m, type, file, slot) ? IndivStoreResult::stored : IndivStoreResult::failed;
    } catch (const std::exception&) {
        return IndivStoreResult::failed;
    }
}

} // namespace

bool StoreIndivSettingsVals(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot)
{
    return storeVals(m, type, file, slot) == IndivStoreResult::stored;
}

namespace {

// Reads path into a copy of m; the reason of a failure in why.
std::unique_ptr<ConfigModel> readIndivFile(const ConfigModel& m, const std::string& path, int16_t type, int16_t slot,
                                           std::string& why)
{
    std::string bytes;
    errno = 0;
    if (!common::readWholeFile(path, bytes)) {
        why = errno != 0 ? std::generic_category().message(errno) : "it is not a file";
        return nullptr;
    }
    ValueReader file(std::move(bytes));
    auto copy = std::make_unique<ConfigModel>(m);
    if (LoadIndivSettings(*copy, type, file, slot, &why))
        return copy;
    if (file.cutShort())
        why = "it ends inside a record it holds";
    else if (why.empty())
        why = "it holds no settings of this kind of filter";
    return nullptr;
}

// Before the limits force the model's rate onto the record: what a memory holds of another
// bandwidth never reaches the unit. True when a learned solution was dropped.
bool matchToBandwidth(ConfigModel& m, int16_t type, int16_t slot)
{
    if (type == istNoiseEq20Band)
        MatchNoiseParamsToBandwidth(m.BroadbandParams[slot], m.BandwidthIndex);
    if (type != istAutomaticSif || !AsifLearnedAtOtherRate(m.Asif[slot], m))
        return false;
    ClearSolutionData(m.Asif[slot]);
    return true;
}

} // namespace

bool RecallIndivSettings(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t type,
                         const CurrentSlots& slots, std::string* why, bool* learnedCleared)
{
    const int16_t slot = GetIndivSettingsChannel(type, slots);
    if (slot < 0)
        return false;
    std::string failure;
    std::unique_ptr<ConfigModel> copy = readIndivFile(m, path, type, slot, failure);
    if (!copy) {
        // Every caller's user may look here; the caller's box tells what the recall meant.
        std::cerr << "brimvalex: " << path << " could not be read: " << failure << "; nothing is recalled\n";
        if (why)
            *why = failure;
        return false;
    }
    const bool cleared = matchToBandwidth(*copy, type, slot);
    // A file must never put an illegal value into the model or onto the wire. A recalled adaptive
    // filter keeps the size it was stored with as far as the unit could ever run it: the fit that
    // follows decides what it gets now.
    const bool adaptive = type == istReferenceCanceller || type == istOneChannelAdaptive;
    ValidateStageLimits(*copy, adaptive ? config::WithWholeBudget(limits, copy->ChannelConfig) : limits);
    m = *copy;
    if (learnedCleared)
        *learnedCleared = cleared;
    return true;
}

BusyPointerSink setBusyPointerSink(BusyPointerSink sink)
{
    return std::exchange(busyPointerSink(), std::move(sink));
}

bool RecallIndivSettings(const std::string& path, int16_t type, const CurrentSlots& slots)
{
    BusyPointer busy;
    return RecallIndivSettings(Model(), config::Limits(), path, type, slots);
}

IndivStoreResult StoreIndivMemory(ConfigModel& m, const config::DspLimits& limits, const std::string& path,
                                  int16_t type, const CurrentSlots& slots, std::string* why)
{
    const int16_t slot = GetIndivSettingsChannel(type, slots);
    if (slot < 0)
        return IndivStoreResult::failed;
    ValueWriter file;
    const IndivStoreResult stored = storeVals(m, type, file, slot);
    ValidateStageLimits(m, limits);
    if (stored != IndivStoreResult::stored)
        return stored;
    // A store that failed half-way leaves the old file as it was.
    return writeFileReplacing(path, file.bytes(), why) ? IndivStoreResult::stored : IndivStoreResult::failed;
}

bool StoreIndivSettings(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t type,
                        const CurrentSlots& slots)
{
    return StoreIndivMemory(m, limits, path, type, slots) == IndivStoreResult::stored;
}

bool StoreRecallBackup(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t type,
                       const CurrentSlots& slots, std::string* why)
{
    std::string failure;
    const IndivStoreResult result = StoreIndivMemory(m, limits, path, type, slots, &failure);
    if (result == IndivStoreResult::stored)
        return true;
    if (result == IndivStoreResult::noFilterFromUnit) {
        failure = NoFilterFromUnitText;
        // What the program holds of the stage's adapted state stands in for the unit's.
        const int16_t slot = GetIndivSettingsChannel(type, slots);
        ValueWriter file;
        bool held = false;
        if (type == istReferenceCanceller || type == istOneChannelAdaptive) {
            held = StoreKeptAdaptiveMemory(m, type, file, slot);
        } else if (type == istAutomaticSif) {
            m.AsifScratch = m.Asif[slot];
            m.AsifScratch.adaptOn = 0;
            WriteAsifMemory(file, m, slot, m.AsifScratch);
            held = true;
        }
        if (held && writeFileReplacing(path, file.bytes(), &failure))
            return true;
    }
    // An older backup would bring back another stage's or session's settings; one the user made
    // read-only is theirs to keep.
    std::error_code ec;
    if (!common::isWriteProtected(path))
        std::filesystem::remove(path, ec);
    if (why)
        *why = failure;
    return false;
}

bool StoreIndivSettings(const std::string& path, int16_t type, const CurrentSlots& slots)
{
    BusyPointer busy;
    return StoreIndivSettings(Model(), config::Limits(), path, type, slots);
}

bool SavePreviousIndivSettings(ConfigModel& m, const config::DspLimits& limits, int16_t type,
                               const CurrentSlots& slots)
{
    const std::string ext = GetIndivSettingsFileExt(type);
    if (ext.empty())
        return false;
    const std::filesystem::path path = defaultFolder(m) / (std::string(PreviousFilterSettingsName) + ext);
    return StoreIndivSettings(m, limits, path.string(), type, slots);
}

bool SavePreviousIndivSettings(int16_t type, const CurrentSlots& slots)
{
    BusyPointer busy;
    return SavePreviousIndivSettings(Model(), config::Limits(), type, slots);
}

} // namespace settings
