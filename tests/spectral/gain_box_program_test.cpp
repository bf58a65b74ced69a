// The output gain box of the four windows that edit an output gain word (16 = 0 dB), in the
// running program over the simulated unit: a stored word beyond the slider's range survives
// tabbing through the box, and a typed gain reaches the unit clamped to the slider's range.
#include "spectral_program_fixture.h"

#include "common/widgets/numeric_box.h"
#include "config/device_state.h"
#include "panels/fixed/config_window.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

enum class Win { NoiseEq, NoiseReducer, Sif, Asif };

class GainBoxInProgram : public spectraltest::SpectralProgram {
protected:
    // The spectral inverse in general stage 2 (block 2), the others in broadband slot 1 (block 7),
    // mono at 3.2 kHz.
    void setUp(Win win)
    {
        master::MasterControl& w = *window;
        w.cmbBandwidth->setCurrentIndex(0);
        w.cmbConfig->setCurrentIndex(settings::cmMono);
        if (win == Win::Sif) {
            w.optNumFilters[2]->click();
            w.cmbFilter[2]->setCurrentIndex(settings::ftSpectralInverse);
            ASSERT_EQ(m.StageType[2], settings::ftSpectralInverse);
        } else {
            const int16_t type = win == Win::NoiseEq        ? settings::bbNoiseEq
                                 : win == Win::NoiseReducer ? settings::bbNoiseReducer
                                                            : settings::bbAsif;
            w.cmbBroadband[1]->setCurrentIndex(type);
            ASSERT_EQ(m.BbType[1], type);
            m.Asif[1].autoGain = 0;  // the gain box is the user's
        }
        settle();
    }

    void whileOpen(Win win, const std::function<void(panels::ConfigWindow&)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            panels::ConfigWindow* cw = windows->ActiveConfigForm();
            ASSERT_NE(cw, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(cw));
            body(*cw);
            ran = true;
            QTest::mouseClick(cw->btnOK, Qt::LeftButton);
        });
        (win == Win::Sif ? window->btnFilterConfig[2] : window->btnBroadbandConfig[1])->Click();
        EXPECT_TRUE(ran);
    }

    static bool nothingMarked()
    {
        const config::DeviceState& d = config::Device();
        for (int s = 1; s <= 6; ++s)
            if (d.StageChanged[s] != 0)
                return false;
        return d.BroadbandChanged[1] == 0 && d.BroadbandChanged[2] == 0 && config::RefreshCountdown() == 0;
    }

    static void clearMarks()
    {
        config::Device().StageChanged.fill(0);
        config::Device().BroadbandChanged.fill(0);
        config::RefreshCountdown() = 0;
    }
};

TEST_F(GainBoxInProgram, TabKeepsAStoredWordAndATypedGainReachesTheUnitClamped)
{
    struct Case {
        Win win;
        int16_t stored;
        const char* shown;  // 20 log10(word / 16): 35.9 for 1000, -6.0 for 8
    };
    const Case cases[] = {
        {Win::NoiseEq, 1000, "35.9"},      {Win::NoiseEq, 8, "-6.0"}, {Win::NoiseReducer, 1000, "35.9"},
        {Win::NoiseReducer, 8, "-6.0"},    {Win::Sif, 1000, "35.9"},  {Win::Sif, 8, "-6.0"},
        {Win::Asif, 1000, "35.9"},         {Win::Asif, 8, "-6.0"},
    };
    const char* names[] = {"noise EQ", "noise reducer", "spectral inverse", "ASIF"};
    startConnected();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << names[static_cast<int>(c.win)] << " word " << c.stored);
        setUp(c.win);
        // Output gain command 104 + block.
        const int command = c.win == Win::Sif ? 106 : 111;
        const std::string prefix = std::to_string(command) + ":";
        int16_t& word = m.BlockOutputGain[c.win == Win::Sif ? 2 : 7];
        word = c.stored;
        // The unit holds the word, as after a setup was sent.
        if (c.win == Win::Sif)
            config::Device().StageChanged[2] = -1;
        else
            config::Device().BroadbandChanged[1] = -1;
        config::RefreshCountdown() = 5;
        settle();
        ASSERT_EQ(unit->lastValue(command), c.stored);
        whileOpen(c.win, [&](panels::ConfigWindow& cw) {
            settle();  // what the load sends
            ASSERT_EQ(word, c.stored);
            auto* box = cw.findChild<common::NumericBox*>("txtFilterGain");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), c.shown);

            clearMarks();
            box->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_FALSE(box->hasFocus());
            EXPECT_EQ(word, c.stored);
            EXPECT_EQ(box->text().toStdString(), c.shown);
            EXPECT_TRUE(nothingMarked());
            for (const std::string& e : settle())
                EXPECT_NE(e.rfind(prefix, 0), 0u) << e;
            EXPECT_EQ(unit->lastValue(command), c.stored);

            // 45 dB is beyond the slider: the word of its top, 506 (30.0 dB).
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(box, "45");
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(word, 506);
            EXPECT_EQ(box->text().toStdString(), "30.0");
            EXPECT_EQ(config::RefreshCountdown(), 5);
            const std::vector<std::string> sent = settle();
            EXPECT_EQ(std::count(sent.begin(), sent.end(), prefix + "506"), 1);
            EXPECT_EQ(unit->lastValue(command), 506);
        });
        settle();
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
