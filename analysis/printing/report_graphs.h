// The curve graphs of the printed report, drawn at the print position from the configuration
// model: the hi-res and spectral graphic curves, the spectral inverse curve and the ASIF filter
// trace the unit sent last. Each spans about 7000 x 3200 twips. standalone ends the document
// after the graph. Each returns True when every step printed.
#pragma once

#include "analysis/printing/print_surface.h"

#include <cstdint>
#include <string>

namespace device {
struct StatusData;
}
namespace settings {
struct ConfigModel;
}

namespace analysis {

struct ReportGraphSource {
    const settings::ConfigModel& model;
    const device::StatusData& status;   // the ASIF trace and the slot and range it was fetched for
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
// The ASIF filter trace of broadband slot 1..2 on the axis a freshly opened ASIF window shows;
// a trace fetched for another slot (or none) leaves the graph empty.
bool PrintAsifGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t broadband);

} // namespace analysis
