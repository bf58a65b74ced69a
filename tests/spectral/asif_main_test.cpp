// The ASIF window in the running program: opened from broadband slot 1's Config button over the
// main window connected to the simulated unit, beside the analyser window; what the poll asks for
// in each view, edits as the unit receives them, the meter, Store and Recall, and the close.
#include "spectral_program_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/spectrum_plot.h"
#include "settings/asif_settings.h"
#include "settings/indiv_settings.h"
#include "settings/setup_file.h"
#include "settings/value_stream.h"
#include "support/test_support.h"
#include "support/event_wait.h"
#include "support/modal_owner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace {

using spectraltest::answerMemSelect;

class AsifInProgram : public spectraltest::SpectralProgram {
protected:
    // An ASIF stage in broadband slot 1 beside the shown analyser.
    void setUpSlot(int16_t channels)
    {
        master::MasterControl& w = *window;
        w.cmbBandwidth->setCurrentIndex(0);
        w.cmbConfig->setCurrentIndex(channels);
        w.cmbBroadband[1]->setCurrentIndex(settings::bbAsif);
        ASSERT_EQ(m.BbType[1], settings::bbAsif);
        if (!w.btnSpecAnalyzer->Value())
            QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
        ASSERT_TRUE(analyser->shown);
        settle();
    }

    void whileOpen(const std::function<void(panels::CtlASIF&)>& body, int slot = 1)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* w = qobject_cast<panels::CtlASIF*>(windows->ActiveConfigForm());
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isModal());
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            body(*w);
            ran = true;
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
        window->btnBroadbandConfig[slot]->Click();
        EXPECT_TRUE(ran);
    }

    // The poll requests of a few ticks, by command.
    std::vector<int> polled(int ticks)
    {
        std::vector<int> commands;
        for (int i = 0; i < ticks; ++i) {
            tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
            tick();
            for (const std::string& e : received())
                commands.push_back(std::stoi(e.substr(0, e.find(':'))));
        }
        return commands;
    }

    // The unit's copy of the slot's scalar settings (the record's first packet).
    bool unitHoldsScalars()
    {
        const auto image = settings::ToBytes(m.Asif[1]);
        const std::vector<uint8_t> inUnit = unit->record(1);
        return std::equal(image.begin(), image.begin() + 48, inUnit.begin());
    }

    static void typeInto(common::NumericBox* box, const char* text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(AsifInProgram, ViewsPollsEditsAndClose)
{
    startConnected();
    setUpSlot(settings::cmMono);
    m.SpecSettings.averagerMode = 4;
    config::RefreshCountdown() = 5;
    settle();
    const settings::AnalyzerSettings before = m.SpecSettings;

    whileOpen([&](panels::CtlASIF& asif) {
        EXPECT_EQ(asif.windowTitle(), "Adaptive Spectral Inverse Filter (ASIF)" + QString::fromStdString(
                                                                                        master::CaptionSuffix(master::StageKind::Broadband, 1, m.ChannelConfig)));
        EXPECT_EQ(analyser->suspended, 1);
        EXPECT_EQ(master::State().DisplayMode, 3);
        EXPECT_EQ(m.SpecSettings.trace1Source, m.NumFilters + 5);
        EXPECT_EQ(m.SpecSettings.trace2Source, settings::ssBroadband1);
        std::vector<std::string> log = settle();
        EXPECT_TRUE(sent(log, "151:" + std::to_string(2 * 257 + 0x1010))) << "averaging";
        EXPECT_TRUE(sentCommand(log, 40)) << "routing";

        // Audio view: trace 1 only, then both in turn.
        std::vector<int> asked = polled(4);
        ASSERT_FALSE(asked.empty());
        EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](int c) { return c == 161; }));
        asif.chkTrace[1]->click();
        asked = polled(6);
        EXPECT_NE(std::find(asked.begin(), asked.end(), 161), asked.end()) << ::testing::PrintToString(asked);
        EXPECT_NE(std::find(asked.begin(), asked.end(), 162), asked.end()) << ::testing::PrintToString(asked);

        // Filter view: the unit's trace with the range asked, and the axis from its peak.
        std::array<uint8_t, 513> trace{};
        unit->setAsifTrace(-20, trace);
        asif.optDisplay[1]->click();
        EXPECT_EQ(master::State().DisplayMode, 4);
        settle();
        ASSERT_TRUE(tickUntil([] { return device::Status().AsifTrace && device::Status().AsifTrace->peak == -20; },
                              "the ASIF trace peak -20 dB"));
        log = received();
        EXPECT_TRUE(sent(log, "125:25600")) << (log.empty() ? "" : log.front());
        asif.cmbRange->setCurrentIndex(0);
        emit asif.cmbRange->activated(0);
        settle();
        tick();
        tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
        EXPECT_TRUE(sent(received(), "125:12800"));
        // The top, -20 + 5 + 2.5 = -12.5, shown as it is.
        EXPECT_EQ(asif.lblAxes[0]->text(), "-12.5");
        asif.optDisplay[0]->click();

        // Edits reach the unit's copy of the record at the next send.
        typeInto(asif.txtAdapt, "0.5");
        typeInto(asif.txtHiAttack, "2500");
        asif.optMode[1]->click();
        settle();
        EXPECT_FLOAT_EQ(m.Asif[1].adaptRate, 0.5f);
        EXPECT_TRUE(unitHoldsScalars());

        // Clear asks the unit to clear the stage and sends no record.
        asif.btnClear->Click();
        log = settle();
        EXPECT_TRUE(sentCommand(log, 113));
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e[0] == 'P'; }), 0);

        // The meter reads the stage's block level from the status frames.
        unitsim::UnitStatus status = unit->status();
        status.blockLevel[6] = 20675;
        unit->setStatus(status);
        ASSERT_TRUE(tickUntil([] { return device::Status().BlockLevelWord[7] == 20675; }, "block 7's level word 20675"));
        asif.tmrBargraph_Timer();
        EXPECT_EQ(asif.lbOutput->Value(), 83);
    });

    EXPECT_EQ(analyser->resumed, 1);
    EXPECT_EQ(master::State().DisplayMode, 2);
    settings::AnalyzerSettings expected = before;
    expected.averagerMode = 1;
    expected.clearAverager = 1;
    EXPECT_EQ(m.SpecSettings, expected);
    ASSERT_TRUE(testsupport::waitUntil([&] { return windows->ActiveConfigForm() == nullptr; }));
}

