// The coefficient display on its own: its load and Initialize, the filter, span and zoom lists,
// DisplayFilter, the marker by typed number and time, mouse and Find Peak, its readouts, and what
// the graph shows.
#include "coefdisp/coef_fixture.h"

#include "analysis/spectrum_plot.h"
#include "common/widgets/control_support.h"
#include "device/link_state.h"
#include "printing/print_fixture.h"
#include "printing/recording_surface.h"
#include "panels/fixed/master_state.h"
#include "support/alt_keys.h"
#include "support/event_wait.h"
#include "support/wheel.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

using coeftest::CoefDisplayTest;

// The mouse helpers place clicks in coefficient units, and the marker checks compare both the
// stored view and the two readout boxes.
class CoefWindowTest : public CoefDisplayTest {
protected:
    // A left-button press, move (button held) or release at x coefficients from the graph's left.
    void mouseAt(QEvent::Type type, double x, Qt::MouseButton button = Qt::LeftButton)
    {
        analysis::CoefGraph* g = coef->pbxCoef;
        // x coefficients become pixels by scaling with the graph's width over the coefficients
        // shown; y is mid-height, where no value matters.
        const QPointF at(x * g->width() / g->state().shown, g->height() / 2.0);
        // A release carries no held buttons; a move reports no changing button but keeps the
        // button held, as a drag would.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, g->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(g, &event);
    }

    // The span list entry showing count coefficients.
    void showSpan(int count)
    {
        // Only spans present in the current list can be chosen; a failed ASSERT leaves this
        // helper, but the calling test goes on.
        const int i = coef->cmbNumCoeffs->findText(QString::number(count));
        ASSERT_GE(i, 0) << count;
        coef->cmbNumCoeffs->setCurrentIndex(i);
    }

    void expectMarker(int start, int offset, const std::string& where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(coef->GetGraphStartCoef(), start);
        EXPECT_EQ(coef->GetMarkerOffset(), offset);
        EXPECT_EQ(coef->txtMarkerCoef->text(), QString::number(start + offset));
        // The time readout is checked at 24000 per second, the rate these tests run at: 1024 taps
        // are 42.667 ms.
        EXPECT_EQ(coef->txtMarkerTime->text().toStdString(), analysis::FormatCoefTime(start + offset, 24000));
    }
};

TEST_F(CoefWindowTest, LoadShowsTheFirstFilterWithTheMarkerOn)
{
    // The stored stage index is set to 1 first, to show that loading resets it to 0 along with the
    // list choice.
    master::State().CoefDisplayFilter = 1;
    analysis::FrmCoeffDisp& w = makeWindow();
    EXPECT_EQ(w.windowTitle(), "Coefficient Display");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(master::State().CoefDisplayFilter, 0);
    EXPECT_EQ(items(w.cmbFilter), QStringList({"Filter 1", "Filter 2"}));
    EXPECT_EQ(w.cmbFilter->currentIndex(), 0);
    EXPECT_EQ(items(w.cmbNumCoeffs), QStringList({"32", "64", "128", "256", "512", "1024"}));
    EXPECT_EQ(w.cmbNumCoeffs->currentIndex(), 5);
    EXPECT_EQ(items(w.cmbZoom), QStringList({"1x", "2x", "5x", "10x", "20x", "50x", "100x", "200x"}));
    EXPECT_EQ(w.cmbZoom->currentIndex(), 0);
    EXPECT_EQ(w.lblAxis[0]->text(), "+1.000");
    EXPECT_EQ(w.lblAxis[1]->text(), "0");
    EXPECT_EQ(w.lblAxis[2]->text(), "-1.000");
    EXPECT_EQ(w.lblTimeSpan[0]->text(), "0.000 msec");
    // 1024 / 24000 s = 42.667 ms, the right edge of the whole default filter.
    EXPECT_EQ(w.lblTimeSpan[1]->text(), "42.667 msec");
    EXPECT_EQ(w.btnMarker->Value(), 1);
    EXPECT_TRUE(w.btnFindPeak->isEnabled());
    EXPECT_TRUE(w.optFindPeak[0]->isChecked());
    EXPECT_TRUE(w.chkGrid->isChecked());
    expectMarker(0, 0, "after load");
    // An empty value means nothing has been marked as read from the unit.
    EXPECT_EQ(w.lblMarkerValue->text(), "") << "nothing read from the unit";
    EXPECT_EQ(w.tmrCoeffDisp.interval(), 100);
    // The 100 ms timer is set up at load but only starts when the window is activated.
    EXPECT_FALSE(w.tmrCoeffDisp.isActive());
    EXPECT_EQ(w.GetCurrentPictureBox(), w.pbxCoef);
}

