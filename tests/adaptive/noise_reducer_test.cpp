// The Noise Reducer window (CtlNoiseReducer) and the noise filter parameters (CtlNoiseParms) in
// the running program, over the simulated unit.
#include "curves/curves_fixture.h"

#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/level_conversions.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "panels/curves/noise_eq_panel.h"
#include "panels/fixed/param_row.h"
#include "settings/noise_params.h"
#include "settings/setup_file.h"

#include <QLineEdit>
#include <bit>
#include <cstring>
#include <span>

namespace {

using panels::CtlNoiseParms;
using panels::CtlNoiseReducer;

class NoiseReducer : public curvestest::CurvesFixture {
protected:
    void SetUp() override
    {
        CurvesFixture::SetUp();
        startWithUnit();
        useType(settings::bbNoiseReducer);
    }

    void useType(int16_t type)
    {
        w->cmbBroadband[1]->setCurrentIndex(type);
        ASSERT_EQ(settings::Model().BbType[1], type);
        w->btnBroadbandActive[1]->setEnabled(true);
        settle();
    }

    void setBandwidth(int index)
    {
        w->cmbBandwidth->setCurrentIndex(index);
        ASSERT_EQ(settings::Model().BandwidthIndex, index);
        settle();
    }

    template <class W = CtlNoiseReducer, class Body> void whileOpen(const Body& body)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* cw = qobject_cast<W*>(windows->ActiveConfigForm());
            ASSERT_NE(cw, nullptr);
            body(*cw);
            ran = true;
            if (cw->isVisible())
                QTest::mouseClick(cw->btnOK, Qt::LeftButton);
        });
        w->btnBroadbandConfig[1]->Click();
        EXPECT_TRUE(ran);
    }

    // Presses keys in the window; when they open the dialog, body runs in it and its close box ends it.
    static int withDialog(QWidget* target, Qt::KeyboardModifiers modifiers, const std::function<void(CtlNoiseParms&)>& body)
    {
        int opened = 0;
        // The shortcut needs the window active; the dialog is looked for once the keys are pressed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(target->window()));
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<CtlNoiseParms*>(QApplication::activeModalWidget());
            if (!d)
                return;
            ++opened;
            body(*d);
            d->close();
        });
        QTest::keyClick(target, Qt::Key_N, modifiers);
        QCoreApplication::processEvents();
        return opened;
    }

    // The six boxes, "|" between them.
    static std::string boxTexts(const CtlNoiseParms& d)
    {
        return QStringList{d.txtMinimBufs->text(), d.txtSigAvg->text(), d.txtAvgSpec->text(),
                           d.txtNoiseAvg->text(), d.txtNoiseEst->text(), d.txtNoiseFloor->text()}
            .join("|")
            .toStdString();
    }

    static void type(QLineEdit* box, const char* text)
    {
        box->setFocus();
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static settings::NoiseParams preset(bool smoothed)
    {
        settings::NoiseParams p{};
        if (smoothed)
            settings::SmoothedNoiseParams(p, settings::Model().BandwidthIndex);
        else
            settings::DefaultNoiseParams(p, settings::Model().BandwidthIndex);
        return p;
    }

    static settings::NoiseParams& record() { return settings::Model().BroadbandParams[1]; }
};