TEST_F(AsifInProgram, StoreAndRecall)
{
    testsupport::TempDir folder;
    startConnected();
    m.WorkingFolder = folder.path().string();
    setUpSlot(settings::cmMono);
    m.Asif[1].lowerHz = 400;
    m.Asif[1].upperHz = 1500;
    config::Device().BroadbandChanged[1] = -1;
    config::RefreshCountdown() = 5;
    settle();

    whileOpen([&](panels::CtlASIF& asif) {
        settle();
        // The store reads the adapted solution back from the unit, then sends the slot at once.
        answerMemSelect(&asif, "mine");
        QTest::mouseClick(asif.btnStore, Qt::LeftButton);
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / "mine.asf"));
        EXPECT_TRUE(asif.tmrAsifDisp.isActive());
        std::vector<std::string> log = received();
        EXPECT_TRUE(sentCommand(log, 124));
        EXPECT_EQ(config::Device().BroadbandChanged[1], 0) << "sent at once";

        typeInto(asif.txtLoAttack, "900");
        EXPECT_EQ(m.Asif[1].lowerHz, 900);
        settle();
        answerMemSelect(&asif, "mine");
        QTest::mouseClick(asif.btnRecall, Qt::LeftButton);
        log = received();
        EXPECT_EQ(m.Asif[1].lowerHz, 400);
        EXPECT_EQ(asif.txtLoAttack->text(), "400");
        EXPECT_GT(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e[0] == 'P'; }), 0)
            << "the record goes at once";
        EXPECT_TRUE(unitHoldsScalars());

        // Cancel sends nothing.
        settle();
        answerMemSelect(&asif, "");
        QTest::mouseClick(asif.btnRecall, Qt::LeftButton);
        log = received();
        std::erase_if(log, [](const std::string& e) { return e.rfind("161:", 0) == 0; });
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_TRUE(asif.tmrAsifDisp.isActive());
    });
}

