// Small conversions shared by the program's own controls: colours in the 0x00BBGGRR form with
// system colours, and the key, button and shift codes that control events carry.
#pragma once

#include <QColor>
#include <QMouseEvent>
#include <cstdint>

#include "common/level_bar_model.h"

class QKeyEvent;

namespace common {

// A colour with the top bit set names a system colour (its low byte is the system colour
// number) and becomes that colour's RGB value; any other value, and an unknown system colour
// number, is returned unchanged.
OleColor TranslateSystemColor(OleColor colour);

QColor toQColor(OleColor colour);
OleColor toOleColor(const QColor& colour);

// Mouse button code of an event: 1 left, 2 right, 4 middle.
int16_t mouseButtonCode(Qt::MouseButton button);
// The codes of the buttons held, added up (left and right: 3).
int16_t mouseButtonsCode(Qt::MouseButtons buttons);
// Shift state: 1 Shift, 2 Ctrl, 4 Alt.
int16_t shiftCode(Qt::KeyboardModifiers modifiers);
// Key code of a key event in the codes the windows test for (13 Enter, 33/34 Page Up/Down,
// 37..40 Left, Up, Right, Down, 48..57 digits, 65..90 letters); 0 for a key without one.
int16_t keyCode(const QKeyEvent& event);

} // namespace common
