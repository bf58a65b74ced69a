/*
 * Exercises GraphicButton through real mouse and key events on a shown, active window. The fixture
 * connects the mouseDown, mouseUp and clicked signals to append to one string, so each test checks
 * the order of events. For example, "down1 up1 click " means left press, left release, click; the
 * number is the button code carried by the signal. Other tests cover the toggle style's Value, the
 * shown state and size while disabled, focus lines, and the lamp colours drawn into the up and
 * down pictures. The last tests cover design properties read and written through a PropertyBag.
 * The separate widget other takes the focus so the button can lose and regain it.
 */
#include "common/object_registry.h"
#include "common/widgets/graphic_button.h"
#include "support/held_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using common::GraphicButton;

namespace {

// Records the button's events in order, with the button code of the mouse events.
class GraphicButtonTest : public testing::Test {
protected:
    // Waits for the window to be active before any test runs, as the focus and key tests need a
    // focused window.
    GraphicButtonTest()
    {
        window.resize(300, 200);
        button = new GraphicButton("OK", 0, &window);
        button->setObjectName("btnOK");
        button->move(10, 10);
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(200, 10, 20, 20);
        // In the recorded strings, left appears as code 1 and right as 2; the shift and position
        // arguments are ignored.
        QObject::connect(button, &GraphicButton::mouseDown, [this](int16_t b, int16_t, float, float) {
            events += "down" + std::to_string(b) + " ";
        });
        QObject::connect(button, &GraphicButton::mouseUp, [this](int16_t b, int16_t, float, float) {
            events += "up" + std::to_string(b) + " ";
        });
        QObject::connect(button, &GraphicButton::clicked, [this] { events += "click "; });
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Sends only a double-click event at 5,5, so a test can place it between a press and a release
    // of its own.
    void doubleClickEvent(Qt::MouseButton b)
    {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), b, b,
                      Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }

    // Records the state shown between press and release, for tests that check the button looks
    // down while held.
    void pressAndRelease(Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(button, b, {}, QPoint(5, 5));
        pressedState = button->shownState();
        QTest::mouseRelease(button, b, {}, QPoint(5, 5));
    }

    QWidget window;
    GraphicButton* button = nullptr;
    QWidget* other = nullptr;
    std::string events;
    // Stays 0 until pressAndRelease writes the mid-press state.
    int32_t pressedState = 0;
};

} // namespace

TEST_F(GraphicButtonTest, ClickButtonShowsDownWhilePressedAndStaysUp)
{
    // Click style 0 never changes Value: the press shows StateDown and raises down1, and the
    // release raises up1 and then click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->shownState(), GraphicButton::StateDown);
    EXPECT_EQ(events, "down1 ");
    EXPECT_EQ(button->Value(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->shownState(), GraphicButton::StateUp);
    EXPECT_EQ(button->Value(), 0);
    EXPECT_EQ(events, "down1 up1 click ");

    // Any button completes a click, wherever it is released.
    events.clear();
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(250, 150));
    EXPECT_EQ(events, "down2 up2 click ");
}

TEST_F(GraphicButtonTest, ToggleButtonStaysDownUntilClickedAgain)
{
    // Toggle style: a left click sets Value to 1 and keeps it shown down, and a right click clears
    // it to 0. Both look down while pressed.
    button->setStyle(GraphicButton::styleToggle);
    pressAndRelease();
    EXPECT_EQ(pressedState, GraphicButton::StateDown);
    EXPECT_EQ(button->Value(), 1);
    EXPECT_EQ(button->shownState(), GraphicButton::StateDown);
    pressAndRelease(Qt::RightButton);
    EXPECT_EQ(pressedState, GraphicButton::StateDown);
    EXPECT_EQ(button->Value(), 0);
    EXPECT_EQ(button->shownState(), GraphicButton::StateUp);
    EXPECT_EQ(events, "down1 up1 click down2 up2 click ");

    // A value set by code other than 1 still counts as down: the next click releases it to 0.
    button->setValue(5);
    EXPECT_EQ(button->shownState(), GraphicButton::StateDown);
    pressAndRelease();
    EXPECT_EQ(button->Value(), 0);
    EXPECT_EQ(button->shownState(), GraphicButton::StateUp);
}

