// The curve graphs of the printed report, drawn at the print position from the configuration
// model: the hi-res and spectral graphic curves, the spectral inverse curve and the ASIF filter
// trace read from the unit. Each spans about 7000 x 3200 twips. standalone ends the document
// after the graph. Each returns True when every step printed.
#pragma once

#include "analysis/printing/print_surface.h"

#include <cstdint>
#include <string>

namespace device {
struct AsifFilterTrace;
}
namespace settings {
struct ConfigModel;
}

namespace analysis {

struct ReportGraphSource {
    const settings::ConfigModel& model;
    float sampleRate;                   // Hz
    std::string topFrequency;           // frequency of analyser line 460, under the spectrum frame
};

// The top frequency of the curve windows' x axis, SampleRate x 460 / 1024 in whole hertz.
std::string CurveBandwidthText(float sampleRate);

// HiResCurve of general stage index (1..6), or SpectralCurve of equaliser index (1..2).
bool PrintCurveGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t index,
                     bool isEqualizer);
// SifCurve of general stage 1..6.
bool PrintSifGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t stage);
// The dB range of the printed ASIF axis: the one a freshly opened ASIF window shows.
inline constexpr int16_t AsifReportRange = 100;
// The ASIF filter trace of broadband slot 1..2 on the axis a freshly opened ASIF window shows.
// Without a trace of the slot (none, or one read for another slot) the frame holds the note
// AsifNoTraceText and no labels.
inline constexpr const char* AsifNoTraceText = "No filter trace read from the unit";
bool PrintAsifGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t broadband,
                    const device::AsifFilterTrace* trace);

} // namespace analysis
