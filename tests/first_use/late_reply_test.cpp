// The busy look names a try only while the reply it waits for is late: no byte for 0.15 s beyond
// the wire time of the bytes still to come. A healthy unit at 9600 and 38400 baud that answers
// 30 ms after each frame has the program start, save a setup with the read-back of a 1024-tap
// adaptive stage and design a notch without a try named; a reply held to the last hundredth in
// time names none, one held a hundredth longer names its try; a silent unit names every try.
// The link's clock moves only while the unit has nothing to do, or when the test steps it.
#include "first_use/unit_clock_port.h"
#include "main/main_fixture.h"
#include "main/master_services.h"

#include "common/widgets/graphic_button.h"
#include "config/readback.h"
#include "device/bulk_transfers.h"
#include "main/aux_ctl.h"

#include <QComboBox>
#include <set>

namespace {

using namespace std::chrono_literals;
using firstuse::UnitClockPort;

// The main window's services, keeping what each repaint of a busy wait names.
class RecordingServices : public master::MasterServices {
public:
    using master::MasterServices::MasterServices;
    std::vector<std::string> named; // one per repaint; empty: no try
    void linkWaitBusy(const std::string& waitingFor) override
    {
        named.push_back(waitingFor);
        master::MasterServices::linkWaitBusy(waitingFor);
    }
};

const std::set<std::string> allTriesOnCom1 = {
    "Waiting for the unit on COM1: try 1 of 5", "Waiting for the unit on COM1: try 2 of 5",
    "Waiting for the unit on COM1: try 3 of 5", "Waiting for the unit on COM1: try 4 of 5",
    "Waiting for the unit on COM1: try 5 of 5",
};

struct Baud {
    const char* name;
    int16_t index;
    int rate;
};
const Baud bauds[] = {{"9600 baud", 0, 9600}, {"38400 baud", 3, 38400}};
const Baud lowAndHigh[] = {{"9600 baud", 0, 9600}, {"115200 baud", 4, 115200}};

// A reply the unit holds back until the link's clock reads inTime hundredths after the frame it
// answers and the busy look has repainted there a few times; then, when late is set, one
// hundredth more until the look names a try.
struct Hold {
    int command; // unitsim::kPacket: a data packet's
    uint32_t inTime;
    bool late;
    std::vector<std::string> namedInTime = {}; // what the repaints at inTime named
    std::string namedLate = {};                // the name once late
};

class LateReply : public maintest::MainFixture {
protected:
    std::unique_ptr<UnitClockPort> port;
    std::unique_ptr<RecordingServices> recorder;

    void TearDown() override
    {
        uninstallRecorder();
        MainFixture::TearDown();
    }

    // The program started at the baud rate on a setup of a 1024-tap adaptive stage, a lowpass and,
    // when asked, a multiple notch (its 1024 taps go as 64 packets), against a unit that paces its
    // line and answers 30 ms after each frame; no poll outstanding.
    void startAt(const Baud& baud, bool multipleNotch = false)
    {
        stop();
        auto m = std::make_unique<settings::ConfigModel>();
        settings::InitSettings(*m, config::DspLimits{});
        m->ComPort = 1;
        m->BaudIndex = baud.index;
        m->NumFilters = multipleNotch ? 3 : 2;
        m->StageType[1] = settings::ftOneChAdaptive;
        m->OneChFilterSize[1] = 1024;
        m->StageType[2] = settings::ftLowpass;
        m->StageType[3] = settings::ftMultipleNotch;
        ASSERT_TRUE(settings::SaveSetupFile(*m, (common::programDataDir() / settings::SettingsFileName).string(), 0));
        unitsim::SimulatedUnit& u = attachUnit();
        u.setWirePacing(true);
        u.keepPaceUnderLoad();
        u.setLatency(30ms);
        port = std::make_unique<UnitClockPort>(u);
        device::setPort(port.get());
        create();
        recorder = std::make_unique<RecordingServices>(*window);
        previousServices_ = device::setMainWindowServices(recorder.get());
        window->Form_Load();
        ASSERT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        ASSERT_EQ(unit->baudRate(), baud.rate);
        settleTicks();
    }

