// Every window opened the way the user opens it and closed again leaves nothing behind: once the
// program has shut down, nothing registered meanwhile is left in the live-object registry.
#include "main/main_fixture.h"

#include "analysis/frm_coeff_disp.h"
#include "analysis/report/report_menus.h"
#include "analysis/spec_disp.h"
#include "common/object_registry.h"
#include "common/widgets/graphic_button.h"
#include "main/config_windows.h"
#include "main/help_viewer.h"
#include "main/section_dialogs.h"
#include "panels/fixed/config_window.h"
#include "support/test_support.h"

#include <QAction>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <sstream>

namespace {

// Closes every modal window soon after it shows, as the user would with its close box.
class ModalCloser : public QObject {
public:
    std::vector<std::string> closed;

    ModalCloser()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                closed.push_back(modal->objectName().toStdString());
                modal->close();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

class WindowLeaks : public maintest::MainFixture {
protected:
    // What was registered after the id `since` and is still registered.
    static std::vector<std::string> stillRegistered(int32_t since)
    {
        std::vector<std::string> out;
        for (const auto& [id, name] : common::objectRegistry().ObjectList)
            if (id > since)
                out.push_back(name);
        return out;
    }
};

TEST_F(WindowLeaks, EveryWindowOpenedFromItsButtonOrMenuIsGoneAfterTheShutDown)
{
    mapCom1("/nonexistent/brimvalex-tty");
    const int32_t before = common::objectRegistry().ObjectIdCounter;
    master::Hooks().makeSpecDisplay = [](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
        return std::make_unique<analysis::SpecDisp>(m);
    };
    master::Hooks().makeCoeffDisplay = [](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
        return std::make_unique<analysis::FrmCoeffDisp>(m);
    };
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    master::MasterControl& w = create();
    auto configWindows = std::make_unique<master::ConfigWindows>(w);
    auto reports = std::make_unique<analysis::ReportMenus>(w);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ModalCloser closer;

    // Every window of the type table, from the Config button of the first slot of its kind.
    struct Kind {
        master::StageKind kind;
        int16_t types;
        QComboBox* list;
        common::GraphicButton* config;
    };
    const Kind kinds[] = {
        {master::StageKind::General, 17, w.cmbFilter[1], w.btnFilterConfig[1]},
        {master::StageKind::Broadband, 3, w.cmbBroadband[1], w.btnBroadbandConfig[1]},
        {master::StageKind::Equalizer, 4, w.cmbEq[1], w.btnEqConfig[1]},
    };
    std::size_t windows = 0;
    for (const Kind& k : kinds) {
        for (int16_t type = 0; type < k.types; ++type) {
            k.list->setCurrentIndex(type);
            ASSERT_EQ(k.list->currentIndex(), type);
            if (master::NewConfigWindow(k.kind, type))
                ++windows;
            QTest::mouseClick(k.config, Qt::LeftButton);
        }
    }
    EXPECT_EQ(closer.closed.size(), windows);

    // Both display windows, shown and hidden by their buttons.
    for (common::GraphicButton* toggle : {w.btnSpecAnalyzer, w.btnCoeffDisplay}) {
        ASSERT_TRUE(toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::mouseClick(toggle, Qt::LeftButton);
    }

    // The small dialogs, from their menus and the section buttons.
    const std::size_t beforeDialogs = closer.closed.size();
    for (QAction* entry : {w.mnuSave, w.mnuOpen, w.mnuViewDescription, w.mnuWorkingFolder, w.mnuMemorySelect[0],
                           w.mnuPrintReport})
        entry->trigger();
    for (common::GraphicButton* section : {w.btnLimiterConfig, w.btnIhpfConfig, w.btnOhpfConfig, w.btnAgcConfig})
        QTest::mouseClick(section, Qt::LeftButton);
    w.Form_KeyDown(Qt::Key_D, 4); // Alt+D: the objects window
    EXPECT_EQ(closer.closed.size() - beforeDialogs, 11u) << ::testing::PrintToString(closer.closed);
    w.mnuHelpContents->trigger();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<master::HelpViewer*>(top))
            top->close();

    // The shut-down, as the program ends.
    w.Form_Unload();
    reports.reset();
    configWindows.reset();
    services.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(stillRegistered(before), std::vector<std::string>{});
}

// An exit with a configuration window open beside a display window: the window closes and
// deletes itself on the way out, and the object log written at the end lists neither it nor its
// controls, nor the display window.
TEST_F(WindowLeaks, TheObjectLogAtExitListsNoClosedWindow)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::Hooks().makeSpecDisplay = [](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
        return std::make_unique<analysis::SpecDisp>(m);
    };
    master::MasterControl& w = create();
    auto configWindows = std::make_unique<master::ConfigWindows>(w);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    w.cmbFilter[1]->setCurrentIndex(16);  // limiter/compressor/expander
    const int32_t beforeWindow = common::objectRegistry().ObjectIdCounter;
    QTest::mouseClick(w.btnFilterConfig[1], Qt::LeftButton);
    panels::ConfigWindow* window = configWindows->ActiveConfigForm();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal()) << "beside a display window the window is modeless";
    const std::vector<std::string> opened = stillRegistered(beforeWindow);
    ASSERT_GT(opened.size(), 5u) << "the window and its own controls";
    EXPECT_EQ(opened.front(), "CtlLCE");
    bool displayShown = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        displayShown = displayShown || (qobject_cast<analysis::SpecDisp*>(top) && top->isVisible());
    EXPECT_TRUE(displayShown);

    std::optional<std::map<int32_t, std::string>> atLog;
    QObject::connect(&w, &master::MasterControl::unloadedAll, [&] { atLog = common::objectRegistry().ObjectList; });
    w.mnuExit->trigger();
    ASSERT_TRUE(atLog.has_value());
    for (const auto& [id, name] : *atLog)
        EXPECT_LE(id, beforeWindow) << name << " outlived the exit";
    std::string listed;
    for (const auto& [id, name] : *atLog)
        listed += name + "\r\n";
    const std::string log = testsupport::readFile(common::programDataDir() / "ObjectLog.txt");
    EXPECT_EQ(log.substr(0, log.find("-----")), listed);
    EXPECT_EQ(log.find("CtlLCE"), std::string::npos) << log;
    EXPECT_EQ(log.find("SpecDisp"), std::string::npos) << log;
    configWindows.reset();
}

} // namespace
