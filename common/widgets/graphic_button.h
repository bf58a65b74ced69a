// The program's own picture button. It shows one of three pictures (up, pressed down, disabled),
// sizes itself to the picture shown, and works as a click button or, with Style 1, as a toggle
// button that stays down until it is clicked again. Any mouse button released anywhere after a
// press completes a click; Space and Enter click it too (a toggle button once per key press, a
// click button again on the repeats of a key pressed on it, so a held key steps on).
// A disabled button refuses clicks but still takes every Value it is given. The pictures are
// drawn at run time from the button's caption unless the host assigns its own.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>

#include "common/level_bar_model.h"
#include "common/object_registry.h"
#include "common/property_bag.h"
#include "common/widgets/key_repeat.h"

namespace common {

class GraphicButton : public QWidget {
    Q_OBJECT

public:
    enum PictureState : int32_t { StateNone = 0, StateUp = 1, StateDown = 2, StateDisabled = 3 };
    static constexpr int32_t styleToggle = 1;

    explicit GraphicButton(QWidget* parent = nullptr);
    GraphicButton(const QString& caption, int32_t style, QWidget* parent = nullptr);
    ~GraphicButton() override;

    // 0 up; any other value down. Kept also while the button is disabled, shown once enabled.
    int32_t Value() const { return value_; }
    void setValue(int32_t newValue);
    // The button's own enabled flag (setEnabled): a button in a disabled frame keeps its picture
    // and its Value rules, and only the mouse and keys cannot reach it.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    int32_t MousePointer() const { return mousePointer_; }
    void setMousePointer(int32_t pointer);
    OleColor FocusRectColor() const { return focusColor_; }
    void setFocusRectColor(OleColor color);
    bool ShowFocusRect() const { return showFocus_; }
    void setShowFocusRect(bool showRect);
    int32_t Style() const { return style_; }
    void setStyle(int32_t newStyle);
    using QWidget::setStyle;

    // Presses the button from code: the release of a click, without MouseDown or the down picture.
    void Click();

    QPixmap ImageUp() const { return pictures_[0]; }
    void setImageUp(const QPixmap& picture);
    QPixmap ImageDown() const { return pictures_[1]; }
    void setImageDown(const QPixmap& picture);
    QPixmap ImageDisabled() const { return pictures_[2]; }
    void setImageDisabled(const QPixmap& picture);

    // Draws the three pictures from a caption (a toggle button's pictures carry a lamp that lights
    // when down, and dimmed while disabled with its Value on). An empty size makes each picture the
    // design size, widened to fit the caption.
    void setCaption(const QString& caption, QSize faceSize = {});
    QString Caption() const { return caption_; }
    static QPixmap drawFace(const QString& caption, PictureState state, bool lamp, QSize size, qreal pixelRatio,
                            const QFont& font, QColor lampColor = QColor(255, 0, 0), bool disabledLit = false);
    // The colour a toggle button's lamp lights in when down; red unless set.
    QColor LampColor() const { return lampColor_; }
    void setLampColor(const QColor& color);

    // Design-time properties (the pictures are not among them: they come from the caption).
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    int32_t shownState() const { return shownState_; }
    bool focusLinesVisible() const { return focusLinesVisible_; }
    QColor focusLinesColor() const { return focusLinesColor_; }

signals:
    // Mouse events carry the button (1 left, 2 right, 4 middle), the shift state and the position in pixels.
    void clicked();
    void hidden();
    void mouseDown(int16_t button, int16_t shift, float x, float y);
    void mouseUp(int16_t button, int16_t shift, float x, float y);
    void shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int32_t GetPictureState() const;
    void Refresh(int32_t state);
    void FitToPicture(int element);
    QSize elementSize(int element) const;
    void press(int16_t button, int16_t shift, float x, float y);
    void release(int16_t button, int16_t shift, float x, float y);
    void redrawCaptionFaces();
    const QPixmap& shownPicture() const;

    int32_t value_ = 0;
    int32_t style_ = 0;
    OleColor focusColor_ = 0;
    bool showFocus_ = false;
    int32_t shownState_ = StateUp;
    int32_t mousePointer_ = 0;
    std::array<QPixmap, 3> pictures_; // up, down, disabled
    std::array<bool, 3> fromCaption_{}; // drawn from the caption, redrawn when the pixel ratio changes
    QPixmap disabledLit_; // the caption's disabled picture of a toggle button whose Value is on
    QString caption_;
    QSize faceSize_;
    QColor lampColor_ = QColor(255, 0, 0);
    bool pressed_ = false; // a press was handled since the last release
    KeyRepeat keyRepeat_;
    int pressedKey_ = 0; // the key of the last new press this button got while focused
    bool focusLinesVisible_ = false;
    QColor focusLinesColor_;
    LiveObject registration_{"GraphicButton"};
};

} // namespace common
