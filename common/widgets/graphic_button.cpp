/*
 * Implements the picture button. Its state comes from value_ and the own enabled flag; Refresh
 * turns that into shownState_ and, only when it differs from the shown state, resizes to that
 * state's picture and repaints. Caption faces are redrawn when style, font, lamp colour or pixel
 * ratio change, while host pictures stay as given. Mouse presses run press then release; keys and
 * Click run release alone, which sets the value and emits mouseUp, then clicked if the button
 * still exists.
 */
#include "common/widgets/graphic_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include "common/message_box.h"
#include "common/widgets/control_support.h"

namespace common {

namespace {

// Design sizes of the three picture elements when they hold no picture (1005 x 495 and
// 1000 x 500 twips at 15 twips per pixel).
const QSize designSizes[3] = {QSize(67, 33), QSize(67, 33), QSize(67, 33)};

// 5 and 15 share the move cursor; any number not listed, 1 and 4 among them, gives the arrow.
Qt::CursorShape cursorFor(int16_t pointer)
{
    switch (pointer) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Fixed face colours, not taken from the widget's palette; the Button grey of 192 is also what the
// dimmed lamp in drawFace blends toward.
QPalette facePalette()
{
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(192, 192, 192));
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    pal.setColor(QPalette::Midlight, QColor(223, 223, 223));
    pal.setColor(QPalette::Mid, QColor(160, 160, 160));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    pal.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return pal;
}

constexpr int lampSize = 9;

} // namespace

GraphicButton::GraphicButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(designSizes[0]);
}

GraphicButton::GraphicButton(const QString& caption, int32_t style, QWidget* parent) : GraphicButton(parent)
{
    style_ = style;
    setCaption(caption);
}

GraphicButton::~GraphicButton() = default;

// Disabled wins over the value: a disabled toggle with Value 1 still shows StateDisabled, and
// shownPicture then picks the lit disabled face.
int32_t GraphicButton::GetPictureState() const
{
    if (!Enabled()) {
        return StateDisabled;
    }
    return value_ != 0 ? StateDown : StateUp;
}

void GraphicButton::Refresh(int32_t state)
{
    if (state == StateNone) {
        state = GetPictureState();
    }
    if (state < StateUp || state > StateDisabled) {
        MsgBox("Invalid picture state in GraphicButton:Refresh()", vbOKOnly);
        return;
    }
    // An unchanged state does nothing, so a change to what is drawn that keeps the state needs its
    // own update(), as setValue does for the disabled lamp.
    if (state == shownState_) {
        return;
    }
    shownState_ = state;
    // Pictures are numbered from 0 and states from 1: StateDown (2) shows pictures_[1].
    FitToPicture(state - 1);
}

QSize GraphicButton::elementSize(int element) const
{
    const QPixmap& pm = pictures_[static_cast<size_t>(element)];
    // Pictures are measured in device-independent pixels, so a 134 x 66 pixmap at ratio 2 sizes
    // the button 67 x 33.
    return pm.isNull() ? designSizes[element] : pm.deviceIndependentSize().toSize();
}

void GraphicButton::FitToPicture(int element)
{
    const QSize s = elementSize(element);
    if (s != size()) {
        setFixedSize(s);
    }
    update();
}

// Stored also while disabled, so that the button shows the model once it is enabled again; only
// the user's clicks are refused.
void GraphicButton::setValue(int32_t newValue)
{
    value_ = newValue;
    Refresh(StateNone);
    // The disabled picture shows the value by its lamp.
    if (shownState_ == StateDisabled) {
        update();
    }
}

void GraphicButton::setMousePointer(int32_t pointer)
{
    mousePointer_ = static_cast<int16_t>(pointer);
    if (mousePointer_ == 0) {
        unsetCursor();
    } else {
        setCursor(cursorFor(static_cast<int16_t>(mousePointer_)));
    }
}

void GraphicButton::setFocusRectColor(OleColor color)
{
    // System colours are resolved here, so FocusRectColor returns the RGB value, not the system
    // colour code it was given.
    focusColor_ = TranslateSystemColor(color);
    Refresh(StateNone);
}

void GraphicButton::setShowFocusRect(bool showRect)
{
    showFocus_ = showRect;
    Refresh(StateNone);
}

void GraphicButton::setStyle(int32_t newStyle)
{
    style_ = newStyle;
    // Only caption faces depend on the style (the lamp and the width it adds); the widget keeps
    // its size until the next state change.
    if (fromCaption_[0] || fromCaption_[1] || fromCaption_[2]) {
        redrawCaptionFaces();
        update();
    }
}

void GraphicButton::setImageUp(const QPixmap& picture)
{
    // The host picture replaces the caption face for this state for good. Refresh resizes only on
    // a change of state, so a new picture for the state already shown keeps the old size.
    pictures_[0] = picture;
    fromCaption_[0] = false;
    update();
    Refresh(StateNone);
}

void GraphicButton::setImageDown(const QPixmap& picture)
{
    pictures_[1] = picture;
    fromCaption_[1] = false;
    update();
    Refresh(StateNone);
}