TEST_F(CoefWindowTest, InitializeRebuildsTheListsAndClearsTheBuffer)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    w.cmbZoom->setCurrentIndex(4);
    typeAndEnter(w.txtMarkerCoef, "700");
    // The sizes are listed by stage index. The third size, 0, sits at stage index 2, the gap
    // before the Right filters, so no entry reads it.
    configure(settings::cmStereoIndependent, 2, {6144, 20, 0, 976, 1024});
    setBuffer([](int i) { return i + 1; });
    w.Initialize();
    EXPECT_EQ(items(w.cmbFilter), QStringList({"Left Filter 1", "Left Filter 2", "Right Filter 1", "Right Filter 2"}));
    EXPECT_EQ(w.cmbFilter->currentIndex(), 0);
    EXPECT_EQ(master::State().CoefDisplayFilter, 0);
    EXPECT_EQ(items(w.cmbNumCoeffs).back(), "6144");
    // Stage index 0 has 6144 taps, so its list ends at index 10 and the whole filter is shown.
    EXPECT_EQ(w.cmbNumCoeffs->currentIndex(), 10);
    // The zoom stays; the start goes back to 0 and the view centres on the marker's coefficient.
    EXPECT_EQ(w.cmbZoom->currentIndex(), 4);
    EXPECT_EQ(w.lblAxis[0]->text(), "+0.050");
    // With all 6144 shown the start is 0, and the typed coefficient 700 becomes the offset itself.
    expectMarker(0, 700, "whole filter shown");
    EXPECT_EQ(device::Status().CoefBuffer[0], 0);
    EXPECT_EQ(device::Status().CoefBuffer[8191], 0);
}

TEST_F(CoefWindowTest, FilterChoiceAndDisplayFilter)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    configure(settings::cmStereoIndependent, 2, {1024, 976, 0, 20, 6144});
    w.Initialize();
    struct Case {
        const char* what;
        std::function<void()> act;
        int index;
        int16_t displayFilter;
        bool cleared;
        QString lastSpan;
    };
    // The sizes by stage index: Right Filter 1 is index 3 with 20 taps, and stage 5 is index 4
    // with 6144 taps. A repeated stage, or one not in use, keeps the choice and does not clear the
    // buffer.
    const Case cases[] = {
        {"third entry chosen", [&] { w.cmbFilter->setCurrentIndex(2); }, 2, 3, true, "20"},
        {"stage 5", [&] { w.DisplayFilter(5); }, 3, 4, true, "6144"},
        {"stage 5 again", [&] { w.DisplayFilter(5); }, 3, 4, false, "6144"},
        {"stage 3 is not in use", [&] { w.DisplayFilter(3); }, 3, 4, false, "6144"},
        {"stage 6 is not in use", [&] { w.DisplayFilter(6); }, 3, 4, false, "6144"},
        {"stage 2", [&] { w.DisplayFilter(2); }, 1, 1, true, "976"},
        {"stage 0", [&] { w.DisplayFilter(0); }, 1, 1, false, "976"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 77 is put in before each step, so a cleared buffer shows as 0 and an untouched one keeps
        // 77.
        device::Status().CoefBuffer[5] = 77;
        c.act();
        EXPECT_EQ(w.cmbFilter->currentIndex(), c.index);
        EXPECT_EQ(master::State().CoefDisplayFilter, c.displayFilter);
        EXPECT_EQ(device::Status().CoefBuffer[5], c.cleared ? 0 : 77);
        EXPECT_EQ(items(w.cmbNumCoeffs).back(), c.lastSpan);
        // Every step leaves the span list on its last entry, whether or not the stage changed.
        EXPECT_EQ(w.cmbNumCoeffs->currentIndex(), w.cmbNumCoeffs->count() - 1);
    }

    configure(settings::cmMono, 2, {1024, 1024});
    w.Initialize();
    device::Status().CoefBuffer[5] = 77;
    // Mono with 2 filters has no stage 5, so the call changes nothing and clears nothing.
    w.DisplayFilter(5);
    EXPECT_EQ(w.cmbFilter->currentIndex(), 0);
    EXPECT_EQ(master::State().CoefDisplayFilter, 0);
    EXPECT_EQ(device::Status().CoefBuffer[5], 77);
}