    // Save Setup File, which reads the adaptive stage back from the unit: four groups of 256.
    void saveSetup()
    {
        const int reads = unit->commandCount(device::cmdReadCoefBlock);
        ASSERT_TRUE(settings::SaveSetupFile(settings::Model(), (common::programDataDir() / "saved.jvx").string(), 0));
        EXPECT_EQ(unit->commandCount(device::cmdReadCoefBlock), reads + 4);
    }

    // Stage 2 becomes a notch, which the unit designs; the next tick sends it.
    void designNotch()
    {
        window->cmbFilter[2]->setCurrentIndex(settings::ftNotch);
        ASSERT_EQ(config::RefreshCountdown(), 5);
        window->tmrBargraph_Timer();
    }
    // The design code the unit last took for block 2 (stage 2 in mono): 1 lowpass, 3 notch.
    int designOfStage2() const { return unit->synthesis(2).code; }

    // The tries the repaints named, each once.
    std::set<std::string> namedTries() const
    {
        std::set<std::string> out;
        for (const std::string& t : recorder->named)
            if (!t.empty())
                out.insert(t);
        return out;
    }

    // The tries named while act runs. After each frame the program writes, the link's clock stands
    // until the busy look has repainted: every try then runs its course in a look that is busy,
    // so a name it earns shows whatever the machine's speed.
    std::set<std::string> namedDuring(const std::function<void()>& act)
    {
        recorder->named.clear();
        std::size_t writes = port->writes();
        std::size_t repaints = 0;
        port->holdClock = [&] {
            if (port->writes() != writes) {
                writes = port->writes();
                repaints = recorder->named.size();
            }
            return recorder->named.size() == repaints;
        };
        act();
        port->holdClock = nullptr;
        return namedTries();
    }

    // Runs act while the unit holds the replies the holds name, one after the other.
    void holding(std::vector<Hold>& holds, const std::function<void()>& act)
    {
        enum class Phase { Awaiting, InTime, Late } phase = Phase::Awaiting;
        std::size_t current = 0;
        std::size_t mark = 0; // repaints before the clock last moved
        auto since = std::chrono::steady_clock::now();
        auto hold = [&] {
            unitsim::Fault f;
            f.kind = unitsim::FaultKind::Held;
            f.command = holds[current].command;
            unit->injectFault(f);
        };
        auto release = [&] {
            phase = Phase::Awaiting;
            if (++current < holds.size())
                hold();
            unit->releaseHeld();
        };
        auto step = [&](uint32_t hundredths, Phase next) {
            port->step(hundredths);
            phase = next;
            mark = recorder->named.size();
        };
        hold();
        port->onRest = [&] {
            if (current >= holds.size() || !unit->holding())
                return;
            Hold& h = holds[current];
            const std::vector<std::string>& named = recorder->named;
            if (phase == Phase::Awaiting) {
                const uint32_t waited = port->Clock() - port->lastWrite();
                ASSERT_LE(waited, h.inTime) << "the clock ran while the unit was at work";
                step(h.inTime - waited, Phase::InTime);
                since = std::chrono::steady_clock::now();
                return;
            }
            if (std::chrono::steady_clock::now() - since > Patience) {
                ADD_FAILURE() << "the busy look did not name what was expected while reply " << current << " was held";
                return release();
            }
            if (phase == Phase::InTime) {
                // Repaints come 40 ms apart at least: whatever the machine, the reply is held
                // there for 160 ms or more, so a name that came with real time alone would show.
                if (named.size() < mark + 5)
                    return;
                h.namedInTime.assign(named.begin() + static_cast<long>(mark), named.end());
                if (!h.late)
                    return release();
                return step(1, Phase::Late);
            }
            for (std::size_t i = mark; i < named.size(); ++i) // a repaint since the clock last moved
                if (!named[i].empty()) {
                    h.namedLate = named[i];
                    return release();
                }
        };
        act();
        port->onRest = nullptr;
        EXPECT_EQ(current, holds.size()) << "replies never held";
    }

private:
    device::MainWindowServices* previousServices_ = nullptr;