TEST_F(GraphicButtonTest, ValueSetByCodeShowsDownUntilTheNextRelease)
{
    // On a click-style button a set Value shows down without raising events; the next release
    // returns it to 0 and up.
    button->setValue(1);
    EXPECT_EQ(button->shownState(), GraphicButton::StateDown);
    EXPECT_EQ(events, ""); // setting Value raises nothing
    pressAndRelease();
    EXPECT_EQ(button->Value(), 0);
    EXPECT_EQ(button->shownState(), GraphicButton::StateUp);
}

TEST_F(GraphicButtonTest, DoubleClickClicksTwiceAndAToggleEndsWhereItStarted)
{
    // The sequence is press, release, press, double-click, release. The double-click adds no event
    // of its own, so exactly two clicks toggle 0 to 1 and back to 0.
    button->setStyle(GraphicButton::styleToggle);
    // As the platform delivers it: the second press comes as a press and a double-click.
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    doubleClickEvent(Qt::RightButton);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(events, "down2 up2 click down2 up2 click ");
    EXPECT_EQ(button->Value(), 0);
    EXPECT_EQ(button->shownState(), GraphicButton::StateUp);

    // A double-click without its own press stands for a left press.
    events.clear();
    // mouseClick is a right press and release. The lone double-click that follows is reported as
    // down1, while its release still reports the right button as up2.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    doubleClickEvent(Qt::RightButton);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(events, "down2 up2 click down1 up2 click ");
    EXPECT_EQ(button->Value(), 0);
}

TEST_F(GraphicButtonTest, SpaceAndEnterActAsOneReleaseWithoutMouseDown)
{
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // Space, Return and Enter each give a mouseUp with code 1 and a click, but no mouseDown; the
    // letter A gives nothing.
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter);
    QTest::keyClick(button, Qt::Key_A);
    EXPECT_EQ(events, "up1 click up1 click up1 click ");
}

using testsupport::Held;

// However the platform sends a held key, a toggle button clicks once for it. A click button
// clicks again on each repeat of a key pressed on it (a "+" steps on), but the repeats of a key
// whose press went elsewhere (an Enter that closed a message box) do nothing.
TEST_F(GraphicButtonTest, AHeldKeyClicksAToggleButtonOnce)
{
    // pressedHere says whether the key's first press is delivered to the button or only its
    // repeats and release are.
    struct Case {
        Qt::Key key;
        int32_t style;
        Held held;
        bool pressedHere;
        const char* events;
        int32_t value;
    };
    const Case cases[] = {
        {Qt::Key_Space, GraphicButton::styleToggle, Held::Flagged, true, "up1 click ", 1},
        {Qt::Key_Return, GraphicButton::styleToggle, Held::Flagged, true, "up1 click ", 1},
        {Qt::Key_Enter, GraphicButton::styleToggle, Held::Flagged, true, "up1 click ", 1},
        {Qt::Key_Space, GraphicButton::styleToggle, Held::UnflaggedPairs, true, "up1 click ", 1},
        {Qt::Key_Return, GraphicButton::styleToggle, Held::UnflaggedPairs, true, "up1 click ", 1},
        {Qt::Key_Enter, GraphicButton::styleToggle, Held::UnflaggedPairs, true, "up1 click ", 1},
        {Qt::Key_Space, 0, Held::Flagged, true, "up1 click up1 click up1 click ", 0},
        {Qt::Key_Space, 0, Held::UnflaggedPairs, true, "up1 click up1 click up1 click ", 0},
        {Qt::Key_Return, 0, Held::Flagged, false, "", 0},
        {Qt::Key_Return, GraphicButton::styleToggle, Held::Flagged, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " style " << c.style << " held "
                                        << testsupport::heldName(c.held) << " pressed here " << c.pressedHere);
        other->setFocus();
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
        // Style and value are reset for every case, so each starts from an unpressed button with
        // Value 0.
        button->setStyle(c.style);
        button->setValue(0);
        events.clear();
        testsupport::holdKey(button, c.key, c.held, Qt::NoModifier, c.pressedHere);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(button->Value(), c.value);
    }
}

