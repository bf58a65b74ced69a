// The type names of the stages, in list order: the list index is the type value.
#pragma once

#include <array>

namespace master {

// A stage's type value indexes this array directly. "20-Band Graphic" and "Compressor/Expander"
// also appear in EqTypeNames, at indexes 0 and 3 there against 13 and 16 here, so a name alone
// does not give a type value.
inline constexpr std::array<const char*, 17> FilterTypeNames = {
    "Ref Canceller", "1-Ch Adaptive", "Lowpass", "Highpass", "Bandpass", "Bandstop",
    "Comb", "Notch", "Multiple Notch", "Slot", "Multiple Slot", "Spectral Inverse",
    "Hi-Res Graphic", "20-Band Graphic", "Tri-Parametric", "Inverse Comb", "Compressor/Expander",
};
// Indexed by the equaliser's own type value, separate from the filter types above.
inline constexpr std::array<const char*, 4> EqTypeNames = {
    "20-Band Graphic", "Spectral Graphic", "Dual Parametric", "Compressor/Expander"};
inline constexpr std::array<const char*, 3> BbTypeNames = {"Noise Reducer", "Noise EQ", "ASIF"};
// Six entries, narrowest first; the index is the bandwidth value.
inline constexpr std::array<const char*, 6> BandwidthNames = {"3.2 kHz", "5.4 kHz", "6.5 kHz",
                                                             "8 kHz",   "11 kHz",  "16 kHz"};
// Indexed by the channel configuration value, as the other tables are by theirs.
inline constexpr std::array<const char*, 3> ChannelConfigNames = {"Mono", "Stereo Linked", "Stereo Independent"};

} // namespace master
