// Equaliser stages and the unit-designed blocks: the parameter block built from a block's
// device values, and the equaliser stage by its type.
#pragma once

#include "config/device_state.h"
#include "device/synthesis_block.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

namespace config {

// The parameter block of a device block by its design code, complete and saturated.
device::SynthesisBlock BuildSynthesisBlock(const settings::ConfigModel& m, const DeviceState& dev,
                                           const DspLimits& lim, int block);

// Sends the block's design (nothing for design code 0).
void SynthesizeOnboard(const settings::ConfigModel& m, const DeviceState& dev, const DspLimits& lim, int block);

// The design code an equaliser type gives its block: 0 for Spectral Graphic, whose taps the PC
// computes, so that the unit never designs over them later.
int EqDesignCode(int type);

// Equaliser slot 1 or 2 (block 8 + slot): a Spectral Graphic curve is designed here and its 256
// coefficients are sent; the other types are designed by the unit.
void ConfigureEqStage(const settings::ConfigModel& m, DeviceState& dev, const DspLimits& lim, int slot, int type);

// Fills BlockCoefs(block, 0..255) with the Spectral Graphic design of an equaliser slot: 246
// taps and zeros after them. False, with no taps, when the transform cannot be had.
bool DesignSpectralGraphic(const settings::ConfigModel& m, DeviceState& dev, const DspLimits& lim, int slot);

} // namespace config