// Keys pressed one after the other are each a press, also when a key's press carries the time
// stamp of another key's release; and events made by code carry no stamp at all.
TEST_F(GraphicButtonTest, QuickPressesOfAToggleButtonEachClick)
{
    button->setStyle(GraphicButton::styleToggle);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // Builds a key event with a chosen time stamp and delivers it straight to the button.
    auto send = [&](QEvent::Type type, Qt::Key key, ulong at) {
        QKeyEvent e(type, key, Qt::NoModifier);
        e.setTimestamp(at);
        QApplication::sendEvent(button, &e);
    };
    send(QEvent::KeyPress, Qt::Key_Space, 100);
    send(QEvent::KeyRelease, Qt::Key_Space, 180);
    // Return pressed at 180, the same stamp as the Space release, must still count as a new press.
    send(QEvent::KeyPress, Qt::Key_Return, 180);
    send(QEvent::KeyRelease, Qt::Key_Return, 260);
    send(QEvent::KeyPress, Qt::Key_Space, 400);
    send(QEvent::KeyRelease, Qt::Key_Space, 480);
    // Stamp 0 stands for events made by code. Five presses and four releases yield five clicks, so
    // each click comes with the press; five toggles from 0 end at 1.
    send(QEvent::KeyPress, Qt::Key_Space, 0);
    send(QEvent::KeyRelease, Qt::Key_Space, 0);
    send(QEvent::KeyPress, Qt::Key_Space, 0);
    EXPECT_EQ(events, "up1 click up1 click up1 click up1 click up1 click ");
    EXPECT_EQ(button->Value(), 1);
}

TEST_F(GraphicButtonTest, DisabledButtonShowsItsDisabledPictureKeepsItsValueAndRefusesClicks)
{
    button->setStyle(GraphicButton::styleToggle);
    // The 90x40 disabled picture sets the button's size as soon as it turns disabled.
    const QSize disabledSize(90, 40);
    QPixmap grey(disabledSize);
    grey.fill(Qt::gray);
    button->setImageDisabled(grey);
    button->setEnabled(false);
    EXPECT_EQ(button->shownState(), GraphicButton::StateDisabled);
    EXPECT_EQ(button->size(), disabledSize);

    // A value given while disabled is kept and shown once enabled; only clicks are refused.
    button->setValue(1);
    EXPECT_EQ(button->shownState(), GraphicButton::StateDisabled);
    // Click, a mouse click and Space are all refused: no events, and Value stays 1.
    button->Click();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(events, "");
    EXPECT_EQ(button->Value(), 1);

    button->setEnabled(true);
    // Enabled again with Value 1, the button shows down and leaves the 90x40 disabled size.
    EXPECT_EQ(button->shownState(), GraphicButton::StateDown);
    EXPECT_NE(button->size(), disabledSize);
    button->setEnabled(false);
    button->setValue(0);
    button->setEnabled(true);
    EXPECT_EQ(button->shownState(), GraphicButton::StateUp);
    EXPECT_EQ(button->Value(), 0);
}

