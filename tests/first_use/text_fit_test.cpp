// Every text of every window can be read whole at the window's real font: the main window in
// each input mode with the channels swapped, every configuration window the type table opens,
// the firmware update, objects and splash windows. Screenshots go into the build tree.
#include "main/main_fixture.h"

#include "common/widgets/frm_debug.h"
#include "device/window/frm_firmware_upload.h"
#include "main/config_windows.h"
#include "main/frm_splash.h"
#include "support/test_support.h"
#include "support/text_fit.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <set>

namespace {

using master::StageKind;

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += "\n  " + l;
    return all;
}

QString screenshotDir()
{
    const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    return dir;
}

void expectTextsFit(QWidget& window, const QString& shotName)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.grab().save(screenshotDir() + "/" + shotName + ".png"));
    const auto problems = testsupport::textFitProblems(&window);
    EXPECT_TRUE(problems.empty()) << shotName.toStdString() << ":" << joined(problems);
}

class TextFit : public maintest::MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        QApplication::setStyle("Fusion"); // as the program
    }
};

TEST_F(TextFit, MainWindowInEveryInputModeWithTheChannelsSwapped)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    struct Case {
        int16_t mode;
        const char* name;
    };
    const Case cases[] = {
        {settings::cmMono, "Mono"},
        {settings::cmStereoLinked, "StereoLinked"},
        {settings::cmStereoIndependent, "StereoIndependent"},
    };
    for (const Case& c : cases) {
        settings::ConfigModel& m = settings::Model();
        m.ChannelConfig = c.mode;
        m.ChannelSwap = 1;
        m.NumFilters = 6;
        config::ConfigureDevice(true);
        w.tmrIcon_Timer();
        expectTextsFit(w, QString("MasterControl_") + c.name + "_Swap");
    }
}

TEST_F(TextFit, LinkStatusTextInEveryState)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    // The longest texts the status box takes: the fastest rate and a closed port.
    for (int16_t baud : {int16_t{4}, int16_t{0}}) {
        settings::Model().BaudIndex = baud;
        for (const char* tag : {"1", "2"}) {
            w.setIconTag(tag);
            w.tmrIcon_Timer();
            const auto problems = testsupport::textFitProblems(&w);
            EXPECT_TRUE(problems.empty()) << "baud " << baud << " tag " << tag << ":" << joined(problems);
        }
    }
}

TEST_F(TextFit, EveryConfigurationWindowOfTheTypeTable)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    master::ConfigWindows windows(w);
    struct Kind {
        StageKind kind;
        int16_t types;
    };
    const Kind kinds[] = {{StageKind::General, 17}, {StageKind::Equalizer, 4}, {StageKind::Broadband, 3}};
    std::set<QString> seen;
    for (const Kind& k : kinds) {
        for (int16_t type = 0; type < k.types; ++type) {
            std::unique_ptr<panels::ConfigWindow> made = master::NewConfigWindow(k.kind, type);
            if (!made || !seen.insert(made->objectName()).second)
                continue;
            QPointer<panels::ConfigWindow> window = made.release(); // a shown window deletes itself after its unload
            window->Load();
            expectTextsFit(*window, "panel_" + window->objectName() + "_texts");
            window->Unload();
            QTRY_VERIFY(window.isNull());
        }
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(TextFit, FirmwareUpdateObjectsAndSplashWindows)
{
    device::FrmFirmwareUpload firmware(1);
    expectTextsFit(firmware, "FrmFirmwareUpload");
    common::FrmDebug objects;
    expectTextsFit(objects, "FrmDebug");
    master::FrmSplash splash;
    expectTextsFit(splash, "FrmSplash");
}

// The checker itself finds a cut text and two texts on top of each other.
TEST(TextFitChecker, FindsACutTextAndAnOverlap)
{
    QWidget window;
    window.resize(300, 100);
    auto* cut = new QLabel("A caption far too long for its label", &window);
    cut->setObjectName("cut");
    cut->setGeometry(0, 0, 40, 20);
    auto* first = new QLabel("First", &window);
    first->setObjectName("first");
    first->setGeometry(0, 40, 100, 20);
    auto* second = new QLabel("Second", &window);
    second->setObjectName("second");
    second->setGeometry(10, 45, 100, 20);
    const auto problems = testsupport::textFitProblems(&window);
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_NE(problems[0].find("cut"), std::string::npos);
    EXPECT_NE(problems[1].find("overlaps"), std::string::npos);
    second->move(10, 70);
    cut->resize(300, 20);
    EXPECT_TRUE(testsupport::textFitProblems(&window).empty());
}

} // namespace
