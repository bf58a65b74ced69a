// The main window with the simulated unit and its configuration windows, and helpers that drive
// a curve editor with real mouse events on its graph box.
#pragma once

#include "curves_fixture.h"

#include "common/widgets/graphic_button.h"
#include "main/config_windows.h"
#include "panels/curves/curve_editor.h"
#include "panels/curves/curve_graph.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

namespace curvetest {

class CurveFixture : public curvestest::CurvesFixture {
protected:
    // What the unit received besides the level polls of the main window's timer, which runs
    // while a modal window is open.
    std::vector<std::string> sent()
    {
        std::vector<std::string> out = received();
        std::erase_if(out, [](const std::string& e) { return e.rfind("232:", 0) == 0; });
        return out;
    }

    // Runs body inside the modal window that the opener shows, then closes it with OK.
    template <class W = panels::CurveEditor>
    void whileOpen(const std::function<void()>& opener, const std::function<void(W&)>& body, bool closeWithOk = true)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            body(*w);
            ran = true;
            if (closeWithOk && w->isVisible())
                QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
        opener();
        EXPECT_TRUE(ran);
    }

    // Answers the next modal dialog of type D with act, from inside its own event loop.
    template <class D> static void answerNext(const std::function<void(D&)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
    }

    static void clearMarksAndCountdown()
    {
        clearMarks();
        config::Device().BuildRequested.fill(0);
    }

    static bool nothingMarked()
    {
        const config::DeviceState& dev = config::Device();
        auto clear = [](const auto& flags) { return std::all_of(flags.begin(), flags.end(), [](int16_t f) { return f == 0; }); };
        return clear(dev.StageChanged) && clear(dev.EqChanged) && clear(dev.BroadbandChanged) &&
               clear(dev.BuildRequested) && config::RefreshCountdown() == 0;
    }

    static QPoint pixel(panels::CurveEditor& w, double x, double y)
    {
        return w.FilterDisplay->toPixel({x, y}).toPoint();
    }

    // The dB the editor takes from the pixel that a position in twips falls on.
    static float dbAt(panels::CurveEditor& w, double x, double y)
    {
        return panels::DbOfMouseY(w.FilterDisplay->toUser(pixel(w, x, y)).y());
    }

    static void clickGraph(panels::CurveEditor& w, double x, double y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(w.FilterDisplay, b, {}, pixel(w, x, y));
    }

    static void moveOver(panels::CurveEditor& w, double x, double y)
    {
        const QPoint at = pixel(w, x, y);
        QMouseEvent move(QEvent::MouseMove, at, w.FilterDisplay->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w.FilterDisplay, &move);
    }

    static std::string readoutX(panels::CurveEditor& w) { return w.MarkerXLabel->text().toStdString(); }
    static std::string readoutY(panels::CurveEditor& w) { return w.MarkerYLabel->text().toStdString(); }

    // Saves the window as it looks now into the build's screenshots folder.
    static void screenshot(QWidget& w, const QString& name)
    {
        const std::filesystem::path dir = testsupport::buildBinDir() / "screenshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w.grab().save(QString::fromStdString((dir / (name.toStdString() + ".png")).string())));
    }
};

} // namespace curvetest
