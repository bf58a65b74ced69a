// A stored output gain word beyond the window's own range (only a hand-edited or foreign file has
// one) in the noise EQ, noise reducer, spectral inverse and ASIF windows: a hidden load keeps it and
// the box shows it; a typed gain is stored, clamped, even where the slider already stands.
#include "panels/panel_fixture.h"
#include "stand_in_master.h"

#include "device/link_state.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "panels/fixed/master_state.h"
#include "panels/curves/noise_eq_panel.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/ctl_sif.h"
#include "settings/conversions.h"

#include <memory>

namespace {

enum class Win { NoiseEq, NoiseReducer, Sif, Asif };

class OutputGainWords : public paneltest::PanelFixture {
protected:
    StandInMaster master;
    settings::ConfigModel& m = settings::Model();

    void SetUp() override
    {
        master::State() = master::MasterState{};
        master::State().CurrentStage = 2;
        master::State().CurrentBroadband = 1;
        device::Status() = *std::make_unique<device::StatusData>();
        device::Link() = device::LinkState{};
        config::Limits().BlockLength[2] = 1024;
        m.StageType[2] = settings::ftSpectralInverse;
        m.BbType[1] = settings::bbAsif;
        m.Asif[1].autoGain = 0;
        panels::CurrentSlot(panels::SlotKind::Broadband) = 1;
    }

    static std::unique_ptr<panels::ConfigWindow> make(Win win)
    {
        switch (win) {
        case Win::NoiseEq: return std::make_unique<panels::CtlNoiseEq>();
        case Win::NoiseReducer: return std::make_unique<panels::CtlNoiseReducer>();
        case Win::Sif: return std::make_unique<panels::CtlSIF>();
        case Win::Asif: return std::make_unique<panels::CtlASIF>();
        }
        return nullptr;
    }

    int16_t& word(Win win) { return m.BlockOutputGain[win == Win::Sif ? 2 : 7]; }

    static bool slotMarked(Win win)
    {
        const bool flag = win == Win::Sif ? config::Device().StageChanged[2] == -1 : config::Device().BroadbandChanged[1] == -1;
        return flag && config::RefreshCountdown() == 5;
    }

    // A stage flagged for sending. (Unloading the spectral windows sets the countdown for the
    // analyser settings they hand back; that sends no stage.)
    static bool anyStageFlagged()
    {
        for (int s = 1; s <= 6; ++s)
            if (config::Device().StageChanged[s] != 0)
                return true;
        return config::Device().BroadbandChanged[1] != 0 || config::Device().BroadbandChanged[2] != 0;
    }
};

TEST_F(OutputGainWords, StoredWordSurvivesLoadAndTypedGainIsStored)
{
    struct Case {
        Win win;
        int16_t stored;
        const char* shownAtLoad; // 20 log10(word / 16)
        double sliderAtLoad;     // dB; 30.0006 is the word 506
    };
    const double top = settings::Q4GainToDb(506);
    const Case cases[] = {
        {Win::NoiseEq, 1000, "35.9", top}, {Win::NoiseEq, 8, "-6.0", 0},
        {Win::NoiseReducer, 1000, "35.9", top}, {Win::NoiseReducer, 8, "-6.0", 0},
        {Win::Sif, 1000, "35.9", top},     {Win::Sif, 8, "-6.0", 0},
        // The ASIF slider reaches down to the word 1 (-24.1 dB), so 8 is inside its range.
        {Win::Asif, 1000, "35.9", top},    {Win::Asif, 8, "-6.0", settings::Q4GainToDb(8)},
    };
    const char* names[] = {"noise EQ", "noise reducer", "spectral inverse", "ASIF"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << names[static_cast<int>(c.win)] << " word " << c.stored);
        resetModel(0);
        SetUp();
        word(c.win) = c.stored;
        {
            // A hidden load, as the report and the recomputation make one.
            auto hidden = make(c.win);
            hidden->Load();
            EXPECT_EQ(PanelFixture::child<common::NumericBox>(hidden.get(), "txtFilterGain")->text(), c.shownAtLoad);
            EXPECT_NEAR(PanelFixture::child<common::Slider>(hidden.get(), "sldrFilterGain")->Position(), c.sliderAtLoad, 1e-4);
            hidden->Unload();
        }
        EXPECT_EQ(word(c.win), c.stored);
        // The noise EQ's load marks its stage whatever the gain, and the ASIF's option buttons store
        // their choice again at every load; the spectral inverse load flags nothing, nor does the
        // noise reducer's, which stores only what moves its sliders (the full default amount is
        // where its slider starts, and a word beyond the gain slider sets it at its end quietly).
        if (c.win == Win::Sif || c.win == Win::NoiseReducer) {
            EXPECT_FALSE(anyStageFlagged());
        } else {
            EXPECT_TRUE(slotMarked(c.win));
        }

        // Each entry into a freshly loaded window, so that the slider stands where the load put it.
        struct Typed {
            const char* text;
            int16_t word;
            const char* shown;
        };
        for (const Typed& t : {Typed{"45", 506, "30.0"}, Typed{"0", 16, "0.0"}}) {
            SCOPED_TRACE(t.text);
            word(c.win) = c.stored;
            auto w = make(c.win);
            w->Load();
            PanelFixture::clearMarks();
            typeAndEnter(PanelFixture::child<common::NumericBox>(w.get(), "txtFilterGain"), t.text);
            EXPECT_EQ(word(c.win), t.word);
            EXPECT_EQ(PanelFixture::child<common::NumericBox>(w.get(), "txtFilterGain")->text(), t.shown);
            EXPECT_TRUE(slotMarked(c.win));
            w->Unload();
        }
    }
}

} // namespace