// The memory dialog of Store and Recall belongs to the ASIF window and stays above it: owned by
// the main window, it raised the main window over the ASIF window until it closed.
TEST_F(AsifInProgram, MemoryDialogStaysAboveTheWindow)
{
    startConnected();
    setUpSlot(settings::cmMono);
    whileOpen([&](panels::CtlASIF& asif) {
        ASSERT_NE(asif.windowHandle(), nullptr);
        for (common::GraphicButton* button : {asif.btnStore, asif.btnRecall}) {
            SCOPED_TRACE(button->objectName().toStdString());
            const testsupport::ModalOwner owner = testsupport::ownerOfModal<settings::dialogs::MemSelect>(
                [&] { QTest::mouseClick(button, Qt::LeftButton); });
            ASSERT_TRUE(owner.opened);
            EXPECT_EQ(owner.parent, &asif);
            EXPECT_EQ(owner.transientParent, asif.windowHandle());
            EXPECT_NE(owner.transientParent, window->windowHandle());
        }
    });
}

// A memory keeps the solution the unit adapted, never adapting on recall, and leaves the slot's
// own record alone; the amount, gain, custom curve and shape it holds come back on Recall, in the
// model and in the unit.
TEST_F(AsifInProgram, MemoryKeepsTheUnitsSolutionAndBringsTheSettingsBack)
{
    constexpr int amountOfSlot1 = 74 + 7;  // amount command of block 7
    constexpr int gainOfSlot1 = 104 + 7;   // output gain command of block 7
    constexpr std::size_t solutionAt = 2112;
    constexpr std::size_t curveAt = 48;
    testsupport::TempDir folder;
    startConnected();
    m.WorkingFolder = folder.path().string();
    setUpSlot(settings::cmMono);
    for (long i = 0; i <= 459; ++i)
        m.AsifCustomCurve(1, i) = i < 100 ? -20.0f : 0.0f;
    m.Asif[1].adaptOn = 1;
    m.Asif[1].autoGain = 0;  // the output gain is the user's
    config::Device().BroadbandChanged[1] = -1;
    config::RefreshCountdown() = 5;
    settle();
    // What the unit adapted: 0.25 + bin / 1024.
    std::vector<uint8_t> solution(4 * settings::AsifCurvePoints);
    for (int i = 0; i < settings::AsifCurvePoints; ++i) {
        const float v = 0.25f + static_cast<float>(i) / 1024.0f;
        std::memcpy(solution.data() + 4 * i, &v, 4);
    }
    unit->setRecordBytes(1, solutionAt, solution);

    whileOpen([&](panels::CtlASIF& asif) {
        settle();
        typeInto(asif.txtRange, "50");
        typeInto(asif.txtFilterGain, "6");
        asif.optCurve[settings::osCustom]->click();
        settle();
        ASSERT_EQ(m.BlockAtten[7], 16384);
        ASSERT_EQ(m.BlockOutputGain[7], 32);
        const settings::AsifCurve ownSolution = m.Asif[1].solutionData;

        answerMemSelect(&asif, "solved");
        QTest::mouseClick(asif.btnStore, Qt::LeftButton);
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / "solved.asf"));
        EXPECT_EQ(m.Asif[1].solutionData, ownSolution) << "the read-back goes to the file only";
        EXPECT_EQ(m.Asif[1].adaptOn, 1);
        auto stored = std::make_unique<settings::ConfigModel>(m);
        ASSERT_TRUE(settings::RecallIndivSettings(*stored, config::Limits(), (folder / "solved.asf").string(),
                                                  settings::istAutomaticSif, {1, 1, 1}));
        EXPECT_EQ(stored->Asif[1].adaptOn, 0);
        EXPECT_FLOAT_EQ(stored->Asif[1].solutionData[0], 0.25f);
        EXPECT_FLOAT_EQ(stored->Asif[1].solutionData[256], 0.5f);
        EXPECT_FLOAT_EQ(stored->Asif[1].solutionData[511], 0.7490234f);

        typeInto(asif.txtRange, "20");
        typeInto(asif.txtFilterGain, "0");
        for (long i = 0; i <= 459; ++i)
            m.AsifCustomCurve(1, i) = 0.0f;
        asif.optCurve[settings::osFlat]->click();
        settle();
        ASSERT_EQ(unit->lastValue(gainOfSlot1), 16);

        answerMemSelect(&asif, "solved");
        QTest::mouseClick(asif.btnRecall, Qt::LeftButton);
        settle();
        EXPECT_EQ(m.BlockAtten[7], 16384);
        EXPECT_EQ(m.BlockOutputGain[7], 32);
        EXPECT_EQ(m.Asif[1].outputShape, settings::osCustom);
        EXPECT_FLOAT_EQ(m.AsifCustomCurve(1, 10), -20.0f);
        EXPECT_TRUE(asif.optCurve[settings::osCustom]->isChecked());
        EXPECT_EQ(asif.txtRange->text(), "50");
        EXPECT_EQ(asif.txtFilterGain->text(), "6.0");
        EXPECT_EQ(unit->lastValue(amountOfSlot1), 16384);
        EXPECT_EQ(unit->lastValue(gainOfSlot1), 32);
        const std::vector<uint8_t> inUnit = unit->record(1);
        auto floatAt = [&](std::size_t at) {
            float f = 0;
            std::memcpy(&f, inUnit.data() + at, 4);
            return f;
        };
        EXPECT_EQ(inUnit[44], settings::osCustom);
        EXPECT_FLOAT_EQ(floatAt(curveAt + 4 * 10), 0.1f) << "-20 dB of the custom curve";
        EXPECT_FLOAT_EQ(floatAt(curveAt + 4 * 300), 1.0f);
    });
}

