// The program's gradient level meter: lit from one end in proportion to Value / Steps, coloured
// BeginColor -> MidColor (at MidPoint) -> EndColor (at Steps), with marker lines and a border.
#pragma once

#include "common/level_bar_model.h"
#include "common/object_registry.h"
#include "common/widgets/bar_widget.h"

namespace common {

class LevelBar : public BarWidget {
    Q_OBJECT

public:
    explicit LevelBar(QWidget* parent = nullptr);
    ~LevelBar() override;

    int32_t Orientation() const { return model_.Orientation(); }
    void setOrientation(int32_t v);
    OleColor BackColor() const { return model_.BackColor(); }
    void setBackColor(OleColor v);
    int16_t NumMarkers() const { return model_.NumMarkers(); }
    void setNumMarkers(int16_t v);
    // Throws ControlError 1020 (read) or 1021 (assignment) for an index outside 1..NumMarkers.
    int32_t MarkerValue(int16_t marker = 1) const { return model_.MarkerValue(marker); }
    void setMarkerValue(int32_t v, int16_t marker = 1);
    int32_t MarkerStyle() const { return model_.MarkerStyle(); }
    void setMarkerStyle(int32_t v);
    OleColor MarkerColor() const { return model_.MarkerColor(); }
    void setMarkerColor(OleColor v);
    int32_t MarkerWidth() const { return model_.MarkerWidth(); }
    void setMarkerWidth(int32_t v);
    int32_t Steps() const { return model_.Steps(); }
    void setSteps(int32_t v);
    void Step(int32_t n);
    OleColor BeginColor() const { return model_.BeginColor(); }
    void setBeginColor(OleColor v);
    OleColor MidColor() const { return model_.MidColor(); }
    void setMidColor(OleColor v);
    OleColor EndColor() const { return model_.EndColor(); }
    void setEndColor(OleColor v);
    int32_t MidPoint() const { return model_.MidPoint(); }
    void setMidPoint(int32_t v);
    int32_t Value() const { return model_.Value(); }
    void setValue(int32_t v);
    int32_t BorderStyle() const { return model_.BorderStyle(); }
    void setBorderStyle(int32_t v);
    OleColor BorderColor() const { return model_.BorderColor(); }
    void setBorderColor(OleColor v);
    // The meter's own switch (not the widget's enabled state): off shows background and border only.
    bool Enabled() const { return model_.Enabled(); }
    void setEnabled(bool v);

    // Design-time properties; loading takes them unclamped, colours translated.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const { model_.WriteProperties(bag); }

    const LevelBarModel& model() const { return model_; }

protected:
    BarDrawing drawing() const override { return model_.drawing(); }
    int32_t barOrientation() const override { return model_.Orientation(); }
    OleColor barBackColor() const override { return model_.BackColor(); }
    int32_t barBorderStyle() const override { return model_.BorderStyle(); }
    OleColor barBorderColor() const override { return model_.BorderColor(); }

private:
    LevelBarModel model_;
    LiveObject registration_{"LevelBar"};
};

} // namespace common
