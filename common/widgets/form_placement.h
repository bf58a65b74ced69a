// Window placement and the adapter that lets the geometry memory work on widgets.
#pragma once

#include <QPointer>
#include <QWidget>

#include "common/control_attributes.h"

namespace common {

// Centres form on owner (on the screen without owner) and keeps it on the owner's screen.
// No form shows "Invalid Form Object in CenterForm" and changes nothing.
void CenterForm(QWidget* form, QWidget* owner = nullptr);

// A widget seen by the geometry memory. Its objectName is its control name; a member of a control
// array is named "name(index)", e.g. "pbxCoef(0)". Place and size are in the parent's pixels.
class WidgetControl : public GeometryControl {
public:
    explicit WidgetControl(QWidget* widget);

    std::string controlName() const override;
    std::optional<int32_t> controlIndex() const override;
    float left() const override;
    float top() const override;
    float width() const override;
    float height() const override;
    void setLeft(float v) const override;
    void setTop(float v) const override;
    void setWidth(float v) const override;
    void setHeight(float v) const override;

private:
    QPointer<QWidget> widget_;
};

} // namespace common
