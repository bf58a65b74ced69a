/*
 * Translates between Qt colour, mouse and keyboard types and the numeric codes the controls use.
 * Colours hold red in the low byte with green and blue above, and a top bit marks a system colour
 * number resolved through the application palette. Mouse buttons, modifiers and keys become small
 * integer codes, with anything unknown giving 0.
 */
#include "common/widgets/control_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <array>
#include <optional>

namespace common {

namespace {

// System colour numbers and the palette colour that stands in for each.
std::optional<QColor> systemColour(uint32_t number)
{
    // The palette is read on each call, so a theme change shows at the next translation.
    const QPalette pal = QApplication::palette();
    struct Entry {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static const std::array<Entry, 25> table = {{
        {QPalette::Active, QPalette::Button},          // 0 scroll bar
        {QPalette::Active, QPalette::Window},          // 1 desktop
        {QPalette::Active, QPalette::Highlight},       // 2 active caption
        {QPalette::Inactive, QPalette::Mid},           // 3 inactive caption
        {QPalette::Active, QPalette::Window},          // 4 menu
        {QPalette::Active, QPalette::Base},            // 5 window
        {QPalette::Active, QPalette::Shadow},          // 6 window frame
        {QPalette::Active, QPalette::WindowText},      // 7 menu text
        {QPalette::Active, QPalette::Text},            // 8 window text
        {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
        {QPalette::Active, QPalette::Button},          // 10 active border
        {QPalette::Inactive, QPalette::Button},        // 11 inactive border
        {QPalette::Active, QPalette::Dark},            // 12 application workspace
        {QPalette::Active, QPalette::Highlight},       // 13 highlight
        {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
        {QPalette::Active, QPalette::Button},          // 15 button face
        {QPalette::Active, QPalette::Dark},            // 16 button shadow
        {QPalette::Disabled, QPalette::Text},          // 17 grey text
        {QPalette::Active, QPalette::ButtonText},      // 18 button text
        {QPalette::Inactive, QPalette::WindowText},    // 19 inactive caption text
        {QPalette::Active, QPalette::Light},           // 20 button highlight
        {QPalette::Active, QPalette::Shadow},          // 21 3-D dark shadow
        {QPalette::Active, QPalette::Midlight},        // 22 3-D light
        {QPalette::Active, QPalette::ToolTipText},     // 23 tool tip text
        {QPalette::Active, QPalette::ToolTipBase},     // 24 tool tip background
    }};
    // Numbers 25 and above have no entry, and the caller then keeps the colour as it was.
    if (number >= table.size()) {
        return std::nullopt;
    }
    return pal.color(table[number].group, table[number].role);
}

} // namespace

OleColor TranslateSystemColor(OleColor colour)
{
    // Without the top bit the value is already an RGB colour.
    if ((colour & 0x80000000u) == 0) {
        return colour;
    }
    // Only values of the form 0x800000nn name a system colour: 0x8000000F becomes the button face
    // colour, while 0x80000100 stays as it is.
    if ((colour & 0x7FFFFF00u) != 0) {
        return colour;
    }
    const auto c = systemColour(colour & 0xFFu);
    return c ? toOleColor(*c) : colour;
}

QColor toQColor(OleColor colour)
{
    // 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF; the top byte plays no part.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

OleColor toOleColor(const QColor& colour)
{
    // Alpha is dropped and the top byte stays 0, so the result never names a system colour.
    return static_cast<OleColor>(colour.red()) | static_cast<OleColor>(colour.green()) << 8 |
           static_cast<OleColor>(colour.blue()) << 16;
}

int16_t mouseButtonCode(Qt::MouseButton button)
{
    // Only left, right and middle have codes, one bit each, so mouseButtonsCode can OR them: left
    // plus middle gives 5.
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int16_t mouseButtonsCode(Qt::MouseButtons buttons)
{
    int16_t code = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (buttons & b)
            code = static_cast<int16_t>(code | mouseButtonCode(b));
    return code;
}

int16_t shiftCode(Qt::KeyboardModifiers modifiers)
{
    int16_t code = 0;
    // Shift, Control and Alt are bits 1, 2 and 4; Ctrl+Shift gives 3 and other modifiers are
    // ignored.
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

int16_t keyCode(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Digits and letters keep their ASCII upper-case codes: Key_A, for "a" or "A", gives 65
        // and Key_5 gives 53.
        return static_cast<int16_t>(48 + key - Qt::Key_0);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<int16_t>(65 + key - Qt::Key_A);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    // The main Return key and the keypad Enter both give 13.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    // Keys outside this list give 0.
    default:
        return 0;
    }
}

} // namespace common