TEST_F(CoefWindowTest, StageChangeKeepsTheMarkersCoefficientAsFarAsTheStageAllows)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    configure(settings::cmMono, 3, {4096, 256, 2048});
    w.Initialize();
    showSpan(512);
    // With 512 shown, 1500 is centred: the start is 1500 - 256 = 1244 and the offset 256.
    typeAndEnter(w.txtMarkerCoef, "1500");
    expectMarker(1244, 256, "4096 taps, 512 shown");
    w.cmbFilter->setCurrentIndex(2);
    // The new stage's list selects all 2048 taps, so coefficient 1500 stays at start 0.
    expectMarker(0, 1500, "2048 taps, all shown");
    w.cmbFilter->setCurrentIndex(1);
    // 256 taps cannot reach 1500, so the marker goes to the last tap, 255.
    expectMarker(0, 255, "256 taps: the last one");
}

// Alt with a letter belongs to the main window's menus: the marker boxes do not type it and the
// lists pick nothing.
TEST_F(CoefWindowTest, AltKeysTypeNothing)
{
    testsupport::expectAltKeysChangeNothing(makeWindow());
}

TEST_F(CoefWindowTest, TypedNumberAndTime)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    showSpan(256);
    struct Case {
        const char* what;
        common::NumericBox* box;
        const char* text;
        int start, offset;
        const char* leftSpan;
    };
    // 1 ms at 24000 per second is coefficient 24. 20.0208 ms gives 480.4992, which rounds to 480,
    // centred as 352 + 128; 352 / 24000 s is 14.667 ms. Text that does not parse, or that passes
    // 16 bits (40000, or 2000 ms = 48000), leaves the marker where it was. Numbers past the filter
    // or below 0 are limited to 1023 or 0.
    const Case cases[] = {
        {"coefficient 1000", w.txtMarkerCoef, "1000", 768, 232, "32.000 msec"},
        {"coefficient 10", w.txtMarkerCoef, "10", 0, 10, "0.000 msec"},
        {"time of coefficient 24", w.txtMarkerTime, "1", 0, 24, "0.000 msec"},
        {"time rounded to the nearest coefficient", w.txtMarkerTime, "20.0208", 352, 128, "14.667 msec"},
        {"letters", w.txtMarkerCoef, "abc", 352, 128, "14.667 msec"},
        {"letters in the time", w.txtMarkerTime, "x1", 352, 128, "14.667 msec"},
        {"not a number", w.txtMarkerTime, "nan", 352, 128, "14.667 msec"},
        {"infinite", w.txtMarkerCoef, "inf", 352, 128, "14.667 msec"},
        {"beyond 16 bits", w.txtMarkerCoef, "40000", 352, 128, "14.667 msec"},
        {"time beyond 16 bits", w.txtMarkerTime, "2000", 352, 128, "14.667 msec"},
        {"beyond the filter", w.txtMarkerCoef, "5000", 768, 255, "32.000 msec"},
        {"negative", w.txtMarkerCoef, "-5", 0, 0, "0.000 msec"},
    };
    for (const Case& c : cases) {
        typeAndEnter(c.box, c.text);
        expectMarker(c.start, c.offset, c.what);
        EXPECT_EQ(w.lblTimeSpan[0]->text(), c.leftSpan) << c.what;
    }
    // After the last case the view starts at 0, so the right edge is 256 / 24000 s = 10.667 ms.
    EXPECT_EQ(w.lblTimeSpan[1]->text(), "10.667 msec");
}

