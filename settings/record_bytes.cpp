// Wire images of the broadband records, written field by field in little-endian order.
#include "settings/asif_settings.h"
#include "settings/le_bytes.h"
#include "settings/noise_params.h"

namespace settings {

using namespace le;

// The offsets repeat the offsetof asserts in the header. Each field is put at a fixed place, so
// the image does not depend on the host's padding or byte order.
void WriteBytes(const NoiseParams& rec, std::span<uint8_t, NoiseParamsSize> out)
{
    putI32(out, 0, rec.controlFlag);
    putI32(out, 4, rec.minimizationBuffers);
    putF32(out, 8, rec.signalAveraging);
    putF32(out, 12, rec.averageSpectrum);
    putF32(out, 16, rec.noiseAverage);
    putF32(out, 20, rec.noiseEstCompensation);
    putF32(out, 24, rec.noiseSubtractionFloor);
    // The 20 spare bytes fill offsets 28..47 as they are.
    putRaw(out, 28, rec.spare28);
}

void ReadBytes(NoiseParams& rec, std::span<const uint8_t, NoiseParamsSize> in)
{
    rec.controlFlag = getI32(in, 0);
    rec.minimizationBuffers = getI32(in, 4);
    rec.signalAveraging = getF32(in, 8);
    rec.averageSpectrum = getF32(in, 12);
    rec.noiseAverage = getF32(in, 16);
    rec.noiseEstCompensation = getF32(in, 20);
    rec.noiseSubtractionFloor = getF32(in, 24);
    getRaw(in, 28, rec.spare28);
}

void WriteBytes(const BroadbandData& rec, std::span<uint8_t, BroadbandDataSize> out)
{
    // first<NoiseParamsSize>() gives a fixed-extent 48-byte span, so the NoiseParams overload
    // writes the header into bytes 0..47.
    WriteBytes(rec.header, out.first<NoiseParamsSize>());
    // Bin i goes at 48 + 4i. Bin 0 is at 48 and bin 131 at 572, so the bins end at 576, where
    // spare576 begins.
    for (long i = 0; i < NoiseEqValueCount; ++i)
        putF32(out, 48 + 4 * static_cast<std::size_t>(i), rec.noiseEqVals[i]);
    putRaw(out, 576, rec.spare576);
}

void ReadBytes(BroadbandData& rec, std::span<const uint8_t, BroadbandDataSize> in)
{
    // The read mirrors the write offset for offset, so ReadBytes(ToBytes(x)) gives back every
    // field and spare byte of x.
    ReadBytes(rec.header, in.first<NoiseParamsSize>());
    for (long i = 0; i < NoiseEqValueCount; ++i)
        rec.noiseEqVals[i] = getF32(in, 48 + 4 * static_cast<std::size_t>(i));
    getRaw(in, 576, rec.spare576);
}

namespace {

// Points go at consecutive 4-byte slots from at. The span has no fixed extent here, so the
// callers' offsets decide where each curve lies.
void putCurve(std::span<uint8_t> out, std::size_t at, const AsifCurve& curve)
{
    for (long i = 0; i < AsifCurvePoints; ++i)
        putF32(out, at + 4 * static_cast<std::size_t>(i), curve[i]);
}

void getCurve(std::span<const uint8_t> in, std::size_t at, AsifCurve& curve)
{
    for (long i = 0; i < AsifCurvePoints; ++i)
        curve[i] = getF32(in, at + 4 * static_cast<std::size_t>(i));
}

} // namespace

// The integer fields, the single adaptRate and tailValue, two curves and four spare ranges are
// laid out in ascending offset order. The spare ranges are copied raw.
void WriteBytes(const AsifSettings& rec, std::span<uint8_t, AsifSettingsSize> out)
{
    putI32(out, 0, rec.alwaysOne);
    putI32(out, 4, rec.nyquistHz);
    putI32(out, 8, rec.channels);
    putF32(out, 12, rec.adaptRate);
    putI32(out, 16, rec.adaptOn);
    putI32(out, 20, rec.operation);
    putI32(out, 24, rec.lowerHz);
    putI32(out, 28, rec.upperHz);
    putI32(out, 32, rec.autoGain);
    putRaw(out, 36, rec.spare36);
    putI32(out, 44, rec.outputShape);
    putCurve(out, 48, rec.shapingCurve);
    putRaw(out, 2096, rec.spare2096);
    putCurve(out, 2112, rec.solutionData);
    putRaw(out, 4160, rec.spare4160);
    putF32(out, 4176, rec.tailValue);
    putRaw(out, 4180, rec.spare4180);
}

void ReadBytes(AsifSettings& rec, std::span<const uint8_t, AsifSettingsSize> in)
{
    rec.alwaysOne = getI32(in, 0);
    rec.nyquistHz = getI32(in, 4);
    rec.channels = getI32(in, 8);
    rec.adaptRate = getF32(in, 12);
    rec.adaptOn = getI32(in, 16);
    rec.operation = getI32(in, 20);
    rec.lowerHz = getI32(in, 24);
    rec.upperHz = getI32(in, 28);
    rec.autoGain = getI32(in, 32);
    getRaw(in, 36, rec.spare36);
    rec.outputShape = getI32(in, 44);
    getCurve(in, 48, rec.shapingCurve);
    getRaw(in, 2096, rec.spare2096);
    getCurve(in, 2112, rec.solutionData);
    getRaw(in, 4160, rec.spare4160);
    rec.tailValue = getF32(in, 4176);
    getRaw(in, 4180, rec.spare4180);
}

std::array<uint8_t, NoiseParamsSize> ToBytes(const NoiseParams& rec)
{
    // The image is built in a zero-filled array and returned by value.
    std::array<uint8_t, NoiseParamsSize> out{};
    WriteBytes(rec, out);
    return out;
}

std::array<uint8_t, BroadbandDataSize> ToBytes(const BroadbandData& rec)
{
    std::array<uint8_t, BroadbandDataSize> out{};
    WriteBytes(rec, out);
    return out;
}

std::array<uint8_t, AsifSettingsSize> ToBytes(const AsifSettings& rec)
{
    std::array<uint8_t, AsifSettingsSize> out{};
    WriteBytes(rec, out);
    return out;
}

} // namespace settings
