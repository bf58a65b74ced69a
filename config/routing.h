// Routing codes: every signal point of the unit has a 5-bit code, and each block, the equalisers
// and the analyser traces are told by code which points feed them. A bypassed stage passes its
// input's code on, so the next stage reads what entered the bypassed one.
#pragma once

#include "config/device_state.h"
#include "settings/config_model.h"

#include <cstdint>

namespace config {

// Codes of the signal points.
constexpr int16_t InputCode1 = 0;         // input channel 1 (left or primary)
constexpr int16_t InputCode2 = 1;         // input channel 2 (right or reference)
constexpr int16_t EqOutputCode1 = 14;     // output of equaliser stage 1
constexpr int16_t EqOutputCode2 = 15;     // output of equaliser stage 2
constexpr int16_t LineOutputCode1 = 30;   // line output 1 (analyser taps only)
constexpr int16_t LineOutputCode2 = 31;   // line output 2 (analyser taps only)

using CodeTable = common::IndexedArray<int16_t, 1, 8>;
// A block's own code (adaptive blocks).
inline constexpr CodeTable OwnCodeTable{{2, 3, 4, 5, 18, 19, 20, 21}};
// Output A: unit-designed filters, adaptive filters with processor output poNormal.
inline constexpr CodeTable OutCodeTableA{{6, 7, 8, 9, 22, 23, 24, 25}};
// Output B: PC-designed filters, adaptive filters with processor output poRejected.
inline constexpr CodeTable OutCodeTableB{{10, 11, 12, 13, 26, 27, 28, 29}};

// True in Stereo Linked and Stereo Independent; any other value counts as Mono.
bool IsStereo(int16_t channelConfig);
// The limiter's or the AGC's link as the unit runs it: Mono has one channel and runs both linked
// whatever was chosen; the choice stays stored for the next stereo configuration.
int16_t LinkInUnit(int16_t channelConfig, int16_t chosenLink);

// The routing part of ConfigureFilterStage: the block's routing fields and StageTapCode(stage).
void AssignStageRouting(const settings::ConfigModel& m, DeviceState& dev, int stage, int block,
                        int16_t type, int16_t pair);
// 1 in Mono; in stereo 1 when the flag is 0, else 0: the input that serves as reference.
int32_t ChannelFlag(const settings::ConfigModel& m, int16_t secondChannel);
// EqInputCode and EqTapCode, after the broadband stages are configured.
void AssignEqRouting(const settings::ConfigModel& m, DeviceState& dev);
// Routing code of an analyser source (SpectrumSource); 30 for an unknown source.
int16_t TapPointCode(const DeviceState& dev, int16_t source);
// SpecSettings.trace1TapCode and trace2TapCode from their sources.
void UpdateAnalyzerTapPoints(settings::ConfigModel& m, const DeviceState& dev);

} // namespace config
