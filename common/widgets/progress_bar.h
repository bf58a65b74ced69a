// The program's progress bar: lit from one end in proportion to Value / Steps with a gradient
// from FromColor to ToColor, and a border.
#pragma once

#include "common/level_bar_model.h"
#include "common/object_registry.h"
#include "common/widgets/bar_widget.h"

namespace common {

// Every property lives in model_. Getters read it directly, and setters write it and refresh.
class ProgressBar : public BarWidget {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    int32_t Orientation() const { return model_.Orientation(); }
    void setOrientation(int32_t v);
    OleColor BackColor() const { return model_.BackColor(); }
    void setBackColor(OleColor v);
    int32_t Steps() const { return model_.Steps(); }
    void setSteps(int32_t v);
    void Step(int32_t n);
    OleColor FromColor() const { return model_.FromColor(); }
    void setFromColor(OleColor v);
    OleColor ToColor() const { return model_.ToColor(); }
    void setToColor(OleColor v);
    int32_t Value() const { return model_.Value(); }
    void setValue(int32_t v);
    int32_t BorderStyle() const { return model_.BorderStyle(); }
    void setBorderStyle(int32_t v);
    OleColor BorderColor() const { return model_.BorderColor(); }
    void setBorderColor(OleColor v);

    // Design-time properties; loading takes them unclamped, colours translated.
    void ReadProperties(const PropertyBag& bag);
    // Setters store translated colours, so this writes the translated value, not the one a caller
    // passed in.
    void WriteProperties(PropertyBag& bag) const { model_.WriteProperties(bag); }

    // Read-only access to the model, for code that needs the values without the widget.
    const ProgressBarModel& model() const { return model_; }

protected:
    // These overrides are how BarWidget learns what to draw. Each one reads model_ directly, so a
    // redraw always shows the model's current state.
    BarDrawing drawing() const override { return model_.drawing(); }
    int32_t barOrientation() const override { return model_.Orientation(); }
    OleColor barBackColor() const override { return model_.BackColor(); }
    int32_t barBorderStyle() const override { return model_.BorderStyle(); }
    OleColor barBorderColor() const override { return model_.BorderColor(); }

private:
    // Holds every property, along with the drawing the bar is painted from.
    ProgressBarModel model_;
    // Constructed with the widget and destroyed with it, since it is a plain member.
    LiveObject registration_{"ProgressBar"};
};

} // namespace common
