/*
 * Tests window centring in three ways. The pure function CenterFormPosition is checked against a
 * table of form sizes, optional owner rectangles and screen rectangles. CenterForm is then run on
 * real widgets, with and without an owner. Finally it is called with no form while a replaced
 * message sink catches the error text and style.
 */
#include "common/center_form.h"
#include "common/message_box.h"
#include "common/widgets/form_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using common::CenterFormPosition;
using common::FormPosition;
using common::FormRect;

TEST(CenterFormPosition, CentresOnOwnerOrScreenAndKeepsTheFormOnScreen)
{
    struct Case {
        const char* what;
        int32_t w, h;
        std::optional<FormRect> owner;
        FormRect screen;
        FormPosition expected;
    };
    const FormRect big{0, 0, 20000, 20000};
    // Worked cases: owner in the middle gives x = 1000 + (9000 - 4000) / 2 = 3500. Owner at the
    // right edge would give 1800, which is clamped to 1920 - 400 = 1520. Owner top-left gives -250
    // and is clamped to 0. With no owner, (1920 - 400) / 2 = 760, and 99 / 2 = 49.5 rounds to 50.
    // On the second screen, x is 1920 + 760 = 2680. A form wider than the screen is pinned at 0.
    const Case cases[] = {
        {"owner in the middle", 4000, 3000, FormRect{1000, 500, 9000, 7000}, big, {3500, 2500}},
        {"owner at the right edge", 400, 300, FormRect{1800, 100, 400, 300}, {0, 0, 1920, 1080}, {1520, 100}},
        {"owner at the top-left corner", 400, 300, FormRect{-200, -150, 300, 200}, {0, 0, 1920, 1080}, {0, 0}},
        {"no owner", 400, 300, std::nullopt, {0, 0, 1920, 1080}, {760, 390}},
        {"odd halves round to even", 101, 101, std::nullopt, {0, 0, 200, 200}, {50, 50}},
        {"wide screen", 1000, 600, std::nullopt, {0, 0, 3840, 2160}, {1420, 780}},
        {"wide screen, owner far right", 1000, 600, FormRect{3000, 0, 840, 800}, {0, 0, 3840, 2160}, {2840, 100}},
        {"second screen to the right", 400, 200, std::nullopt, {1920, 0, 1920, 1080}, {2680, 440}},
        {"form wider than the screen, owner to the right", 2500, 300, FormRect{1500, 0, 400, 300}, {0, 0, 1920, 1080},
         {0, 0}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the case name.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CenterFormPosition(c.w, c.h, c.owner, c.screen), c.expected);
    }
}

TEST(CenterForm, PlacesAWindowOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 80, 400, 300);
    QWidget form;
    form.resize(200, 100);
    common::CenterForm(&form, &owner);
    const QRect owned = owner.frameGeometry();
    // Frame geometry is compared, so the window frame counts in the centring.
    EXPECT_EQ(form.frameGeometry().center(), owned.center());

    common::CenterForm(&form);
    const QRect screen = form.screen()->availableGeometry();
    // Without an owner the form is centred on its screen's available area; one pixel of slack
    // allows for halving an odd width.
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - screen.center().x()), 1);
}

TEST(CenterForm, WithoutFormShowsItsMessageOnly)
{
    std::string shown;
    int style = -1;
    // The sink catches the prompt and style in place of showing a box; the old sink is put back
    // right after the call.
    const auto old = common::setMessageSink([&](const std::string& prompt, int s, const std::string&) {
        shown = prompt;
        style = s;
        return common::vbOK;
    });
    common::CenterForm(nullptr);
    common::setMessageSink(old);
    EXPECT_EQ(shown, "Invalid Form Object in CenterForm");
    // The style is a set of bits; only the critical bit is checked.
    EXPECT_EQ(style & common::vbCritical, common::vbCritical);
}
