// "Open Setup File" (RecSet) and "Save Setup File" (StoSet): the main window's dialogs for
// setup files, with the description of the file selected and, when saving, its protection.
#pragma once

#include "settings/dialogs/file_dialog.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace config {
struct DspLimits;
}

namespace settings::dialogs {

class RecSet : public FileDialog {
    Q_OBJECT
public:
    RecSet(QWidget* owner, ConfigModel& m, const config::DspLimits& limits);
    explicit RecSet(QWidget* owner);
    ~RecSet() override;

    RecSetController& controller() { return controller_; }
    QPlainTextEdit* txtDescription() const { return txtDescription_; }

protected:
    void sync() override;

private:
    RecSetController controller_;
    QPlainTextEdit* txtDescription_;
};

class StoSet : public FileDialog {
    Q_OBJECT
public:
    StoSet(QWidget* owner, ConfigModel& m, const config::DspLimits& limits);
    explicit StoSet(QWidget* owner);
    ~StoSet() override;

    StoSetController& controller() { return controller_; }
    QPlainTextEdit* txtDescription() const { return txtDescription_; }
    QCheckBox* chkProtect() const { return chkProtect_; }

protected:
    void sync() override;

private:
    StoSetController controller_;
    QPlainTextEdit* txtDescription_;
    QCheckBox* chkProtect_;
};

} // namespace settings::dialogs
