#include "common/widgets/slider.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <vector>

#include "common/widgets/numeric_box.h"
#include "support/slider_probe.h"

using common::Slider;

namespace {

class SliderTest : public testing::Test {
protected:
    SliderTest()
    {
        window.resize(300, 100);
        slider = new Slider(Qt::Horizontal, &window);
        slider->setGeometry(10, 10, 211, 24); // 200 pixels of travel
        slider->setPositionMin(0);
        slider->setPositionMax(100);
        slider->setKeyArrowStepSize(1);
        slider->setKeyPageStepSize(10);
        QObject::connect(slider, &Slider::positionChanged, [this](double p) { events += "pos" + num(p) + " "; });
        QObject::connect(slider, &Slider::userChanged, [this](double p) { events += "user" + num(p) + " "; });
        QObject::connect(slider, &Slider::keyDown, [this](int16_t k, int16_t) {
            events += "key" + std::to_string(k) + " ";
        });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    static std::string num(double v)
    {
        return QString::number(v).toStdString();
    }

    QWidget window;
    Slider* slider = nullptr;
    std::string events;
};

} // namespace

TEST_F(SliderTest, CodeChangesRaiseOnlyThePositionEvent)
{
    slider->setPosition(12.5);
    slider->setPosition(12.5); // the position it already has: nothing
    slider->setPosition(250);  // pulled into the range
    slider->setPosition(std::nan(""));
    EXPECT_EQ(events, "pos12.5 pos100 ");
    EXPECT_EQ(slider->Position(), 100);
}

TEST_F(SliderTest, KeysRaiseKeyDownThenTheUserEvents)
{
    slider->setPosition(50);
    events.clear();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Down);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(events, "key39 pos51 user51 key40 pos50 user50 key33 pos60 user60 key38 pos61 user61 ");

    // At the end of the range a key changes nothing and raises only its key event.
    slider->setPosition(0);
    events.clear();
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_EQ(events, "key34 ");

    // Home and End: one change each, to the end.
    events.clear();
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(events, "key35 pos100 user100 key36 pos0 user0 ");
}