// At 5.4 kHz (nyquist 6000), a memory with the band 1000-5000 Hz and a solution of 0.25 on bins
// 0-99 and 0.75 above, stored at the same rate or at 16 kHz (nyquist 18000): the recall sends
// packets 44-86 at once, and the unit, the model and brimvalex.set at exit hold the stored
// solution, or the cleared one (all 0, as a broadband clear leaves the unit) with one word to the
// user. The window shows the band and adaptation off either way.
struct RateCase {
    const char* name;
    int16_t channels;
    int slot;
    int32_t storedNyquist;
    bool cleared;
};

const RateCase rateCases[] = {
    {"mono_same_rate", settings::cmMono, 1, 6000, false},
    {"mono_16kHz", settings::cmMono, 1, 18000, true},
    {"independent_right_same_rate", settings::cmStereoIndependent, 2, 6000, false},
    {"independent_right_16kHz", settings::cmStereoIndependent, 2, 18000, true},
};

class AsifMemoryRate : public AsifInProgram, public ::testing::WithParamInterface<RateCase> {
protected:
    static long toldOfOtherRate(const std::vector<maintest::Shown>& shown)
    {
        return std::count_if(shown.begin(), shown.end(), [](const maintest::Shown& s) {
            return s.prompt == settings::LearnedFilterOfOtherBandwidthText;
        });
    }
};

