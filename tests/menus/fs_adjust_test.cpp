// The adaptive filter size dialog: the choices it offers, OK with and without a change, Cancel.
#include "menus_fixture.h"

#include "common/widgets/graphic_button.h"
#include "main/fs_adjust.h"

#include <QRadioButton>
#include <QTest>

namespace menustest {
namespace {

using master::FSAdjust;
using master::MasterControl;

// Walks the eight choice buttons by index and collects the text of each one that is not hidden, in
// index order. It sets selected to the index of the checked button among those, so a hidden
// checked button is never reported, and -1 means none of the shown buttons is checked.
std::vector<std::string> shownChoices(const FSAdjust& d, int& selected)
{
    std::vector<std::string> out;
    selected = -1;
    for (int k = 0; k <= 7; ++k) {
        if (d.AdjustChoice[k]->isHidden())
            continue;
        out.push_back(d.AdjustChoice[k]->text().toStdString());
        if (d.AdjustChoice[k]->isChecked())
            selected = k;
    }
    return out;
}

TEST_F(Menus, FilterSizeChoicesFollowTheFreeDspStages)
{
    struct Case {
        const char* name;
        int16_t mode;
        int16_t stage;
        std::array<int16_t, 6> extra;
        int16_t maxTaps;
        std::vector<std::string> choices;
        int selected;
    };
    // Each case's selected index equals its stage's ExtraDspStages count, and the kept size is
    // that count plus one, times MaxTapsPerDspStage. For "two extra stages", extra[0] = 2 selects
    // index 2, which keeps (2+1)*1024 = 3072; the two sizes below it read "Reduce" and those above
    // read "Increase".
    const Case cases[] = {
        {"mono, stage 2 of 3",
         settings::cmMono, 2, {0, 0, 0, 0, 0, 0}, 1024,
         {"Keep Maximum Size at 1024 taps", "Increase Maximum Size to 2048 taps", "Increase Maximum Size to 3072 taps",
          "Increase Maximum Size to 4096 taps", "Increase Maximum Size to 5120 taps"},
         0},
        {"mono, stage 1 alone",
         settings::cmMono, 1, {0, 0, 0, 0, 0, 0}, 1024,
         {"Keep Maximum Size at 1024 taps", "Increase Maximum Size to 2048 taps", "Increase Maximum Size to 3072 taps",
          "Increase Maximum Size to 4096 taps", "Increase Maximum Size to 5120 taps",
          "Increase Maximum Size to 6144 taps"},
         0},
        {"stereo, stage 5 behind a pair of two",
         settings::cmStereoIndependent, 5, {1, 1, 0, 0, 0, 0}, 1024,
         {"Keep Maximum Size at 1024 taps"},
         0},
        {"two extra stages",
         settings::cmMono, 1, {2, 0, 0, 0, 0, 0}, 1024,
         {"Reduce Maximum Size to 1024 taps", "Reduce Maximum Size to 2048 taps", "Keep Maximum Size at 3072 taps",
          "Increase Maximum Size to 4096 taps", "Increase Maximum Size to 5120 taps",
          "Increase Maximum Size to 6144 taps"},
         2},
        {"bandwidth index 5",
         settings::cmStereoLinked, 1, {0, 0, 0, 0, 0, 0}, 480,
         {"Keep Maximum Size at 480 taps", "Increase Maximum Size to 960 taps", "Increase Maximum Size to 1440 taps"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ChannelConfig = c.mode;
        master::State().CurrentStage = c.stage;
        config::Limits().MaxTapsPerDspStage = c.maxTaps;
        // ExtraDspStages is indexed from 1, so extra[0] goes to stage 1. The stereo case therefore
        // gives stages 1 and 2 one extra DSP stage each.
        for (int i = 1; i <= 6; ++i)
            config::Limits().ExtraDspStages[i] = c.extra[i - 1];
        // The dialog is built only after the globals are set, because its choices are checked
        // right after construction without showing it.
        FSAdjust d;
        int selected = -1;
        EXPECT_EQ(shownChoices(d, selected), c.choices);
        // The shown choices are the first ones, in order.
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(d.windowTitle(), "Adjust Maximum Filter Size");
    }
}

// The fixture replaces the stage recompute with a hook. The hook counts refits and records
// DisplayMode at the moment of the call.
class FilterSize : public Menus {
protected:
    int refits = 0;
    int16_t modeDuringRefit = -1;

    MasterControl& startAdaptive()
    {
        MasterControl& w = startOffline();
        m.NumFilters = 2;
        m.StageType[1] = settings::ftOneChAdaptive;
        m.StageType[2] = settings::ftRefCanceller;
        config::Limits().MaxTapsPerDspStage = 1024;
        for (int i = 1; i <= 6; ++i)
            config::Limits().ExtraDspStages[i] = 0;
        // Stage 1 gets one extra DSP stage and every other stage none. So stage 1 loads on choice
        // 1 (2048 taps) and stage 2 on choice 0 (1024 taps).
        config::Limits().ExtraDspStages[1] = 1;
        master::Hooks().recomputeStages = [this](MasterControl&) {
            ++refits;
            modeDuringRefit = master::State().DisplayMode;
            // Moving CurrentStage inside the hook lets the tests check that ShowFSAdjust puts the
            // stage back afterwards.
            master::State().CurrentStage = 6;  // the redraw moves it
        };
        // A nonzero DisplayMode set beforehand shows whether the refit runs with mode 0 and
        // whether the old mode returns.
        master::State().DisplayMode = 2;
        return w;
    }
};

// Stage 1 is the one-channel filter with one extra stage, so OK on the loaded choice 1 turns 1500
// into the full 2048 taps. RcFilterSize stays as it was, and the stage count does not change, so
// no refit is made.
TEST_F(FilterSize, OkOnTheLoadedChoiceTakesTheFullSizeWithoutARefit)
{
    startAdaptive();
    m.OneChFilterSize[1] = 1500;
    m.RcFilterSize[1] = 700;
    master::State().CurrentStage = 1;
    onModal<FSAdjust>([](FSAdjust& d) {
        EXPECT_TRUE(d.AdjustChoice[1]->isChecked());
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    master::ShowFSAdjust();
    EXPECT_EQ(m.OneChFilterSize[1], 2048);
    EXPECT_EQ(m.RcFilterSize[1], 700);
    EXPECT_EQ(refits, 0);
}

// Stage 2 is the reference canceller with no extra stages, so it loads on choice 0. Choice 2 asks
// for 3072 taps, which needs a refit with DisplayMode 0 during it. Stage 2 and mode 2 must then be
// restored, even though the hook moved the stage to 6.
TEST_F(FilterSize, ChangedChoiceRefitsWithoutDisplayPollAndRestoresStageAndMode)
{
    startAdaptive();
    m.RcFilterSize[2] = 1024;
    m.OneChFilterSize[2] = 111;
    master::State().CurrentStage = 2;
    onModal<FSAdjust>([](FSAdjust& d) {
        EXPECT_TRUE(d.AdjustChoice[0]->isChecked());
        d.AdjustChoice[2]->click();
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    master::ShowFSAdjust();
    EXPECT_EQ(m.RcFilterSize[2], 3072);
    EXPECT_EQ(m.OneChFilterSize[2], 111);
    EXPECT_EQ(refits, 1);
    EXPECT_EQ(modeDuringRefit, 0);
    EXPECT_EQ(master::State().DisplayMode, 2);
    EXPECT_EQ(master::State().CurrentStage, 2);
    // The refit gave the stage its extra DSP stages.
    EXPECT_EQ(config::Limits().ExtraDspStages[2], 2);
}

// Choice 3 would be 4096 taps, but Cancel must leave the size, the refit count and the display
// mode untouched.
TEST_F(FilterSize, CancelChangesNothing)
{
    startAdaptive();
    m.OneChFilterSize[1] = 1500;
    master::State().CurrentStage = 1;
    onModal<FSAdjust>([](FSAdjust& d) {
        d.AdjustChoice[3]->click();
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    master::ShowFSAdjust();
    EXPECT_EQ(m.OneChFilterSize[1], 1500);
    EXPECT_EQ(refits, 0);
    EXPECT_EQ(master::State().DisplayMode, 2);
}

// A size that changes clears the stage's filter in the unit: without a refit on the main tick's
// third tick, with one in the refit's own send, which carries the new size. A size that stays as
// it was asks for nothing.
TEST_F(FilterSize, ChangedSizeAsksForAClearOnTheThirdTick)
{
    struct Case {
        const char* name;
        int16_t before;
        int choice;
        int16_t after;
        bool cleared;  // the clear waits for the tick
    };
    // 1500 under "keep" becomes 2048 and raises all three clear flags, with a countdown of 7. An
    // unchanged 2048 raises none. An increase leaves them at 0, because the refit's own send
    // carries the clear.
    const Case cases[] = {
        {"keep, 1500 taps become 2048", 1500, 1, 2048, true},
        {"keep, already 2048", 2048, 1, 2048, false},
        {"increase to 3072, sent with the refit", 2048, 2, 3072, false},
    };
    startAdaptive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are reset on every pass because an accepted increase rewrites the stage's extra
        // DSP stages, and each case checks these flags from zero.
        config::Limits().ExtraDspStages[1] = 1;
        m.OneChFilterSize[1] = c.before;
        m.AdaptClearRequest[1] = 0;
        config::Device().CoefDisplayStale = 0;
        config::RefreshCountdown() = 0;
        master::State().CurrentStage = 1;
        onModal<FSAdjust>([&](FSAdjust& d) {
            d.AdjustChoice[c.choice]->click();
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        master::ShowFSAdjust();
        EXPECT_EQ(m.OneChFilterSize[1], c.after);
        EXPECT_EQ(m.AdaptClearRequest[1], c.cleared ? -1 : 0);
        EXPECT_EQ(config::Device().CoefDisplayStale, c.cleared ? -1 : 0);
        EXPECT_EQ(config::RefreshCountdown(), c.cleared ? 7 : 0);
    }
}

// A refit sends the new size in its full configuration; the clear of the stage's filter goes with
// it there, and no clear follows on later ticks (each would restart the filter's adaptation).
TEST_F(Menus, RefitCarriesTheClearWithTheNewSize)
{
    startConnected();
    m.ChannelConfig = settings::cmMono;
    m.BandwidthIndex = 0;
    m.NumFilters = 1;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 1024;
    config::ConfigureDevice(true);
    settleTicks();
    // The trace is cleared after the initial configuration has settled, so only frames caused by
    // the dialog are examined.
    unit->clearTrace();
    master::State().CurrentStage = 1;
    onModal<FSAdjust>([](FSAdjust& d) {
        d.AdjustChoice[2]->click();
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    master::ShowFSAdjust();
    settleTicks();
    // The extra ticks give any later clear a chance to appear, which the expectations below
    // require not to happen.
    tick(4);
    const std::vector<std::string> frames = received();

    EXPECT_EQ(m.OneChFilterSize[1], 3072);
    EXPECT_EQ(config::Limits().ExtraDspStages[1], 2);
    std::vector<std::string> resizes;
    std::size_t lastResize = 0;
    std::size_t lastLength = 0;
    // rfind with position 0 is a prefix test. The loop keeps every "89:" frame and the index of
    // the last "51:" and the last "89:" frame.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].rfind("89:", 0) == 0) {
            resizes.push_back(frames[i]);
            lastResize = i;
        }
        if (frames[i].rfind("51:", 0) == 0)
            lastLength = i;
    }
    // The full configuration resizes, and so clears, every general block.
    EXPECT_EQ(resizes, std::vector<std::string>{"89:255"}) << ::testing::PrintToString(frames);
    // If neither prefix is found, both indices stay 0 and this check fails. The last "51:" frame
    // must come before the last resize.
    EXPECT_LT(lastLength, lastResize);
    EXPECT_EQ(m.AdaptClearRequest[1], 0);
}

// Stage 2 has one extra DSP stage here, so the dialog opens with choice 1 checked. The test waits
// for the window to be exposed before grabbing it.
TEST_F(Menus, FSAdjustScreenshot)
{
    m.ChannelConfig = settings::cmMono;
    master::State().CurrentStage = 2;
    config::Limits().MaxTapsPerDspStage = 1024;
    config::Limits().ExtraDspStages[1] = 0;
    config::Limits().ExtraDspStages[2] = 1;
    FSAdjust d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    saveScreenshot(&d, "FSAdjust");
}

} // namespace
} // namespace menustest
