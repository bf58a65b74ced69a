// The device values derived from the configuration model: what the unit's commands, parameter
// blocks and data blocks carry for each of the ten processing blocks, the routing codes that chain
// the blocks, the taps designed on the PC, the prepared broadband blocks and the change flags that
// say what must be rebuilt. Deriving fills it (stage_mapping.h, routing.h, stage_coefs.h,
// broadband.h); the send walk compares it with the shadow copy and sends what differs.
//
// Rows 1..8 of the parametric, compressor and graphic-gain arrays are kept in the model
// (settings::ConfigModel, next to the equaliser rows 9 and 10) and are written there by deriving.
// A value that a stage's type does not write keeps what an earlier build of the block left.
#pragma once

#include "common/indexed_array.h"
#include "device/synthesis_block.h"
#include "settings/noise_params.h"

#include <cstdint>

namespace config {

template <class T> using PerBlock = common::IndexedArray<T, 1, 10>;        // device blocks 1..10
template <class T> using PerBlockTo8 = common::IndexedArray<T, 1, 8>;      // general and broadband blocks
template <class T> using PerGeneralBlock = common::IndexedArray<T, 1, 6>;  // general blocks 1..6
template <class T> using PerStage = common::IndexedArray<T, 1, 6>;         // general stages 1..6
template <class T> using PerSlot = common::IndexedArray<T, 1, 2>;          // equaliser or broadband slot

// Block modes (DspBlockMode).
enum DspBlockMode : int16_t { bmAdaptive = 0, bmFir = 1, bmParametric = 2, bmCompressor = 3, bmOff = 7 };

// Onboard design codes: the link's own numbers, known here by their names.
using device::OnboardDesign;
using enum device::OnboardDesign;

constexpr int GeneralTaps = 1024;      // taps of a PC-designed general stage
constexpr int IfftPlaneSize = 4096;    // values per plane of the transform's work array

struct DeviceState {
    // ---- Block mode and design ----
    PerBlock<int16_t> BlockMode;       // DspBlockMode of the block
    PerBlock<int16_t> BlockAlgorithm;  // OnboardDesign; 0 for adaptive blocks and PC-computed taps
    PerBlock<int16_t> DesignWord1;     // generic design words of codes 1..7 and 10 (meaning per type)
    PerBlock<int16_t> DesignWord2;
    PerBlock<int16_t> DesignWord3;
    PerBlock<int16_t> DesignWord4;
    common::IndexedArray2<float, 1, 10, 0, GeneralTaps - 1> BlockCoefs;  // PC-computed taps per block
    PerGeneralBlock<int16_t> CoefsPending;  // -1 = the block's BlockCoefs must be sent in this pass

    // ---- Lengths, adaptation, amounts and gains ----
    PerBlock<int16_t> BlockLengthCode;         // 8-bit length code; 245 for blocks 9 and 10, 256 for 7 and 8
    PerGeneralBlock<int16_t> LengthChanged;    // 1 = resize the block (clears its adaptive filter)
    PerGeneralBlock<int16_t> BlockShortCode;   // 5-bit short-filter code of an adaptive block
    PerGeneralBlock<int16_t> BlockDelay;       // delay or prediction-span word
    PerBlockTo8<int16_t> BlockAdaptive;        // 1 = the block runs an adaptive filter
    PerGeneralBlock<int16_t> BlockAdapt;       // 1 adapts / 0 frozen (copy of StageAdapt)
    PerGeneralBlock<int16_t> BlockMu;          // adapt rate, slider value 1..2047
    PerBlockTo8<int16_t> BlockAutoNormalize;   // auto-normalize flag
    PerBlockTo8<int16_t> BlockAdaptCondition;  // AdaptCondition; 0 for blocks that do not adapt
    PerGeneralBlock<int16_t> BlockAdaptThreshold;  // adaptation threshold, Q15
    PerBlockTo8<int16_t> BlockAmount;          // filter amount, Q15
    PerBlockTo8<int16_t> BlockGain;            // output gain, linear x 16 (16 = 0 dB)
    common::IndexedArray<int32_t, 1, 4> LongDeviceValue;  // four 32-bit device values, kept at 0
    PerStage<int16_t> StageLastTap;            // per stage: filter length - 1 as configured

    // ---- Routing codes (5-bit) ----
    PerBlockTo8<int16_t> StageTapCode;     // output of general stages 1..6 and broadband stages 1, 2 (7, 8)
    PerBlockTo8<int16_t> BlockInputCode;   // first routing field: for most types the block's input
    PerBlockTo8<int16_t> BlockOwnCode;     // second routing field (adaptive types only)
    PerBlockTo8<int16_t> BlockInput2Code;  // third routing field (adaptive and PC-designed types)
    PerSlot<int16_t> EqInputCode;          // signal entering equaliser stage 1, 2
    PerSlot<int16_t> EqTapCode;            // signal leaving equaliser stage 1, 2 (feeds the line outputs)

    // ---- Broadband data blocks ----
    PerSlot<settings::BroadbandData> PreparedBroadband;  // block uploaded for a noise-type stage

    // ---- Change flags (-1 = set) ----
    PerStage<int16_t> StageChanged;      // rebuild the general stage at the next send
    PerSlot<int16_t> EqChanged;          // configure the equaliser stage at the next send
    PerSlot<int16_t> BroadbandChanged;   // prepare and upload the broadband stage at the next send
    PerSlot<int16_t> BroadbandClear;     // clear the broadband stage's filter at the next send
    PerStage<int16_t> BuildRequested;    // design the stage's taps on the PC at its next rebuild
    int16_t CoefDisplayStale = 0;        // re-initialise the coefficient display at the next send

    // ---- Work array of CalculateIFFT: plane 0 = desired gain in, taps out; plane 1 = scratch.
    // Element (bin i, plane p) lies at p * 4096 + i, as the support library expects. ----
    common::IndexedArray2<float, 0, 1, 0, IfftPlaneSize - 1> IfftBuffer;  // (plane, bin)

    bool operator==(const DeviceState&) const = default;
};

// The process-wide device values; all zero at program start.
DeviceState& Device();

} // namespace config
