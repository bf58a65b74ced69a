// The printed pages of the analyser and the coefficient display, each printed from its Print
// button and inside the report in the running program while the unit answers, once the link is
// closed and once the unit has fallen silent, each time after the display read its data: a note
// sits in each graph of the page exactly when its data was read earlier, and says why: "No reply
// from the unit" of a silent unit, "Not connected: data read earlier" without a link.
#include "main/display_windows.h"
#include "main/main_fixture.h"
#include "main/stepped_clock_port.h"
#include "pdf_fixture.h"
#include "recording_surface.h"

#include "analysis/frm_coeff_disp.h"
#include "analysis/report/program_report_print.h"
#include "analysis/spec_disp.h"
#include "device/polls.h"
#include "main/config_windows.h"

#include <QCheckBox>

#include <algorithm>

namespace {

const char* const NoReply = "No reply from the unit";
const char* const NotConnected = "Not connected: data read earlier";
const char* const Notes[] = {NoReply, NotConnected};

class SilentUnitPages : public maintest::DisplayWindowsFixture {
protected:
    printtest::PdfOutput out;
    maintest::SteppedClockPort clock; // outlives the fixture's tear-down, which still talks through it

    // The program on the simulated unit with both display windows.
    void startProgram()
    {
        attachUnit();
        startWithDisplays();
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

    // Ticks until the display shown holds the unit's data of what it shows.
    void readWhileShown(int16_t display)
    {
        tickUntil(
            [&] {
                if (display == 2) {
                    const analysis::SpectrumPageView view = analyser->PageView();
                    return view.trace1Drawn && view.trace2Drawn;
                }
                return coef->PageView().drawn;
            },
            "the display's data read");
    }

    // Either note, each time it stands on the printed document, in its order.
    std::vector<std::string> notesOnThePage() const
    {
        const std::string text = out.plainText();
        std::vector<std::pair<std::size_t, std::string>> found;
        for (const char* note : Notes)
            for (std::size_t at = text.find(note); at != std::string::npos; at = text.find(note, at + 1))
                found.emplace_back(at, note);
        std::sort(found.begin(), found.end());
        std::vector<std::string> notes;
        for (const auto& [at, note] : found)
            notes.push_back(note);
        return notes;
    }

    // The page as the report prints it in place of its token; the notes on it.
    std::vector<std::string> notesInTheReport(int16_t display)
    {
        printtest::RecordingSurface surface;
        analysis::ProgramReportGraphs graphs(*window);
        EXPECT_TRUE(display == 2 ? graphs.Analyser(surface, 1) : graphs.Coefficients(surface));
        const std::vector<printtest::PrintOp> texts = surface.texts();
        const std::string title = display == 2 ? "Averager Mode:" : "# of Coefs Displayed: ";
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&](const printtest::PrintOp& t) { return t.text.rfind(title, 0) == 0; }))
            << "the page printed";
        std::vector<std::string> notes;
        for (const printtest::PrintOp& t : texts)
            if (std::find(std::begin(Notes), std::end(Notes), t.text) != std::end(Notes))
                notes.push_back(t.text);
        return notes;
    }
};

TEST_F(SilentUnitPages, NoteOnEveryGraphSaysWhyExactlyWhileSilentOrOffline)
{
    enum class LinkNow { Answering, Offline, Silent };
    struct Case {
        const char* name;
        int16_t display; // the display mode that shows the window
        bool inReport;   // printed in the report, not from the window's Print button
        LinkNow link;
        int notes;       // one per graph of the page
        const char* note; // what each says
    };
    // Answering, then offline from an answering unit, then connected again and silent.
    const Case cases[] = {
        {"analyser, unit answering", 2, false, LinkNow::Answering, 0, nullptr},
        {"coefficient display, unit answering", 1, false, LinkNow::Answering, 0, nullptr},
        {"analyser in the report, unit answering", 2, true, LinkNow::Answering, 0, nullptr},
        {"coefficient display in the report, unit answering", 1, true, LinkNow::Answering, 0, nullptr},
        {"analyser, offline", 2, false, LinkNow::Offline, 2, NotConnected},
        {"coefficient display, offline", 1, false, LinkNow::Offline, 1, NotConnected},
        {"analyser in the report, offline", 2, true, LinkNow::Offline, 2, NotConnected},
        {"coefficient display in the report, offline", 1, true, LinkNow::Offline, 1, NotConnected},
        {"analyser, unit silent", 2, false, LinkNow::Silent, 2, NoReply},
        {"coefficient display, unit silent", 1, false, LinkNow::Silent, 1, NoReply},
        {"analyser in the report, unit silent", 2, true, LinkNow::Silent, 2, NoReply},
        {"coefficient display in the report, unit silent", 1, true, LinkNow::Silent, 1, NoReply},
    };
    startProgram();
    ASSERT_NE(analyser, nullptr);
    ASSERT_NE(coef, nullptr);
    ASSERT_EQ(device::Link().Connected, -1);
    int printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display has read its data from the unit before the link went.
        windows->ShowDisplay(c.display);
        if (device::Link().Connected && !device::UnitSilent())
            readWhileShown(c.display);
        if (c.link == LinkNow::Offline && device::Link().Connected) {
            window->mnuDisconnect->trigger();
            ASSERT_EQ(device::Link().Connected, 0);
        }
        // Connected again, both displays read their data before the unit falls silent.
        if (c.link == LinkNow::Silent && !device::Link().Connected) {
            window->mnuConnect->trigger();
            ASSERT_NE(device::Link().Connected, 0);
            for (int16_t display : {1, 2}) {
                windows->ShowDisplay(display);
                readWhileShown(display);
            }
            windows->ShowDisplay(c.display);
        }
        if (c.link == LinkNow::Silent && !device::UnitSilent())
            fallSilent();
        ASSERT_EQ(device::UnitSilent(), c.link == LinkNow::Silent);
        ASSERT_EQ(device::Link().Connected != 0, c.link != LinkNow::Offline);
        if (c.display == 2)
            analyser->tmrSpecDisp_Timer();
        else
            coef->tmrCoeffDisp_Timer();
        const std::vector<std::string> expected(c.notes, c.note ? c.note : "");
        if (c.inReport) {
            EXPECT_EQ(notesInTheReport(c.display), expected);
            windows->ShowDisplay(0);
            continue;
        }
        if (c.display == 2)
            analyser->btnPrint_Click();
        else
            coef->btnPrint_Click();
        windows->ShowDisplay(0);
        EXPECT_EQ(out.dialogs, ++printed);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
        const std::string title = c.display == 2 ? "Spectrum Analyzer Data" : "# of Coefs Displayed:";
        EXPECT_NE(out.plainText().find(title), std::string::npos) << out.plainText();
        EXPECT_EQ(notesOnThePage(), expected) << out.plainText();
    }
}

} // namespace
