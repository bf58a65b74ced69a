#include "common/widgets/slider.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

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
}

TEST_F(SliderTest, KeyDownHandlerCanStepAgainstTheSlider)
{
    // A reversed scale's handler undoes the slider's own step and steps the other way.
    slider->setReverseScale(true);
    slider->setPosition(50);
    QObject::connect(slider, &Slider::keyDown, slider, [this](int16_t key, int16_t) {
        if (key == 39) {
            slider->setPosition(slider->Position() - 2 * slider->KeyArrowStepSize());
        }
    });
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->Position(), 49);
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