TEST_F(CoefWindowTest, MarkerValueReadsTheBufferAtTheRedraw)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    struct Case {
        int32_t raw;
        const char* text;
    };
    // 419430 / 8388608 is just under 0.05, which prints "0.0500"; -41 is a tiny negative that
    // prints with no minus sign.
    const Case cases[] = {{8388607, "1.0000"}, {-8388608, "-1.0000"}, {0, "0.0000"}, {419430, "0.0500"}, {-41, "0.0000"}};
    typeAndEnter(w.txtMarkerCoef, "300");
    // Marking the buffer as read lets the value show; each new raw value only reaches the label at
    // the next redraw.
    markBufferRead();
    for (const Case& c : cases) {
        device::Status().CoefBuffer[300] = c.raw;
        w.RedrawGraph();
        EXPECT_EQ(w.lblMarkerValue->text(), c.text) << c.raw;
    }
}

// Offline the taps are drawn and read out only as they were read: from the stage shown, at the
// present bandwidth. The graph and the printed page say why they are missing.
TEST_F(CoefWindowTest, OfflineTheTapsAreShownOnlyAsReadFromTheStageAndBandwidth)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    // The whole buffer is 0.25, with 0.5 only at coefficient 500, so the marker at 300 reads 0.25.
    typeAndEnter(w.txtMarkerCoef, "300");  // 300 / 24000 s = 12.5 ms
    setBuffer([](int i) { return i == 500 ? 4194304 : 2097152; });  // 0.25, 0.5 at coefficient 500
    const int16_t bw = settings::Model().BandwidthIndex;
    struct Case {
        const char* name;
        std::optional<device::ReadOrigin> read;
        bool drawn;
        std::string note;
        const char* value;
    };
    // ReadOrigin holds the stage read (1, the first filter) and the bandwidth index. A mismatch in
    // either, or no read at all, hides both the trace and the value.
    const Case cases[] = {
        {"read as shown", device::ReadOrigin{1, bw}, true, "Not connected: data read earlier", "0.2500"},
        {"never read", std::nullopt, false, "Not connected: no coefficients read from the unit", ""},
        {"read at another bandwidth", device::ReadOrigin{1, static_cast<int16_t>(bw + 1)}, false,
         "Not connected: coefficients read at another bandwidth, not shown", ""},
        {"read from Filter 2", device::ReadOrigin{2, bw}, false,
         "Not connected: coefficients read from another filter, not shown", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device::Status().CoefRead = c.read;
        w.RedrawGraph();
        const analysis::CoefGraph::State& graph = w.pbxCoef->state();
        EXPECT_EQ(graph.trace, c.drawn);
        EXPECT_EQ(graph.note, c.note);
        EXPECT_EQ(w.lblMarkerValue->text().toStdString(), c.value);
        // Find Peak in all finds no tap in taps not drawn: coefficient 0.
        w.optFindPeak[1]->click();
        w.btnFindPeak->Click();
        EXPECT_EQ(w.GetGraphStartCoef() + w.GetMarkerOffset(), c.drawn ? 500 : 0);
        // Typing 300 again puts the marker back after Find Peak, so the printed readout below
        // always names coefficient 300.
        typeAndEnter(w.txtMarkerCoef, "300");

        analysis::CoefficientPageView page = w.PageView();
        page.visible = true;  // as if shown
        EXPECT_EQ(page.drawn, c.drawn);
        EXPECT_EQ(page.note, c.note);
        printtest::RecordingSurface printer;
        ASSERT_TRUE(analysis::PrintCoefficientDisplay(printer, printtest::sampleContext(), page, false));
        // The page's value appears only when the taps are drawn; the time and coefficient number
        // are always printed.
        const std::string readout = std::string("Time: 12.500 msec  (Coeff # 300)") + (c.drawn ? "  Value: 0.2500" : "");
        EXPECT_NE(printer.find(readout), nullptr) << readout;
        EXPECT_NE(printer.find(c.note), nullptr);
        // 14 lines of frame and grid and the marker, then the step curve of 1024 taps.
        if (c.drawn)
            EXPECT_GT(printer.lines().size(), 15u + 1024u);
        else
            EXPECT_EQ(printer.lines().size(), 15u);
    }
}

