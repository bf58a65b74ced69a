// The printed pages of the analyser and the coefficient display, each printed from its Print
// button in the running program while the unit answers and once it has fallen silent: the note
// "No reply from the unit" sits in each graph of the page exactly when the unit is silent.
#include "main/main_fixture.h"
#include "main/stepped_clock_port.h"
#include "pdf_fixture.h"

#include "analysis/frm_coeff_disp.h"
#include "analysis/spec_disp.h"
#include "device/polls.h"
#include "main/config_windows.h"

#include <QCheckBox>

namespace {

class SilentUnitPages : public maintest::MainFixture {
protected:
    printtest::PdfOutput out;
    maintest::SteppedClockPort clock; // outlives the fixture's tear-down, which still talks through it
    std::unique_ptr<master::ConfigWindows> windows;
    analysis::SpecDisp* analyser = nullptr;
    analysis::FrmCoeffDisp* coef = nullptr;

    void TearDown() override
    {
        windows.reset();
        MainFixture::TearDown();
    }

    // The program on the simulated unit with both display windows.
    void startProgram()
    {
        attachUnit();
        master::Hooks().makeSpecDisplay = [this](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
            auto d = std::make_unique<analysis::SpecDisp>(m);
            analyser = d.get();
            return d;
        };
        master::Hooks().makeCoeffDisplay = [this](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
            auto d = std::make_unique<analysis::FrmCoeffDisp>(m);
            coef = d.get();
            return d;
        };
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
        shown.clear();
        settings::Model().SpecSettings.traceSelect = settings::tcBoth;
        analyser->chkYellowTrace->setChecked(true);
        analyser->chkBlueTrace->setChecked(true);
        settleTicks();
    }

    // The unit stops answering; each tick is 50 ms of the link's clock, which goes on from where
    // the real one stands.
    void fallSilent()
    {
        settleTicks(); // nothing left to send
        clock.step(device::Port().Clock() - clock.Clock());
        device::setPort(&clock);
        unit->injectFault(unitsim::silentForever());
        unitAnswers = false;
        ASSERT_TRUE(tickUntil(
            [&] {
                clock.step(5);
                return device::UnitSilent();
            },
            "the unit known silent"));
    }

    int notesOnThePage() const
    {
        const std::string note = "No reply from the unit";
        const std::string text = out.plainText();
        int count = 0;
        for (std::size_t at = text.find(note); at != std::string::npos; at = text.find(note, at + 1))
            ++count;
        return count;
    }
};

TEST_F(SilentUnitPages, NoteOnEveryGraphExactlyWhileTheUnitIsSilent)
{
    struct Case {
        const char* name;
        int16_t display; // the display mode that shows the window
        bool silent;
        int notes;       // one per graph of the page
    };
    const Case cases[] = {
        {"analyser, unit answering", 2, false, 0},
        {"coefficient display, unit answering", 1, false, 0},
        {"analyser, unit silent", 2, true, 2},
        {"coefficient display, unit silent", 1, true, 1},
    };
    startProgram();
    ASSERT_NE(analyser, nullptr);
    ASSERT_NE(coef, nullptr);
    ASSERT_EQ(device::Link().Connected, -1);
    int printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.silent && !device::UnitSilent())
            fallSilent();
        ASSERT_EQ(device::UnitSilent(), c.silent);
        windows->ShowDisplay(c.display);
        if (c.display == 2) {
            analyser->tmrSpecDisp_Timer();
            analyser->btnPrint_Click();
        } else {
            coef->tmrCoeffDisp_Timer();
            coef->btnPrint_Click();
        }
        windows->ShowDisplay(0);
        EXPECT_EQ(out.dialogs, ++printed);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        const std::string title = c.display == 2 ? "Spectrum Analyzer Data" : "# of Coefs Displayed:";
        EXPECT_NE(out.plainText().find(title), std::string::npos) << out.plainText();
        EXPECT_EQ(notesOnThePage(), c.notes) << out.plainText();
    }
}

} // namespace
