// Bulk transfers to and from the unit: coefficient sets in 24-bit packets with their commits,
// the onboard design parameter block with the synthesis command, the broadband data block and
// the ASIF record by changed section, and the read-back of ASIF blocks.
#pragma once

#include "device/synthesis_block.h"
#include "settings/asif_settings.h"
#include "settings/noise_params.h"

#include <array>
#include <cstdint>
#include <span>

namespace device {

inline constexpr int cmdCommitBroadbandPacket = 102;
inline constexpr int cmdReadBroadbandBlock = 124;

// The taps of a device block (at most 1024). In Stereo Linked only an odd block is sent and its
// right-hand partner takes the same coefficients. False when nothing was sent or a packet failed
// (the failure is reported to the user here).
bool SendFilterCoefficients(int16_t channelConfig, int block, std::span<const float> taps);

// 24-bit coefficients of a general stage (at most 8192, in runs of 4096), to the device block
// the caller mapped the stage onto. False when nothing was sent or a packet failed; the caller
// reports it.
bool SendCoefficientArray(int block, std::span<const int32_t> coefs);

// The 96-byte parameter block of a device block and the synthesis command with its design code.
// Nothing is sent without a link.
void SynthesizeOnboard(int block, int code, const SynthesisBlock& bytes);

// The sections of a noise-type broadband stage's data block that differ from lastSent; lastSent
// takes what was attempted.
void UploadSpecSubValues(const settings::BroadbandData& prepared, settings::BroadbandData& lastSent, int slot);
// The parts of an ASIF record (header, shaping curve, tail) that differ from lastSent, and the
// solution only withSolution: what the unit learned is never decided by what was sent before.
// True when every packet and commit sent was acknowledged (nothing to send: true; no link: false).
bool UploadAsifValues(const settings::AsifSettings& rec, settings::AsifSettings& lastSent, int slot, bool withSolution);

// One 48-byte block of the unit's copy of a broadband slot's record. False when it could not be
// read (also without a link); the destination is then untouched.
bool ReadBroadbandBlock(std::array<uint8_t, 48>& destination, int slot, int block, int tries, bool completeFirst);

// One group of 256 coefficients of a device block, read with its own request (not the poll).
// The reply must name the group asked for; a short, late or wrong reply is asked for again.
// False when the group could not be read; the destination is then untouched.
bool ReadCoefGroup(int block, int group, std::array<int32_t, 256>& destination, int tries);

} // namespace device
