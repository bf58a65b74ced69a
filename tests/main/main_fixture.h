// The main window started on fresh program state, with a recording message box and the simulated
// unit on a pseudo-terminal as COM1. The link runs on the real clock; a test that waits for the
// link's own time-outs takes a clock twenty times faster (useFastClock).
#pragma once

#include "common/app_paths.h"
#include "common/message_box.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "config/link_senders.h"
#include "device/device_comm.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "main/master_control.h"
#include "main/master_hooks.h"
#include "main/master_services.h"
#include "panels/fixed/master_state.h"
#include "send/unit_fixture.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/setup_file.h"
#include "unitsim/simulated_unit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace maintest {

// Files the program's writer left half-way in folder: it writes "name" through a temporary
// ".name.XXXXXX" beside it and renames that over the target.
inline std::vector<std::string> writerTemporaries(const std::filesystem::path& folder)
{
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::size_t dot = name.rfind('.');
        if (name.size() > 8 && name.front() == '.' && dot != 0 && name.size() - dot == 7)
            left.push_back(name);
    }
    return left;
}

// The values of stage's block in a setup or ".cof" file; none when it has no block.
inline std::optional<std::vector<int32_t>> blockOf(const std::string& text, int stage)
{
    const std::string head = "\"Coefficients\"\r\n" + std::to_string(stage) + "\r\n";
    const std::size_t at = text.find(head);
    if (at == std::string::npos)
        return std::nullopt;
    std::istringstream in(text.substr(at + head.size()));
    std::size_t count = 0;
    in >> count;
    std::vector<int32_t> values(count);
    for (int32_t& v : values)
        in >> v;
    return values;
}

// Stage 1 a 1-channel adaptive filter of 300 taps, adapting or not; the other stages lowpass.
inline void oneAdaptiveStage(settings::ConfigModel& m, int16_t adapting)
{
    for (int s = 2; s <= 6; ++s)
        m.StageType[s] = settings::ftLowpass;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 300;
    m.StageAdapt[1] = adapting;
}

// What the unit has adapted into block 1 (stage 1): 37 i - 5000.
inline std::vector<int32_t> rampCoefficients()
{
    std::vector<int32_t> values(512);
    for (int i = 0; i < 512; ++i)
        values[static_cast<std::size_t>(i)] = 37 * i - 5000;
    return values;
}

// The frames of the adaptation word (56) and of the coefficient read-back (91) in a trace.
inline std::vector<std::string> readBackFrames(const std::vector<unitsim::TraceEntry>& trace)
{
    std::vector<std::string> out;
    for (const std::string& frame : sendtest::wire(trace))
        if (frame.rfind("56:", 0) == 0 || frame.rfind("91:", 0) == 0)
            out.push_back(frame);
    return out;
}

// The program-designed taps the unit received: the bytes of every data packet that a commit (90)
// took into a block, and the commits' values, in order.
struct TapDownloads {
    std::vector<std::string> packets;
    std::vector<int> commits;
};

inline TapDownloads tapDownloadsOf(const std::vector<unitsim::TraceEntry>& trace)
{
    TapDownloads out;
    std::vector<std::string> run;
    for (const unitsim::TraceEntry& e : trace) {
        if (e.dir != unitsim::TraceEntry::Dir::In || !e.checksumOk)
            continue;
        if (e.kind == unitsim::TraceEntry::Kind::Packet) {
            run.push_back(e.bytes);
        } else if (e.kind == unitsim::TraceEntry::Kind::Command && e.command == 90) {
            out.packets.insert(out.packets.end(), run.begin(), run.end());
            run.clear();
            out.commits.push_back(e.value);
        } else if (e.kind == unitsim::TraceEntry::Kind::Command) {
            run.clear();  // a design's or a broadband record's packets
        }
    }
    return out;
}

struct Shown {
    std::string prompt;
    int style;
    std::string title;
};

