// The report's reader of a real window: controls found by objectName among the window's children.
#pragma once

#include "analysis/report/report_windows.h"

class QWidget;

namespace analysis {

class WidgetReader : public ControlReader {
public:
    explicit WidgetReader(QWidget& window) : window_(window) {}

    std::string Text(const std::string& name) override;
    int32_t Value(const std::string& name) override;
    bool Visible(const std::string& name) override;

private:
    QWidget& control(const std::string& name) const;

    QWidget& window_;
};

} // namespace analysis
