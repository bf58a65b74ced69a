// A stand-in for the main window of the spectral windows' tests.
#pragma once

#include "common/widgets/graphic_button.h"
#include "panels/fixed/config_window.h"

#include <QWidget>

// The main window as the window sees it: the stage's active button and a record of the
// analyser's redraw being stopped and started.
struct StandInMaster : panels::MasterLink {
    QWidget window;
    common::GraphicButton* active;
    int suspended = 0;
    int resumed = 0;
    int masterClicks = 0;
    int activeSlot = 2;  // the slot whose active button this is

    StandInMaster() : active(new common::GraphicButton("Active", common::GraphicButton::styleToggle, &window))
    {
        QObject::connect(active, &common::GraphicButton::clicked, [this] { ++masterClicks; });
        panels::setMasterForm(this);
    }
    ~StandInMaster() override { panels::setMasterForm(nullptr); }
    QWidget* form() override { return &window; }
    common::GraphicButton* activeButton(panels::SlotKind, int slot) override { return slot == activeSlot ? active : nullptr; }
    void DisplayThisFilter() override {}
    void DisplayMasterControl() override {}
    void SuspendAnalyzerRedraw() override { ++suspended; }
    void ResumeAnalyzerRedraw() override { ++resumed; }
};