// A setup at 11 kHz whose noise reducer record is another bandwidth's preset starts with the 11 kHz
// preset of the same choice (48 buffers; 0x3F72B452 smoothed, 0x3F7C217A not): in the model, on
// the unit (packet 0) and on the window's lamp.
TEST_F(NoiseReducer, ASetupsRecordOfAnotherBandwidthStartsAsThisBandwidthsPreset)
{
    struct Case {
        int16_t madeAt;
        bool smoothed;
    };
    const Case cases[] = {{3, true}, {0, false}, {5, true}, {3, false}};  // each changes what the unit ran
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.madeAt) + (c.smoothed ? " smoothed" : " not smoothed"));
        auto setup = std::make_unique<settings::ConfigModel>(settings::Model());
        setup->BandwidthIndex = 4;
        setup->BbType[1] = settings::bbNoiseReducer;
        if (c.smoothed)
            settings::SmoothedNoiseParams(setup->BroadbandParams[1], c.madeAt);
        else
            settings::DefaultNoiseParams(setup->BroadbandParams[1], c.madeAt);
        restart([&] { ASSERT_TRUE(settings::SaveSetupFileFromModel(*setup, settings::settingsFilePath(), 0)); });
        ASSERT_EQ(settings::Model().BandwidthIndex, 4);
        ASSERT_EQ(settings::Model().BbType[1], settings::bbNoiseReducer);

        settings::NoiseParams onUnit{};
        settings::ReadBytes(onUnit, std::span<const uint8_t, settings::NoiseParamsSize>(unit->record(1).data(),
                                                                                       settings::NoiseParamsSize));
        for (const settings::NoiseParams* p : {&record(), &onUnit}) {
            EXPECT_EQ(p->minimizationBuffers, 48);
            EXPECT_EQ(std::bit_cast<uint32_t>(p->signalAveraging), c.smoothed ? 0x3F72B452u : 0x3F7C217Au);
        }
        whileOpen([&](CtlNoiseReducer& cw) { EXPECT_EQ(cw.btnActive->Value(), c.smoothed ? 1 : 0); });
    }
}

TEST_F(NoiseReducer, DialogShowsThePresetsOfTheSampleRate)
{
    struct Case {
        int bandwidth;
        std::string plain;
        QString smoothed;
    };
    const Case cases[] = {
        {1, "24|0.97|0.97|0|0.7|1E-05", "0.8988253"},
        {0, "14|0.9505017|0.9505017|0|0.7|1E-05", "0.8371285"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandwidth);
        setBandwidth(c.bandwidth);
        record() = preset(false);
        whileOpen([&](CtlNoiseReducer& cw) {
            EXPECT_EQ(cw.btnActive->Value(), 0);
            clearMarks();
            const int opened = withDialog(&cw, Qt::ControlModifier, [&](CtlNoiseParms& d) {
                EXPECT_EQ(d.windowTitle(), "Noise Filter Parameters");
                EXPECT_EQ(boxTexts(d), c.plain);
                EXPECT_EQ(d.btnActive->Value(), 0);
                QTest::mouseClick(d.btnActive, Qt::LeftButton);
                EXPECT_EQ(d.txtSigAvg->text(), c.smoothed);
                EXPECT_EQ(d.txtAvgSpec->text(), c.smoothed);
                EXPECT_EQ(record(), preset(true));
                EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
                EXPECT_EQ(config::RefreshCountdown(), 5);
            });
            EXPECT_EQ(opened, 1);
            // The window's toggle follows the record when the dialog closes.
            EXPECT_EQ(cw.btnActive->Value(), 1);
        });
    }
    // A record that is neither preset shows smoothing off.
    record() = preset(true);
    record().noiseAverage = 0.25f;
    whileOpen([&](CtlNoiseReducer& cw) {
        EXPECT_EQ(cw.btnActive->Value(), 0);
        EXPECT_EQ(withDialog(&cw, Qt::ControlModifier, [](CtlNoiseParms& d) {
                      EXPECT_EQ(d.btnActive->Value(), 0);
                      EXPECT_EQ(d.txtNoiseAvg->text(), "0.25");
                  }),
                  1);
    });
}

