// What the setup report reads of the program's windows: the main window and hidden instances of
// the configuration and section windows, each read control by control name ("txtCutoff",
// "optHarmonic(1)"), so that a value reads exactly as its window shows it. The ui reads real
// widgets; tests give fixed texts.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace analysis {

// A window or control the report needs is not there, or a value does not fit its list.
class ReportReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The controls of one window.
class ControlReader {
public:
    virtual ~ControlReader() = default;
    // A text box's text; a label's, option button's, check box's or frame's caption.
    virtual std::string Text(const std::string& name) = 0;
    // A button's Value (0 up); a check box's state (1 ticked).
    virtual int32_t Value(const std::string& name) = 0;
    // Whether the control is shown by its own flag.
    virtual bool Visible(const std::string& name) = 0;
};

// The slot index a hidden window loads from.
enum class ReportSlot { None, General, Equaliser, Broadband };

class ReportWindows {
public:
    virtual ~ReportWindows() = default;
    // The main window.
    virtual ControlReader& Main() = 0;
    // A new instance of the window class, loaded hidden for the slot (the slot index holds it
    // while the window loads). The window is unloaded and released, and the slot index restored,
    // when the reader goes. Throws ReportReadError when the program has no such window.
    virtual std::unique_ptr<ControlReader> Open(const std::string& windowClass, ReportSlot kind, int slot) = 0;
    // Whether the spectrum analyser window is shown.
    virtual bool AnalyserShown() = 0;
};

// caption of element index of a control array "name(index)"; an index outside lo..hi throws.
std::string ArrayName(const std::string& name, long index);
std::string OptionCaption(ControlReader& window, const std::string& name, long index, long lo, long hi);

} // namespace analysis
