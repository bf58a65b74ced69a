// The main window connected to the simulated unit, with a recording analyser window, as the
// spectral windows' program tests drive it.
#pragma once

#include "main/main_fixture.h"

#include "config/send_config.h"
#include "device/link_state.h"
#include "main/config_windows.h"
#include "settings/dialogs/mem_select.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace spectraltest {

// The analyser window as the main window and the spectral inverse window drive it.
struct RecordingDisplay : master::DisplayWindow {
    bool shown = false;
    int suspended = 0;
    int resumed = 0;
    void Initialize() override {}
    void HideAndStop() override { shown = false; }
    void ShowAndStart() override { shown = true; }
    void EnableCloseAndPrint(bool) override {}
    void DisplayFilter(int) override {}
    void PressRun() override {}
    void SuspendRedraw() override { suspended += shown ? 1 : 0; }
    void ResumeRedraw() override { resumed += shown ? 1 : 0; }
};

class SpectralProgram : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    RecordingDisplay* analyser = nullptr;
    settings::ConfigModel& m = settings::Model();

    master::MasterControl& startConnected() { return startProgram(true); }

    // The program started with COM1 on the simulated unit, or on a port that is not there (the
    // start's messages about it are dropped).
    master::MasterControl& startProgram(bool withUnit)
    {
        if (withUnit)
            attachUnit();
        else
            mapCom1("/nonexistent/brimvalex-tty");
        master::Hooks().makeSpecDisplay = [this](master::MasterControl&) {
            auto d = std::make_unique<RecordingDisplay>();
            analyser = d.get();
            return std::unique_ptr<master::DisplayWindow>(std::move(d));
        };
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        window->show();
        if (!withUnit)
            shown.clear();
        return *window;
    }

    // Back to a program not yet started, for a test that starts it again.
    void restartFresh()
    {
        windows.reset();
        device::DisconnectLorn(false);
        services.reset();
        window.reset();
        unit.reset();
        freshProgramState();
    }

    void TearDown() override
    {
        windows.reset();
        MainFixture::TearDown();
    }

    // What the unit received once the pending changes went out; offline nothing goes out.
    std::vector<std::string> settle()
    {
        if (device::Link().Connected == 0)
            return {};
        settleTicks();
        return received();
    }

    static bool sent(const std::vector<std::string>& log, const std::string& entry)
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    static bool sentCommand(const std::vector<std::string>& log, int command)
    {
        const std::string prefix = std::to_string(command) + ":";
        return std::any_of(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
};

// Answers the "Select Memory" dialog that the next click opens: a name and Enter, or Escape.
inline void answerMemSelect(QObject* context, const QString& name)
{
    QTimer::singleShot(0, context, [name] {
        auto* dlg = qobject_cast<settings::dialogs::MemSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        if (name.isEmpty()) {
            QTest::keyClick(dlg, Qt::Key_Escape);
            return;
        }
        QLineEdit* box = dlg->txtFileName();
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    });
}

} // namespace spectraltest