TEST_P(AsifMemoryRate, BringsItsSettingsAndItsSolutionOnlyAtItsOwnRate)
{
    const RateCase& c = GetParam();
    constexpr std::size_t solutionAt = 2112;
    const auto storedValue = [](long bin) { return bin < 100 ? 0.25f : 0.75f; };
    testsupport::TempDir folder;
    startConnected();
    m.WorkingFolder = folder.path().string();
    master::MasterControl& w = *window;
    w.cmbBandwidth->setCurrentIndex(1);
    w.cmbConfig->setCurrentIndex(c.channels);
    w.cmbBroadband[c.slot]->setCurrentIndex(settings::bbAsif);
    ASSERT_EQ(m.BbType[c.slot], settings::bbAsif);
    settle();
    // What the unit has learned meanwhile: 0.5 in every bin.
    std::vector<uint8_t> learned(4 * settings::AsifCurvePoints);
    for (int i = 0; i < settings::AsifCurvePoints; ++i) {
        const float half = 0.5f;
        std::memcpy(learned.data() + 4 * i, &half, 4);
    }
    unit->setRecordBytes(c.slot, solutionAt, learned);

    auto stored = std::make_unique<settings::ConfigModel>(m);
    settings::AsifSettings record = stored->Asif[c.slot];
    record.nyquistHz = c.storedNyquist;
    record.lowerHz = 1000;
    record.upperHz = 5000;
    record.adaptOn = 0;
    for (long i = 0; i < settings::AsifCurvePoints; ++i)
        record.solutionData[i] = storedValue(i);
    settings::ValueWriter file;
    settings::WriteAsifMemory(file, *stored, static_cast<int16_t>(c.slot), record);
    testsupport::writeFile(folder / "memory.asf", file.bytes());
    received();

    whileOpen(
        [&](panels::CtlASIF& asif) {
            settle();
            answerMemSelect(&asif, "memory");
            QTest::mouseClick(asif.btnRecall, Qt::LeftButton);
            EXPECT_EQ(asif.txtLoAttack->text(), "1000");
            EXPECT_EQ(asif.txtHiAttack->text(), "5000");
            EXPECT_EQ(asif.btnAdapt->Value(), 0);
        },
        c.slot);
    const std::vector<std::string> log = settle();
    for (int packet = 44; packet <= 86; ++packet)
        EXPECT_TRUE(sent(log, "P" + std::to_string(packet))) << "packet " << packet;

    const std::vector<uint8_t> inUnit = unit->record(c.slot);
    for (long i : {0L, 99L, 100L, 511L}) {
        const float expected = c.cleared ? 0.0f : storedValue(i);
        float onUnit = -1;
        std::memcpy(&onUnit, inUnit.data() + solutionAt + 4 * i, 4);
        EXPECT_EQ(onUnit, expected) << "unit, bin " << i;
        EXPECT_EQ(m.Asif[c.slot].solutionData[i], expected) << "model, bin " << i;
    }
    EXPECT_EQ(toldOfOtherRate(shown), c.cleared ? 1 : 0);

    window->mnuExit->trigger();
    ASSERT_TRUE(window->unloaded());
    auto saved = std::make_unique<settings::ConfigModel>();
    ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, settings::settingsFilePath(), 1, 0));
    for (long i : {0L, 99L, 100L, 511L})
        EXPECT_EQ(saved->Asif[c.slot].solutionData[i], c.cleared ? 0.0f : storedValue(i)) << "file, bin " << i;
    EXPECT_EQ(saved->Asif[c.slot].lowerHz, 1000);
    EXPECT_EQ(toldOfOtherRate(shown), c.cleared ? 1 : 0) << "told once";
}

