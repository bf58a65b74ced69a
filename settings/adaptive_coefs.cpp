#include "settings/adaptive_coefs.h"

#include <algorithm>
#include <initializer_list>

namespace settings {

bool WriteCoefficients(ValueWriter& file, int16_t stage, int16_t count, const AdaptiveCoefBuffer& coefs)
{
    const int16_t n = std::clamp<int16_t>(count, 0, AdaptiveCoefCapacity);
    file.writeString(CoefficientBlockMarker);
    file.writeInteger(stage);
    file.writeInteger(n);
    for (int i = 0; i < n; ++i)
        file.writeLong(coefs[i]);
    return true;
}

bool ReadCoefficients(ValueReader& file, int16_t& stage, int16_t& count, AdaptiveCoefBuffer& coefs)
{
    try {
        if (!file.atEnd() && file.readString() != CoefficientBlockMarker && !file.atEnd())
            return false;
        if (!file.atEnd())
            stage = file.readInteger();
        stage = std::clamp<int16_t>(stage, 1, 6);
        if (!file.atEnd())
            count = file.readInteger();
        // The writer's limit, so that every block written reads back whole; more does not fit.
        if (count > AdaptiveCoefCapacity)
            return false;
        count = std::max<int16_t>(count, 0);
        for (int i = 0; i < count; ++i)
            if (!file.atEnd())
                coefs[i] = file.readLong();
        return true;
    } catch (const ValueFormatError&) {
        return false;
    }
}

namespace {

// Each line is taken only while the file holds one.
void readLines(ValueReader& file, std::initializer_list<int16_t*> fields)
{
    for (int16_t* field : fields)
        if (!file.atEnd())
            *field = file.readInteger();
}

} // namespace

bool WriteRefCancellerSettings(ValueWriter& file, const ConfigModel& m, int16_t stage)
{
    for (int16_t v : {m.RcFilterSize[stage], m.RcMu[stage], m.RcDelay[stage], m.RcAutoNormalize[stage],
                      m.RcProcOutput[stage], m.RcDelayChannel[stage]})
        file.writeInteger(v);
    return WriteCoefficients(file, stage, m.AdaptiveCoefCount, m.AdaptiveCoefs);
}

bool Write1ChAdaptiveSettings(ValueWriter& file, const ConfigModel& m, int16_t stage)
{
    for (int16_t v : {m.OneChFilterSize[stage], m.OneChMu[stage], m.OneChPredSpan[stage],
                      m.OneChAutoNormalize[stage], m.OneChProcOutput[stage], int16_t{0}})
        file.writeInteger(v);
    return WriteCoefficients(file, stage, m.AdaptiveCoefCount, m.AdaptiveCoefs);
}

bool ReadRefCancellerSettings(ValueReader& file, ConfigModel& m, int16_t stage)
{
    try {
        readLines(file, {&m.RcFilterSize[stage], &m.RcMu[stage], &m.RcDelay[stage], &m.RcAutoNormalize[stage],
                         &m.RcProcOutput[stage], &m.RcDelayChannel[stage]});
    } catch (const ValueFormatError&) {
        return false;
    }
    int16_t discarded = 0;
    return ReadCoefficients(file, discarded, m.AdaptiveCoefCount, m.AdaptiveCoefs);
}

bool Read1ChAdaptiveSettings(ValueReader& file, ConfigModel& m, int16_t stage)
{
    try {
        int16_t reserved = 0;
        readLines(file, {&m.OneChFilterSize[stage], &m.OneChMu[stage], &m.OneChPredSpan[stage],
                         &m.OneChAutoNormalize[stage], &m.OneChProcOutput[stage], &reserved});
    } catch (const ValueFormatError&) {
        return false;
    }
    int16_t discarded = 0;
    return ReadCoefficients(file, discarded, m.AdaptiveCoefCount, m.AdaptiveCoefs);
}

std::string PreviousCoefFileName(int16_t channelConfig, int16_t stage)
{
    std::string side;
    int number = stage;
    if (channelConfig != cmMono) {
        side = stage <= 3 ? "Left " : "Right ";
        number = stage <= 3 ? stage : stage - 3;
    }
    return "Previous " + side + "Filter " + std::to_string(number) + " Settings.cof";
}

} // namespace settings
