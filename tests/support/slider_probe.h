// Where a slider's pointer stands on screen, read from its picture rather than from its position.
#pragma once

#include "common/widgets/control_support.h"
#include "common/widgets/slider.h"

#include <QImage>
#include <QTest>
#include <QWheelEvent>

namespace testsupport {

// The pointer's centre along the slider's long axis in pixels, measured from the left end of a
// horizontal slider and from the bottom end of a vertical one (so a larger number is further
// right or further up); -1 when no pointer is drawn.
inline double PointerAlong(common::Slider& slider)
{
    const QImage image = slider.grab().toImage();
    const QRgb face = common::toQColor(slider.PointerColor()).rgb();
    double sum = 0;
    long count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (face & 0xFFFFFF)) {
                sum += slider.orientation() == Qt::Horizontal ? x : image.height() - 1 - y;
                ++count;
            }
        }
    }
    return count == 0 ? -1 : sum / count;
}

// Turns the wheel by angle (eighths of a degree; x positive: the wheel's top to the left, y
// positive: away from the user), the deltas turned round by the platform where inverted.
inline void Wheel(common::Slider& slider, QPoint angle, bool inverted = false)
{
    const QPointF at(slider.width() / 2.0, slider.height() / 2.0);
    QWheelEvent e(at, slider.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  inverted);
    QApplication::sendEvent(&slider, &e);
}

// One notch of the wheel, turned away from the user (positive) or towards the user.
inline void TurnWheel(common::Slider& slider, int notches)
{
    Wheel(slider, QPoint(0, 120 * notches));
}

// What the user does to a slider with the focus.
// WheelLeft and WheelRight: a sideways notch (a tilted wheel, a touchpad swipe); NaturalWheelDown:
// a notch towards the user that natural scrolling delivers as one away from the user.
enum class Press { Right, Left, Up, Down, PageUp, PageDown, WheelUp, WheelDown, Home, End, WheelLeft, WheelRight,
                   NaturalWheelDown };

inline const char* PressName(Press p)
{
    const char* names[] = {"Right",     "Left", "Up",  "Down",      "PageUp",     "PageDown",        "WheelUp",
                           "WheelDown", "Home", "End", "WheelLeft", "WheelRight", "NaturalWheelDown"};
    return names[static_cast<int>(p)];
}

inline void PressOn(common::Slider& slider, Press p)
{
    switch (p) {
    case Press::Right: QTest::keyClick(&slider, Qt::Key_Right); break;
    case Press::Left: QTest::keyClick(&slider, Qt::Key_Left); break;
    case Press::Up: QTest::keyClick(&slider, Qt::Key_Up); break;
    case Press::Down: QTest::keyClick(&slider, Qt::Key_Down); break;
    case Press::PageUp: QTest::keyClick(&slider, Qt::Key_PageUp); break;
    case Press::PageDown: QTest::keyClick(&slider, Qt::Key_PageDown); break;
    case Press::WheelUp: TurnWheel(slider, 1); break;
    case Press::WheelDown: TurnWheel(slider, -1); break;
    case Press::Home: QTest::keyClick(&slider, Qt::Key_Home); break;
    case Press::End: QTest::keyClick(&slider, Qt::Key_End); break;
    case Press::WheelLeft: Wheel(slider, QPoint(120, 0)); break;
    case Press::WheelRight: Wheel(slider, QPoint(-120, 0)); break;
    case Press::NaturalWheelDown: Wheel(slider, QPoint(0, 120), true); break;
    }
}

// What one press did to a slider: the position events it raised, and which way the pointer went
// on screen (+1 right or up, -1 left or down, 0 not at all).
struct PressOutcome {
    int positionEvents = 0;
    int pointer = 0;
};

inline PressOutcome PressAndWatch(common::Slider& slider, Press p)
{
    slider.setFocus();
    const double before = PointerAlong(slider);
    PressOutcome out;
    const QMetaObject::Connection counting =
        QObject::connect(&slider, &common::Slider::positionChanged, [&out](double) { ++out.positionEvents; });
    PressOn(slider, p);
    QObject::disconnect(counting);
    const double after = PointerAlong(slider);
    out.pointer = after > before ? 1 : after < before ? -1 : 0;
    return out;
}

} // namespace testsupport
