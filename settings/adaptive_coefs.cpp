/*
 * Writes and reads coefficient blocks (marker line, stage, count, values) and the six-line .cof
 * records that precede one, and keeps per stage in KeptCoefs the last whole filter the unit ran.
 * Reads store nothing on failure: ReadCoefficients fills locals first, and readRecord stores its
 * six lines only after the block has read. KeepCoefficients turns the shared buffer into a stage's
 * kept copy. The Drop, Request and Cut functions discard or trim that copy when the stage's filter
 * changes. HasKeptCoefficients checks that the copy still matches the stage's type and length
 * before WriteKeptCoefficients or ReadSetupCoefficientBlock rely on it.
 */
#include "settings/adaptive_coefs.h"

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace settings {

namespace {

bool writeBlock(ValueWriter& file, int16_t stage, std::span<const int32_t> coefs)
{
    file.writeString(CoefficientBlockMarker);
    file.writeInteger(stage);
    file.writeInteger(static_cast<int16_t>(coefs.size()));
    for (int32_t v : coefs)
        file.writeLong(v);
    return true;
}

} // namespace

bool WriteCoefficients(ValueWriter& file, int16_t stage, int16_t count, const AdaptiveCoefBuffer& coefs)
{
    // Clamping keeps the span inside the buffer; a count of -5 writes an empty block with count 0.
    const int16_t n = std::clamp<int16_t>(count, 0, AdaptiveCoefCapacity);
    return writeBlock(file, stage, std::span<const int32_t>(coefs.data(), static_cast<std::size_t>(n)));
}

bool ReadCoefficients(ValueReader& file, int16_t& stage, int16_t& count, AdaptiveCoefBuffer& coefs)
{
    CoefficientBlockExtent extent;
    return ReadCoefficients(file, stage, count, coefs, extent);
}

bool ReadCoefficients(ValueReader& file, int16_t& stage, int16_t& count, AdaptiveCoefBuffer& coefs,
                      CoefficientBlockExtent& extent)
{
    // Read into locals: a block that fails leaves stage, count and coefficients as they were.
    extent = {};
    int16_t readStage = stage;
    int lines = 0;
    std::vector<int32_t> values;
    try {
        if (!file.atEnd()) {
            ++lines;
            // A wrong marker fails only when more lines follow it; as the file's last line it is
            // taken as the start of a cut block.
            if (file.readString() != CoefficientBlockMarker && !file.atEnd())
                return false;
        }
        if (!file.atEnd()) {
            ++lines;
            readStage = file.readInteger();
        }
        if (!file.atEnd()) {
            ++lines;
            extent.declared = file.readInteger();
        }
        // The writer's limit, so that every block written reads back whole; more does not fit.
        if (extent.declared > AdaptiveCoefCapacity)
            return false;
        // A negative count becomes 0, so the loop reads no values and reserve gets a non-negative
        // size.
        extent.declared = std::max<int16_t>(extent.declared, 0);
        values.reserve(static_cast<std::size_t>(extent.declared));
        // The loop stops at the end of the file, leaving fewer values than declared.
        for (int i = 0; i < extent.declared && !file.atEnd(); ++i)
            values.push_back(file.readLong());
    } catch (const ValueFormatError&) {
        return false;
    }
    extent.values = static_cast<long>(values.size());
    // The clamped stage is written back even when the block then counts as none; 9 becomes 6 and 0
    // becomes 1.
    stage = std::clamp<int16_t>(readStage, 1, 6);
    // Only a whole block counts: missing values would be whatever the buffer held before.
    if (lines < 3 || extent.values < extent.declared) {
        extent.cut = lines > 0;
        if (extent.cut)
            file.markCutShort();
        count = 0;
        return true;
    }
    count = extent.declared;
    // Only the first count entries are overwritten; the rest of the buffer keeps its earlier
    // values.
    for (std::size_t i = 0; i < values.size(); ++i)
        coefs[static_cast<long>(i)] = values[i];
    return true;
}

bool WriteRefCancellerSettings(ValueWriter& file, const ConfigModel& m, int16_t stage)
{
    // The order of these six lines is the record format; ReadRefCancellerSettings lists its fields
    // in the same order.
    for (int16_t v : {m.RcFilterSize[stage], m.RcMu[stage], m.RcDelay[stage], m.RcAutoNormalize[stage],
                      m.RcProcOutput[stage], m.RcDelayChannel[stage]})
        file.writeInteger(v);
    return WriteCoefficients(file, stage, m.AdaptiveCoefCount, m.AdaptiveCoefs);
}

bool Write1ChAdaptiveSettings(ValueWriter& file, const ConfigModel& m, int16_t stage)
{
    // The sixth line is written as 0; Read1ChAdaptiveSettings reads it into a local that is then
    // dropped.
    for (int16_t v : {m.OneChFilterSize[stage], m.OneChMu[stage], m.OneChPredSpan[stage],
                      m.OneChAutoNormalize[stage], m.OneChProcOutput[stage], int16_t{0}})
        file.writeInteger(v);
    return WriteCoefficients(file, stage, m.AdaptiveCoefCount, m.AdaptiveCoefs);
}

namespace {

// The six lines of a record are stored only when the whole record, block included, reads.
bool readRecord(ValueReader& file, ConfigModel& m, std::initializer_list<int16_t*> fields)
{
    std::vector<int16_t> lines;
    try {
        // If the file ends partway through, fewer lines are read; the block read that follows then
        // finds the end and succeeds with count 0.
        for (std::size_t i = 0; i < fields.size() && !file.atEnd(); ++i)
            lines.push_back(file.readInteger());
    } catch (const ValueFormatError&) {
        return false;
    }
    // The block stores nothing when it fails.
    int16_t discarded = 0;
    if (!ReadCoefficients(file, discarded, m.AdaptiveCoefCount, m.AdaptiveCoefs))
        return false;
    // Lines are stored in field order, so a record the file cuts short sets only its first fields.
    auto field = fields.begin();
    for (int16_t v : lines)
        **field++ = v;
    return true;
}

} // namespace

bool ReadRefCancellerSettings(ValueReader& file, ConfigModel& m, int16_t stage)
{
    return readRecord(file, m, {&m.RcFilterSize[stage], &m.RcMu[stage], &m.RcDelay[stage], &m.RcAutoNormalize[stage],
                                &m.RcProcOutput[stage], &m.RcDelayChannel[stage]});
}

bool Read1ChAdaptiveSettings(ValueReader& file, ConfigModel& m, int16_t stage)
{
    int16_t reserved = 0;
    return readRecord(file, m, {&m.OneChFilterSize[stage], &m.OneChMu[stage], &m.OneChPredSpan[stage],
                                &m.OneChAutoNormalize[stage], &m.OneChProcOutput[stage], &reserved});
}

int16_t AdaptiveFilterLength(const ConfigModel& m, int16_t stage, int16_t type)
{
    // Any type other than ftRefCanceller takes the one-channel filter size.
    return type == ftRefCanceller ? m.RcFilterSize[stage] : m.OneChFilterSize[stage];
}

void KeepCoefficients(ConfigModel& m, int16_t stage, int16_t type)
{
    // The stage is a right-channel one in any mode other than mono when it is 4 or above.
    KeepCoefficients(m, stage, type, m.ChannelConfig != cmMono && stage >= 4);
}

void KeepCoefficients(ConfigModel& m, int16_t stage, int16_t type, bool right)
{
    const int16_t length = AdaptiveFilterLength(m, stage, type);
    const int16_t n = m.AdaptiveCoefCount;
    // The count must equal the filter length exactly; a length of 64 with a one-value placeholder
    // clears what was kept.
    if (n <= 0 || n > AdaptiveCoefCapacity || n != length) {
        m.KeptCoefs[stage] = KeptCoefficients{};
        return;
    }
    // What the unit ran is now what is kept.
    m.KeptCoefs[stage] =
        KeptCoefficients{type, length, std::vector<int32_t>(m.AdaptiveCoefs.begin(), m.AdaptiveCoefs.begin() + n), right};
}

void CutKeptCoefficients(ConfigModel& m, int16_t stage, int16_t lengthBefore)
{
    KeptCoefficients& kept = m.KeptCoefs[stage];
    const int16_t length = AdaptiveFilterLength(m, stage, kept.type);
    // Trimming happens only when the kept block had exactly the old length and the new length is
    // shorter but at least 1. For example, kept 128 with lengthBefore 128 and a new length of 64
    // keeps the first 64 values; a longer new length changes nothing.
    if (kept.values.empty() || kept.length != lengthBefore || length < 1 || length >= kept.length)
        return;
    kept.values.resize(static_cast<std::size_t>(length));
    kept.length = length;
}

namespace {

// A left stage's settings, its clear request among them, go to its right copy in Stereo Linked.
void dropLinkedCopy(ConfigModel& m, int16_t stage)
{
    // Left stages 1..3 have their right copies at stage + 3.
    if (m.ChannelConfig == cmStereoLinked && stage >= 1 && stage <= 3)
        m.KeptCoefs[stage + 3] = KeptCoefficients{};
}

} // namespace

void DropKeptCoefficients(ConfigModel& m, int16_t stage)
{
    m.KeptCoefs[stage] = KeptCoefficients{};
    dropLinkedCopy(m, stage);
}

void RequestAdaptiveClear(ConfigModel& m, int16_t stage)
{
    m.AdaptClearRequest[stage] = -1;
    DropKeptCoefficients(m, stage);
}

void RequestClearBeforeUpload(ConfigModel& m, int16_t stage)
{
    // Unlike RequestAdaptiveClear, the stage's own kept block stays.
    m.AdaptClearRequest[stage] = -1;
    dropLinkedCopy(m, stage);
}

bool HasKeptCoefficients(const ConfigModel& m, int16_t stage)
{
    // A new type or length gives the unit a new filter: what was kept belongs to the old one.
    const KeptCoefficients& kept = m.KeptCoefs[stage];
    // A change of stage type, or of filter size since the block was kept, makes this false.
    return !kept.values.empty() && kept.type == m.StageType[stage] &&
           kept.length == AdaptiveFilterLength(m, stage, kept.type) &&
           kept.values.size() == static_cast<std::size_t>(kept.length);
}

bool WriteKeptCoefficients(ValueWriter& file, const ConfigModel& m, int16_t stage)
{
    if (!HasKeptCoefficients(m, stage))
        return writeBlock(file, stage, {});
    return writeBlock(file, stage, m.KeptCoefs[stage].values);
}

SetupBlock ReadSetupCoefficientBlock(ValueReader& file, ConfigModel& m, int16_t stage)
{
    // The line is taken before reading, so errors name the block's first line.
    const long line = file.line();
    if (file.atEnd()) {
        // At the end of the file the buffer count is zeroed, so no earlier coefficients stand for
        // this stage.
        m.AdaptiveCoefCount = 0;
        return SetupBlock::none;
    }
    int16_t read = 0;
    CoefficientBlockExtent extent;
    if (!ReadCoefficients(file, read, m.AdaptiveCoefCount, m.AdaptiveCoefs, extent))
        throw ValueFormatError(line, "coefficient block expected");
    // A stage mismatch is checked only when the file goes on after the block.
    if (!file.atEnd() && read != stage)
        throw ValueFormatError(line, "coefficient block of stage " + std::to_string(read) + " in the place of stage " +
                                         std::to_string(stage));
    // This runs before the cut check: a cut block has count 0, so KeepCoefficients clears what was
    // kept for the stage.
    KeepCoefficients(m, stage, m.StageType[stage]);
    if (extent.cut) {
        std::cerr << "brimvalex: stage " << stage << ": the setup ends inside its coefficient block"
                  << (extent.declared > 0 ? ", after " + std::to_string(extent.values) + " of its " +
                                                std::to_string(extent.declared) + " values"
                                          : "")
                  << "; it counts as no block: no coefficients are kept and no backup is replaced\n";
        return SetupBlock::cut;
    }
    if (m.AdaptiveCoefCount <= 0)
        return SetupBlock::none;
    // A count that matches the stage's filter gives whole; any other count, such as a one-value
    // placeholder, gives other.
    return HasKeptCoefficients(m, stage) ? SetupBlock::whole : SetupBlock::other;
}

std::string PreviousCoefFileName(int16_t channelConfig, int16_t stage)
{
    std::string side;
    int number = stage;
    // In stereo modes, stages 4..6 are named Right 1..3. Stage 5 gives "Previous Right Filter 2
    // Settings.cof", while in mono it gives "Previous Filter 5 Settings.cof".
    if (channelConfig != cmMono) {
        side = stage <= 3 ? "Left " : "Right ";
        number = stage <= 3 ? stage : stage - 3;
    }
    return "Previous " + side + "Filter " + std::to_string(number) + " Settings.cof";
}

} // namespace settings