// Keys and wheel move the pointer the way they name on screen, whichever end holds the largest
// value; at an end they move nothing and raise no position event.
TEST(SliderKeys, MoveThePointerTheWayTheyNameOnScreen)
{
    using Act = testsupport::Press;
    constexpr auto H = Qt::Horizontal;
    constexpr auto V = Qt::Vertical;
    struct Case {
        Qt::Orientation orientation;
        bool reversed;
        double from;
        Act act;
        double to;
        int pointer; // +1 right or up on screen, -1 left or down, 0 unmoved
    };
    const Case cases[] = {
        // Horizontal, largest value at the left end.
        {H, true, 0, Act::Right, 0, 0},
        {H, true, 0, Act::Up, 0, 0},
        {H, true, 0, Act::PageUp, 0, 0},
        {H, true, 0, Act::WheelUp, 0, 0},
        {H, true, 0, Act::Left, 1, -1},
        {H, true, 0, Act::Down, 1, -1},
        {H, true, 1, Act::Right, 0, +1},
        {H, true, 1, Act::Up, 0, +1},
        {H, true, 1, Act::PageUp, 0, +1},
        {H, true, 1, Act::WheelUp, 0, +1},
        {H, true, 100, Act::Left, 100, 0},
        {H, true, 100, Act::Down, 100, 0},
        {H, true, 100, Act::PageDown, 100, 0},
        {H, true, 100, Act::WheelDown, 100, 0},
        {H, true, 100, Act::Right, 99, +1},
        {H, true, 100, Act::PageUp, 90, +1},
        {H, true, 99, Act::Left, 100, -1},
        {H, true, 99, Act::WheelDown, 100, -1},
        // Vertical, largest value at the bottom.
        {V, true, 0, Act::Up, 0, 0},
        {V, true, 0, Act::Down, 1, -1},
        {V, true, 1, Act::Up, 0, +1},
        {V, true, 100, Act::Down, 100, 0},
        {V, true, 100, Act::Up, 99, +1},
        {V, true, 100, Act::PageUp, 90, +1},
        {V, true, 50, Act::WheelUp, 49, +1},
        {V, true, 50, Act::Left, 51, -1},
        // Ordinary scales: largest value at the right or the top.
        {H, false, 50, Act::Right, 51, +1},
        {H, false, 50, Act::Up, 51, +1},
        {H, false, 50, Act::WheelDown, 49, -1},
        {H, false, 100, Act::Right, 100, 0},
        {V, false, 50, Act::Up, 51, +1},
        {V, false, 50, Act::PageDown, 40, -1},
        {V, false, 0, Act::Down, 0, 0},
        // Home goes to the end Left and Down lead to, End to the other; a sideways notch of the
        // wheel to the left moves as Left; a natural-scrolling notch as it was turned.
        {H, false, 50, Act::Home, 0, -1},
        {H, false, 50, Act::End, 100, +1},
        {H, false, 0, Act::Home, 0, 0},
        {H, false, 100, Act::End, 100, 0},
        {H, false, 50, Act::WheelLeft, 49, -1},
        {H, false, 50, Act::WheelRight, 51, +1},
        {H, false, 50, Act::NaturalWheelDown, 49, -1},
        {H, true, 50, Act::Home, 100, -1},
        {H, true, 50, Act::End, 0, +1},
        {H, true, 100, Act::Home, 100, 0},
        {H, true, 50, Act::WheelLeft, 51, -1},
        {H, true, 50, Act::WheelRight, 49, +1},
        {H, true, 50, Act::NaturalWheelDown, 51, -1},
        {V, false, 50, Act::Home, 0, -1},
        {V, false, 50, Act::End, 100, +1},
        {V, false, 50, Act::WheelLeft, 49, -1},
        {V, false, 50, Act::WheelRight, 51, +1},
        {V, false, 50, Act::NaturalWheelDown, 49, -1},
        {V, true, 50, Act::Home, 100, -1},
        {V, true, 50, Act::End, 0, +1},
        {V, true, 0, Act::End, 0, 0},
        {V, true, 50, Act::WheelRight, 49, +1},
        {V, true, 50, Act::NaturalWheelDown, 51, -1},
    };
    QWidget window;
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.orientation == H ? "horizontal" : "vertical")
                                        << (c.reversed ? " reversed" : "") << " from " << c.from << " "
                                        << testsupport::PressName(c.act));
        Slider slider(c.orientation, &window);
        slider.setGeometry(c.orientation == H ? QRect(10, 10, 211, 24) : QRect(10, 10, 24, 211));
        slider.setReverseScale(c.reversed);
        slider.setPositionMax(100);
        slider.setKeyArrowStepSize(1);
        slider.setKeyPageStepSize(10);
        slider.setPosition(c.from);
        slider.show();
        int userEvents = 0;
        QObject::connect(&slider, &Slider::userChanged, [&userEvents](double) { ++userEvents; });
        const testsupport::PressOutcome done = testsupport::PressAndWatch(slider, c.act);
        EXPECT_EQ(slider.Position(), c.to);
        EXPECT_EQ(done.pointer, c.pointer);
        EXPECT_EQ(done.positionEvents, c.pointer == 0 ? 0 : 1);
        EXPECT_EQ(userEvents, done.positionEvents);
    }
}

TEST_F(SliderTest, MouseMovesThePointerAsAUserChange)
{
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(105, 12)); // the middle of the travel
    EXPECT_EQ(slider->Position(), 50);
    EXPECT_EQ(events, "pos50 user50 ");

    events.clear();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(105, 12));
    QMouseEvent move(QEvent::MouseMove, QPointF(205, 12), slider->mapToGlobal(QPointF(205, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(205, 12));
    EXPECT_EQ(slider->Position(), 100);
    EXPECT_EQ(events, "pos100 user100 ");
}

// Wider ranges than pixels: a press on the pointer gives it only the focus and the grip. The
// pointers are worked out by hand on 141 pixels of travel (152 long, pointer 11):
//   10..16000 at 1000: 990 / 15990 x 141 = 8.73 -> pixels 9..19 from the left;
//   reversed 1..100 at 30: (1 - 29 / 99) x 141 = 99.70 -> pixels 100..110 from the left;
//   vertical 0..300 at 120: 0.4 x 141 = 56.4 -> 56 up, so pixels 85..95 from the top.
// A drag of one pixel right (up for the vertical one) moves by the span over the travel.
TEST(SliderMouse, APressOnThePointerMovesNothingAndADragMovesBySpanPerPixel)
{
    constexpr auto H = Qt::Horizontal;
    constexpr auto V = Qt::Vertical;
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        bool reversed;
        double min, max, position;
        int first;         // the pointer's first pixel along the long axis, from the left or top
        double afterDrag;  // after one pixel right, or up
    };
    const Case cases[] = {
        {"cutoff", H, false, 10, 16000, 1000, 9, 1000 + 15990.0 / 141},
        {"reversed width", H, true, 1, 100, 30, 100, 30 - 99.0 / 141},
        {"vertical gain", V, false, 0, 300, 120, 85, 120 + 300.0 / 141},
    };
    QWidget window;
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider slider(c.orientation, &window);
        slider.setGeometry(c.orientation == H ? QRect(10, 10, 152, 24) : QRect(10, 10, 24, 152));
        slider.setReverseScale(c.reversed);
        slider.setPositionMax(c.max);
        slider.setPositionMin(c.min);
        slider.setPosition(c.position);
        slider.show();
        int events = 0;
        QObject::connect(&slider, &Slider::positionChanged, [&events](double) { ++events; });
        auto at = [&c](int along) { return c.orientation == H ? QPoint(along, 12) : QPoint(12, along); };
        for (int offset : {0, 5, 10}) {
            SCOPED_TRACE(offset);
            QTest::mouseClick(&slider, Qt::LeftButton, {}, at(c.first + offset));
            EXPECT_EQ(slider.Position(), c.position);
            EXPECT_EQ(events, 0);
        }

        const QPoint from = at(c.first + 5);
        const QPoint to = c.orientation == H ? from + QPoint(1, 0) : from - QPoint(0, 1);
        QTest::mousePress(&slider, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), slider.mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, to);
        EXPECT_NEAR(slider.Position(), c.afterDrag, 1e-9);
        EXPECT_EQ(events, 1);
    }
}

