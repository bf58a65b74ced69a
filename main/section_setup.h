// The frame of the four small dialogs of the input and output sections (limiter, input and
// output high-pass filters, AGC): a fixed tool window with the look of the configuration
// windows, an on/off button that mirrors the section's button in the main window, and OK.
// Like the configuration windows they only change the model and re-arm the refresh countdown;
// OK or the close box ends them, with nothing to undo. Load runs the same for a hidden
// instance (the report reads the captions of the selected options).
#pragma once

#include "common/object_registry.h"

#include <QDialog>
#include <cstdint>
#include <initializer_list>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace common {
class GraphicButton;
}

namespace master {

class MasterControl;

class SectionSetup : public QDialog {
    Q_OBJECT

public:
    ~SectionSetup() override;

    // Fills the controls from the model.
    virtual void Load() = 0;

    common::GraphicButton* btnOK;

protected:
    // OK, Esc, the close box and a session's end all end here, keeping a typed value.
    void done(int result) override;

    // name: the registration and object name; mirrored: the main window's on/off button.
    SectionSetup(const char* name, const QString& caption, common::GraphicButton* MasterControl::*mirrored,
                 QWidget* owner);

    // The on/off button, mirroring the main window's button.
    common::GraphicButton* makeOnOffButton(const char* name);
    // Shows the section's on/off state from the model, enabled as the main window's button.
    void showOnOffState();
    // The option frames side by side, the on/off button and OK below them.
    void arrangeOptionFrames(std::initializer_list<QGroupBox*> frames);
    // The end of the option dialogs' Load: the Link frame only in stereo, the on/off state, the
    // size of what is shown.
    void finishOptionLoad(QGroupBox* linkFrame);

    // A frame of option buttons named array(index) whose ids are their indexes; columns lists the
    // indexes top to bottom, one list per column. A user's click stores the index into value and
    // re-arms the countdown.
    QButtonGroup* addOptions(QGroupBox* frame, const char* array, std::initializer_list<const char*> captions,
                             std::initializer_list<std::initializer_list<int>> columns, int16_t& value);
    // Selects the option of value without running the click; a value outside 0..last is
    // corrected to 0.
    static void selectOption(QButtonGroup* group, int16_t& value, int last);

private:
    // The model's on/off value of the section the mirrored button switches.
    int16_t sectionOn() const;

    common::LiveObject registration_;
    common::GraphicButton* MasterControl::*mirrored_;
    common::GraphicButton* onOff_ = nullptr;
    QButtonGroup* firstOptions_ = nullptr; // the options of the first frame
};

// A frame with a dark blue caption.
QGroupBox* sectionFrame(QWidget* parent, const char* name, const QString& caption);

} // namespace master
