// The frame's link with the main window, through a stand-in that holds the slot buttons, and
// pictures of the four windows for a look by eye.
#include "panel_fixture.h"

#include "common/widgets/graphic_button.h"
#include "panels/fixed/band_panels.h"
#include "panels/fixed/cutoff_panels.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/param_row.h"
#include "support/test_support.h"
#include "support/event_wait.h"
#include "support/picture_colours.h"

#include <QDir>
#include <array>
#include <QTimer>

namespace {

using paneltest::PanelFixture;

// The main window as the frame sees it: one toggle button per general stage that switches the stage.
struct StandInMaster : panels::MasterLink {
    QWidget window;
    std::vector<common::GraphicButton*> buttons;
    int thisFilterCalls = 0;
    int masterControlCalls = 0;

    StandInMaster()
    {
        for (int n = 1; n <= 6; ++n) {
            auto* b = new common::GraphicButton("Active", common::GraphicButton::styleToggle, &window);
            QObject::connect(b, &common::GraphicButton::clicked, [b, n] { settings::Model().StageActive[n] = b->Value() ? 1 : 0; });
            buttons.push_back(b);
        }
        panels::setMasterForm(this);
    }
    ~StandInMaster() override { panels::setMasterForm(nullptr); }

    QWidget* form() override { return &window; }
    common::GraphicButton* activeButton(panels::SlotKind kind, int slot) override
    {
        return kind == panels::SlotKind::General ? buttons.at(slot - 1) : nullptr;
    }
    void DisplayThisFilter() override { ++thisFilterCalls; }
    void DisplayMasterControl() override { ++masterControlCalls; }
};

struct Frame : PanelFixture {
    StandInMaster master;
};

TEST_F(Frame, ActiveButtonMirrorsAndClicksTheSlotButton)
{
    // Processing off: the slot button is disabled, and ours shows the stage's state from the
    // model all the same (also where the slot button shows another) and refuses clicks.
    common::GraphicButton* slotButton = master.buttons[1];
    slotButton->setEnabled(false);
    for (int16_t on : {1, 0}) {
        SCOPED_TRACE(on);
        settings::Model().StageActive[2] = on;
        slotButton->setValue(1 - on);
        panels::CtlNotch disabled;
        disabled.Load();
        EXPECT_FALSE(disabled.btnFilterActive->isEnabled());
        EXPECT_EQ(disabled.btnFilterActive->Value(), on);
        disabled.btnFilterActive->Click();
        EXPECT_EQ(disabled.btnFilterActive->Value(), on);
        EXPECT_EQ(settings::Model().StageActive[2], on);
    }

    slotButton->setEnabled(true);
    slotButton->setValue(0);
    panels::CtlNotch w;
    w.Load();
    EXPECT_TRUE(w.btnFilterActive->isEnabled());
    EXPECT_EQ(w.btnFilterActive->Value(), 0);
    QTest::mouseClick(w.btnFilterActive, Qt::LeftButton);
    EXPECT_EQ(w.btnFilterActive->Value(), 1);
    EXPECT_EQ(slotButton->Value(), 1);
    EXPECT_EQ(settings::Model().StageActive[2], 1);
    QTest::mouseClick(w.btnFilterActive, Qt::LeftButton);
    EXPECT_EQ(slotButton->Value(), 0);
    EXPECT_EQ(settings::Model().StageActive[2], 0);
}

// Only a window the user saw brings the main window back: the hidden loads of a recompute or a
// report leave it as it is.
TEST_F(Frame, OnlyAShownWindowRestoresTheMainWindowAtUnload)
{
    {
        panels::CtlLPF hidden;
        hidden.Load();
        hidden.Unload();
        hidden.Unload();
        EXPECT_EQ(master.masterControlCalls, 0);
    }
    // A shown window: OK unloads it and it goes away by itself.
    QPointer<panels::ConfigWindow> shown = new panels::CtlHPF;
    shown->Load();
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    QTest::mouseClick(shown->btnOK, Qt::LeftButton);
    EXPECT_EQ(master.masterControlCalls, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown.isNull(); }));

    // The close box unloads too, and activation selects the stage in the coefficient display.
    QPointer<panels::ConfigWindow> closed = new panels::CtlSlot;
    closed->Load();
    closed->show();
    closed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(closed));
    EXPECT_GE(master.thisFilterCalls, 1);
    closed->close();
    EXPECT_EQ(master.masterControlCalls, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.isNull(); }));
}

