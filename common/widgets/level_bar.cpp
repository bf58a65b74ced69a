/*
 * LevelBar keeps every meter property in its LevelBarModel: each getter reads the model, and each
 * setter hands the value to the model and then calls Refresh. Every colour passes through
 * TranslateSystemColor on its way in, so the model only ever holds translated colours. This holds
 * for the constructor's default background, for each colour setter and for ReadProperties.
 */
#include "common/widgets/level_bar.h"

#include "common/widgets/control_support.h"

namespace common {

LevelBar::LevelBar(QWidget* parent) : BarWidget(parent)
{
    // Colours are held translated, the background onto the surface.
    model_.setBackColor(TranslateSystemColor(model_.BackColor()));
}

LevelBar::~LevelBar() = default;

void LevelBar::ReadProperties(const PropertyBag& bag)
{
    model_.ReadProperties(bag);
    // The bag's colours arrive untranslated, so all six are translated after loading, just as the
    // setters do one at a time.
    model_.setBeginColor(TranslateSystemColor(model_.BeginColor()));
    model_.setMidColor(TranslateSystemColor(model_.MidColor()));
    model_.setEndColor(TranslateSystemColor(model_.EndColor()));
    model_.setBorderColor(TranslateSystemColor(model_.BorderColor()));
    model_.setBackColor(TranslateSystemColor(model_.BackColor()));
    model_.setMarkerColor(TranslateSystemColor(model_.MarkerColor()));
    Refresh();
}

void LevelBar::setOrientation(int32_t v)
{
    model_.setOrientation(v);
    Refresh();
}

void LevelBar::setBackColor(OleColor v)
{
    model_.setBackColor(TranslateSystemColor(v));
    Refresh();
}

void LevelBar::setNumMarkers(int16_t v)
{
    model_.setNumMarkers(v);
    Refresh();
}

// The model checks the marker index; if it throws for one outside 1..NumMarkers, Refresh is not
// reached.
void LevelBar::setMarkerValue(int32_t v, int16_t marker)
{
    model_.setMarkerValue(v, marker);
    Refresh();
}

void LevelBar::setMarkerStyle(int32_t v)
{
    model_.setMarkerStyle(v);
    Refresh();
}

void LevelBar::setMarkerColor(OleColor v)
{
    model_.setMarkerColor(TranslateSystemColor(v));
    Refresh();
}

void LevelBar::setMarkerWidth(int32_t v)
{
    model_.setMarkerWidth(v);
    Refresh();
}

void LevelBar::setSteps(int32_t v)
{
    model_.setSteps(v);
    Refresh();
}

void LevelBar::Step(int32_t n)
{
    model_.Step(n);
    Refresh();
}

void LevelBar::setBeginColor(OleColor v)
{
    model_.setBeginColor(TranslateSystemColor(v));
    Refresh();
}

void LevelBar::setMidColor(OleColor v)
{
    model_.setMidColor(TranslateSystemColor(v));
    Refresh();
}

void LevelBar::setEndColor(OleColor v)
{
    model_.setEndColor(TranslateSystemColor(v));
    Refresh();
}

void LevelBar::setMidPoint(int32_t v)
{
    model_.setMidPoint(v);
    Refresh();
}

void LevelBar::setValue(int32_t v)
{
    model_.setValue(v);
    Refresh();
}

void LevelBar::setBorderStyle(int32_t v)
{
    model_.setBorderStyle(v);
    Refresh();
}

void LevelBar::setBorderColor(OleColor v)
{
    model_.setBorderColor(TranslateSystemColor(v));
    Refresh();
}

// This hides QWidget::setEnabled for calls made through a LevelBar, so it switches the meter and
// leaves the widget's own enabled state as it was.
void LevelBar::setEnabled(bool v)
{
    model_.setEnabled(v);
    Refresh();
}

} // namespace common