TEST_F(CoefWindowTest, FindPeakInTheViewAndInAll)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    showSpan(256);
    // -0.5 at 10 and +0.5 at 20 tie inside the first 256, and 6000000 / 8388608 = 0.7153 at 600 is
    // the largest of all.
    setBuffer([](int i) { return i == 10 ? -4194304 : i == 20 ? 4194304 : i == 600 ? 6000000 : 0; });
    w.RedrawGraph();
    w.btnFindPeak->Click();
    expectMarker(0, 10, "in the view: the first of equal magnitudes");
    w.optFindPeak[1]->click();
    w.btnFindPeak->Click();
    // Coefficient 600 is centred in the 256 shown: start 472, offset 128.
    expectMarker(472, 128, "in all");
    EXPECT_EQ(w.lblMarkerValue->text(), "0.7153");
    // A view of zeros sends the marker to coefficient 0.
    w.optFindPeak[0]->click();
    typeAndEnter(w.txtMarkerCoef, "1000");
    // Coefficient 1000 puts the view on 768 to 1023, all zeros, so the marker goes to coefficient
    // 0.
    w.btnFindPeak->Click();
    expectMarker(0, 0, "a view of zeros");
}

TEST_F(CoefWindowTest, MouseMovesTheMarkerAndDragsTheView)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    w.resize(w.minimumSize());
    showSpan(256);
    typeAndEnter(w.txtMarkerCoef, "228");
    // 228 is centred as 100 + 128.
    expectMarker(100, 128, "start");
    setBuffer([](int i) { return i * 1000; });

    // 40.4 rounds to offset 40 and the view stays put.
    mouseAt(QEvent::MouseButtonPress, 40.4);
    expectMarker(100, 40, "press");
    // Only the left button moves the marker.
    mouseAt(QEvent::MouseButtonPress, 60, Qt::RightButton);
    expectMarker(100, 40, "right button");
    mouseAt(QEvent::MouseMove, 255 + 10.4);
    expectMarker(110, 255, "dragged 10.4 past the right edge");
    // The start is 110, and 110 / 24000 s = 4.583 ms; the value is read from coefficient 110 + 255
    // = 365.
    EXPECT_EQ(w.lblTimeSpan[0]->text(), "4.583 msec");
    EXPECT_EQ(w.lblMarkerValue->text().toStdString(), analysis::FormatMarkerValue(365 * 1000 / 8388608.0f));
    EXPECT_EQ(w.pbxCoef->state().graphStartCoef, 110);
    // -2.6 rounds to 3 past the left edge, so the start goes from 110 to 107.
    mouseAt(QEvent::MouseMove, -2.6);
    expectMarker(107, 0, "dragged past the left edge");
    // The release also places the marker.
    mouseAt(QEvent::MouseButtonRelease, 30);
    expectMarker(107, 30, "released");

    // Marker off: the mouse does nothing, the readouts go and the line with the next redraw.
    w.btnMarker->Click();
    EXPECT_EQ(w.btnMarker->Value(), 0);
    EXPECT_FALSE(w.btnFindPeak->isEnabled());
    EXPECT_TRUE(w.txtMarkerTime->isHidden());
    EXPECT_TRUE(w.lblMarkerValue->isHidden());
    EXPECT_FALSE(w.cmbZoom->isHidden());
    // With the marker off a press leaves the offset at 30.
    mouseAt(QEvent::MouseButtonPress, 200);
    EXPECT_EQ(w.GetMarkerOffset(), 30);
    w.RedrawGraph();
    EXPECT_FALSE(w.pbxCoef->state().marker);
    w.btnMarker->Click();
    EXPECT_FALSE(w.txtMarkerTime->isHidden());

    // The whole filter shown: only the marker moves.
    showSpan(1024);
    // When all 1024 taps are shown the view cannot scroll, so the marker stops at the last tap.
    mouseAt(QEvent::MouseButtonPress, 1023 + 10.4);
    expectMarker(0, 1023, "whole filter, past the right edge");
}