INSTANTIATE_TEST_SUITE_P(Memories, AsifMemoryRate, ::testing::ValuesIn(rateCases),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// The audio view draws only the stage's spectra that the window read: after the analyser ran on
// another signal (trace 1 on Left In) and the link was closed, nothing, and the plot says why;
// connected, the input once the poll has read it (byte 100 is 92 steps of 185 below the top of
// 700 units: 348.108).
TEST_F(AsifInProgram, TheAudioViewDrawsOnlyTheStagesReadings)
{
    for (bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "connected");
        restartFresh();
        startConnected();
        setUpSlot(settings::cmMono);
        std::array<uint8_t, 512> spectrum{};
        spectrum.fill(100);
        unit->setSpectrum(1, spectrum);
        if (offline) {
            m.SpecSettings.trace1Source = settings::ssInput1;
            m.SpecSettings.traceSelect = settings::tcBoth;
            config::RefreshCountdown() = 5;
            settle();
            ASSERT_TRUE(tickUntil([] { return device::Status().SpecTrace1Data[200] == 100; }, "the analyser's trace 1"));
            window->mnuDisconnect->trigger();
            ASSERT_EQ(device::Link().Connected, 0);
        }
        whileOpen([&](panels::CtlASIF& asif) {
            const auto yellow = [&] {
                asif.tmrAsifDisp_Timer();
                const auto& traces = asif.pbxSpec->traces();
                return std::find_if(traces.begin(), traces.end(), [](const auto& t) { return t.colour == 0xFFFFu; });
            };
            if (offline) {
                asif.tmrAsifDisp_Timer();
                EXPECT_TRUE(asif.pbxSpec->traces().empty());
                EXPECT_EQ(asif.pbxSpec->shownNote().toStdString(), "Not connected: no spectrum read from the unit");
                return;
            }
            ASSERT_TRUE(tickUntil([&] { return yellow() != asif.pbxSpec->traces().end(); }, "the window's input trace"));
            EXPECT_NEAR(yellow()->y[200], 348.108f, 1e-3);
            EXPECT_EQ(asif.pbxSpec->shownNote().toStdString(), "");
        });
    }
}

// A 5000-8000 Hz band at 16 kHz: at 3.2 kHz both limits lie above the bandwidth, and the band
// keeps 100 Hz at its top (3100-3200 Hz) in the model, in the record the pass sends (packet 0 of
// slot 1, bytes 24 and 28) and in the window; back at 16 kHz it stays 3100-3200 Hz.
TEST_F(AsifInProgram, ABandwidthChangeKeepsTheBandsSpacing)
{
    using Limits = std::pair<int32_t, int32_t>;
    // The limits in slot 1's first record packet as the unit received it since the last call
    // (the packet, then its commit 102 with slot 1 and packet 0).
    const auto sentLimits = [this]() -> std::optional<Limits> {
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        std::optional<Limits> found;
        std::string packet;
        for (const unitsim::TraceEntry& e : unit->trace()) {
            if (e.dir != unitsim::TraceEntry::Dir::In)
                continue;
            if (e.kind == unitsim::TraceEntry::Kind::Packet && e.packet == 0) {
                packet = e.bytes;
            } else if (e.kind == unitsim::TraceEntry::Kind::Command && e.command == 102 && e.value == 0 &&
                       packet.size() >= 4 + 48) {
                Limits l;
                std::memcpy(&l.first, packet.data() + 4 + 24, 4);
                std::memcpy(&l.second, packet.data() + 4 + 28, 4);
                found = l;
            }
        }
        unit->clearTrace();
        return found;
    };
    startConnected();
    master::MasterControl& w = *window;
    w.cmbBandwidth->setCurrentIndex(5);
    w.cmbBroadband[1]->setCurrentIndex(settings::bbAsif);
    ASSERT_EQ(m.BbType[1], settings::bbAsif);
    settle();
    whileOpen([&](panels::CtlASIF& asif) {
        typeInto(asif.txtHiAttack, "8000");
        typeInto(asif.txtLoAttack, "5000");
    });
    ASSERT_EQ(sentLimits(), Limits(5000, 8000));

    struct Step {
        int bandwidthIndex;
        Limits limits;
    };
    const Step steps[] = {{0, {3100, 3200}}, {5, {3100, 3200}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.bandwidthIndex);
        w.cmbBandwidth->setCurrentIndex(step.bandwidthIndex);
        EXPECT_EQ(sentLimits(), step.limits);
        EXPECT_EQ(Limits(m.Asif[1].lowerHz, m.Asif[1].upperHz), step.limits);
        whileOpen([&](panels::CtlASIF& asif) {
            EXPECT_EQ(Limits(asif.txtLoAttack->text().toInt(), asif.txtHiAttack->text().toInt()), step.limits);
        });
        // Opening the window sends no other band.
        const std::optional<Limits> afterWindow = sentLimits();
        EXPECT_TRUE(!afterWindow || *afterWindow == step.limits);
    }
}

