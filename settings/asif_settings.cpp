/*
 * Keeps the ASIF record of a broadband stage within the unit's ranges, builds its defaults, marks
 * it unsent, copies and compares its parts, fills its shaping curve, and moves it to and from text
 * files and the automatic backup. The limit, default and curve routines read bandwidth, sample
 * rate, channel configuration and custom curves from a ConfigModel, and each form without one
 * passes the process-wide model. Text writing and reading go field by field in one fixed order, so
 * each writer and its reader must change together. Reading goes through LenientReader, which stops
 * taking values at the end of the file and counts what it took.
 */
#include "settings/asif_settings.h"

#include "common/numeric.h"
#include "settings/config_model.h"
#include "settings/conversions.h"
#include "settings/indiv_settings.h"
#include "settings/value_stream.h"
#include "settings/working_folder.h"

#include <algorithm>
#include <cmath>

namespace settings {

// Stereo Linked (1) gives 2, while Mono (0) and Stereo Independent (2) give 1; any other code also
// gives 2.
int32_t AsifChannels(int16_t channelConfig) { return channelConfig != 0 && channelConfig != 2 ? 2 : 1; }

// adaptOn is the last parameter here, but in the record and in files it comes right after
// adaptRate. Only spare36 is zeroed; the other spare fields keep their contents.
void SetAsifParams(AsifSettings& rec, int32_t alwaysOne, int32_t nyquistHz, int32_t channels, float adaptRate,
                   int32_t operation, int32_t lowerHz, int32_t upperHz, int32_t autoGain, int32_t outputShape,
                   int32_t adaptOn)
{
    rec.alwaysOne = alwaysOne;
    rec.nyquistHz = nyquistHz;
    rec.channels = channels;
    rec.adaptRate = adaptRate;
    rec.operation = operation;
    rec.lowerHz = lowerHz;
    rec.upperHz = upperHz;
    rec.autoGain = autoGain;
    rec.outputShape = outputShape;
    rec.adaptOn = adaptOn;
    rec.spare36.fill(0);
}

namespace {

// ClampSingle lets a NaN through; a record must not carry one to the unit.
void clampFinite(float& v, float lo, float hi)
{
    // NaN fails every comparison, so it is replaced before clamping. For example, an adaptRate of
    // NaN becomes 0.0001.
    if (std::isnan(v))
        v = lo;
    common::ClampSingle(v, lo, hi);
}

} // namespace

void LimitAsifParams(AsifSettings& rec, const ConfigModel& m)
{
    // alwaysOne and nyquistHz are overwritten rather than clamped. After this call
    // AsifLearnedAtOtherRate reports false for the record, so any check for another rate has to
    // come first.
    rec.alwaysOne = 1;
    const int16_t bandwidth = static_cast<int16_t>(GetBandwidthHz(m.BandwidthIndex));
    rec.nyquistHz = AsifNyquistHz(m);
    common::ClampLong(rec.channels, 1, 2);
    clampFinite(rec.adaptRate, 0.0001f, 1.0f);
    common::ClampLong(rec.operation, 1, 2);
    // Both limits are brought into 0..bandwidth before the spacing check, so the check only sees
    // limits inside the band.
    common::ClampLong(rec.lowerHz, 0, bandwidth);
    common::ClampLong(rec.upperHz, 0, bandwidth);
    // The unit gets no band narrower than the window allows.
    if (rec.upperHz - rec.lowerHz < AsifLimitSpacing) {
        // With a bandwidth of 3200, limits 1000..1020 become 1000..1100. Limits 3150..3200 have no
        // room above, so they become 3100..3200. A bandwidth below 100 gives 0..bandwidth, which
        // is still narrower than the spacing.
        if (rec.lowerHz + AsifLimitSpacing <= bandwidth) {
            rec.upperHz = rec.lowerHz + AsifLimitSpacing;
        } else {
            rec.upperHz = bandwidth;
            rec.lowerHz = std::max<int32_t>(bandwidth - AsifLimitSpacing, 0);
        }
    }
    common::ClampLong(rec.autoGain, 0, 1);
    common::ClampLong(rec.outputShape, 0, 3);
    common::ClampLong(rec.adaptOn, 0, 1);
}

void LimitAsifParams(AsifSettings& rec) { LimitAsifParams(rec, Model()); }

void LimitAsifSettings(AsifSettings& rec, const ConfigModel& m)
{
    LimitAsifParams(rec, m);
    // Both curves hold linear gains, so every bin is kept within 0..1.
    for (long i = 0; i < AsifCurvePoints; ++i) {
        clampFinite(rec.solutionData[i], 0.0f, 1.0f);
        clampFinite(rec.shapingCurve[i], 0.0f, 1.0f);
    }
    // The negated test also catches NaN, and isinf catches positive infinity, so any tail that is
    // not a finite, non-negative value becomes 0.
    if (!(rec.tailValue >= 0.0f) || std::isinf(rec.tailValue))
        rec.tailValue = 0.0f;
}

void LimitAsifSettings(AsifSettings& rec) { LimitAsifSettings(rec, Model()); }

int32_t AsifNyquistHz(const ConfigModel& m)
{
    int16_t bandwidth = 0;
    float sampleRate = 0;
    GetSampleRateAndBandwidth(m, bandwidth, sampleRate);
    // Half the sample rate, rounded; for example, 8000 gives 4000.
    return common::roundToInt32(sampleRate / 2.0);
}

// Compares against nyquistHz as stored, so it must run before LimitAsifParams or
// DefaultAsifSettings overwrites that field.
bool AsifLearnedAtOtherRate(const AsifSettings& rec, const ConfigModel& m) { return rec.nyquistHz != AsifNyquistHz(m); }

// Copies the ten scalar settings. spare36 is neither copied here nor compared in AsifParamsEqual.
void CopyAsifParams(AsifSettings& dst, const AsifSettings& src)
{
    dst.alwaysOne = src.alwaysOne;
    dst.nyquistHz = src.nyquistHz;
    dst.channels = src.channels;
    dst.adaptRate = src.adaptRate;
    dst.adaptOn = src.adaptOn;
    dst.operation = src.operation;
    dst.lowerHz = src.lowerHz;
    dst.upperHz = src.upperHz;
    dst.autoGain = src.autoGain;
    dst.outputShape = src.outputShape;
}

bool AsifParamsEqual(const AsifSettings& a, const AsifSettings& b)
{
    return a.alwaysOne == b.alwaysOne && a.nyquistHz == b.nyquistHz && a.channels == b.channels &&
           a.adaptRate == b.adaptRate && a.adaptOn == b.adaptOn && a.operation == b.operation &&
           a.lowerHz == b.lowerHz && a.upperHz == b.upperHz && a.autoGain == b.autoGain &&
           a.outputShape == b.outputShape;
}

bool ShapingCurveEqual(const AsifSettings& a, const AsifSettings& b) { return a.shapingCurve == b.shapingCurve; }
bool SolutionDataEqual(const AsifSettings& a, const AsifSettings& b) { return a.solutionData == b.solutionData; }
void CopyShapingCurve(AsifSettings& dst, const AsifSettings& src) { dst.shapingCurve = src.shapingCurve; }
void CopySolutionData(AsifSettings& dst, const AsifSettings& src) { dst.solutionData = src.solutionData; }
void ClearSolutionData(AsifSettings& rec) { rec.solutionData.fill(0.0f); }

void CopyAsifSettings(AsifSettings& dst, const AsifSettings& src)
{
    CopyAsifParams(dst, src);
    CopySolutionData(dst, src);
    CopyShapingCurve(dst, src);
    dst.tailValue = src.tailValue;
}

void InvalidateAsifSettings(AsifSettings& rec)
{
    // alwaysOne stays 1 while every other scalar gets -9999. SetAsifParams zeroes spare36; the
    // other spare fields keep their contents.
    SetAsifParams(rec, 1, -9999, -9999, -9999.0f, -9999, -9999, -9999, -9999, -9999, -9999);
    rec.solutionData.fill(-9999.0f);
    rec.shapingCurve.fill(-9999.0f);
    rec.tailValue = -9999.0f;
}

void DefaultAsifSettings(AsifSettings& rec, const ConfigModel& m)
{
    int16_t bandwidth = 0;
    float sampleRate = 0;
    GetSampleRateAndBandwidth(m, bandwidth, sampleRate);
    // The band spans 0 to the full bandwidth, with auto gain and adapting on and a flat shape.
    // Unlike InvalidateAsifSettings, every spare field is zeroed.
    SetAsifParams(rec, 1, common::roundToInt32(sampleRate / 2.0), AsifChannels(m.ChannelConfig), 0.01f,
                  aoEqualizeVoice, 0, bandwidth, 1, osFlat, 1);
    rec.solutionData.fill(1.0f);
    rec.spare4160.fill(0);
    rec.shapingCurve.fill(1.0f);
    rec.spare2096.fill(0);
    rec.tailValue = 1.0f;
    rec.spare4180.fill(0);
}

void DefaultAsifSettings(AsifSettings& rec) { DefaultAsifSettings(rec, Model()); }

namespace {

constexpr double minus3dBPerOctave = 0.7079457640647888;  // 10^(-3/20) as a Single
constexpr double minus6dBPerOctave = 0.5011872053146362;  // 10^(-6/20) as a Single

// The bin of a frequency, kept inside the curve so that no sample rate can index beyond it.
long binOf(double hz, int32_t sampleRate)
{
    // There are 1024/sampleRate bins per Hz, rounded half to even; for example, 100 Hz at 8000
    // gives 12.8, so bin 13. The negated test also catches NaN, and the result lies in
    // 1..AsifCurvePoints.
    double n = common::roundEven(hz * (1024.0 / sampleRate));
    if (!(n >= 1))
        n = 1;
    if (n > AsifCurvePoints)
        n = AsifCurvePoints;
    return static_cast<long>(n);
}

// Raises base to log2(ratio), so each doubling of ratio multiplies by base once. For example,
// ratio 2 with minus3dBPerOctave gives about 0.708, and ratio 4 about 0.501.
float octaves(double base, double ratio) { return static_cast<float>(std::pow(base, std::log(ratio) / std::log(2.0))); }

} // namespace

void BuildShapingCurve(AsifCurve& curve, int16_t stage, int32_t sampleRate, int32_t shape, const ConfigModel& m)
{
    const long last = AsifCurvePoints - 1;
    switch (shape) {
    case osFlat:
        curve.fill(1.0f);
        break;
    case osPink: {
        // Pink stays flat below the 100 Hz bin, then falls 3 dB per octave. With n = 13, bin 26
        // gets about 0.708.
        const long n = binOf(100.0, sampleRate);
        for (long i = 0; i <= last; ++i)
            curve[i] = i < n ? 1.0f : octaves(minus3dBPerOctave, static_cast<double>(i) / n);
        break;
    }
    case osVoice: {
        // Voice peaks at 1.0 in the 500 Hz bin and falls 6 dB per octave both above and below it.
        // With n = 64, bins 128 and 32 each get about 0.501. When n is clamped to 512, the upper
        // loop runs no times and the lower loop starts at 511.
        const long n = binOf(500.0, sampleRate);
        for (long j = n; j <= last; ++j)
            curve[j] = octaves(minus6dBPerOctave, static_cast<double>(j) / n);
        for (long i = std::min(n - 1, last); i >= 1; --i)
            curve[i] = octaves(minus6dBPerOctave, static_cast<double>(n) / i);
        // Bin 0 is set directly, since n / 0 has no finite value.
        curve[0] = 0.0f;
        break;
    }
    default:
        // Custom converts the stage's first 460 dB values to gains and repeats bin 459's gain
        // through the last bin. sampleRate is not used for this shape.
        for (long i = 0; i <= 459; ++i)
            curve[i] = static_cast<float>(CurveDbToGain(m.AsifCustomCurve(stage, i)));
        for (long i = 460; i <= last; ++i)
            curve[i] = curve[459];
        break;
    }
}

void BuildShapingCurve(AsifCurve& curve, int16_t stage, int32_t sampleRate, int32_t shape)
{
    BuildShapingCurve(curve, stage, sampleRate, shape, Model());
}

// ---- Text forms ------------------------------------------------------------------------------

void WriteAsifParams(ValueWriter& file, const AsifSettings& rec)
{
    // Writes nine scalars, the eight spare36 bytes and then outputShape, which makes the
    // AsifParamsLines count of 18.
    file.writeLong(rec.alwaysOne);
    file.writeLong(rec.nyquistHz);
    file.writeLong(rec.channels);
    file.writeSingle(rec.adaptRate);
    file.writeLong(rec.adaptOn);
    file.writeLong(rec.operation);
    file.writeLong(rec.lowerHz);
    file.writeLong(rec.upperHz);
    file.writeLong(rec.autoGain);
    for (uint8_t b : rec.spare36)
        file.writeByte(b);
    file.writeLong(rec.outputShape);
}

namespace {

// Counts the lines it takes, so that a cut record is told from a whole one.
struct LenientReader {
    ValueReader& file;
    long lines = 0;
    // Each overload takes one value only while the file has more, and counts it; a field past the
    // end keeps what it held.
    void operator()(int32_t& v)
    {
        if (!file.atEnd()) {
            v = file.readLong();
            ++lines;
        }
    }
    void operator()(float& v)
    {
        if (!file.atEnd()) {
            v = file.readSingle();
            ++lines;
        }
    }
    void operator()(uint8_t& v)
    {
        if (!file.atEnd()) {
            v = file.readByte();
            ++lines;
        }
    }
    template <class Range> void each(Range& r)
    {
        for (auto& v : r)
            (*this)(v);
    }
    // Marks the file only when the record began but did not finish. Zero lines (the file already
    // at its end) or a full count leave it unmarked; for example, 10 of 18 lines marks it and
    // returns 10.
    long counted(long expected)
    {
        if (lines > 0 && lines < expected)
            file.markCutShort();
        return lines;
    }
};

void readAsifParams(LenientReader& read, AsifSettings& rec)
{
    read(rec.alwaysOne);
    read(rec.nyquistHz);
    read(rec.channels);
    read(rec.adaptRate);
    read(rec.adaptOn);
    read(rec.operation);
    read(rec.lowerHz);
    read(rec.upperHz);
    read(rec.autoGain);
    read.each(rec.spare36);
    read(rec.outputShape);
}

} // namespace

long ReadAsifParams(ValueReader& file, AsifSettings& rec)
{
    LenientReader read{file};
    readAsifParams(read, rec);
    return read.counted(AsifParamsLines);
}

void WriteAsifSettings(ValueWriter& file, const AsifSettings& rec)
{
    WriteAsifParams(file, rec);
    // After the scalars come 512 shaping values, 16 spare bytes, 512 solution values, then 16 and
    // 44 spare bytes. tailValue is skipped, so 18 + 1100 = 1118 lines.
    for (float v : rec.shapingCurve)
        file.writeSingle(v);
    for (uint8_t b : rec.spare2096)
        file.writeByte(b);
    for (float v : rec.solutionData)
        file.writeSingle(v);
    for (uint8_t b : rec.spare4160)
        file.writeByte(b);
    for (uint8_t b : rec.spare4180)
        file.writeByte(b);
}

long ReadAsifSettings(ValueReader& file, AsifSettings& rec)
{
    LenientReader read{file};
    readAsifParams(read, rec);
    // Follows the same order as WriteAsifSettings; tailValue keeps whatever it held.
    read.each(rec.shapingCurve);
    read.each(rec.spare2096);
    read.each(rec.solutionData);
    read.each(rec.spare4160);
    read.each(rec.spare4180);
    return read.counted(AsifSettingsLines);
}

bool IsAsifBroadbandType(int16_t broadbandType) { return broadbandType == bbAsif; }

// ---- Automatic backup -----------------------------------------------------------------------

std::string PreviousAsifSettingsName(int16_t channelConfig, int16_t stage)
{
    // Mono gets a name with no side. In stereo, stage 1 is Left and any other stage is Right,
    // giving for example "Previous Broadband Right Filter Settings.asf".
    const std::string side = channelConfig == 0 ? "" : stage == 1 ? "Left " : "Right ";
    return "Previous Broadband " + side + "Filter Settings.asf";
}

bool SavePreviousAsifSettings(const ConfigModel& m, int16_t channelConfig, const std::string& folder,
                              std::array<bool, 2> recordWhole)
{
    bool allWritten = true;
    try {
        const std::filesystem::path dir = WorkingFolderPath(folder);
        // Mono backs up stage 1 only; both stereo modes back up stages 1 and 2.
        const int16_t stages = channelConfig == 0 ? 1 : 2;
        for (int16_t b = 1; b <= stages; ++b) {
            // A record or custom curve the setup did not hold whole is no settings of the user's.
            if (!IsAsifBroadbandType(m.BbType[b]) || !recordWhole[static_cast<std::size_t>(b - 1)])
                continue;
            // The layout of an ASIF settings file, so that the backup recalls like one.
            ValueWriter file;
            WriteAsifMemory(file, m, b, m.Asif[b]);
            // A failed write makes the result false, but the loop still goes on to the other
            // stage.
            if (!writeFileReplacing(dir / PreviousAsifSettingsName(channelConfig, b), file.bytes()))
                allWritten = false;
        }
    } catch (const std::exception&) {
        // A std::exception from the folder path or a write ends the loop at once, so stages not
        // yet reached get no backup.
        return false;
    }
    return allWritten;
}

} // namespace settings