// Activate checks the boxes only: the record keeps the preset. Reset marks nothing.
TEST_F(NoiseReducer, ActivateResetAndInvalidText)
{
    setBandwidth(1);
    record() = preset(false);
    whileOpen([&](CtlNoiseReducer& cw) {
        const int opened = withDialog(&cw, Qt::ControlModifier, [&](CtlNoiseParms& d) {
            clearMarks();
            type(d.txtSigAvg, "0.5");
            QTest::mouseClick(d.btnActivate, Qt::LeftButton);
            EXPECT_EQ(record(), preset(false));
            EXPECT_EQ(d.txtSigAvg->text(), "0.97");
            EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
            EXPECT_TRUE(shown.empty());

            clearMarks();
            type(d.txtAvgSpec, "abc");
            type(d.txtNoiseFloor, "xyz");
            QTest::mouseClick(d.btnActivate, Qt::LeftButton);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].prompt, "Invalid Paramter");
            EXPECT_EQ(shown[0].style, common::vbOKOnly | common::vbExclamation);
            EXPECT_EQ(record(), preset(false));
            EXPECT_EQ(config::Device().BroadbandChanged[1], -1);

            clearMarks();
            type(d.txtMinimBufs, "3");
            QTest::mouseClick(d.btnReset, Qt::LeftButton);
            EXPECT_EQ(boxTexts(d), "24|0.97|0.97|0|0.7|1E-05");
            EXPECT_EQ(config::Device().BroadbandChanged[1], 0);
            EXPECT_EQ(config::RefreshCountdown(), 0);
        });
        EXPECT_EQ(opened, 1);
    });
}

TEST_F(NoiseReducer, TypedValuesAreClampedToTheSliders)
{
    struct Case {
        const char* box;
        const char* typed;
        int16_t stored;
        const char* shown;
    };
    const Case cases[] = {
        {"txtAtten", "150", 32767, "100"}, {"txtAtten", "-5", 0, "0"},     {"txtAtten", "50", 16384, "50"},
        {"txtAtten", "x", 16384, "50"},    {"txtFilterGain", "40", 506, "30.0"},
        {"txtFilterGain", "-3", 16, "0.0"}, {"txtFilterGain", "6", 32, "6.0"},
    };
    whileOpen([&](CtlNoiseReducer& cw) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.box) + " " + c.typed);
            auto* box = cw.findChild<common::NumericBox*>(c.box);
            ASSERT_NE(box, nullptr);
            type(box, c.typed);
            const bool atten = std::string(c.box) == "txtAtten";
            EXPECT_EQ(atten ? settings::Model().BlockAtten[7] : settings::Model().BlockOutputGain[7], c.stored);
            EXPECT_EQ(box->text(), c.shown);
        }
    });
}

// A key moves its slider one key step the way it names on screen and stores the word the unit
// then receives: the amount (1 - position) 32767, the position stepped by 0.01 (a page 0.1) with
// the full amount at the top; the gain 16 10^(dB / 20), dB stepped by 1. A gain word beyond the
// slider stays until a key moves the slider off its end; a key at an end sends nothing.
TEST_F(NoiseReducer, SliderKeysStoreTheWordTheUnitReceives)
{
    struct Case {
        const char* slider;
        int16_t atten, gain;  // stored before the window opens
        Qt::Key key;
        int16_t stored;
        const char* shown;
        const char* sent;  // amount command 74 + 7, gain command 104 + 7; "" none
    };
    const Case cases[] = {
        // 0.99 * 32767 = 32439.3; 0.01 * 32767 = 327.67; 0.1 * 32767 = 3276.7
        {"sldrAtten", 32767, 16, Qt::Key_Down, 32439, "99", "81:32439"},
        {"sldrAtten", 32767, 16, Qt::Key_Up, 32767, "100", ""},
        {"sldrAtten", 0, 16, Qt::Key_Up, 328, "1", "81:328"},
        {"sldrAtten", 0, 16, Qt::Key_PageUp, 3277, "10", "81:3277"},
        // 16 * 10^(1/20) = 17.95, shown 20 log10(18/16) = 1.02
        {"sldrFilterGain", 16384, 16, Qt::Key_Up, 18, "1.0", "111:18"},
        {"sldrFilterGain", 16384, 16, Qt::Key_Down, 16, "0.0", ""},
        // The top is the word 506 (30.0006 dB); 16 * 10^(29.0006/20) = 450.96 (29.0 dB)
        {"sldrFilterGain", 16384, 1000, Qt::Key_Up, 1000, "35.9", ""},
        {"sldrFilterGain", 16384, 1000, Qt::Key_Down, 451, "29.0", "111:451"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider << " key " << c.key << " atten " << c.atten << " gain " << c.gain);
        settings::Model().BlockAtten[7] = c.atten;
        settings::Model().BlockOutputGain[7] = c.gain;
        const bool atten = std::string(c.slider) == "sldrAtten";
        int16_t& word = atten ? settings::Model().BlockAtten[7] : settings::Model().BlockOutputGain[7];
        whileOpen([&](CtlNoiseReducer& cw) {
            settle();
            clearMarks();
            QTest::keyClick(cw.findChild<common::Slider*>(c.slider), c.key);
            EXPECT_EQ(word, c.stored);
            EXPECT_EQ((atten ? cw.atten : cw.filterGain)->box->text(), c.shown);
            const std::vector<std::string> got = settle();
            const std::string command = atten ? "81:" : "111:";
            const auto sent = std::count_if(got.begin(), got.end(), [&](const std::string& e) { return e.rfind(command, 0) == 0; });
            if (std::string(c.sent).empty()) {
                EXPECT_EQ(sent, 0);
                EXPECT_EQ(config::Device().BroadbandChanged[1], 0);
            } else {
                EXPECT_EQ(sent, 1);
                EXPECT_NE(std::find(got.begin(), got.end(), c.sent), got.end());
            }
        });
    }
}

