// The band windows in the running program: the main window connected to the simulated unit, the
// windows opened from their stage's Config button, sliders moved by mouse drags and keys, and the
// "Select Memory" dialog driven while it is open.
#pragma once

#include "main/main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/slider.h"
#include "config/send_config.h"
#include "main/config_windows.h"
#include "panels/curves/band_slider_panel.h"
#include "settings/dialogs/mem_select.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <array>
#include <cmath>
#include <functional>

namespace curvestest {

// Band values: every band at one value but the listed ones, as allAt(v, {{band, value}, ...}).
template <class T> struct BandsAt {
    std::array<T, 20> operator()(T v, std::initializer_list<std::pair<int, T>> except = {}) const
    {
        std::array<T, 20> bands;
        bands.fill(v);
        for (auto [band, value] : except)
            bands[band] = value;
        return bands;
    }
};

class CurvesFixture : public maintest::MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    testsupport::TempDir folder;
    master::MasterControl* w = nullptr;

    // The main window at bandwidth 3.2 kHz.
    void startWithUnit()
    {
        attachUnit();
        w = &create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        window->tmrBargraph.stop();
        w->cmbBandwidth->setCurrentIndex(0);
        // Per-filter settings files go to a folder of the test's own.
        settings::Model().WorkingFolder = folder.path().string();
        settle();
    }

    void TearDown() override
    {
        windows.reset();
        MainFixture::TearDown();
    }

    // A new session started from brimvalex.set over the same unit; beforeStart may write that file
    // once the old session is gone.
    void restart(const std::function<void()>& beforeStart = {})
    {
        windows.reset();
        services.reset();
        window.reset();
        freshProgramState();
        if (beforeStart)
            beforeStart();
        w = &create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        window->tmrBargraph.stop();
        settings::Model().WorkingFolder = folder.path().string();
        settle();
    }

    // Clicks a Config button and runs body while the window is open; OK closes it.
    void whileOpen(common::GraphicButton* configButton, const std::function<void(panels::BandSliderPanel&)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<panels::BandSliderPanel*>(windows->ActiveConfigForm());
            ASSERT_NE(w, nullptr);
            body(*w);
            ran = true;
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
        configButton->Click();
        EXPECT_TRUE(ran);
    }

    // Poll ticks only when the test asks for them: a tick restarts the main window's timer.
    void tick(int count = 1)
    {
        MainFixture::tick(count);
        window->tmrBargraph.stop();
    }

    // Ticks until the pending changes are sent and no poll is outstanding; what the unit got.
    std::vector<std::string> settle()
    {
        settleTicks();
        window->tmrBargraph.stop();
        return received();
    }

    static void clearMarks()
    {
        config::Device().StageChanged.fill(0);
        config::Device().EqChanged.fill(0);
        config::Device().BroadbandChanged.fill(0);
        config::RefreshCountdown() = 0;
    }

    // Drags the slider's pointer to each of the positions in turn and lets it go there.
    static void drag(common::Slider* s, const std::vector<double>& positions)
    {
        const int pointer = 11;  // the pointer's length along the slider
        const int travel = s->height() - pointer;
        auto yOf = [&](double p) {
            const double f = (p - s->PositionMin()) / (s->PositionMax() - s->PositionMin());
            return static_cast<int>(std::lround(travel * (1 - f))) + pointer / 2;
        };
        const int x = s->width() / 2;
        // The user presses on the pointer the screen shows.
        s->repaint();
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(x, yOf(s->Position())));
        QPoint at;
        for (double p : positions) {
            at = QPoint(x, yOf(p));
            QTest::mouseMove(s, at);
        }
        QTest::mouseRelease(s, Qt::LeftButton, {}, at);
    }

    static void keys(common::Slider* s, Qt::Key key, int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::keyClick(s, key);
    }

    // Runs act, which opens the "Select Memory" dialog; answer then handles the open dialog.
    static void withMemSelect(const std::function<void()>& act,
                              const std::function<void(settings::dialogs::MemSelect&)>& answer)
    {
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<settings::dialogs::MemSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            answer(*dlg);
            answered = true;
            if (dlg->isVisible())
                dlg->reject();
        });
        act();
        EXPECT_TRUE(answered);
    }

    // Types a file name into the dialog and presses Enter.
    static void enterName(settings::dialogs::MemSelect& dlg, const QString& name)
    {
        dlg.txtFileName()->setFocus();
        dlg.txtFileName()->clear();
        QTest::keyClicks(dlg.txtFileName(), name);
        QTest::keyClick(dlg.txtFileName(), Qt::Key_Return);
    }

    static QString labelText(QWidget* w, const char* name, int index)
    {
        auto* l = w->findChild<QLabel*>(QString("%1(%2)").arg(name).arg(index));
        return l ? l->text() : QString("(missing)");
    }
};

} // namespace curvestest
