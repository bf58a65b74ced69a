// The shadow copy: for each value sent to the unit, the value last sent. An empty entry means
// "never sent" (program start, or invalidated), so the next comparison always finds a change;
// no value the model can hold doubles as that marker. The send walk owns the copy; deriving
// reads and unsets the few entries listed here.
#pragma once

#include "common/indexed_array.h"
#include "settings/asif_settings.h"
#include "settings/noise_params.h"

#include <cstdint>
#include <optional>

namespace config {

// A last-sent value; empty = unset.
template <class T> using Sent = std::optional<T>;

// True when v must be sent: never sent, or different from what was sent.
template <class T, class V> bool Differs(const Sent<T>& shadow, V v)
{
    return !shadow.has_value() || !(*shadow == static_cast<T>(v));
}

struct DeviceShadow {
    common::IndexedArray<Sent<int16_t>, 1, 6> OldStageType;  // StageType when the stage was last built
    common::IndexedArray<Sent<int16_t>, 1, 6> OldBlockMu;    // BlockMu
    common::IndexedArray<Sent<int16_t>, 1, 6> OldBlockAdapt; // BlockAdapt (compared when deriving)
    int16_t OldAdaptEnabled = 0;                             // AdaptEnabled (compared when deriving)
    common::IndexedArray<Sent<int16_t>, 1, 8> OldBlockAmount;  // BlockAmount
    common::IndexedArray<Sent<int16_t>, 1, 8> OldBlockGain;    // BlockGain
    common::IndexedArray<settings::BroadbandData, 1, 2> OldBroadbandData;  // block last uploaded
    common::IndexedArray<settings::AsifSettings, 1, 2> OldAsif;            // ASIF record last uploaded

    // ---- The other values of the send walk ----
    Sent<int16_t> OldLevelControlMode;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldBlockLengthCode;  // blocks 1..6, 9, 10 used
    common::IndexedArray<Sent<int16_t>, 1, 8> OldAutoNormalize;
    common::IndexedArray<Sent<int16_t>, 1, 6> OldBlockDelay;        // the unmasked value
    common::IndexedArray<Sent<int16_t>, 1, 8> OldAdaptCondition;
    common::IndexedArray<Sent<int16_t>, 1, 6> OldAdaptThreshold;
    common::IndexedArray<Sent<int16_t>, 1, 6> OldBlockShortCode;
    common::IndexedArray<Sent<int16_t>, 1, 8> OldInputCode;
    common::IndexedArray<Sent<int16_t>, 1, 8> OldOwnCode;
    common::IndexedArray<Sent<int16_t>, 1, 8> OldInput2Code;
    common::IndexedArray<Sent<int16_t>, 1, 2> OldEqInputCode;
    Sent<int16_t> OldTrace1TapCode;
    Sent<int16_t> OldTrace2TapCode;
    common::IndexedArray<Sent<int16_t>, 1, 2> OldEqTapCode;
    Sent<int16_t> OldProcEnabled;
    Sent<int16_t> OldInputHpfOn;
    Sent<int16_t> OldOutputHpfOn;
    Sent<int16_t> OldChannelSwap;
    Sent<int16_t> OldInputHpfCutoff;
    Sent<int16_t> OldOutputHpfCutoff;
    common::IndexedArray<Sent<int32_t>, 1, 4> OldLongDeviceValue;
    Sent<int16_t> OldLimiterOn;
    Sent<int16_t> OldLimiterLinked;
    Sent<int16_t> OldLimiterRelease;
    Sent<int16_t> OldLimiterThreshold;
    common::IndexedArray<Sent<int16_t>, 1, 6> OldExtraDspStages;
    common::IndexedArray<Sent<int16_t>, 1, 8> OldBlockAdaptive;
    Sent<int16_t> OldBandwidthIndex;
    common::IndexedArray<Sent<int16_t>, 0, 1> OldInputLevelPos;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldBlockMode;  // blocks 1..6, 9, 10 used
    common::IndexedArray2<Sent<int16_t>, 1, 10, 0, 19> OldGraphicGains;
    common::IndexedArray2<Sent<float>, 1, 10, 0, 3> OldParCenter;
    common::IndexedArray2<Sent<float>, 1, 10, 0, 3> OldParQ;
    common::IndexedArray2<Sent<int16_t>, 1, 10, 0, 3> OldParBoost;
    common::IndexedArray2<Sent<int16_t>, 1, 10, 0, 3> OldParActive;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldParInputAtten;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldCompThresh;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldLimitThresh;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldAttack;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldRelease;
    common::IndexedArray<Sent<float>, 1, 10> OldCompRatio;
    common::IndexedArray<Sent<float>, 1, 10> OldExpRatio;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldBlockAlgorithm;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldDesignWord1;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldDesignWord2;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldDesignWord3;
    common::IndexedArray<Sent<int16_t>, 1, 10> OldDesignWord4;
    Sent<int16_t> OldAgcOn;
    Sent<int16_t> OldAgcLinked;
    Sent<int16_t> OldAgcRelease;
    Sent<int16_t> OldAgcMaxGain;
    Sent<int16_t> OldAveragesExp;
    Sent<int16_t> OldAveragerMode;
    Sent<int16_t> OldAnalyzerRun;
    Sent<int16_t> OldTrace1Gain;
    Sent<int16_t> OldTrace2Gain;

    bool operator==(const DeviceShadow&) const = default;
};

// The process-wide shadow copy.
DeviceShadow& Shadow();

} // namespace config
