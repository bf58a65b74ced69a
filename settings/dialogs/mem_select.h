// "Select Memory": where a configuration window stores its stage's settings as a per-filter
// settings file or recalls one. The window sets IndivMemRecall and IndivMemType, shows the
// dialog modally and then reads IndivMemCancelled.
#pragma once

#include "settings/dialogs/file_dialog.h"

#include <QLabel>

namespace config {
struct DspLimits;
}

namespace settings::dialogs {

class MemSelect : public FileDialog {
    Q_OBJECT
public:
    // current: the stages the calling window edits; owner: the main window, to centre on.
    MemSelect(QWidget* owner, const CurrentSlots& current, ConfigModel& m, const config::DspLimits& limits);
    MemSelect(QWidget* owner, const CurrentSlots& current);
    ~MemSelect() override;

    MemSelectController& controller() { return controller_; }

public slots:
    void reject() override;

private:
    MemSelectController controller_;
};

} // namespace settings::dialogs