// A modal window ends its own event loop at OK, and an entry pending in a box is committed when OK takes the focus.
TEST_F(Frame, ModalWindowClosesAtOk)
{
    settings::Model().SlotAtten[2] = 20;
    QPointer<panels::ConfigWindow> w = new panels::CtlSlot;
    w->Load();
    QTimer::singleShot(0, [w] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* box = w->findChild<common::NumericBox*>("txtAtten");
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, "33");
        QTest::mouseClick(w->btnOK, Qt::LeftButton);
    });
    w->exec();
    EXPECT_EQ(settings::Model().SlotAtten[2], 33);
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
}

TEST_F(Frame, Screenshots)
{
    auto& m = settings::Model();
    m.LpfCutoff[2] = m.HpfCutoff[2] = 1000;
    m.LpfLength[2] = m.HpfLength[2] = 20;
    m.LpfAtten[2] = m.HpfAtten[2] = 40;
    m.NotchFreq[2] = m.SlotFreq[2] = 1000;
    m.NotchWidth[2] = m.SlotWidth[2] = 100;
    m.NotchDepth[2] = m.SlotAtten[2] = 30;
    master.buttons[1]->setValue(1);
    for (QPointer<panels::ConfigWindow> w : std::initializer_list<QPointer<panels::ConfigWindow>>{
             new panels::CtlLPF, new panels::CtlHPF, new panels::CtlNotch, new panels::CtlSlot}) {
        w->Load();
        saveScreenshot(w);
    }
}

} // namespace

namespace {

// Two edges bound by a rule, as the band windows have them: while Load sets them under the guard
// nothing is stored or marked, and only the dependent text follows.
class GuardedWindow : public panels::ConfigWindow {
public:
    GuardedWindow() : ConfigWindow("GuardedWindow", "Guarded", panels::SlotKind::General, QSize(5850, 2625))
    {
        row = addRow({.caption = "Lower",
                      .unit = "Hz",
                      .sliderName = "sldrLower",
                      .boxName = "txtLower",
                      .min = 0,
                      .max = 3000,
                      .position = 100,
                      .store = [this](double p) { element(&settings::ConfigModel::BpfLowerCutoff) = int16_t(p); },
                      .text = [this] { return panels::integerText(row->slider->Position()); },
                      .afterStore = [this] { ++dependentTexts; },
                      .guarded = true},
                     {210, 120});
    }
    panels::ParamRow* row;
    int dependentTexts = 0;

protected:
    void LoadControls() override
    {
        panels::LoadingGuard guard;
        row->slider->setPosition(element(&settings::ConfigModel::BpfLowerCutoff));
        row->showText();
    }
};

TEST_F(PanelFixture, GuardedSlidersStoreNothingWhileLoading)
{
    settings::Model().BpfLowerCutoff[2] = 995;
    GuardedWindow w;
    w.Load();
    EXPECT_EQ(panels::LoadingControls, 0);
    EXPECT_TRUE(nothingMarked());
    EXPECT_EQ(w.dependentTexts, 1);
    EXPECT_EQ(w.row->box->text(), "995");
    // After Load the slider stores and marks as any other.
    QTest::keyClick(w.row->slider, Qt::Key_Right);
    EXPECT_EQ(settings::Model().BpfLowerCutoff[2], 996);
    EXPECT_TRUE(allStagesMarked());
}

} // namespace

namespace {

// One parameter on the frame, for each kind of slot: what an edit marks, and which of the main
// window's buttons the window's own active button mirrors.
class OneRowWindow : public panels::ConfigWindow {
public:
    explicit OneRowWindow(panels::SlotKind kind)
        : ConfigWindow("OneRowWindow", "One Row", kind, QSize(5850, 2625))
    {
        row = addRow({.caption = "Value",
                      .unit = "dB",
                      .sliderName = "sldrValue",
                      .boxName = "txtValue",
                      .min = 0,
                      .max = 100,
                      .position = 50,
                      .store = [this](double p) { stored = p; }},
                     {210, 120});
        placeButtons({3120, 1710}, {4740, 1710});
    }
    panels::ParamRow* row;
    double stored = -1;

protected:
    void LoadControls() override {}
};

// The main window's active buttons of all three kinds of slot.
struct KindedMaster : panels::MasterLink {
    QWidget window;
    common::GraphicButton* general = new common::GraphicButton("Active", common::GraphicButton::styleToggle, &window);
    common::GraphicButton* eq = new common::GraphicButton("Active", common::GraphicButton::styleToggle, &window);
    common::GraphicButton* broadband = new common::GraphicButton("Active", common::GraphicButton::styleToggle, &window);
    panels::SlotKind askedKind{};
    int askedSlot = 0;

