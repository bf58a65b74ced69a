// Event loops that run while a configuration is half built: the fit's warning box, the pause
// between recomputed stages. The poll tick keeps polling there but sends nothing of the model,
// and the desktop's session save waits for the configuration's end.
#include "menus_fixture.h"

#include "main/session_end.h"
#include "settings/dialogs/setup_dialogs.h"
#include "unitsim/simulated_unit.h"

#include <QComboBox>
#include <QSessionManager>
#include <QTest>
#include <csignal>
#include <cstring>
#include <optional>

namespace menustest {
namespace {

using master::MasterControl;
using unitsim::TraceEntry;

constexpr const char* FitWarning = "Too Many Filters / Filters Too Large";

// A setup that does not fit. Mono at 16 kHz: 480 taps per DSP stage, at most two stages. Stage 1,
// a 2400-tap 1-Ch Adaptive filter, asks for (2400 - 1) \ 480 = 4 extra DSP stages, stage 2, a
// 481-tap Ref Canceller, for (481 - 1) \ 480 = 1: 5 + 2 = 7 of 6, so the warning shows and stage 2
// loses its extra stage, which leaves it 480 taps and a delay of at most 4095. Stage 4 is out of
// use and keeps one DSP stage too. Equaliser 1 compresses.
void unfit(settings::ConfigModel& m)
{
    m.ChannelConfig = settings::cmMono;
    m.BandwidthIndex = 5;
    m.NumFilters = 2;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 2400;
    m.StageType[2] = settings::ftRefCanceller;
    m.RcFilterSize[2] = 481;
    m.RcDelay[2] = 6000;
    m.StageType[4] = settings::ftRefCanceller;
    m.RcDelay[4] = 6000;
    m.EqType[1] = settings::eqCompressorExpander;
    m.EqActive[1] = 1;
    m.BlockAttack[9] = 50;
    m.BlockRelease[9] = 200;
}

// What the fitted setup puts on the wire. Length codes (word 51, blocks 1 and 2): stage 1 runs on
// five DSP stages, 20 taps a code step: (2400 + 19) \ 20 - 1 = 119; stage 2 on one, 4 taps a
// step: (480 + 3) \ 4 - 1 = 119; 119 x 256 + 119. (481 taps would give 120: 30584.)
constexpr int FittedLengths = 30583;
// The delays of blocks 2 and 4 (words 44 and 46), clamped to one DSP stage's 4095.
constexpr int FittedDelay = 4095;
// The compressor's times at 16000 Hz: 2147483647 / (16 x 50 ms) = 2684354.56 and
// 2147483647 / (16 x 200 ms) = 671088.64.
constexpr int64_t FittedAttack = 2684355;
constexpr int64_t FittedRelease = 671089;

bool isPoll(int command)
{
    for (int poll : {91, 125, 161, 162, 232, 234})
        if (command == poll)
            return true;
    return false;
}

// The commands the unit received in entries [from, to) of its trace.
std::vector<int> commandsIn(const std::vector<TraceEntry>& trace, std::size_t from, std::size_t to)
{
    std::vector<int> out;
    for (std::size_t i = from; i < to && i < trace.size(); ++i)
        if (trace[i].dir == TraceEntry::Dir::In)
            out.push_back(trace[i].kind == TraceEntry::Kind::Command ? trace[i].command : -trace[i].packet - 1);
    return out;
}

// The index of the first frame of command from entry from on; the trace's size when none came.
std::size_t firstFrame(const std::vector<TraceEntry>& trace, std::size_t from, int command)
{
    for (std::size_t i = from; i < trace.size(); ++i)
        if (trace[i].dir == TraceEntry::Dir::In && trace[i].kind == TraceEntry::Kind::Command &&
            trace[i].command == command)
            return i;
    return trace.size();
}

std::optional<int> firstValue(const std::vector<TraceEntry>& trace, std::size_t from, int command)
{
    const std::size_t i = firstFrame(trace, from, command);
    if (i == trace.size())
        return std::nullopt;
    return trace[i].value;
}

// Entries [from, to) of the trace hold at least one poll and nothing else.
void expectOnlyPolls(const std::vector<TraceEntry>& trace, std::size_t from, std::size_t to)
{
    const std::vector<int> commands = commandsIn(trace, from, to);
    EXPECT_FALSE(commands.empty()) << "the tick polled meanwhile";
    for (int command : commands)
        EXPECT_TRUE(isPoll(command)) << command << " in " << ::testing::PrintToString(commands);
}

int64_t le32(const std::string& packet, std::size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, packet.data() + 4 + at, 4);  // after "?LP" and the packet number
    return v;
}

// Attack and release words of the first compressor synthesis of block 9 from entry from on (the
// compressor goes out under the parametric code 9).
std::optional<std::pair<int64_t, int64_t>> firstCompressorTimes(const std::vector<TraceEntry>& trace,
                                                                  std::size_t from)
{
    const TraceEntry* packet0 = nullptr;
    for (std::size_t i = from; i < trace.size(); ++i) {
        const TraceEntry& e = trace[i];
        if (e.dir != TraceEntry::Dir::In)
            continue;
        if (e.kind == TraceEntry::Kind::Packet && e.packet == 0)
            packet0 = &e;
        if (e.kind == TraceEntry::Kind::Command && e.command == 192 && e.value == 8 * 4096 + 9 && packet0)
            return std::make_pair(le32(packet0->bytes, 0), le32(packet0->bytes, 4));
    }
    return std::nullopt;
}

class UnderWay : public Menus {
protected:
    testsupport::TempDir folder;
    std::size_t boxOpened = 0;
    std::size_t boxClosed = 0;
    int warnings = 0;
    std::function<void()> insideWarning;
    common::MessageSink fixtureSink;