// Smoothing goes to the unit's copy of the slot's data block with the next tick; Clear sends 113.
TEST_F(NoiseReducer, SmoothingAndClearReachTheUnit)
{
    record() = preset(false);
    settle();
    whileOpen([&](CtlNoiseReducer& cw) {
        settle();
        QTest::mouseClick(cw.btnActive, Qt::LeftButton);
        EXPECT_EQ(record(), preset(true));
        EXPECT_EQ(config::RefreshCountdown(), 5);
        tick();
        settle();
        settings::NoiseParams inUnit{};
        const std::vector<uint8_t> block = unit->record(1);
        std::memcpy(&inUnit, block.data(), sizeof inUnit);
        EXPECT_EQ(inUnit, preset(true));

        QTest::mouseClick(cw.btnClear, Qt::LeftButton);
        EXPECT_EQ(config::Device().BroadbandClear[1], -1);
        const std::vector<std::string> got = settle();
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.rfind("113:", 0) == 0; }), 1);
    });
}

// Both broadband stages noise reducers: a step on one clears that one alone, except that in
// Stereo Linked the left stage's type and Clear reach the right stage, its copy. Each send's
// broadband clears, as 113 carries them: bit 0 the left stage, bit 1 the right.
TEST_F(NoiseReducer, AClearStaysOnItsStageUnlessLinked)
{
    settings::ConfigModel& m = settings::Model();
    auto clears = [](const std::vector<std::string>& frames) {
        std::vector<int> values;
        for (const std::string& f : frames)
            if (f.rfind("113:", 0) == 0)
                values.push_back(std::stoi(f.substr(4)));
        return values;
    };
    auto pressClear = [&](int slot) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* cw = qobject_cast<CtlNoiseReducer*>(windows->ActiveConfigForm());
            ASSERT_NE(cw, nullptr);
            ASSERT_EQ(cw->slot(), slot);
            QTest::mouseClick(cw->btnClear, Qt::LeftButton);
            ran = true;
            QTest::mouseClick(cw->btnOK, Qt::LeftButton);
        });
        windows->btnConfig_Click(master::StageKind::Broadband, slot);
        EXPECT_TRUE(ran);
    };
    struct Case {
        int16_t mode;
        int typeChange, leftClear, rightClear;  // 113 after each
    };
    const Case cases[] = {
        {settings::cmMono, 1, 1, 2},
        {settings::cmStereoLinked, 3, 3, 2},
        {settings::cmStereoIndependent, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        w->cmbConfig->setCurrentIndex(c.mode);
        if (c.mode == settings::cmStereoIndependent)
            w->cmbBroadband[2]->setCurrentIndex(settings::bbNoiseReducer);
        else
            m.BbType[2] = settings::bbNoiseReducer;
        settle();
        ASSERT_EQ(m.BbType[1], settings::bbNoiseReducer);

        w->cmbBroadband[1]->setCurrentIndex(settings::bbNoiseEq);
        EXPECT_EQ(clears(settle()), std::vector<int>{c.typeChange}) << "left type change";
        w->cmbBroadband[1]->setCurrentIndex(settings::bbNoiseReducer);
        settle();
        pressClear(1);
        EXPECT_EQ(clears(settle()), std::vector<int>{c.leftClear}) << "left Clear";
        pressClear(2);
        EXPECT_EQ(clears(settle()), std::vector<int>{c.rightClear}) << "right Clear";
    }
}