class MainFixture : public ::testing::Test {
protected:
    // Waits until the program's input queue holds the whole reply the link awaits: on a loaded
    // machine the bytes reach the program a while after the unit wrote them, and a tick before
    // that counts the poll as failed.
    static void awaitPendingReply()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        support::CommStatus16 status{};
        while (std::chrono::steady_clock::now() < until) {
            device::Port().GetCommError(device::Link().CommId, &status);
            if (status.cbInQue >= device::Link().PendingBytes)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<Shown> shown;
    std::map<std::string, int> answers;  // by title; otherwise the first button
    std::unique_ptr<unitsim::SimulatedUnit> unit;
    std::unique_ptr<master::MasterControl> window;
    std::unique_ptr<master::InstalledServices> services;
    sendtest::FastClockPort fastPort;

    // The program's state as at its start, with nothing shown yet.
    void freshProgramState()
    {
        shown.clear();
        answers.clear();
        settings::Model() = *std::make_unique<settings::ConfigModel>();
        config::Device() = *std::make_unique<config::DeviceState>();
        config::Shadow() = *std::make_unique<config::DeviceShadow>();
        config::Limits() = config::DspLimits{};
        config::RefreshCountdown() = 0;
        device::Link() = device::LinkState{};
        device::Status() = *std::make_unique<device::StatusData>();
        master::State() = master::MasterState{};
        master::Hooks() = master::MasterHooks{};
        settings::LoadingSetup = 0;
        unitAnswers = true;
    }

    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const char* name : {"brimvalex.set", "ObjectLog.txt", "Factory Defaults.jvx", "ports"})
            fs::remove(common::programDataDir() / name);
        freshProgramState();
        previousSink_ = common::setMessageSink([this](const std::string& prompt, int style, const std::string& title) {
            shown.push_back({prompt, style, title});
            if (auto it = answers.find(title); it != answers.end())
                return it->second;
            switch (style & 7) {
            case common::vbYesNo:
            case common::vbYesNoCancel: return static_cast<int>(common::vbYes);
            case common::vbRetryCancel: return static_cast<int>(common::vbRetry);
            case common::vbAbortRetryIgnore: return static_cast<int>(common::vbAbort);
            default: return static_cast<int>(common::vbOK);
            }
        });
        previousPort_ = device::setPort(nullptr);
    }

    void TearDown() override
    {
        device::DisconnectLorn(false);
        services.reset();
        window.reset();
        device::setPort(previousPort_);
        common::setMessageSink(previousSink_);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // The link's time-outs pass twenty times faster from now on, so that a test which waits for
    // them does not take seconds. Only for such a test: on this clock a reply that takes longer
    // than about 120 ms of a loaded machine already counts as missing.
    void useFastClock() { device::setPort(&fastPort); }

    void mapCom1(const std::string& device)
    {
        std::ofstream(common::programDataDir() / "ports") << "COM1=" << device << "\n";
    }

    // COM1 is the simulated unit.
    unitsim::SimulatedUnit& attachUnit()
    {
        unit = std::make_unique<unitsim::SimulatedUnit>();
        mapCom1(unit->portPath());
        return *unit;
    }

    master::MasterControl& create()
    {
        window = std::make_unique<master::MasterControl>();
        services = std::make_unique<master::InstalledServices>(*window);
        return *window;
    }

    master::MasterControl& start()
    {
        create();
        window->Form_Load();
        return *window;
    }

    // False once a test makes the unit fall silent.
    bool unitAnswers = true;

    // How long a test waits for what a few ticks should bring, on a machine whose every core is
    // busy with something else.
    static constexpr std::chrono::seconds Patience{60};

    // One poll tick; when it sent a request, until the unit has answered it and the whole reply
    // waits in the program's input queue (on a busy machine a frame can take long to cross the
    // pseudo-terminal, and a tick before that would count the poll as failed). A silent unit has
    // still taken the request off the line before the next tick, as in the 50 ms of a real one.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            const bool idle = device::Link().PendingTicks == 0;
            const std::size_t seen = unit ? unit->traceSize() : 0;
            const std::size_t taken = unit ? unit->bytesIn() : 0;
            window->tmrBargraph_Timer();
            if (!unit || !idle || device::Link().PendingTicks == 0)
                continue;
            if (!unitAnswers) {
                unit->waitFor([this, taken] { return unit->bytesIn() >= taken + device::CommandFrameSize; },
                              Patience);
                continue;
            }
            const bool answered = unit->waitFor(
                [this, seen] {
                    const std::vector<unitsim::TraceEntry> trace = unit->trace();
                    return trace.size() > seen + 1 && trace.back().dir == unitsim::TraceEntry::Dir::Out;
                },
                Patience);
            if (answered)
                awaitPendingReply();
        }
    }

    // Ticks until done holds; fails naming what it waited for when that takes longer than a
    // loaded machine could need.
    bool tickUntil(const std::function<bool()>& done, const std::string& what)
    {
        const auto until = std::chrono::steady_clock::now() + Patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) {
                ADD_FAILURE() << "waited " << Patience.count() << " s of ticks for " << what << " (Connected "
                              << device::Link().Connected << ", PendingTicks " << device::Link().PendingTicks
                              << ", PollFailures " << device::Link().PollFailures << ", countdown "
                              << config::RefreshCountdown() << ")";
                return false;
            }
            tick();
        }
        return true;
    }

    // Ticks until the pending changes are sent and no poll is outstanding.
    void settleTicks()
    {
        tickUntil([] { return device::Link().PendingTicks == 0 && config::RefreshCountdown() == 0; },
                  "the pending changes sent and no poll outstanding");
    }

    std::string statusText() const { return window->txtComInfo->toPlainText().toStdString(); }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const Shown& s : shown)
            out.push_back(s.title);
        return out;
    }

    // What the unit received since the last call, as "command:value" and "P<packet>".
    std::vector<std::string> received()
    {
        unit->waitIdle(std::chrono::seconds(10));
        std::vector<std::string> out = sendtest::wire(unit->trace());
        unit->clearTrace();
        return out;
    }

private:
    common::MessageSink previousSink_;
    device::LinkPort* previousPort_ = nullptr;
};

} // namespace maintest