namespace {

// A window holding a slider at 30 on 0..100 over 200 pixels of travel (211 long, pointer 11) and
// a box that commits what was typed to it.
struct SliderAndBox {
    QWidget window;
    Slider slider;
    common::NumericBox box;
    int commits = 0;

    SliderAndBox(Qt::Orientation orientation, bool reversed) : slider(orientation, &window), box(&window)
    {
        window.resize(300, 300);
        slider.setGeometry(orientation == Qt::Horizontal ? QRect(10, 10, 211, 24) : QRect(10, 10, 24, 211));
        slider.setReverseScale(reversed);
        slider.setPositionMax(100);
        slider.setPosition(30);
        box.setGeometry(240, 240, 50, 24);
        QObject::connect(&box, &common::NumericBox::commit, [this] {
            ++commits;
            slider.setPosition(*box.number());
        });
    }

    // Shown, active and painted.
    [[nodiscard]] bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QApplication::processEvents();
        return true;
    }

    // The point on the slider's middle line `along` pixels from the left or the bottom.
    QPoint at(double along) const
    {
        const int a = static_cast<int>(along);
        return slider.orientation() == Qt::Horizontal ? QPoint(a, 12) : QPoint(12, 210 - a);
    }
};

} // namespace

// A box paired with a slider commits what was typed when the focus leaves it. A real press on the
// slider first takes the focus (the box commits and the pointer moves, not yet redrawn) and then
// arrives where the user saw the pointer: it only grabs it, and the typed value stays. 0..100 on
// 200 pixels of travel (211 long, pointer 11): value v is drawn from pixel 2v (2 (100 - v)
// reversed), its centre 5 further, counted from the left or the bottom; 30 is drawn at 65 (145
// reversed), the typed 70 at 145 (65).
TEST(SliderMouse, APressOnThePointerAsDrawnKeepsWhatTheBoxCommittedWhenItTookTheFocus)
{
    constexpr auto H = Qt::Horizontal;
    constexpr auto V = Qt::Vertical;
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        bool reversed;
        double drawnAt;  // centre of the pointer at 30
        double typedAt;  // centre of the pointer at 70
    };
    const Case cases[] = {
        {"horizontal", H, false, 65, 145},
        {"vertical", V, false, 65, 145},
        {"reversed horizontal", H, true, 145, 65},
        {"reversed vertical", V, true, 145, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderAndBox pair(c.orientation, c.reversed);
        Slider& slider = pair.slider;
        common::NumericBox& box = pair.box;
        ASSERT_TRUE(pair.show());  // the pointer drawn at 30
        ASSERT_EQ(testsupport::PointerAlong(slider), c.drawnAt);

        box.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&box, "70");
        int moves = 0;
        int userMoves = 0;
        QObject::connect(&slider, &Slider::positionChanged, [&moves](double) { ++moves; });
        QObject::connect(&slider, &Slider::userChanged, [&userMoves](double) { ++userMoves; });
        const QPoint at = pair.at(c.drawnAt);
        slider.setFocus(Qt::MouseFocusReason);  // as the press's focus change: the box commits
        ASSERT_EQ(slider.Position(), 70);
        QTest::mousePress(&slider, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
        EXPECT_EQ(slider.Position(), 70);
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(userMoves, 0);
        QApplication::processEvents();
        EXPECT_EQ(testsupport::PointerAlong(slider), c.typedAt);
    }
}