// A toggle button's lamp shows its value also while disabled: dimmed (its colour halfway to the
// face's grey 192) when on, grey 160 when off. The lamp's centre lies 10 px in, halfway down.
TEST_F(GraphicButtonTest, DisabledToggleShowsItsValueByADimmedLamp)
{
    // Worked numbers: disabled and on, red 255,0,0 moves halfway to grey 192, giving (255 + 192) /
    // 2 = 223 and (0 + 192) / 2 = 96. Disabled and off shows flat 160. Enabled and off shows the
    // dark shade 96,0,0, and value 5 counts as on.
    struct Case {
        QColor lampColour;
        bool enabled;
        int32_t value;
        QColor centre;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), true, 0, QColor(96, 0, 0)},      {QColor(255, 0, 0), true, 1, QColor(255, 0, 0)},
        {QColor(255, 0, 0), false, 0, QColor(160, 160, 160)}, {QColor(255, 0, 0), false, 1, QColor(223, 96, 96)},
        {QColor(255, 0, 0), false, 5, QColor(223, 96, 96)},   {QColor(255, 0, 0), false, 0, QColor(160, 160, 160)},
        {QColor(0, 255, 0), false, 1, QColor(96, 223, 96)},
    };
    button->setStyle(GraphicButton::styleToggle);
    button->setCaption("Filter Active", QSize(120, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lampColour.name().toStdString() << " enabled " << c.enabled << " value "
                                        << c.value);
        button->setLampColor(c.lampColour);
        button->setEnabled(c.enabled);
        // Given while disabled, as the main window gives every stage's value.
        button->setValue(c.value);
        EXPECT_EQ(button->grab().toImage().pixelColor(10, 14), c.centre);
    }
}

TEST_F(GraphicButtonTest, ClickMethodTogglesAndRaisesMouseUpThenClick)
{
    button->setStyle(GraphicButton::styleToggle);
    button->Click();
    EXPECT_EQ(button->Value(), 1);
    EXPECT_EQ(events, "up1 click ");
}

TEST_F(GraphicButtonTest, FocusLinesTakeTheColourAtFocusGainAndHideOnLoss)
{
    other->setFocus();
    // This value shows as red 255,0,0, so the colour is read with red in the low byte. The colour
    // and the visibility are taken when the focus arrives.
    button->setFocusRectColor(0x0000FF);
    button->setShowFocusRect(true);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->focusLinesVisible());
    EXPECT_EQ(button->focusLinesColor(), QColor(255, 0, 0));

    // Changes made while focused take effect only at the next focus gain; ShowFocusRect off hides
    // the lines from then on, not at once.
    button->setFocusRectColor(0xFF0000);
    button->setShowFocusRect(false);
    EXPECT_TRUE(button->focusLinesVisible()); // until the focus leaves
    EXPECT_EQ(button->focusLinesColor(), QColor(255, 0, 0));

    other->setFocus();
    EXPECT_FALSE(button->focusLinesVisible());
    button->setFocus();
    EXPECT_FALSE(button->focusLinesVisible());
}

TEST_F(GraphicButtonTest, NewUpPictureShowsAtOnceButTheSizeFollowsOnlyAStateChange)
{
    // setImageUp repaints at once, putting red at 3,3, but keeps the old size. The size becomes
    // 120x50 only after the state changes, here down and back up.
    const QSize before = button->size();
    QPixmap red(QSize(120, 50));
    red.fill(Qt::red);
    button->setImageUp(red);
    EXPECT_EQ(button->size(), before);
    EXPECT_EQ(button->grab().toImage().pixelColor(3, 3), QColor(Qt::red));

    button->setValue(1);
    button->setValue(0);
    EXPECT_EQ(button->size(), QSize(120, 50));
}