// The status bit's full configuration loads a hidden copy of each ASIF window; the shown window
// keeps its range, for what the unit is asked (command 125: range x 256 + slot - 1) and for its
// drawing. With the peak at -20 dB the axis top lies at -12.5 dB for range 50 and at 10 dB for
// range 200 (the peak plus 10 % and 5 % of the range, to the nearest 5 %); byte b is the level
// -20 - b x range / 255 dB, drawn 10 plot units per dB below the top: byte 0 at 75 or 300, byte
// 51 (10 or 40 dB down) at 175 or 700, byte 255 at the bottom, range x 10.
TEST_F(AsifInProgram, AFullConfigurationKeepsTheShownWindowsRange)
{
    startConnected();
    int fullConfigurations = 0;
    const auto recompute = master::Hooks().recomputeStages;
    master::Hooks().recomputeStages = [&fullConfigurations, recompute](master::MasterControl& w) {
        ++fullConfigurations;
        recompute(w);
    };
    std::array<uint8_t, 513> trace{};
    trace.fill(255);
    trace[100] = 0;
    trace[200] = 51;
    unit->setAsifTrace(-20, trace);
    struct Case {
        int16_t channels;
        int slot;
        int rangeIndex;  // in the list "50", "100", "200"
        const char* request;
        float top;
        float y0, y51, bottom;
    };
    const Case cases[] = {
        {settings::cmMono, 1, 0, "125:12800", -12.5f, 75, 175, 500},
        {settings::cmMono, 1, 2, "125:51200", 10, 300, 700, 2000},
        {settings::cmStereoIndependent, 2, 0, "125:12801", -12.5f, 75, 175, 500},
        {settings::cmStereoIndependent, 2, 2, "125:51201", 10, 300, 700, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        master::MasterControl& w = *window;
        w.cmbConfig->setCurrentIndex(c.channels);
        w.cmbBandwidth->setCurrentIndex(4);
        w.cmbBroadband[c.slot]->setCurrentIndex(settings::bbAsif);
        ASSERT_EQ(m.BbType[c.slot], settings::bbAsif);
        settle();
        whileOpen(
            [&](panels::CtlASIF& asif) {
                asif.optDisplay[1]->click();
                const device::StatusData& st = device::Status();
                ASSERT_TRUE(tickUntil([&] { return st.AsifTrace && st.AsifTrace->slot == c.slot && st.AsifTrace->peak == -20; },
                                      "the slot's trace"));
                asif.cmbRange->setCurrentIndex(c.rangeIndex);
                emit asif.cmbRange->activated(c.rangeIndex);
                ASSERT_EQ(asif.axisTop, c.top);

                const int before = fullConfigurations;
                unit->setToggleBit9(true);
                tickUntil([&] { return fullConfigurations > before; }, "the status bit's full configuration");
                unit->setToggleBit9(false);
                received();
                std::vector<std::string> asked;
                tickUntil(
                    [&] {
                        for (const std::string& e : received())
                            if (e.rfind("125:", 0) == 0)
                                asked.push_back(e);
                        return !asked.empty();
                    },
                    "an ASIF trace request");
                ASSERT_FALSE(asked.empty());
                EXPECT_EQ(asked.front(), c.request);
                tickUntil([] { return device::Link().PendingTicks == 0; }, "its reply");
                asif.DisplaySpectrum();
                EXPECT_EQ(asif.axisTop, c.top);
                EXPECT_NEAR(asif.filterTraceY[100], c.y0, 0.01);
                EXPECT_NEAR(asif.filterTraceY[200], c.y51, 0.01);
                EXPECT_NEAR(asif.filterTraceY[300], c.bottom, 0.01);
            },
            c.slot);
        settle();
    }
}

} // namespace