void GraphicButton::setImageDisabled(const QPixmap& picture)
{
    pictures_[2] = picture;
    fromCaption_[2] = false;
    update();
    Refresh(StateNone);
}

void GraphicButton::setCaption(const QString& caption, QSize faceSize)
{
    caption_ = caption;
    faceSize_ = faceSize;
    // A caption replaces all three pictures, those the host assigned included.
    fromCaption_ = {true, true, true};
    setAccessibleName(caption);
    redrawCaptionFaces();
    // Pictures given with the caption are the design: the button takes the shown one's size.
    FitToPicture(shownState_ - 1);
}

void GraphicButton::redrawCaptionFaces()
{
    // E.g. a toggle whose caption is 40 pixels wide in a font 13 pixels high gets max(67, 40 + 16
    // + 15) = 71 by max(33, 13 + 12) = 33.
    QSize size = faceSize_;
    if (size.isEmpty()) {
        const QFontMetrics fm(font());
        const int lamp = style_ == styleToggle ? lampSize + 6 : 0;
        size = QSize(std::max(designSizes[0].width(), fm.horizontalAdvance(caption_) + 16 + lamp),
                     std::max(designSizes[0].height(), fm.height() + 12));
    }
    const qreal ratio = devicePixelRatioF();
    const PictureState states[3] = {StateUp, StateDown, StateDisabled};
    for (size_t k = 0; k < 3; ++k) {
        if (fromCaption_[k]) {
            pictures_[k] = drawFace(caption_, states[k], style_ == styleToggle, size, ratio, font(), lampColor_);
        }
    }
    // Emptied for any other button, so shownPicture never returns a lit face left over from an
    // earlier style or caption.
    disabledLit_ = fromCaption_[2] && style_ == styleToggle
                       ? drawFace(caption_, StateDisabled, true, size, ratio, font(), lampColor_, true)
                       : QPixmap();
}

const QPixmap& GraphicButton::shownPicture() const
{
    if (shownState_ == StateDisabled && value_ != 0 && !disabledLit_.isNull() && fromCaption_[2]) {
        return disabledLit_;
    }
    return pictures_[static_cast<size_t>(shownState_ - 1)];
}

void GraphicButton::setLampColor(const QColor& color)
{
    lampColor_ = color;
    if (!caption_.isEmpty()) {
        redrawCaptionFaces();
        update();
    }
}

QPixmap GraphicButton::drawFace(const QString& caption, PictureState state, bool lamp, QSize size, qreal pixelRatio,
                                const QFont& font, QColor lampColor, bool disabledLit)
{
    // The pixmap holds size times the ratio in device pixels but paints as size logical pixels: 67
    // x 33 at ratio 2 is a 134 x 66 backing pixmap.
    QPixmap pm(size * pixelRatio);
    pm.setDevicePixelRatio(pixelRatio);
    const QPalette pal = facePalette();
    pm.fill(pal.color(QPalette::Button));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    const QRect r(QPoint(0, 0), size);
    const bool down = state == StateDown;
    const QBrush fill = pal.brush(QPalette::Button);
    qDrawWinButton(&p, r, pal, down, &fill);

    // A 4 by 3 pixel margin; pressed, the text shifts one pixel right and down with the sunken
    // bevel.
    QRect textRect = r.adjusted(4, 3, -4, -3);
    if (down) {
        textRect.translate(1, 1);
    }
    if (lamp) {
        const QRect lampRect(textRect.left() + 2, textRect.center().y() - lampSize / 2, lampSize, lampSize);
        // Unlit, the lamp keeps a dark shade of its colour.
        const QColor unlit(lampColor.red() * 96 / 255, lampColor.green() * 96 / 255, lampColor.blue() * 96 / 255);
        // Disabled, a lit lamp is its colour halfway to the face's grey: dimmed, but not off.
        const QColor dimmed((lampColor.red() + 192) / 2, (lampColor.green() + 192) / 2, (lampColor.blue() + 192) / 2);
        // With the default red (255, 0, 0), unlit is (96, 0, 0) and dimmed is (223, 96, 96); a
        // disabled lamp not lit is plain grey.
        const QColor disabled = disabledLit ? dimmed : QColor(160, 160, 160);
        QColor lit = state == StateDisabled ? disabled : down ? lampColor : unlit;
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(lit);
        p.drawEllipse(lampRect);
        textRect.setLeft(lampRect.right() + 4);
    }
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (state == StateDisabled) {
        p.setPen(pal.color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), flags, caption);
        p.setPen(pal.color(QPalette::Dark));
    } else {
        p.setPen(Qt::black);
    }
    p.drawText(textRect, flags, caption);
    return pm;
}

void GraphicButton::ReadProperties(const PropertyBag& bag)
{
    QWidget::setEnabled(bag.ReadBoolean("Enabled", true));
    setMousePointer(bag.ReadInteger("MousePointer", 0));
    setStyle(bag.ReadLong("Style", 0));
    // Set directly rather than through the setters, so that one Refresh at the end covers them
    // all.
    focusColor_ = TranslateSystemColor(bag.ReadColor("FocusRectColor", 0));
    showFocus_ = bag.ReadBoolean("ShowFocusRect", false);
    Refresh(StateNone);
}

