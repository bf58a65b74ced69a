// The main window's two display windows made real for a program test, and how a test looks at
// what their plots draw.
#pragma once

#include "main/main_fixture.h"

#include "analysis/frm_coeff_disp.h"
#include "analysis/spec_disp.h"
#include "main/config_windows.h"
#include "main/master_hooks.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace maintest {

// The main window made next makes the analyser and the coefficient display, and says where.
inline void makeDisplayWindows(analysis::SpecDisp*& analyser, analysis::FrmCoeffDisp*& coef)
{
    master::Hooks().makeSpecDisplay = [&analyser](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
        auto d = std::make_unique<analysis::SpecDisp>(m);
        analyser = d.get();
        return d;
    };
    master::Hooks().makeCoeffDisplay = [&coef](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
        auto d = std::make_unique<analysis::FrmCoeffDisp>(m);
        coef = d.get();
        return d;
    };
}

// Pixels of widget painted in one of colours (0x00BBGGRR, as the windows name them).
inline int pixelsIn(QWidget& widget, const std::vector<uint32_t>& colours)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            for (uint32_t c : colours)
                if (qRed(p) == int(c & 0xFF) && qGreen(p) == int((c >> 8) & 0xFF) && qBlue(p) == int((c >> 16) & 0xFF))
                    ++count;
        }
    return count;
}

// The program with both display windows and the configuration windows.
class DisplayWindowsFixture : public MainFixture {
protected:
    std::unique_ptr<master::ConfigWindows> windows;
    analysis::SpecDisp* analyser = nullptr;
    analysis::FrmCoeffDisp* coef = nullptr;

    void TearDown() override
    {
        windows.reset();
        MainFixture::TearDown();
    }

    // Started on COM1 as the test has mapped it.
    void startWithDisplays()
    {
        makeDisplayWindows(analyser, coef);
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
    }
};

} // namespace maintest
