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

struct DeviceShadow {
    common::IndexedArray<Sent<int16_t>, 1, 6> OldStageType;  // StageType when the stage was last built
    common::IndexedArray<Sent<int16_t>, 1, 6> OldBlockMu;    // BlockMu
    common::IndexedArray<Sent<int16_t>, 1, 6> OldBlockAdapt; // BlockAdapt (compared when deriving)
    int16_t OldAdaptEnabled = 0;                             // AdaptEnabled (compared when deriving)
    common::IndexedArray<Sent<int16_t>, 1, 8> OldBlockAmount;  // BlockAmount
    common::IndexedArray<Sent<int16_t>, 1, 8> OldBlockGain;    // BlockGain
    common::IndexedArray<settings::BroadbandData, 1, 2> OldBroadbandData;  // block last uploaded
    common::IndexedArray<settings::AsifSettings, 1, 2> OldAsif;            // ASIF record last uploaded

    bool operator==(const DeviceShadow&) const = default;
};

// The process-wide shadow copy.
DeviceShadow& Shadow();

} // namespace config
