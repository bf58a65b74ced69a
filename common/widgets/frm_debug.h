// "Objects In Memory": the live-object listing, opened from the main window with Alt+D.
#pragma once

#include "common/object_registry.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace common {

class FrmDebug : public QDialog {
    Q_OBJECT
public:
    explicit FrmDebug(QWidget* parent = nullptr);

    QPlainTextEdit* txtInfo() const { return txtInfo_; }
    QPushButton* btnOk() const { return btnOk_; }

private:
    LiveObject live_{"FrmDebug"}; // first, so that the listing below shows this window too
    QPlainTextEdit* txtInfo_;
    QPushButton* btnOk_;
};

} // namespace common