TEST_F(CoefWindowTest, GraphShowsTheTapsAtTheZoomWithGridAndMarker)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    w.resize(w.minimumSize());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    showSpan(256);
    device::Link().Connected = -1; // the taps as an answering unit sent them: drawn bright
    // Coefficients 0..127 at +0.04, 128.. at -0.04.
    setBuffer([](int i) { return i < 128 ? 335544 : -335544; });
    typeAndEnter(w.txtMarkerCoef, "64");
    struct Case {
        int zoom;
        bool grid;
        double topY, bottomY; // y of the two halves, as a fraction of the height
    };
    const Case cases[] = {{0, true, 0.48, 0.52}, {4, false, 0.1, 0.9}, {4, true, 0.1, 0.9}};
    const QColor yellow = common::toQColor(analysis::CoefTraceColour);
    const QColor grey = common::toQColor(analysis::GridColour);
    const QColor red = common::toQColor(analysis::MarkerColour);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " grid " << c.grid);
        w.cmbZoom->setCurrentIndex(c.zoom);
        w.chkGrid->setChecked(c.grid);
        w.RedrawGraph();
        const QImage image = w.pbxCoef->grab().toImage();
        auto pixel = [&](double x, double fy) {
            // Coefficient x maps to pixel columns over the 256 shown, held inside the image.
            const int px = std::min(static_cast<int>(x * image.width() / 256.0), image.width() - 1);
            return image.pixelColor(px, std::min(static_cast<int>(std::lround(fy * image.height())), image.height() - 1));
        };
        // One pixel above and below the expected row is also accepted, since the rounding to rows
        // may differ by one.
        auto columnHas = [&](double x, const QColor& colour, double fy) {
            for (int dy = -1; dy <= 1; ++dy)
                if (pixel(x, fy + dy / static_cast<double>(image.height())) == colour)
                    return true;
            return false;
        };
        EXPECT_TRUE(columnHas(30, yellow, c.topY));
        EXPECT_TRUE(columnHas(200, yellow, c.bottomY));
        EXPECT_FALSE(columnHas(30, yellow, c.bottomY));
        // Marker coefficient 64 is in view from start 0, since centring it would start below 0;
        // the red line is tested at a quarter of the height, away from the trace.
        EXPECT_EQ(pixel(64, 0.25), red);
        // The middle line of the grid (value 0) away from trace and marker.
        bool gridSeen = false;
        // Columns 140 to 179 lie past the trace's jump at 128 and away from the marker at 64.
        for (int x = 140; x < 180; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                gridSeen = gridSeen || pixel(x, 0.5 + dy / static_cast<double>(image.height())) == grey;
        EXPECT_EQ(gridSeen, c.grid);
    }
    EXPECT_EQ(w.lblAxis[0]->text(), "+0.050");
    EXPECT_EQ(w.lblAxis[2]->text(), "-0.050");
}

// Far more taps than pixel columns: each column shows the span its taps cover.
TEST_F(CoefWindowTest, ManyTapsToAColumnShowTheirSpan)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    configure(settings::cmMono, 1, {8192});
    w.Initialize();
    w.resize(w.minimumSize());
    // More than two taps to a pixel column, so each column must draw a vertical span.
    ASSERT_GT(w.pbxCoef->state().shown, 2 * w.pbxCoef->width());
    device::Link().Connected = -1; // the taps as an answering unit sent them: drawn bright
    // First half alternating +0.5 / -0.5, second half a steady +0.25.
    setBuffer([](int i) { return i < 4096 ? (i % 2 ? 4194304 : -4194304) : 2097152; });
    w.RedrawGraph();
    const QImage image = w.pbxCoef->grab().toImage();
    const QColor yellow = common::toQColor(analysis::CoefTraceColour);
    const int h = image.height();
    // Rows run from 0 to h - 1, so a fraction fy maps to row fy * (h - 1).
    auto yellowAt = [&](int x, double fy) { return image.pixelColor(x, static_cast<int>(fy * (h - 1))) == yellow; };
    // Alternating +0.5 and -0.5 should fill each column from 0.25 of the height through the middle
    // to 0.75, and draw nothing above +0.5 at 0.1. Columns within a few pixels of the halfway
    // change are skipped.
    for (int x = 2; x < image.width() / 2 - 2; x += 7) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(yellowAt(x, 0.26));
        EXPECT_TRUE(yellowAt(x, 0.5 + 0.003));
        EXPECT_TRUE(yellowAt(x, 0.74));
        EXPECT_FALSE(yellowAt(x, 0.1));
    }
    // The steady +0.25 half draws only near 0.375 of the height, checked one pixel either side,
    // and not the span of the first half.
    for (int x = image.width() / 2 + 3; x < image.width(); x += 7) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(yellowAt(x, 0.26));
        EXPECT_FALSE(yellowAt(x, 0.5 + 0.003));
        bool atQuarter = false;
        for (int y = static_cast<int>(0.375 * h) - 1; y <= static_cast<int>(0.375 * h) + 1; ++y)
            atQuarter = atQuarter || image.pixelColor(x, y) == yellow;
        EXPECT_TRUE(atQuarter);
    }
}

