/*
 * Checks the UpDown widget through its public calls and child buttons. setValue accepts only
 * values inside the bounds given to setRange, and changed fires once per real change. The up and
 * down buttons, found by object name, step the value and stop at the range ends. A changed handler
 * may call setValue again from inside itself.
 */
#include "common/widgets/up_down.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using common::UpDown;

TEST(UpDown, RefusesValuesOutsideItsRangeAndRaisesOnlyOnChange)
{
    UpDown ud;
    ud.setRange(-90, 0);
    std::vector<int32_t> seen;
    QObject::connect(&ud, &UpDown::changed, [&](int32_t v) { seen.push_back(v); });
    EXPECT_TRUE(ud.setValue(-40));
    // Returns true because -40 is in range, yet nothing is recorded since the value did not
    // change.
    EXPECT_TRUE(ud.setValue(-40)); // unchanged: no event
    // 5 lies above the upper bound 0 and -91 below the lower bound -90, so both return false and
    // leave -40 in place.
    EXPECT_FALSE(ud.setValue(5));
    EXPECT_FALSE(ud.setValue(-91));
    EXPECT_EQ(ud.Value(), -40);
    EXPECT_EQ(seen, std::vector<int32_t>{-40});
}

TEST(UpDown, ArrowsStepWithinTheRangeAndStopAtItsEnds)
{
    UpDown ud;
    ud.setRange(10, 12);
    ud.setValue(11);
    std::vector<int32_t> seen;
    QObject::connect(&ud, &UpDown::changed, [&](int32_t v) { seen.push_back(v); });
    // The buttons are found by object name, so renaming them breaks this test.
    auto* up = ud.findChild<QToolButton*>("up");
    auto* down = ud.findChild<QToolButton*>("down");
    ASSERT_TRUE(up && down);
    up->click();
    // From 11 the first click reaches the top, 12, so this click emits nothing. Down then returns
    // to 11.
    up->click(); // at the end: nothing
    down->click();
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 11}));
}

TEST(UpDown, HandlerCanSetTheValueAgainNested)
{
    // A threshold that may not pass another is pushed back from inside its own change handler.
    UpDown ud;
    ud.setRange(-90, 0);
    ud.setValue(-20);
    std::vector<int32_t> seen;
    QObject::connect(&ud, &UpDown::changed, [&](int32_t v) {
        seen.push_back(v);
        if (v > -20) {
            ud.setValue(-20);
        }
    });
    // -19 is above -20, so the handler pushes the value back inside the first signal. The outer
    // value is recorded before the nested one.
    ud.setValue(-19);
    EXPECT_EQ(ud.Value(), -20);
    EXPECT_EQ(seen, (std::vector<int32_t>{-19, -20}));
}
