// Keys held in the main window, as the platform sends them: a shortcut or a toggle's Space or
// Enter clicks once however long it is held, and a held Alt+U counts as one press.
#include "main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "support/held_key.h"
#include "support/picture_colours.h"

#include <QTest>

namespace maintest {
namespace {

using master::MasterControl;
using testsupport::Held;

// Processing (command 42) goes to the unit once per click.
TEST_F(MainFixture, AHeldShortcutOrToggleKeyClicksOnce)
{
    attachUnit();
    MasterControl& w = start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    settleTicks();
    received();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        common::GraphicButton* MasterControl::*button;
        bool onButton;  // else on the window
        const char* command;
    };
    // Processing ends each round on, as the Limiter needs it.
    const Case cases[] = {
        {"Alt+P", Qt::Key_P, Qt::AltModifier, &MasterControl::btnProcEnabled, false, "42:"},
        {"Alt+A", Qt::Key_A, Qt::AltModifier, &MasterControl::btnAdaptEnabled, false, nullptr},
        {"Space on Processing", Qt::Key_Space, Qt::NoModifier, &MasterControl::btnProcEnabled, true, "42:"},
        {"Enter on Limiter", Qt::Key_Return, Qt::NoModifier, &MasterControl::btnLimiter, true, nullptr},
    };
    for (Held held : {Held::Flagged, Held::UnflaggedPairs}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + testsupport::heldName(held));
            common::GraphicButton* b = w.*c.button;
            ASSERT_TRUE(b->Enabled());
            const int32_t before = b->Value();
            int clicks = 0;
            const QMetaObject::Connection counting =
                QObject::connect(b, &common::GraphicButton::clicked, [&] { ++clicks; });
            QWidget* target = c.onButton ? static_cast<QWidget*>(b) : &w;
            if (c.onButton) {
                b->setFocus();
                ASSERT_TRUE(b->hasFocus());
            }
            testsupport::holdKey(target, c.key, held, c.mods);
            QObject::disconnect(counting);
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(b->Value(), before ? 0 : 1);
            settleTicks();
            const std::vector<std::string> frames = received();
            if (c.command) {
                EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                                        [&](const std::string& f) { return f.rfind(c.command, 0) == 0; }),
                          1)
                    << testing::PrintToString(frames);
            }
        }
    }
}

// Alt+U held counts once: no disconnect and no offer; the next Alt+U is the second press.
TEST_F(MainFixture, AHeldAltUCountsAsOnePress)
{
    attachUnit();
    MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    answers["Firmware Needs Update"] = common::vbNo;
    for (Held held : {Held::Flagged, Held::UnflaggedPairs}) {
        SCOPED_TRACE(testsupport::heldName(held));
        shown.clear();
        testsupport::holdKey(&w, Qt::Key_U, held, Qt::AltModifier);
        EXPECT_TRUE(shown.empty());
        EXPECT_NE(device::Link().Connected, 0);
        QTest::keyClick(&w, Qt::Key_U, Qt::AltModifier);
        EXPECT_EQ(titles(), (std::vector<std::string>{"Firmware Needs Update", "Firmware Update Postponed"}));
        EXPECT_NE(device::Link().Connected, 0);
    }
}

// With processing off the stage buttons are disabled, and still show which stages are on: a lit
// stage's lamp keeps a (dimmed) colour, an unlit one is grey like the rest of the face.
TEST_F(MainFixture, WithProcessingOffTheButtonsStillShowWhichStagesAreOn)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    settings::ConfigModel& m = settings::Model();
    m.ProcEnabled = 1;
    m.StageActive[1] = 1;
    m.StageActive[2] = 0;
    m.BbActive[1] = 0;
    m.BbActive[2] = 1;
    m.AgcOn = 1;
    m.InputHpfOn = 0;
    w.ConfigMasterControl();
    ASSERT_EQ(w.btnProcEnabled->Value(), 1);
    w.btnProcEnabled->Click();
    ASSERT_EQ(m.ProcEnabled, 0);
    struct Case {
        const char* name;
        common::GraphicButton* on;
        common::GraphicButton* off;
    };
    const Case cases[] = {
        {"stage 1 / stage 2 Active", w.btnFilterActive[1], w.btnFilterActive[2]},
        {"broadband 2 / broadband 1 Active", w.btnBroadbandActive[2], w.btnBroadbandActive[1]},
        {"AGC / Input HPF", w.btnAgc, w.btnIhpf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.on->Enabled());
        ASSERT_FALSE(c.off->Enabled());
        EXPECT_GT(testsupport::colouredPixels(c.on), 0);
        EXPECT_EQ(testsupport::colouredPixels(c.off), 0);
        EXPECT_NE(c.on->grab().toImage(), c.off->grab().toImage());
    }
}

} // namespace
} // namespace maintest