void GraphicButton::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty("Enabled", Enabled() ? -1 : 0, -1);
    bag.WriteProperty("MousePointer", mousePointer_, 0);
    bag.WriteProperty("Style", style_, 0);
    bag.WriteProperty("FocusRectColor", focusColor_, 0);
    bag.WriteProperty("ShowFocusRect", showFocus_ ? -1 : 0, 0);
}

void GraphicButton::Click()
{
    release(1, 0, 0, 0);
}

void GraphicButton::press(int16_t button, int16_t shift, float x, float y)
{
    if (!Enabled()) {
        return;
    }
    pressed_ = true;
    Refresh(StateDown);
    emit mouseDown(button, shift, x, y);
}

void GraphicButton::release(int16_t button, int16_t shift, float x, float y)
{
    // Cleared even when disabled, so a press made before the button was disabled cannot hold back
    // the next double-click press.
    pressed_ = false;
    if (!Enabled()) {
        return;
    }
    // A toggle at 0 goes to 1 and stays down; a toggle at any other value, and every click button,
    // goes back to 0 and up, so a click button set to Value 5 from code reads 0 after a click.
    if (style_ == styleToggle && value_ == 0) {
        value_ = 1;
        Refresh(StateDown);
    } else {
        value_ = 0;
        Refresh(StateUp);
    }
    // A handler may close the window that owns the button.
    const QPointer<GraphicButton> self(this);
    emit mouseUp(button, shift, x, y);
    if (self) {
        emit clicked();
    }
}

void GraphicButton::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The ratio changes when the window moves to a screen with another scale; one stale caption
    // face is enough to redraw them all before painting.
    for (size_t k = 0; k < 3; ++k) {
        if (fromCaption_[k] && pictures_[k].devicePixelRatio() != ratio) {
            redrawCaptionFaces();
            break;
        }
    }
    QPainter p(this);
    if (shownState_ >= StateUp && shownState_ <= StateDisabled) {
        const QPixmap& pm = shownPicture();
        if (!pm.isNull()) {
            p.drawPixmap(0, 0, pm);
        }
    }
    if (focusLinesVisible_) {
        // Dotted focus lines along the four edges, drawn above the picture.
        QPen pen(focusLinesColor_, 1, Qt::DotLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        const int w = width() - 1;
        const int h = height() - 1;
        p.drawLine(0, 0, 0, h);
        p.drawLine(0, 0, w, 0);
        p.drawLine(w, 0, w, h);
        p.drawLine(0, h, w, h);
    } else if (hasFocus()) {
        // Without the colour lines the keyboard focus still shows, as on the platform's buttons,
        // so that Tab can be followed.
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        focus.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void GraphicButton::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    press(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
          static_cast<float>(at.y()));
}

void GraphicButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    release(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
            static_cast<float>(at.y()));
}

// The second press of a double-click is a left press at (0, 0); its release clicks again. Where
// the platform has already delivered that press as a press, the double-click adds nothing.
void GraphicButton::mouseDoubleClickEvent(QMouseEvent*)
{
    if (!pressed_) {
        press(1, 0, 0, 0);
    }
}

void GraphicButton::keyPressEvent(QKeyEvent* event)
{
    // repeats must see every press and release (keyReleaseEvent feeds it too) to tell a held key
    // from a new press; pressedKey_ records only new presses.
    const bool repeat = keyRepeat_.repeats(*event);
    if (!repeat) {
        pressedKey_ = event->key();
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key is one press: a toggle button must not flip on every repeat. A click button
        // steps on while a key pressed on it is held, but the repeats of a key pressed elsewhere
        // (an Enter that closed a message box) do nothing here.
        if (!repeat || (style_ != styleToggle && pressedKey_ == event->key())) {
            Click();
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void GraphicButton::keyReleaseEvent(QKeyEvent* event)
{
    // The result is not needed: the call records the release time and the spent key for the next
    // press.
    keyRepeat_.repeats(*event);
    QWidget::keyReleaseEvent(event);
}

void GraphicButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The colour is taken when focus arrives, so a FocusRectColor change shows only at the next
    // focus.
    if (showFocus_) {
        focusLinesColor_ = toQColor(focusColor_);
        focusLinesVisible_ = true;
        update();
    }
}

void GraphicButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Forgetting the key makes the repeats of a key still held when the focus returns do nothing.
    pressedKey_ = 0;
    focusLinesVisible_ = false;
    update();
}

void GraphicButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh(StateNone);
    emit shown();
}

void GraphicButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

void GraphicButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // EnabledChange also arrives when a parent is enabled or disabled, but Refresh reads only the
    // button's own flag, so the picture follows that flag alone.
    if (event->type() == QEvent::EnabledChange) {
        Refresh(StateNone);
    } else if (event->type() == QEvent::FontChange && (fromCaption_[0] || fromCaption_[1] || fromCaption_[2])) {
        redrawCaptionFaces();
        update();
    }
}

} // namespace common