    // The fit's warning stays open for about 300 ms, its event loop running the poll tick, before
    // OK; other boxes get the fixture's answers.
    void holdTheWarningOpen()
    {
        fixtureSink = common::setMessageSink([this](const std::string& prompt, int style, const std::string& title) {
            if (title != FitWarning)
                return fixtureSink(prompt, style, title);
            ++warnings;
            boxOpened = unit->traceSize();
            if (insideWarning)
                insideWarning();
            QTest::qWait(300);
            boxClosed = unit->traceSize();
            return static_cast<int>(common::vbOK);
        });
    }

    void TearDown() override
    {
        if (fixtureSink)
            common::setMessageSink(fixtureSink);
        fixtureSink = nullptr;
        Menus::TearDown();
    }

    std::string settingsFile() const { return (common::programDataDir() / "brimvalex.set").string(); }

    void writeSetup(const std::string& path)
    {
        auto setup = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*setup, config::DspLimits{});
        setup->ComPort = 1;
        unfit(*setup);
        // From the model alone: the file is written without asking the unit.
        ASSERT_TRUE(settings::SaveSetupFileFromModel(*setup, path, 0));
    }

    std::string savedText() const { return testsupport::readFile(settingsFile()); }

    std::unique_ptr<settings::ConfigModel> saved()
    {
        auto s = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*s, config::DspLimits{}, settingsFile(), 1, 0));
        return s;
    }
};