// A wheel turn over the filter, span or zoom list without the focus changes neither the list nor
// the view; with the focus it chooses.
TEST_F(CoefWindowTest, ListsTakeTheWheelOnlyWithTheFocus)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    showSpan(256);
    w.cmbZoom->setCurrentIndex(2);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    typeAndEnter(w.txtMarkerCoef, "300");
    // The focus is put on Hide Controls, so none of the lists holds it during the first wheel
    // turns.
    w.chkHideControls->setFocus(Qt::OtherFocusReason);
    const int start = w.GetGraphStartCoef();
    const int offset = w.GetMarkerOffset();
    const int16_t shownFilter = master::State().CoefDisplayFilter;
    for (QComboBox* list : {w.cmbFilter, w.cmbNumCoeffs, w.cmbZoom}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_TRUE(list->isVisible());
        const int index = list->currentIndex();
        // One notch each way would cancel out even if the list did take the wheel; the unchanged
        // index, together with the list not gaining the focus and the view and stored stage
        // holding, shows that it did not.
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, -1));
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, 1));
        EXPECT_EQ(list->currentIndex(), index);
        EXPECT_FALSE(list->hasFocus());
        EXPECT_EQ(w.GetGraphStartCoef(), start);
        EXPECT_EQ(w.GetMarkerOffset(), offset);
        EXPECT_EQ(master::State().CoefDisplayFilter, shownFilter);
    }
    // With the focus, one notch towards the user: the next filter, then the next zoom.
    for (QComboBox* list : {w.cmbFilter, w.cmbZoom}) {
        SCOPED_TRACE(list->objectName().toStdString());
        const int index = list->currentIndex();
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list->hasFocus());
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, -1));
        EXPECT_EQ(list->currentIndex(), index + 1);
    }
    // The filter list's step moves the stored stage index from its old value up by one.
    EXPECT_EQ(master::State().CoefDisplayFilter, shownFilter + 1);
}

// Activated, the window redraws every 100 ms with the focus on Hide Controls, where the focus
// chooses nothing; minimised, a tick draws nothing.
TEST_F(CoefWindowTest, ActivationStartsTheTimerAndMinimisedTicksDrawNothing)
{
    analysis::FrmCoeffDisp& w = makeWindow();
    // The buffer is marked as read, so the first redraws show the value at coefficient 300 as
    // "0.0000".
    markBufferRead();
    typeAndEnter(w.txtMarkerCoef, "300");
    ASSERT_FALSE(w.tmrCoeffDisp.isActive());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(w.tmrCoeffDisp.isActive());
    EXPECT_TRUE(w.chkHideControls->hasFocus());
    EXPECT_FALSE(w.chkHideControls->isChecked());

    // The new value is put in only now, so that any later text showing it proves a redraw.
    device::Status().CoefBuffer[300] = 419430;
    w.showMinimized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.isMinimized(); }));
    // The tick is called directly rather than waited for, so the check does not depend on the
    // timer's timing.
    w.tmrCoeffDisp_Timer();
    EXPECT_EQ(w.lblMarkerValue->text(), "0.0000") << "no redraw while minimised";
    w.showNormal();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !w.isMinimized(); }));
    w.tmrCoeffDisp_Timer();
    EXPECT_EQ(w.lblMarkerValue->text(), "0.0500");
}

} // namespace