namespace {

// What reached a widget: its hides (spontaneous or not) and paints.
class EventLog : public QObject {
public:
    int spontaneousHides = 0;
    int plainHides = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            ++(e->spontaneous() ? spontaneousHides : plainHides);
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

enum class Hide { Minimize, Plain };

} // namespace

// A minimize hides the slider spontaneously, and the restore shows the window's last picture
// without painting it anew: the pointer the user sees is still the one drawn before. A value
// typed without Enter, then a real press on that pointer (the focus change commits, the pointer
// moves, not yet redrawn): the press only grabs, and the typed value is stored once. A plain hide
// and show paints the slider anew before the user can press. 0..100 on 200 pixels of travel as
// above: 30 is drawn at 65 (145 reversed), the typed 70 at 145 (65), counted from the left or the
// bottom. A position set by code while the window is minimized is what the restore shows: a press
// there grabs too.
TEST(SliderMouse, APressAfterAMinimizeKeepsWhatTheBoxCommitted)
{
    constexpr auto H = Qt::Horizontal;
    constexpr auto V = Qt::Vertical;
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        bool reversed;
        Hide hide;
        const char* typed;  // or nullptr: code sets 70 while the window is hidden
        double pressAt;     // where the pointer is on screen at the press
        double drawnAfter;  // the pointer's centre once painted
    };
    const Case cases[] = {
        {"horizontal, minimized", H, false, Hide::Minimize, "70", 65, 145},
        {"vertical, minimized", V, false, Hide::Minimize, "70", 65, 145},
        {"reversed, minimized", H, true, Hide::Minimize, "70", 145, 65},
        {"horizontal, hidden", H, false, Hide::Plain, "70", 65, 145},
        {"vertical, hidden", V, false, Hide::Plain, "70", 65, 145},
        {"reversed, hidden", H, true, Hide::Plain, "70", 145, 65},
        {"horizontal, set while minimized", H, false, Hide::Minimize, nullptr, 145, 145},
        {"reversed, set while minimized", H, true, Hide::Minimize, nullptr, 65, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderAndBox pair(c.orientation, c.reversed);
        QWidget& window = pair.window;
        Slider& slider = pair.slider;
        common::NumericBox& box = pair.box;
        ASSERT_TRUE(pair.show());  // the pointer drawn at 30
        box.setFocus(Qt::TabFocusReason);

        EventLog log;
        slider.installEventFilter(&log);
        if (c.hide == Hide::Minimize) {
            window.showMinimized();
            if (!c.typed)
                slider.setPosition(70);
            window.showNormal();
            ASSERT_EQ(log.spontaneousHides, 1);
        } else {
            window.hide();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QApplication::processEvents();  // a plain show paints
            ASSERT_EQ(log.plainHides, 1);
            ASSERT_GE(log.paints, 1);
        }
        if (!window.isActiveWindow()) {
            // The window manager gives the restored window the focus back.
            QApplication::setActiveWindow(&window);
        }
        ASSERT_TRUE(window.isActiveWindow());
        ASSERT_TRUE(box.hasFocus());
        const int paintsBeforePress = log.paints;

        if (c.typed) {
            box.selectAll();
            QTest::keyClicks(&box, c.typed);
        }
        int moves = 0;
        int userMoves = 0;
        QObject::connect(&slider, &Slider::positionChanged, [&moves](double) { ++moves; });
        QObject::connect(&slider, &Slider::userChanged, [&userMoves](double) { ++userMoves; });
        const QPoint at = pair.at(c.pressAt);
        QTest::mousePress(&slider, Qt::LeftButton, {}, at);  // takes the focus first
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
        if (c.hide == Hide::Minimize) {
            EXPECT_EQ(log.paints, paintsBeforePress);  // nothing painted since the restore
        }
        EXPECT_TRUE(slider.hasFocus());
        EXPECT_EQ(slider.Position(), 70);
        EXPECT_EQ(pair.commits, c.typed ? 1 : 0);
        EXPECT_EQ(moves, c.typed ? 1 : 0);
        EXPECT_EQ(userMoves, 0);
        QApplication::processEvents();
        EXPECT_EQ(testsupport::PointerAlong(slider), c.drawnAfter);
        slider.removeEventFilter(&log);
    }
}

// A touchpad turns the wheel in parts of a notch (120); a focused slider adds them up to arrow
// steps, either way.
TEST(SliderWheel, PartsOfANotchAddUpToArrowSteps)
{
    struct Case {
        const char* name;
        std::vector<int> angles;
        double to;  // from 50, arrow step 1
        int moves;  // position events
        int focusLostAfter = -1;  // the focus goes and comes back after this many turns
    };
    const Case cases[] = {
        {"twelve of 40", std::vector<int>(12, 40), 54, 4},
        {"three of 40", {40, 40, 40}, 51, 1},
        {"two of 40", {40, 40}, 50, 0},
        {"towards the user", {-40, -40, -40, -40, -40, -40}, 48, 2},
        {"80 and back", {80, -80}, 50, 0},
        {"one notch and a half twice", {180, 180}, 53, 2},
        {"a part left when the focus went", {80, 80}, 50, 0, 1},
    };
    QWidget window;
    window.resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider slider(Qt::Horizontal, &window);
        slider.setGeometry(10, 10, 211, 24);
        slider.setPositionMax(100);
        slider.setKeyArrowStepSize(1);
        slider.setPosition(50);
        slider.show();
        slider.setFocus();
        QWidget other(&window);
        other.setFocusPolicy(Qt::StrongFocus);
        other.setGeometry(250, 10, 20, 20);
        other.show();
        int userEvents = 0;
        QObject::connect(&slider, &Slider::userChanged, [&userEvents](double) { ++userEvents; });
        for (int k = 0; k < static_cast<int>(c.angles.size()); ++k) {
            if (k == c.focusLostAfter) {
                other.setFocus();
                slider.setFocus();
            }
            const int angle = c.angles[static_cast<std::size_t>(k)];
            QWheelEvent e(QPointF(50, 12), slider.mapToGlobal(QPointF(50, 12)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&slider, &e);
        }
        EXPECT_EQ(slider.Position(), c.to);
        EXPECT_EQ(userEvents, c.moves);
    }
}

// A turn with both deltas moves by the larger one: a swipe that is not quite level still moves
// the way it mostly went.
TEST(SliderWheel, TheLargerDeltaDecides)
{
    struct Case {
        QPoint angle;
        double to;  // from 50, arrow step 1
    };
    const Case cases[] = {
        {{-120, 60}, 51},  // mostly to the right
        {{120, -60}, 49},  // mostly to the left
        {{40, 120}, 51},   // mostly away from the user
        {{-60, -120}, 49}, // mostly towards the user
    };
    QWidget window;
    window.resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle.x() << "," << c.angle.y());
        Slider slider(Qt::Horizontal, &window);
        slider.setGeometry(10, 10, 211, 24);
        slider.setPositionMax(100);
        slider.setPosition(50);
        slider.show();
        slider.setFocus();
        int userEvents = 0;
        QObject::connect(&slider, &Slider::userChanged, [&userEvents](double) { ++userEvents; });
        testsupport::Wheel(slider, c.angle);
        EXPECT_EQ(slider.Position(), c.to);
        EXPECT_EQ(userEvents, 1);
    }
}