    void uninstallRecorder()
    {
        if (recorder)
            device::setMainWindowServices(previousServices_);
        recorder.reset();
    }

    // Back to no program, no unit and the library's own port.
    void stop()
    {
        if (!window)
            return;
        device::DisconnectLorn(false);
        uninstallRecorder();
        services.reset();
        window.reset();
        device::setPort(nullptr);
        port.reset();
        unit.reset();
        freshProgramState();
    }
};

TEST_F(LateReply, HealthyUnitNamesNoTry)
{
    for (const Baud& b : bauds) {
        SCOPED_TRACE(b.name);
        startAt(b, true);
        EXPECT_EQ(unit->commandCount(90), 4) << "the multiple notch's four groups of taps committed";
        saveSetup();
        ASSERT_EQ(designOfStage2(), 1);
        designNotch();
        EXPECT_EQ(designOfStage2(), 3);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        // The start-up and the read-back last long enough at these rates to look busy.
        EXPECT_FALSE(recorder->named.empty()) << "the link never looked busy";
        EXPECT_EQ(namedTries(), std::set<std::string>{});
    }
}

TEST_F(LateReply, ReplyNamesItsTryOnlyOnceLate)
{
    // An 815-byte read-back reply is 8150 bits: 0.849 s at 9600 baud, so late after 0.999 s
    // (0.99 s in time, 1.00 s late); 0.212 s at 38400 baud, late after 0.362 s (0.36 and 0.37).
    // A 3-byte "!OK", 3.1 ms and 0.8 ms, is late after 0.153 s and 0.151 s (0.15 and 0.16).
    struct Case {
        const Baud& baud;
        uint32_t readBackInTime; // hundredths
    };
    const Case cases[] = {{bauds[0], 99}, {bauds[1], 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud.name);
        startAt(c.baud);

        std::vector<Hold> readBack = {{device::cmdReadCoefBlock, c.readBackInTime, true}};
        holding(readBack, [&] { saveSetup(); });
        EXPECT_EQ(readBack[0].namedInTime, std::vector<std::string>(readBack[0].namedInTime.size()));
        EXPECT_EQ(readBack[0].namedLate, "Waiting for the unit on COM1: try 1 of 5");

        // The synthesis pass counts from its command: its packets, each in time, add nothing.
        std::vector<Hold> synthesis = {{unitsim::kPacket, 15, false}, {unitsim::kPacket, 15, false}, {192, 15, true}};
        holding(synthesis, [&] { designNotch(); });
        EXPECT_EQ(designOfStage2(), 3);
        for (const Hold& h : synthesis)
            EXPECT_EQ(h.namedInTime, std::vector<std::string>(h.namedInTime.size())) << h.command;
        EXPECT_EQ(synthesis[2].namedLate, "Waiting for the unit on COM1: try 1 of 5");
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
    }
}

TEST_F(LateReply, SilentUnitNamesEveryTry)
{
    for (const Baud& b : bauds) {
        SCOPED_TRACE(b.name);
        startAt(b);
        // Every packet is taken; the command that designs the block is never confirmed.
        unitsim::Fault unconfirmed = unitsim::silentForever();
        unconfirmed.command = 192;
        unit->injectFault(unconfirmed);
        const int designs = unit->commandCount(192);
        designNotch();
        EXPECT_EQ(unit->commandCount(192), designs + 5);
        EXPECT_EQ(namedTries(), allTriesOnCom1);
        ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(titles());
        EXPECT_EQ(shown[0].title, "Brimvale Communications Failure");
    }
}

// Every try made again is named, and the try that failed before it: tries that the unit never
// answers in their window (the ASIF read-back), that it answers wrongly in time (retry markers,
// "!ER"), and that it leaves silent. The same exchanges with a healthy unit name none.
TEST_F(LateReply, EveryRetryAndTheTryBeforeItAreNamed)
{
    auto fault = [](unitsim::FaultKind kind, int command, const char* text = "") {
        unitsim::Fault f;
        f.kind = kind;
        f.times = 5;
        f.command = command;
        f.text = text;
        return f;
    };
    struct Case {
        const char* name;
        unitsim::Fault fault;
        int command; // the frames the exchange repeats
        std::function<void()> exchange;
    };
    const std::array<uint8_t, device::PacketDataSize> data{};
    const Case cases[] = {
        {"read-back of the ASIF solution, 124 ignored",
         fault(unitsim::FaultKind::Silence, device::cmdReadBroadbandBlock), device::cmdReadBroadbandBlock,
         [] {
             config::SendContext ctx = config::ProgramContext();
             settings::AsifSettings record{};
             config::DownloadAsifValues(ctx, record, 1, 2);
         }},
        {"packet answered \"!RT\"", fault(unitsim::FaultKind::RetryMarker, unitsim::kPacket, "!RT"), unitsim::kPacket,
         [&] { device::SendDataPacket(data.data(), 0, 5, true); }},
        {"command answered \"!ER\"", fault(unitsim::FaultKind::Corrupt, 20, "!ER"), 20,
         [] { device::IssueCommand(20, 1, 2); }},
        {"command unanswered", fault(unitsim::FaultKind::Silence, 20), 20, [] { device::IssueCommand(20, 1, 2); }},
        {"synthesis pass answered \"!R\"", fault(unitsim::FaultKind::RetryMarker, 192, "!R"), 192,
         [] { device::SynthesizeOnboard(2, 3, device::SynthesisBlock{}); }},
    };
    auto frames = [this](int command) {
        int n = 0;
        for (const unitsim::TraceEntry& e : unit->trace())
            if (e.dir == unitsim::TraceEntry::Dir::In &&
                (command == unitsim::kPacket ? e.kind == unitsim::TraceEntry::Kind::Packet : e.command == command))
                ++n;
        return n;
    };
    for (const Baud& b : lowAndHigh) {
        startAt(b);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ", healthy: " + c.name);
            unit->clearTrace();
            EXPECT_EQ(namedDuring(c.exchange), std::set<std::string>{});
            EXPECT_GE(frames(c.command), 1);
            EXPECT_EQ(device::Link().Connected, -1);
        }
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.name);
            unit->clearTrace();
            unit->injectFault(c.fault);
            EXPECT_EQ(namedDuring(c.exchange), allTriesOnCom1);
            EXPECT_EQ(frames(c.command), 5);
            unit->clearFaults();
            if (!device::Link().Connected) {
                ASSERT_TRUE(device::InitComPort(true));
            }
            settleTicks();
        }
    }
}