    KindedMaster() { panels::setMasterForm(this); }
    ~KindedMaster() override { panels::setMasterForm(nullptr); }
    QWidget* form() override { return &window; }
    common::GraphicButton* activeButton(panels::SlotKind kind, int slot) override
    {
        askedKind = kind;
        askedSlot = slot;
        return kind == panels::SlotKind::General ? general : kind == panels::SlotKind::Equaliser ? eq : broadband;
    }
    void DisplayThisFilter() override {}
    void DisplayMasterControl() override {}
};

TEST_F(PanelFixture, EachKindOfSlotMarksItsOwnFlagAndShowsItsOwnState)
{
    using panels::SlotKind;
    struct Case {
        SlotKind kind;
        const char* activeName;
        std::array<int16_t, 6> stages;
        std::array<int16_t, 2> eqs;
        std::array<int16_t, 2> broadbands;
    };
    const Case cases[] = {
        {SlotKind::General, "btnFilterActive", {-1, -1, -1, -1, -1, -1}, {0, 0}, {0, 0}},
        {SlotKind::Equaliser, "btnEqActive", {0, 0, 0, 0, 0, 0}, {0, -1}, {0, 0}},
        {SlotKind::Broadband, "btnFilterActive", {0, 0, 0, 0, 0, 0}, {0, 0}, {-1, 0}},
    };
    master::State().CurrentStage = 3;
    master::State().CurrentEq = 2;
    master::State().CurrentBroadband = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeName + std::to_string(int(c.kind)));
        KindedMaster master;
        // Only the window's own slot is on in the model; the main window's buttons, which show
        // other states here, decide nothing.
        settings::ConfigModel& m = settings::Model();
        for (int s = 1; s <= 6; ++s)
            m.StageActive[s] = c.kind == SlotKind::General && s == 3 ? 1 : 0;
        for (int n = 1; n <= 2; ++n) {
            m.EqActive[n] = c.kind == SlotKind::Equaliser && n == 2 ? 1 : 0;
            m.BbActive[n] = c.kind == SlotKind::Broadband && n == 1 ? 1 : 0;
        }
        clearMarks();
        OneRowWindow w(c.kind);
        w.Load();
        EXPECT_EQ(master.askedKind, c.kind);
        EXPECT_EQ(master.askedSlot, c.kind == SlotKind::General ? 3 : c.kind == SlotKind::Equaliser ? 2 : 1);
        EXPECT_EQ(w.btnFilterActive->Value(), 1);
        EXPECT_EQ(w.findChild<common::GraphicButton*>(c.activeName), w.btnFilterActive);

        QTest::keyClick(w.row->slider, Qt::Key_Right);
        EXPECT_EQ(w.stored, 51);
        EXPECT_EQ(w.row->box->text(), "51");  // a row without a text of its own shows the position
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(config::Device().StageChanged[s], c.stages[s - 1]) << s;
        for (int n = 1; n <= 2; ++n) {
            EXPECT_EQ(config::Device().EqChanged[n], c.eqs[n - 1]) << n;
            EXPECT_EQ(config::Device().BroadbandChanged[n], c.broadbands[n - 1]) << n;
        }
        EXPECT_EQ(config::RefreshCountdown(), 5);
    }
}

// Every window draws a disabled pair in grey: box, unit and slider, and the frame around them.
TEST_F(PanelFixture, ADisabledPairIsDrawnGrey)
{
    OneRowWindow w(panels::SlotKind::General);
    w.row->showText();
    QWidget* const parts[] = {w.row, w.row->box, w.row->unit, w.row->slider};
    for (bool enabled : {true, false}) {
        w.row->setEnabled(enabled);
        for (QWidget* p : parts)
            EXPECT_EQ(testsupport::colouredPixels(p) > 0, enabled)
                << p->metaObject()->className() << (enabled ? " in its own colours" : " greyed");
    }
}

} // namespace