TEST(GraphicButton, WithoutPicturesTakesTheDesignSizeAndRegistersWhileItLives)
{
    auto count = [] {
        size_t n = 0;
        for (const auto& [id, name] : common::objectRegistry().ObjectList) {
            n += name == "GraphicButton" ? 1 : 0;
        }
        return n;
    };
    const size_t before = count();
    {
        GraphicButton bare;
        // Without pictures the button takes a 67x33 design size, Value 0, style 0 and the up
        // state.
        EXPECT_EQ(bare.size(), QSize(67, 33));
        EXPECT_EQ(bare.Value(), 0);
        EXPECT_EQ(bare.Style(), 0);
        EXPECT_EQ(bare.shownState(), GraphicButton::StateUp);
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_EQ(count(), before);
}

TEST(GraphicButton, ReadsItsDesignPropertiesInSmallLetters)
{
    common::PropertyBag bag;
    // Names are written in small letters and still read; -1 stands for true and 0 for false.
    bag.WriteProperty("style", 1, 0);
    bag.WriteProperty("enabled", 0, -1);
    bag.WriteProperty("showfocusrect", -1, 0);
    bag.WriteProperty("focusrectcolor", 0x0000FF, 0);
    GraphicButton b("EQ Active", 0);
    b.ReadProperties(bag);
    EXPECT_EQ(b.Style(), 1);
    EXPECT_FALSE(b.isEnabled());
    EXPECT_EQ(b.shownState(), GraphicButton::StateDisabled);
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_EQ(b.FocusRectColor(), 0x0000FFu);

    common::PropertyBag out;
    b.WriteProperties(out);
    std::string names;
    for (const auto& [name, value] : out.entries()) {
        names += name + "=" + std::to_string(value) + " ";
    }
    // Written back in mixed case, in this order, with 0x0000FF as 255.
    EXPECT_EQ(names, "Enabled=0 Style=1 FocusRectColor=255 ShowFocusRect=-1 ");
}

TEST(GraphicButton, ADisabledFrameLeavesTheButtonsOwnFlagAlone)
{
    QWidget frame;
    GraphicButton b("Filter Active", GraphicButton::styleToggle, &frame);
    // Disabling the parent leaves the button's own flag true and its state up; it still follows
    // setValue and Click.
    frame.setEnabled(false);
    EXPECT_TRUE(b.Enabled());
    EXPECT_EQ(b.shownState(), GraphicButton::StateUp);
    b.setValue(1);
    EXPECT_EQ(b.shownState(), GraphicButton::StateDown);
    b.Click();
    EXPECT_EQ(b.Value(), 0);
}

namespace {

// How many pixels of a picture have exactly this colour.
long pixelsOf(const QPixmap& picture, QColor colour)
{
    // Only the low 24 colour bits are compared, so alpha is ignored.
    const QImage image = picture.toImage();
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF) ? 1 : 0;
    return n;
}

} // namespace

// A toggle button's lamp lights red unless another colour is set; unlit it keeps a dark shade.
TEST(GraphicButton, LampLightsInItsColourWhenDown)
{
    struct Case {
        bool setGreen;
        QColor lit, unlit, other;
    };
    // The unlit shade keeps 96 in the lamp's channel. Neither picture may contain the other
    // colour, and the up picture must have no pixel in the lit colour.
    const Case cases[] = {
        {false, QColor(255, 0, 0), QColor(96, 0, 0), QColor(0, 255, 0)},
        {true, QColor(0, 255, 0), QColor(0, 96, 0), QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setGreen ? "green" : "default");
        GraphicButton button;
        button.setStyle(GraphicButton::styleToggle);
        button.setCaption("Active", QSize(100, 27));
        if (c.setGreen) {
            button.setLampColor(QColor(0, 255, 0));
        }
        EXPECT_EQ(button.LampColor(), c.lit);
        // More than 20 pixels are required, so a single stray pixel cannot pass as a lit lamp.
        EXPECT_GT(pixelsOf(button.ImageDown(), c.lit), 20);
        EXPECT_EQ(pixelsOf(button.ImageDown(), c.other), 0);
        EXPECT_GT(pixelsOf(button.ImageUp(), c.unlit), 20);
        EXPECT_EQ(pixelsOf(button.ImageUp(), c.lit), 0);
    }
}
