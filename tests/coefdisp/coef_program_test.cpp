// The coefficient display in the running program: the main window's toggle shows it, the poll
// ticks fetch the shown stage's taps from the simulated unit group by group, the graph fills as
// they arrive, and it closes through the main window.
#include "coefdisp/coef_fixture.h"

#include "common/widgets/control_support.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/master_state.h"
#include "support/event_wait.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <chrono>
#include <thread>

namespace {

using coeftest::CoefDisplayTest;

constexpr int ReadCoefBlock = 91;

class CoefProgramTest : public CoefDisplayTest {
protected:
    void settle()
    {
        settleTicks();
        received();
    }

    // The pseudo-terminal hands the unit's bytes over a little later on a loaded machine: until the
    // program's input queue holds the awaited reply.
    static void awaitPendingReply()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        support::CommStatus16 status{};
        while (std::chrono::steady_clock::now() < until) {
            device::Port().GetCommError(device::Link().CommId, &status);
            if (status.cbInQue >= device::Link().PendingBytes)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Ticks until the unit has answered one more coefficient request and the program has taken
    // the reply; the request's value.
    int nextGroupRequest()
    {
        const int before = unit->commandCount(ReadCoefBlock);
        tickUntil([&] { return unit->commandCount(ReadCoefBlock) > before; }, "one more coefficient request");
        int value = -1;
        for (const unitsim::TraceEntry& e : unit->trace())
            if (e.dir == unitsim::TraceEntry::Dir::In && e.command == ReadCoefBlock)
                value = e.value;
        const auto until = std::chrono::steady_clock::now() + Patience;
        while (device::Link().PendingTicks != 0 && std::chrono::steady_clock::now() < until) {
            unit->waitIdle(std::chrono::seconds(10));
            awaitPendingReply();
            tick();
        }
        EXPECT_EQ(device::Link().PendingTicks, 0) << "the coefficient reply was never taken";
        unit->clearTrace();
        return value;
    }

    // Whether the graph's pixel column of coefficient k shows the trace at value v.
    bool traceAt(int k, double v)
    {
        coef->tmrCoeffDisp_Timer();
        const QImage image = coef->pbxCoef->grab().toImage();
        const QPointF p = coef->pbxCoef->toPixel(k - coef->GetGraphStartCoef(), v);
        const int x = std::clamp(static_cast<int>(p.x()), 0, image.width() - 1);
        for (int dy = -1; dy <= 1; ++dy) {
            const int y = std::clamp(static_cast<int>(std::lround(p.y())) + dy, 0, image.height() - 1);
            if (image.pixelColor(x, y) == common::toQColor(analysis::CoefTraceColour))
                return true;
        }
        return false;
    }
};

TEST_F(CoefProgramTest, ToggleShowsTheTapsGroupByGroup)
{
    master::MasterControl& w = startProgram();
    ASSERT_NE(coef, nullptr);
    ASSERT_TRUE(w.btnCoeffDisplay->isEnabled());
    // Two adaptive stages, whose sizes are the model's.
    settings::ConfigModel& m = settings::Model();
    for (int stage : {1, 2})
        m.StageType[stage] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 1000;
    m.OneChFilterSize[2] = 300;
    w.optNumFilters[1]->click();
    settle();
    QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
    EXPECT_TRUE(coef->isVisible());
    EXPECT_TRUE(coef->tmrCoeffDisp.isActive());
    EXPECT_EQ(master::State().DisplayMode, 1);
    settle();

    const int size1 = config::Device().StageLastTap[1] + 1;
    const int size2 = config::Device().StageLastTap[2] + 1;
    ASSERT_EQ(size1, 1000);
    ASSERT_EQ(size2, 300);
    ASSERT_EQ(items(coef->cmbFilter), QStringList({"Filter 1", "Filter 2"}));
    std::vector<int32_t> ramp(static_cast<std::size_t>(size1));
    for (int i = 0; i < size1; ++i)
        ramp[static_cast<std::size_t>(i)] = (i + 1) * (8388607 / size1);
    std::vector<int32_t> spike(static_cast<std::size_t>(size2), 0);
    spike[100] = 0x123456;
    unit->setCoefficients(1, ramp);
    unit->setCoefficients(2, spike);
    coef->Initialize();

    // Filter 1: its groups in turn, the graph filling as they come.
    const int groups = (size1 - 1) / 256 + 1;
    auto rampValue = [&](int k) { return ramp[static_cast<std::size_t>(k)] / 8388608.0; };
    std::vector<bool> seen(static_cast<std::size_t>(groups), false);
    int last = -1;
    for (int n = 0; n < groups; ++n) {
        const int value = nextGroupRequest();
        const int group = value % 4096;
        ASSERT_EQ(value / 4096, 0) << value;
        ASSERT_LT(group, groups);
        if (last >= 0) {
            EXPECT_EQ(group, (last + 1) % groups);
        }
        last = group;
        seen[static_cast<std::size_t>(group)] = true;
        for (int g = 0; g < groups; ++g) {
            const int k = std::min(g * 256 + 128, size1 - 1);
            EXPECT_TRUE(traceAt(k, seen[static_cast<std::size_t>(g)] ? rampValue(k) : 0.0))
                << "group " << g << " after " << n + 1 << " replies";
        }
    }

    // Filter 2: the graph starts empty, with no trace until its first group comes, and the
    // requests go to its block.
    coef->cmbFilter->setCurrentIndex(1);
    EXPECT_EQ(master::State().CoefDisplayFilter, 1);
    EXPECT_FALSE(traceAt(128, 0.0));
    typeAndEnter(coef->txtMarkerCoef, "100");
    for (int n = 0; n < 40 && coef->lblMarkerValue->text() != "0.1422"; ++n) {
        const int value = nextGroupRequest();
        EXPECT_EQ(value / 4096, 1) << value;
        coef->tmrCoeffDisp_Timer();
    }
    EXPECT_EQ(coef->lblMarkerValue->text(), "0.1422");

    // Released, the toggle hides it and the poll goes back to the status request.
    QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton);
    EXPECT_FALSE(coef->isVisible());
    EXPECT_FALSE(coef->tmrCoeffDisp.isActive());
    EXPECT_EQ(master::State().DisplayMode, 0);
}

// A group of Filter 1 on its way when Filter 2 is chosen never shows as Filter 2's: the buffer
// stays clear and the next request asks Filter 2's own block for its group 0.
TEST_F(CoefProgramTest, GroupOfTheFilterShownBeforeIsDropped)
{
    master::MasterControl& w = startProgram();
    settings::ConfigModel& m = settings::Model();
    for (int stage : {1, 2})
        m.StageType[stage] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 1024;
    m.OneChFilterSize[2] = 1024;
    w.optNumFilters[1]->click();
    settle();
    std::vector<int32_t> ramp(1024);
    for (int i = 0; i < 1024; ++i)
        ramp[static_cast<std::size_t>(i)] = (i + 1) * 8000;
    unit->setCoefficients(1, ramp);
    unit->setCoefficients(2, std::vector<int32_t>(1024, 0));
    windows->ShowDisplay(1);
    settle();
    ASSERT_EQ(coef->cmbFilter->currentIndex(), 0);

    const int before = unit->commandCount(ReadCoefBlock);
    for (int i = 0; i < 20 && unit->commandCount(ReadCoefBlock) == before; ++i)
        tick();
    ASSERT_GT(unit->commandCount(ReadCoefBlock), before);
    ASSERT_NE(device::Link().PendingTicks, 0) << "the reply is still to be taken";
    coef->cmbFilter->setCurrentIndex(1);
    ASSERT_EQ(master::State().CoefDisplayFilter, 1);
    unit->waitIdle(std::chrono::seconds(10));
    awaitPendingReply();
    const int failures = device::Link().PollFailures;
    unit->clearTrace();
    tick();
    EXPECT_EQ(device::Link().PendingTicks, 0) << "the reply was read";
    EXPECT_EQ(device::Link().PollFailures, failures) << "and not counted as a failure";
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(device::Status().CoefBuffer[i], 0) << i;
    EXPECT_EQ(nextGroupRequest(), 1 * 4096 + 0);
}

TEST_F(CoefProgramTest, StereoIndependentAsksTheRightBlocks)
{
    master::MasterControl& w = startProgram();
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    w.optNumFilters[1]->click();
    settle();
    ASSERT_EQ(settings::Model().NumFilters, 2);
    EXPECT_EQ(items(coef->cmbFilter), QStringList({"Left Filter 1", "Left Filter 2", "Right Filter 1", "Right Filter 2"}));
    windows->ShowDisplay(1);
    settle();
    struct Case {
        const char* entry;
        int16_t stageIndex;
        int block;
    };
    const Case cases[] = {{"Right Filter 1", 3, 1}, {"Left Filter 2", 1, 2}, {"Left Filter 1", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        coef->cmbFilter->setCurrentIndex(coef->cmbFilter->findText(c.entry));
        EXPECT_EQ(master::State().CoefDisplayFilter, c.stageIndex);
        nextGroupRequest();
        EXPECT_EQ(nextGroupRequest() / 4096, c.block);
    }
}

TEST_F(CoefProgramTest, ConfigurationWindowBesideTheDisplay)
{
    settings::Model().StageType[2] = settings::ftLowpass;
    master::MasterControl& w = startProgram();
    settings::Model().StageType[2] = settings::ftLowpass;
    w.optNumFilters[1]->click();
    settle();
    ASSERT_EQ(settings::Model().NumFilters, 2);
    windows->ShowDisplay(1);
    ASSERT_TRUE(coef->isVisible());
    ASSERT_EQ(coef->cmbFilter->currentIndex(), 0);

    w.btnFilterConfig[2]->Click();
    QPointer<panels::ConfigWindow> beside = windows->ActiveConfigForm();
    ASSERT_TRUE(beside);
    ASSERT_TRUE(testsupport::waitUntil([&] { return coef->cmbFilter->currentText() == "Filter 2"; }))
        << coef->cmbFilter->currentText().toStdString();
    EXPECT_EQ(master::State().CoefDisplayFilter, 1);
    EXPECT_FALSE(coef->btnClose->isEnabled());
    EXPECT_FALSE(coef->btnPrint->isEnabled());

    coef->close();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "You must first close the filter control window before closing the Coefficient Display.");
    EXPECT_EQ(shown[0].title, "Closing the Coefficient Display");
    EXPECT_EQ(shown[0].style, common::vbOKOnly | common::vbInformation);
    EXPECT_TRUE(coef->isVisible());
    EXPECT_EQ(master::State().DisplayMode, 1);

    windows->UnloadActiveConfigForm();
    ASSERT_TRUE(testsupport::waitUntil([&] { return beside.isNull(); }));
    EXPECT_TRUE(coef->btnClose->isEnabled());
    EXPECT_TRUE(coef->btnPrint->isEnabled());
    coef->close();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(coef->isVisible());
    EXPECT_EQ(w.btnCoeffDisplay->Value(), 0);
    EXPECT_EQ(master::State().DisplayMode, 0);

    // Close button: the same way out.
    windows->ShowDisplay(1);
    QTest::mouseClick(coef->btnClose, Qt::LeftButton);
    EXPECT_FALSE(coef->isVisible());
    EXPECT_FALSE(coef->tmrCoeffDisp.isActive());
    EXPECT_EQ(w.btnCoeffDisplay->Value(), 0);
}

// A coefficient number typed without Enter, then the display left: every way out moves the marker
// there, as Enter would. Each number lies within the first half of the span shown, so the graph
// keeps starting at coefficient 0 and the marker stands on the typed number.
TEST_F(CoefProgramTest, EveryWayOutKeepsATypedMarker)
{
    master::MasterControl& w = startProgram();
    // Stage 1 a 1-channel adaptive filter of 300 taps: all 300 are shown.
    settings::Model().StageType[1] = settings::ftOneChAdaptive;
    settings::Model().OneChFilterSize[1] = 300;
    config::ConfigureDevice(true);
    settle();
    enum class Way { closeBox, closeButton, mainToggle };
    struct Case {
        const char* what;
        Way way;
        const char* typed;
        int coefficient;
    };
    const Case cases[] = {
        {"close box", Way::closeBox, "10", 10},
        {"Close", Way::closeButton, "12", 12},
        {"the main window's coefficient button", Way::mainToggle, "14", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows->ShowDisplay(1);
        ASSERT_TRUE(coef->isVisible());
        coef->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(coef));
        ASSERT_EQ(coef->cmbNumCoeffs->currentText(), "300");
        coef->txtMarkerCoef->setFocus(Qt::MouseFocusReason);
        coef->txtMarkerCoef->selectAll();
        QTest::keyClicks(coef->txtMarkerCoef, c.typed);
        ASSERT_NE(coef->GetGraphStartCoef() + coef->GetMarkerOffset(), c.coefficient) << "moved while typed";
        switch (c.way) {
        case Way::closeBox: coef->close(); break;
        case Way::closeButton: QTest::mouseClick(coef->btnClose, Qt::LeftButton); break;
        case Way::mainToggle: QTest::mouseClick(w.btnCoeffDisplay, Qt::LeftButton); break;
        }
        EXPECT_FALSE(coef->isVisible());
        EXPECT_EQ(master::State().DisplayMode, 0);
        EXPECT_EQ(coef->GetGraphStartCoef(), 0);
        EXPECT_EQ(coef->GetMarkerOffset(), c.coefficient);
        EXPECT_EQ(coef->txtMarkerCoef->text().toStdString(), c.typed);
        EXPECT_FALSE(coef->txtMarkerCoef->isModified());
    }
}

} // namespace
