// Small builders of the spectral windows' controls: a widget named and placed in twips, a label, a
// numeric box, a slider with its key steps, a graphic button, a text colour.
#pragma once

#include "common/widgets/control_support.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "common/widgets/twips.h"
#include "panels/fixed/panel_look.h"

#include <QLabel>
#include <QString>

namespace panels::controls {

using common::twipsRect;

// Sets the name and geometry and returns the same pointer typed as W, so box and slider can wrap a
// new-expression in it and keep the concrete widget type.
template <class W> W* placed(W* widget, const QString& name, QRect at)
{
    widget->setObjectName(name);
    widget->setGeometry(at);
    return widget;
}

// Builds an indexed control name: indexed("lbl", 3) gives "lbl(3)".
inline QString indexed(const char* name, int index) { return QString("%1(%2)").arg(name).arg(index); }

inline QLabel* label(QWidget* parent, const QString& text, QRect at, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    // Word wrap lets longer text break across lines inside the rectangle instead of running on one
    // line.
    l->setWordWrap(true);
    return l;
}

inline common::NumericBox* box(QWidget* parent, const QString& name, const QString& text, int maxLength, QRect at)
{
    auto* b = placed(new common::NumericBox(parent), name, at);
    applyBoxLook(b);
    b->setText(text);
    // A maxLength of 0 or less leaves the box's own limit as it is.
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

inline common::Slider* slider(QWidget* parent, const QString& name, Qt::Orientation o, double max, double step, QRect at)
{
    auto* s = placed(new common::Slider(o, parent), name, at);
    s->setPositionMax(max);
    s->setKeyArrowStepSize(step);
    // A page key moves ten arrow steps; step 0.5 gives 5.
    s->setKeyPageStepSize(step * 10);
    return s;
}

inline common::GraphicButton* button(QWidget* parent, const QString& name, const QString& caption, QRect at,
                              int32_t style = 0)
{
    auto* b = new common::GraphicButton(parent);
    b->setObjectName(name);
    b->setStyle(style);
    // Unlike placed, the rectangle's size goes with the caption and only the top-left corner is
    // set directly.
    b->setCaption(caption, at.size());
    b->move(at.topLeft());
    return b;
}

inline void setTextColour(QWidget* w, common::OleColor colour)
{
    // The palette is copied, only WindowText is changed, and it is set back, so every other role
    // keeps its value.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, common::toQColor(colour));
    w->setPalette(p);
}

} // namespace panels::controls
