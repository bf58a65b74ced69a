// A box shows what is stored after every typed commit, also when the typed text leaves the stored
// value as it was (the slider at its end, or a text that rounds to the stored value), and the
// setup report prints the same.
#include "report/report_fixture.h"

#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "main/hpf_setup.h"

#include <QTest>

#include <functional>
#include <string>

namespace reporttest {
namespace {

class BoxTable : public ReportFixture {
protected:
    // Types text into the box, which has the focus, and commits it with Enter.
    static void typeAndEnter(common::NumericBox* box, const char* text)
    {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static bool has(const std::string& text, const std::string& line)
    {
        return text.find("\r\n" + line + "\r\n") != std::string::npos ||
               text.find(" " + line + "\r\n") != std::string::npos;
    }
};

TEST_F(BoxTable, MainWindowLevels)
{
    struct Case {
        int16_t position;  // stored: (dB * 2) + 192
        const char* typed;
        const char* shown;
    };
    // At either end of the slider, or where the typed level rounds to (ties to even) the
    // position already stored: the slider does not move.
    const Case cases[] = {{255, "40", "+31.5"}, {96, "-60", "-48.0"}, {192, "0.2", "0"}, {172, "-10.2", "-10.0"}};
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.LevelControlMode = 0;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m.InputLevelPos[0] = c.position;
        showModel();
        typeAndEnter(window->txtGain[0], c.typed);
        EXPECT_EQ(window->txtGain[0]->text().toStdString(), c.shown);
        EXPECT_EQ(m.InputLevelPos[0], c.position);
        const std::string text = report();
        EXPECT_NE(text.find(std::string("Left: ") + c.shown + " dB\r\n"), std::string::npos) << text;
    }
}

TEST_F(BoxTable, LimiterCompressorExpander)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
        std::function<int16_t()> stored;
        const char* reported;
    };
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.StageType[1] = settings::ftCompressorExpander;
    m.StageActive[1] = 1;
    m.LceLimitThresh[1] = -10;
    m.LceCompThresh[1] = -40;
    m.LceAttack[1] = 3;
    m.LceRelease[1] = 100;
    showModel();
    // In this order: the limit is raised before the compression threshold may follow it up.
    const Case cases[] = {
        {"txtAttack", "2.6", "3", [&] { return m.LceAttack[1]; }, "Attack Time: 3 ms"},
        {"txtRelease", "99.6", "100", [&] { return m.LceRelease[1]; }, "Release Time 100 ms"},
        {"txtLimitThresh", "-.6", "-1", [&] { return m.LceLimitThresh[1]; }, "Limit Threshold: -1 dB"},
        {"txtCompThresh", "-9.", "-9", [&] { return m.LceCompThresh[1]; }, "Compression Threshold: -9 dB"},
    };
    whileOpen(window->btnFilterConfig[1], [&](panels::ConfigWindow& w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.box);
            auto* box = w.findChild<common::NumericBox*>(c.box);
            ASSERT_NE(box, nullptr);
            typeAndEnter(box, c.typed);
            EXPECT_EQ(box->text().toStdString(), c.shown);
            EXPECT_EQ(std::to_string(c.stored()), c.shown);
        }
    });
    const std::string text = report();
    for (const Case& c : cases)
        EXPECT_TRUE(has(text, c.reported)) << c.reported << "\n" << text;
}

// A drag leaves the slider at 241, which stores 240; typing 241 then moves nothing.
TEST_F(BoxTable, HighPassCutoff)
{
    startWithWindows(false);
    settings::Model().InputHpfCutoff = 240;
    master::IHPFSetup d;
    d.Load();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.sldrCutoff->setPosition(241);
    ASSERT_EQ(d.sldrCutoff->Position(), 241);
    ASSERT_EQ(settings::Model().InputHpfCutoff, 240);
    typeAndEnter(d.txtCutoff, "241");
    EXPECT_EQ(d.txtCutoff->text().toStdString(), " 240");  // a blank in the sign's place
    EXPECT_EQ(settings::Model().InputHpfCutoff, 240);
    d.close();
}

} // namespace
} // namespace reporttest
