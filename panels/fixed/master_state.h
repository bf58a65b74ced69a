// State the main window owns and every window of the program reads: the slot a configuration
// window edits, the display mode that picks the poll request, and the guards that keep the
// main window's list handlers quiet while code sets the lists.
#pragma once

#include <array>
#include <cstdint>

namespace master {

struct MasterState {
    int16_t CurrentStage = 1;      // general stage 1..6 a configuration window edits
    int16_t CurrentEq = 1;         // equaliser stage 1..2
    int16_t CurrentBroadband = 1;  // broadband stage 1..2
    int16_t DisplayMode = 0;       // 0 levels, 1 coefficients, 2 spectrum, 3 audio spectrum, 4 ASIF trace
    int16_t EqLceMonitor = 0;      // -1 while the equaliser compressor window is active
    int16_t EventsEnabled = 0;     // 0 while code sets cmbBandwidth, cmbConfig and optNumFilters
    int16_t CoefDisplayFilter = 0; // stage the coefficient display shows, 0-based
    int16_t StandAloneMemory = 0;  // 0..9 = memory 1..10, chosen in the Stand-Alone menu
    int16_t AuxSwitchFunction = 0; // 0..6, the AUX switch function stored with the memory
    // Whole replies of analyser trace 1 and trace 2 that the poll has read: a window that points a
    // trace somewhere holds a reading of its own once the count has moved on from then.
    std::array<uint32_t, 2> SpectrumReads{};
};

// The process-wide state.
MasterState& State();

} // namespace master