TEST_F(SliderTest, RangeChangesClampSilentlyThenRaiseOneEvent)
{
    slider->setPosition(80);
    events.clear();
    slider->setPositionMax(90); // still inside: nothing
    slider->setPositionMax(60);
    EXPECT_EQ(slider->Position(), 60);
    slider->setPositionMin(70);
    EXPECT_EQ(slider->Position(), 70);
    EXPECT_EQ(events, "pos60 pos70 ");
}

TEST_F(SliderTest, WheelMovesOnlyWithTheFocus)
{
    slider->setPosition(50);
    events.clear();
    auto wheel = [this] {
        QWheelEvent e(QPointF(50, 12), slider->mapToGlobal(QPointF(50, 12)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &e);
    };
    slider->clearFocus();
    wheel();
    EXPECT_EQ(slider->Position(), 50);
    slider->setFocus();
    wheel();
    EXPECT_EQ(slider->Position(), 51);
    EXPECT_EQ(events, "pos51 user51 ");
}

TEST_F(SliderTest, NestedSetInsideTheHandlerCompletesBeforeTheSetterReturns)
{
    // A handler that refuses a move and puts the slider back.
    QObject::connect(slider, &Slider::positionChanged, slider, [this](double p) {
        if (p > 70) {
            slider->setPosition(70);
        }
    });
    slider->setPosition(90);
    EXPECT_EQ(slider->Position(), 70);
    EXPECT_EQ(events, "pos90 pos70 ");
}