// Start-up, Connect and File > Open with a setup that does not fit, an edit waiting to be sent:
// while the warning is open the unit gets polls and nothing else; the first length, delay and
// compressor words it gets afterwards are the fitted ones.
TEST_F(UnderWay, FitWarningLetsOnlyPollsThroughAndTheFittedValuesGoFirst)
{
    struct Row {
        const char* name;
        std::function<void()> act;
    };
    const Row rows[] = {
        {"start-up",
         [&] {
             attachUnit();
             writeSetup(settingsFile());
             holdTheWarningOpen();
             // The analyser's creation leaves its settings to be sent.
             config::RefreshCountdown() = 5;
             start();
         }},
        {"Connect",
         [&] {
             MasterControl& w = startConnected();
             holdTheWarningOpen();
             w.mnuDisconnect_Click();
             unfit(m);
             config::RefreshCountdown() = 5;
             w.mnuConnect_Click();
         }},
        {"File > Open",
         [&] {
             MasterControl& w = startConnected();
             holdTheWarningOpen();
             m.WorkingFolder = folder.path().string();
             writeSetup((folder / "unfit.jvx").string());
             onModal<settings::dialogs::RecSet>([](settings::dialogs::RecSet& d) {
                 d.txtFileName()->clear();
                 QTest::keyClicks(d.txtFileName(), "unfit.jvx");
                 config::RefreshCountdown() = 5;
                 QTest::mouseClick(d.btnOK(), Qt::LeftButton);
             });
             w.mnuOpen_Click();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        warnings = 0;
        row.act();
        ASSERT_EQ(warnings, 1);
        settleTicks();
        const std::vector<TraceEntry> trace = unit->trace();

        expectOnlyPolls(trace, boxOpened, boxClosed);
        EXPECT_EQ(firstValue(trace, boxOpened, 51), FittedLengths);
        EXPECT_EQ(firstValue(trace, boxOpened, 44), FittedDelay);
        EXPECT_EQ(firstValue(trace, boxOpened, 46), FittedDelay);
        EXPECT_EQ(firstCompressorTimes(trace, boxOpened), std::make_pair(FittedAttack, FittedRelease));
        EXPECT_EQ(m.RcFilterSize[2], 480);
        EXPECT_EQ(config::Limits().ExtraDspStages[1], 4);
        EXPECT_EQ(config::Limits().ExtraDspStages[2], 0);
    }
}

// The desktop asks for a session save while the warning is open: the unit gets nothing but polls
// until OK (no adaptation switched off, no coefficients read back), and the settings file then
// holds the finished configuration.
TEST_F(UnderWay, SessionSaveInsideTheFitWarningWaitsForTheFinishedConfiguration)
{
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr) << "no session management in this build of Qt";
    attachUnit();
    writeSetup(settingsFile());
    holdTheWarningOpen();
    const std::string started = savedText();
    bool savedInside = true;
    insideWarning = [&] {
        emit qApp->commitDataRequest(*manager);
        QTest::qWait(100);
        savedInside = savedText() != started;
    };
    config::RefreshCountdown() = 5;
    MasterControl& w = create();
    {
        master::SessionEnd end(w, [] { return true; });
        w.Form_Load();
        ASSERT_EQ(warnings, 1);
        EXPECT_FALSE(savedInside) << "saved inside the warning";
        ASSERT_TRUE(QTest::qWaitFor([&] { return savedText() != started; }, 60'000));
    }
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);

    expectOnlyPolls(unit->trace(), boxOpened, boxClosed);
    const std::unique_ptr<settings::ConfigModel> s = saved();
    EXPECT_EQ(s->NumFilters, 2);
    EXPECT_EQ(s->OneChFilterSize[1], 2400);
    EXPECT_EQ(s->RcFilterSize[2], 480);
    EXPECT_EQ(s->RcDelay[2], FittedDelay);
    EXPECT_EQ(s->RcDelay[4], FittedDelay);
    // Read back after the configuration: the last adaptive stage's 480 coefficients, not 481.
    EXPECT_EQ(s->AdaptiveCoefCount, 480);
}

// Stereo Linked to Stereo Independent keeps the fit and recomputes the stages, then flags and sends
// the broadband stages. A tick in the recompute's pause, with an edit waiting, only polls: the new
// channel setting (word 42 without its Linked bit 0x8000) goes out in the send after the flags.
TEST_F(UnderWay, LinkedToIndependentSendsNothingInTheRecomputesPause)
{
    MasterControl& w = startConnected();
    w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
    settleTicks();
    ASSERT_EQ(m.ChannelConfig, settings::cmStereoLinked);
    std::size_t pauseStart = 0;
    std::size_t pauseEnd = 0;
    master::Hooks().recomputeStages = [&](MasterControl&) {
        pauseStart = unit->traceSize();
        QTest::qWait(200);
        pauseEnd = unit->traceSize();
    };
    unit->clearTrace();
    config::RefreshCountdown() = 5;
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    settleTicks();
    const std::vector<TraceEntry> trace = unit->trace();

    expectOnlyPolls(trace, pauseStart, pauseEnd);
    const std::size_t routing = firstFrame(trace, 0, 42);
    ASSERT_LT(routing, trace.size()) << "the channel setting was sent";
    EXPECT_GE(routing, pauseEnd);
    EXPECT_EQ(trace[routing].value & 0x8000, 0);
}

// The first frame of command with value from entry from on; the trace's size when none came.
std::size_t firstFrameOf(const std::vector<TraceEntry>& trace, std::size_t from, int command, int value)
{
    for (std::size_t i = from; i < trace.size(); ++i)
        if (trace[i].dir == TraceEntry::Dir::In && trace[i].kind == TraceEntry::Kind::Command &&
            trace[i].command == command && trace[i].value == value)
            return i;
    return trace.size();
}

// File > Open and File > New of the setup that does not fit, stage 1 adapting, its file cut inside
// stage 2's coefficient block. "Setup File Ends Early" comes after the full configuration (after
// the fit's warning, the fitted words sent), and a session save asked for while it is open runs
// on the configured unit: from the load on, the first length and delay words are the fitted ones
// and the save's freeze of stage 1 (56:0) follows the notice; the settings file holds the new
// setup with stage 2's 480 coefficients read back, not 481.
TEST_F(UnderWay, ACutSetupIsToldAfterItsConfiguration)
{
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr) << "no session management in this build of Qt";
    constexpr const char* Notice = "Setup File Ends Early";
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "File > Open" : "File > New");
        TearDown();
        SetUp();
        MasterControl& w = startConnected();
        m.WorkingFolder = folder.path().string();
        const std::string path = open ? (folder / "cut.jvx").string()
                                      : (common::programDataDir() / "Factory Defaults.jvx").string();
        {
            auto setup = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*setup, config::DspLimits{});
            setup->ComPort = 1;
            unfit(*setup);
            setup->AdaptEnabled = 1;
            setup->StageAdapt[1] = 1;
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*setup, path, 0));
            const std::string whole = testsupport::readFile(path);
            const std::string stage2 = "\"Coefficients\"\r\n2\r\n";
            const std::size_t at = whole.rfind(stage2);
            ASSERT_NE(at, std::string::npos);
            testsupport::writeFile(path, whole.substr(0, at + stage2.size()));
        }
        std::filesystem::remove(settingsFile());

        std::vector<std::string> order;
        std::size_t noticeAt = 0;
        bool underWayAtNotice = true;
        bool savedInside = false;
        fixtureSink = common::setMessageSink([&](const std::string& prompt, int style, const std::string& title) {
            order.push_back(title);
            if (title != Notice)
                return fixtureSink(prompt, style, title);
            noticeAt = unit->traceSize();
            underWayAtNotice = device::ConfigurationIsUnderWay();
            emit qApp->commitDataRequest(*manager);
            savedInside = QTest::qWaitFor([&] { return std::filesystem::exists(settingsFile()); }, 60'000);
            return static_cast<int>(common::vbOK);
        });
        std::size_t loadAt = 0;
        {
            master::SessionEnd end(w, [] { return true; });
            if (open) {
                onModal<settings::dialogs::RecSet>([&](settings::dialogs::RecSet& d) {
                    d.txtFileName()->clear();
                    QTest::keyClicks(d.txtFileName(), "cut.jvx");
                    // An edit waits for the tick meanwhile.
                    config::RefreshCountdown() = 5;
                    loadAt = unit->traceSize();
                    QTest::mouseClick(d.btnOK(), Qt::LeftButton);
                });
                w.mnuOpen_Click();
            } else {
                config::RefreshCountdown() = 5;
                loadAt = unit->traceSize();
                w.mnuNew_Click();
            }
        }
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            std::signal(signal, SIG_DFL);
        settleTicks();
        const std::vector<TraceEntry> trace = unit->trace();

        const std::vector<std::string> expected = {FitWarning, Notice};
        std::vector<std::string> told;
        for (const std::string& title : order)
            if (title == FitWarning || title == Notice)
                told.push_back(title);
        EXPECT_EQ(told, expected);
        EXPECT_FALSE(underWayAtNotice);
        EXPECT_TRUE(savedInside);
        EXPECT_EQ(firstValue(trace, loadAt, 51), FittedLengths);
        EXPECT_EQ(firstValue(trace, loadAt, 44), FittedDelay);
        EXPECT_EQ(firstValue(trace, loadAt, 46), FittedDelay);
        EXPECT_LT(firstFrame(trace, loadAt, 51), noticeAt);
        const std::size_t freeze = firstFrameOf(trace, loadAt, 56, 0);
        EXPECT_LT(freeze, trace.size()) << "the save froze stage 1";
        EXPECT_GE(freeze, noticeAt);

        const std::unique_ptr<settings::ConfigModel> s = saved();
        EXPECT_EQ(s->NumFilters, 2);
        EXPECT_EQ(s->OneChFilterSize[1], 2400);
        EXPECT_EQ(s->RcFilterSize[2], 480);
        EXPECT_EQ(s->AdaptiveCoefCount, 480);
        common::setMessageSink(fixtureSink);
        fixtureSink = nullptr;
    }
}

} // namespace
} // namespace menustest
