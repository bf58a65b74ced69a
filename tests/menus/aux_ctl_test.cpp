// The stand-alone memory entries and the AUX switch dialog: the store command on the wire, the
// options per input mode, Cancel, and the store refused while no unit is connected.
#include "menus_fixture.h"

#include "common/widgets/graphic_button.h"
#include "device/link_port.h"
#include "main/aux_ctl.h"
#include "support/event_wait.h"

#include <QAction>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <functional>

namespace menustest {
namespace {

using master::AuxCtl;
using master::MasterControl;

// Each case opens the AUX dialog through one memory entry, picks a switch function and presses OK.
// Exactly one store command 127 goes out, with the value listed for that memory, function and
// input mode.
TEST_F(Menus, MemoryEntryStoresTheRunningSetupWithTheSwitchFunction)
{
    MasterControl& w = startConnected();
    struct Case {
        int16_t memory;
        int16_t function;
        int16_t mode;
        int value;
    };
    const Case cases[] = {
        {0, 0, settings::cmMono, 0},
        {9, 0, settings::cmMono, 129},
        {9, 3, settings::cmMono, 141},
        {4, 6, settings::cmMono, 88},
        {3, 5, settings::cmStereoLinked, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + "," + std::to_string(c.function));
        // No poll may be outstanding, so the cleared trace afterwards holds only this store's
        // frames.
        tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
        unit->clearTrace();
        m.ChannelConfig = c.mode;
        m.NumFilters = 3;
        master::State().AuxSwitchFunction = 5;  // every opening starts at "Does nothing"
        QString caption;
        bool okHiddenAfterSend = false;
        // The callback runs once the dialog is shown modally and acts on it before control returns
        // to the trigger.
        onModal<AuxCtl>([&](AuxCtl& d) {
            caption = d.windowTitle();
            // The dialog opens with option 0 checked and the switch function at 0, even though 5
            // was set just before.
            EXPECT_TRUE(d.AuxOption[0]->isChecked());
            EXPECT_EQ(master::State().AuxSwitchFunction, 0);
            d.AuxOption[c.function]->click();
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
            // OK is hidden once the click has sent the store.
            okHiddenAfterSend = d.btnOK->isHidden();
        });
        w.mnuMemorySelect[c.memory]->trigger();
        // The caption numbers memories from 1, so entry 0 is "Memory 1".
        EXPECT_EQ(caption.toStdString(), "Memory " + std::to_string(c.memory + 1) + " Auxiliary Switch Function");
        EXPECT_TRUE(okHiddenAfterSend);
        std::vector<std::string> stores;
        // Only frames that begin with the store command are kept; polls and other traffic are left
        // out.
        for (const std::string& frame : received())
            if (frame.rfind("127:", 0) == 0)
                stores.push_back(frame);
        EXPECT_EQ(stores, std::vector<std::string>{"127:" + std::to_string(c.value)});
        // A store that took long enough to look busy leaves its cursor until the event loop runs.
        EXPECT_TRUE(testsupport::waitUntil([] { return QApplication::overrideCursor() == nullptr; }));
    }
    EXPECT_TRUE(shown.empty());
}

// The library's port at its own speed, with a look at the dialog at every rest of a wait.
class WatchedPort : public device::LibraryLinkPort {
public:
    std::function<void()> onRest;
    // Waits as the library port does, then calls the hook, so the test can look at the dialog at
    // every pause of a wait.
    void AwaitInput(int16_t id, bool queueEmpty, std::chrono::microseconds atMost) override
    {
        device::LibraryLinkPort::AwaitInput(id, queueEmpty, atMost);
        if (onRest)
            onRest();
    }
};

class AuxStore : public Menus {
protected:
    WatchedPort port;  // outlives the fixture's tear-down, which still talks through it
};

// The unit delays its reply to the store by 300 ms. The port looks at the dialog at each rest
// while OK's click is running, and OK must be hidden at every look.
TEST_F(AuxStore, OkStaysHiddenWhileTheStoreIsOnTheWire)
{
    MasterControl& w = startConnected();
    // Sends the link through the watched port, so every wait for input calls onRest.
    device::setPort(&port);
    unitsim::Fault late;
    late.kind = unitsim::FaultKind::Late;
    late.command = 127;
    late.delay = std::chrono::milliseconds(300);
    unit->injectFault(late);

    AuxCtl* dialog = nullptr;
    bool storing = false;
    int looks = 0;
    int looksWithOk = 0;
    // Counts looks only while the OK click is running, and looks with OK visible separately.
    port.onRest = [&] {
        if (!storing || !dialog)
            return;
        ++looks;
        if (!dialog->btnOK->isHidden())
            ++looksWithOk;
    };
    std::chrono::steady_clock::duration took{};
    onModal<AuxCtl>([&](AuxCtl& d) {
        dialog = &d;
        storing = true;
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        took = std::chrono::steady_clock::now() - start;
        storing = false;
    });
    w.mnuMemorySelect[2]->trigger();
    // Clears the hook before the fixture's tear-down talks through the port.
    port.onRest = nullptr;
    // Half the injected delay, enough to show the click really waited for the late reply.
    EXPECT_GE(took, std::chrono::milliseconds(150)) << "the unit held its reply";
    EXPECT_GT(looks, 0);
    EXPECT_EQ(looksWithOk, 0) << "OK showed while the command waited for its reply";
    EXPECT_TRUE(sent(received(), "127:2"));
    EXPECT_TRUE(shown.empty());
}

// Options 0 to 4 always show. Option 5 shows only in the stereo modes, and option 6 only in mono
// with at least two stages.
TEST_F(Menus, SwitchOptionsFiveAndSixFollowTheInputModeAndStageCount)
{
    struct Case {
        int16_t mode;
        int16_t stages;
        bool option5;
        bool option6;
    };
    const Case cases[] = {
        {settings::cmMono, 1, false, false},
        {settings::cmMono, 2, false, true},
        {settings::cmMono, 6, false, true},
        {settings::cmStereoLinked, 1, true, false},
        {settings::cmStereoIndependent, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.stages));
        m.ChannelConfig = c.mode;
        m.NumFilters = c.stages;
        AuxCtl d;
        EXPECT_EQ(!d.AuxOption[5]->isHidden(), c.option5);
        EXPECT_EQ(!d.AuxOption[6]->isHidden(), c.option6);
        for (int i = 0; i <= 4; ++i)
            EXPECT_FALSE(d.AuxOption[i]->isHidden());
    }
}

// Cancel and Escape both close without a store, yet the state keeps function 3 and memory 2 from
// the dialog's opening.
TEST_F(Menus, CancelAndEscapeSendNothingAndKeepTheLastChoice)
{
    MasterControl& w = startConnected();
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        onModal<AuxCtl>([&](AuxCtl& d) {
            d.AuxOption[3]->click();
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        w.mnuMemorySelect[2]->trigger();
        EXPECT_EQ(master::State().AuxSwitchFunction, 3);
        EXPECT_EQ(master::State().StandAloneMemory, 2);
        // One tick lets any queued command go out before the store commands are counted.
        tick();
        EXPECT_EQ(unit->commandCount(master::cmdStoreMemory), 0);
    }
}

// Without a unit, OK still closes the dialog, then one box says the unit is not present on the
// port and names COM1.
TEST_F(Menus, StoreWithoutAUnitSaysSoAndSendsNothing)
{
    MasterControl& w = startOffline();
    bool closed = false;
    onModal<AuxCtl>([&](AuxCtl& d) {
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        closed = !d.isVisible();
    });
    w.mnuMemorySelect[0]->trigger();
    EXPECT_TRUE(closed);
    ASSERT_EQ(titles(), std::vector<std::string>{"Brimvale Not Present"});
    EXPECT_EQ(shown[0].prompt,
              "Brimvale not present on port COM1.  Please check all settings and connections, then attempt reconnect.");
}

// Builds the dialog in stereo-linked mode for memory 9 and saves its picture once the window is
// exposed.
TEST_F(Menus, AuxCtlScreenshot)
{
    m.ChannelConfig = settings::cmStereoLinked;
    master::State().StandAloneMemory = 9;
    AuxCtl d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    saveScreenshot(&d, "AuxCtl");
}

} // namespace
} // namespace menustest
