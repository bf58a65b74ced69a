/*
 * ProgressBar keeps no state of its own: each setter hands the value to the ProgressBarModel and
 * then calls Refresh to redraw. Colours go through TranslateSystemColor first, so the model only
 * ever holds translated colours. BarWidget reads what to draw back from the model through the
 * overrides in the header.
 */
#include "common/widgets/progress_bar.h"

#include "common/widgets/control_support.h"

namespace common {

ProgressBar::ProgressBar(QWidget* parent) : BarWidget(parent)
{
    // The model's default back colour is translated here, so it follows the same rule before any
    // property is set.
    model_.setBackColor(TranslateSystemColor(model_.BackColor()));
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::ReadProperties(const PropertyBag& bag)
{
    model_.ReadProperties(bag);
    // Colours come out of the bag as stored and are translated only after the whole read.
    model_.setFromColor(TranslateSystemColor(model_.FromColor()));
    model_.setToColor(TranslateSystemColor(model_.ToColor()));
    model_.setBorderColor(TranslateSystemColor(model_.BorderColor()));
    model_.setBackColor(TranslateSystemColor(model_.BackColor()));
    // One redraw after all the properties are loaded, not one per property.
    Refresh();
}

void ProgressBar::setOrientation(int32_t v)
{
    model_.setOrientation(v);
    Refresh();
}

void ProgressBar::setBackColor(OleColor v)
{
    model_.setBackColor(TranslateSystemColor(v));
    Refresh();
}

void ProgressBar::setSteps(int32_t v)
{
    model_.setSteps(v);
    Refresh();
}

void ProgressBar::Step(int32_t n)
{
    // The model does the stepping by n; the widget only redraws the result.
    model_.Step(n);
    Refresh();
}

void ProgressBar::setFromColor(OleColor v)
{
    model_.setFromColor(TranslateSystemColor(v));
    Refresh();
}

void ProgressBar::setToColor(OleColor v)
{
    model_.setToColor(TranslateSystemColor(v));
    Refresh();
}

void ProgressBar::setValue(int32_t v)
{
    model_.setValue(v);
    Refresh();
}

void ProgressBar::setBorderStyle(int32_t v)
{
    model_.setBorderStyle(v);
    Refresh();
}

void ProgressBar::setBorderColor(OleColor v)
{
    model_.setBorderColor(TranslateSystemColor(v));
    Refresh();
}

} // namespace common