// The Stand-Alone store may take the unit 10 s: held 5 s it names no try; held to the last
// hundredth of its answer time and the wire time of "!OK" (1000 + 0.3 or 0.1 hundredths) it
// names none, a hundredth more names the first. Unanswered, it names every try.
TEST_F(LateReply, StandAloneStoreIsLateOnlyAfterItsOwnAnswerTime)
{
    auto store = [this] {
        master::AuxCtl dialog(window.get());
        dialog.btnOK->Click();
    };
    for (const Baud& b : bauds) {
        SCOPED_TRACE(b.name);
        startAt(b);
        const int stores = unit->commandCount(master::cmdStoreMemory);
        std::vector<Hold> first = {{master::cmdStoreMemory, 500, false}};
        holding(first, store);
        std::vector<Hold> second = {{master::cmdStoreMemory, 1000, true}};
        holding(second, store);
        EXPECT_EQ(unit->commandCount(master::cmdStoreMemory), stores + 2) << "each store taken at its first try";
        EXPECT_EQ(first[0].namedInTime, std::vector<std::string>(first[0].namedInTime.size()));
        EXPECT_EQ(second[0].namedInTime, std::vector<std::string>(second[0].namedInTime.size()));
        EXPECT_EQ(second[0].namedLate, "Waiting for the unit on COM1: try 1 of 5");
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());

        unitsim::Fault silent = unitsim::silentForever();
        silent.command = master::cmdStoreMemory;
        unit->injectFault(silent);
        EXPECT_EQ(namedDuring(store), allTriesOnCom1);
        EXPECT_EQ(unit->commandCount(master::cmdStoreMemory), stores + 7);
        ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(titles());
        EXPECT_EQ(shown[0].title, "Brimvale Communications Failure");
    }
}