// Mono to Stereo Independent: the full configuration restarts the unit with both broadband
// stages cleared (113 = 255) and clears neither once more.
TEST_F(NoiseReducer, MonoToIndependentClearsEachStageOnce)
{
    settle();
    ASSERT_EQ(settings::Model().ChannelConfig, settings::cmMono);
    w->cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    std::vector<std::string> frames = received();
    const std::vector<std::string> later = settle();
    frames.insert(frames.end(), later.begin(), later.end());
    std::vector<std::string> clears;
    for (const std::string& f : frames)
        if (f.rfind("113:", 0) == 0)
            clears.push_back(f);
    EXPECT_EQ(clears, std::vector<std::string>{"113:255"});
    EXPECT_EQ(config::Device().BroadbandClear[1], 0);
    EXPECT_EQ(config::Device().BroadbandClear[2], 0);
}

// Ctrl alone opens the dialog, from either broadband window; the dialog edits the opener's slot.
TEST_F(NoiseReducer, CtrlNFromEitherWindow)
{
    for (int16_t type : {settings::bbNoiseReducer, settings::bbNoiseEq}) {
        SCOPED_TRACE(type);
        useType(type);
        record() = preset(false);
        const settings::NoiseParams other = settings::Model().BroadbandParams[2];
        whileOpen<panels::ConfigWindow>([&](panels::ConfigWindow& cw) {
            EXPECT_EQ(withDialog(&cw, Qt::ControlModifier | Qt::ShiftModifier, [](CtlNoiseParms&) {}), 0);
            EXPECT_EQ(withDialog(&cw, Qt::AltModifier, [](CtlNoiseParms&) {}), 0);
            EXPECT_EQ(withDialog(&cw, Qt::ControlModifier,
                                 [](CtlNoiseParms& d) { QTest::mouseClick(d.btnActive, Qt::LeftButton); }),
                      1);
        });
        EXPECT_EQ(record(), preset(true));
        EXPECT_EQ(settings::Model().BroadbandParams[2], other);
    }
}

TEST_F(NoiseReducer, OutputMeter)
{
    // Bar positions: 2067 is -20.0 dB (40), 20675 0 dB (83), 300 -36.8 dB (24); a word of 0 reads
    // as 1, below the bar (0), and is stored back as 1.
    struct Case {
        int16_t config;
        int32_t word7, word8;
        int bar;
        int32_t word7After;
    };
    const Case cases[] = {
        {settings::cmMono, 2067, 20675, 40, 2067},
        {settings::cmMono, 0, 20675, 0, 1},
        {settings::cmStereoLinked, 2067, 20675, 83, 2067},
        {settings::cmStereoLinked, 0x8000 | 300, 200, 24, 0x8000 | 300},
    };
    whileOpen([&](CtlNoiseReducer& cw) {
        EXPECT_TRUE(cw.tmrBargraph.isActive());
        for (const Case& c : cases) {
            settings::Model().ChannelConfig = c.config;
            device::Status().BlockLevelWord[7] = c.word7;
            device::Status().BlockLevelWord[8] = c.word8;
            cw.tmrBargraph_Timer();
            EXPECT_EQ(cw.lbOutput->Value(), c.bar) << c.word7;
            EXPECT_EQ(device::Status().BlockLevelWord[7], c.word7After);
        }
        settings::Model().ChannelConfig = settings::cmMono;
    });
}

} // namespace
