// The main window with the configuration windows installed, set up from the model as a test wants
// it, and the setup report built from it with a fixed clock.
#pragma once

#include "panels/config_windows_fixture.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/report/current_report.h"
#include "common/strings.h"

#include <QLocale>

namespace reporttest {

class ReportFixture : public paneltest::ConfigWindowsTest {
protected:
    analysis::PrintClock previousClock;

    void SetUp() override
    {
        ConfigWindowsTest::SetUp();
        QLocale::setDefault(QLocale::c());
        previousClock = analysis::setPrintClock([] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); });
    }
    void TearDown() override
    {
        analysis::setPrintClock(previousClock);
        QLocale::setDefault(QLocale::system());
        ConfigWindowsTest::TearDown();
    }

    // The main window shows the model as it stands.
    void showModel()
    {
        window->ConfigMasterControl();
        window->ConfigureStages();
        window->ConfigureBlocks();
    }

    std::string report(bool* ok = nullptr)
    {
        std::string text;
        const bool built = analysis::BuildCurrentSetupReport(*window, text);
        if (ok)
            *ok = built;
        return text;
    }
};

} // namespace reporttest