// A reply that stops part-way is late by the wire time of the bytes still missing: at 9600 baud
// 415 bytes of an 815-byte read-back take 43.2 hundredths, so the try is in time 58 hundredths
// after the last byte came and named at 59 (15 + 415 x 10 / 9600 x 100 = 58.2).
TEST_F(LateReply, PartOfAReplyIsLateByTheWireTimeOfTheRest)
{
    startAt(bauds[0]);
    unitsim::Fault part;
    part.kind = unitsim::FaultKind::Truncate;
    part.command = device::cmdReadCoefBlock;
    part.length = 400;
    unit->injectFault(part);
    const std::size_t faulted = unit->faultedReplies();
    // The quiet time since the program saw the last byte of the part.
    enum class Phase { Coming, At58, At59, Done } phase = Phase::Coming;
    std::size_t mark = 0; // repaints before the clock reached where it stands
    std::vector<std::string> at58;
    std::string at59;
    auto quiet = [&] { return port->Clock() - port->lastArrival(); };
    auto standing = [&] { return phase == Phase::At58 ? 58u : 59u; };
    port->holdClock = [&] { return phase != Phase::Done && unit->faultedReplies() > faulted && quiet() >= standing(); };
    const auto since = std::chrono::steady_clock::now();
    port->onRest = [&] {
        const std::vector<std::string>& named = recorder->named;
        if (phase == Phase::Done || unit->faultedReplies() == faulted)
            return;
        if (phase == Phase::Coming) {
            phase = Phase::At58;
            ASSERT_LE(quiet(), 58u) << "the clock ran while the unit was at work";
        }
        if (quiet() < standing())
            return;
        if (mark == 0)
            mark = named.size();
        if (std::chrono::steady_clock::now() - since > Patience) {
            ADD_FAILURE() << "the busy look did not name what was expected";
            phase = Phase::Done;
        } else if (phase == Phase::At58 && named.size() >= mark + 5) {
            at58.assign(named.begin() + static_cast<long>(mark), named.end());
            phase = Phase::At59;
            mark = named.size();
        } else if (phase == Phase::At59) {
            for (std::size_t i = mark; i < named.size() && phase != Phase::Done; ++i)
                if (!named[i].empty()) {
                    at59 = named[i];
                    phase = Phase::Done;
                }
        }
    };
    const int reads = unit->commandCount(device::cmdReadCoefBlock);
    ASSERT_TRUE(settings::SaveSetupFile(settings::Model(), (common::programDataDir() / "saved.jvx").string(), 0));
    port->onRest = nullptr;
    port->holdClock = nullptr;
    EXPECT_EQ(unit->commandCount(device::cmdReadCoefBlock), reads + 5) << "the first group read again";
    EXPECT_FALSE(at58.empty());
    EXPECT_EQ(at58, std::vector<std::string>(at58.size()));
    EXPECT_EQ(at59, "Waiting for the unit on COM1: try 1 of 5");
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
}

} // namespace
