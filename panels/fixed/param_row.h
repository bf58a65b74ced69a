// One numeric parameter of a configuration window: a slider and its text box with a unit label,
// in a captioned frame. The row carries the two rules every pair follows:
// - the slider's position-changed event (raised for user, keyboard and code changes) stores the
//   position through the window's store function, rewrites the box and marks the slot changed;
// - the box commits on Enter and when it loses the focus, once after each edit (an unedited box
//   commits nothing): the typed number (through the window's inverse formula, if any) is clamped
//   to the slider's range and becomes the slider's position; text that does not convert, or
//   cannot be computed, changes nothing and is replaced.
#pragma once

#include <QGroupBox>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QLabel;

namespace common {
class NumericBox;
class Slider;
} // namespace common

namespace panels {

class ConfigWindow;

// A number as the integer boxes show it: rounded to the nearest integer, ties to even.
QString integerText(double value);

// Bandwidth in Hz and sample rate of the current bandwidth setting.
struct Rate {
    int16_t bandwidthHz = 0;
    float sampleRate = 0;
};
Rate currentRate();

struct RowDesign {
    QString caption;     // frame caption
    QString unit;        // unit label beside the box
    QString sliderName;  // control names the report builder reads by
    QString boxName;
    double min = 0;      // design range and position of the slider
    double max = 10;
    double position = 0;
    double arrowStep = 1;
    double pageStep = 1;
    // Stores the slider position into the model (rounded, or through the window's mapping).
    std::function<void(double position)> store = nullptr;
    // The box's text (from the slider or from the model, as the window shows it); without it the
    // box shows the slider's position rounded to an integer.
    std::function<QString()> text = nullptr;
    // For a value shown through a formula: the slider position for a typed value, or none when
    // it cannot be computed. Without it the box takes an integer on the slider's scale.
    std::function<std::optional<double>(double typed)> toPosition = nullptr;
    // For an integer box whose bounds come from elsewhere (another slider): the commit clamps
    // to these instead of the slider's range.
    std::function<std::pair<double, double>()> commitRange = nullptr;
    // The box's text after a commit, where it differs from the usual text.
    std::function<QString()> committedText = nullptr;
    // A commit stores the typed value even when the slider already stands there: the stored value
    // may lie beyond the slider's range, where the slider shows its nearer end.
    bool commitStoresUnmoved = false;
    // Run after every store (texts that depend on this slider).
    std::function<void()> afterStore = nullptr;
    // A slider bound to another by a rule: while LoadingControls is set its changes store and
    // mark nothing and only refresh the dependent texts (afterStore); Load writes its box.
    bool guarded = false;
    // A vertical pair, the box above the slider, in a frame of this size in twips; empty: the
    // horizontal pair of the usual frame.
    QSize verticalFrame{};
};

// The integer commit of a box: the typed integer, clamped to low..high rounded to integers,
// becomes the slider's position. Text that is no 16-bit integer changes nothing.
void CommitInteger(const common::NumericBox& box, common::Slider& slider, double low, double high);
// The same, clamped to the slider's range.
void CommitInteger(const common::NumericBox& box, common::Slider& slider);
// The commit of a value shown through a formula: the position worked out from the typed value,
// clamped to the slider's range. Nothing happens without a position or with one that is not a
// number; an infinite position is only beyond the range and takes its end.
void CommitPosition(common::Slider& slider, std::optional<double> position);

// CommitPosition for a slider that may show a stored value beyond its range at its nearer end:
// when the clamped position is where the slider already stands, `change` runs all the same, so
// the value the user typed is stored.
void CommitPositionStoring(common::Slider& slider, std::optional<double> position,
                           const std::function<void(double position)>& change);
// Shows an output gain word (16 = 0 dB) on its dB slider. A word the slider can show becomes its
// position as usual; one beyond its range (only a hand-edited or foreign file has one) is left as
// it is: the slider stands at its nearer end without raising its change event.
void ShowGainWord(common::Slider& slider, int16_t word);
// An arrow key or a wheel notch on an output gain word's dB slider moves one stored word, or
// leastDb where that is more: a step in dB smaller than a word would move the pointer and leave
// the word as it was.
void StepByGainWord(common::Slider& slider, double leastDb = 0);

// Set while a window's Load sets sliders bound by a rule between them.
extern int16_t LoadingControls;

class LoadingGuard {
public:
    LoadingGuard() { LoadingControls = 1; }
    ~LoadingGuard() { LoadingControls = 0; }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
};

class ParamRow : public QGroupBox {
    Q_OBJECT

public:
    ParamRow(ConfigWindow* window, RowDesign design);

    // Rewrites the box from the window's text function.
    void showText();
    // The commit of the box, run on Enter and when the box loses the focus after an edit; the box
    // then shows the stored value (committedText, else the usual text).
    void commit();

    common::Slider* slider;
    common::NumericBox* box;
    QLabel* unit;

private:
    QString shownText() const;
    void positionChanged(double position);

    ConfigWindow* window_;
    RowDesign design_;
};

} // namespace panels
