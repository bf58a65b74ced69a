// The main window as the user sees it: every text fits its control, the layout fills the
// client area, and a screenshot goes into the build tree for review.
#include "main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace maintest {
namespace {

using master::MasterControl;

// Room for text inside a control of the given kind.
int roomFor(QWidget* w)
{
    // A combo box's text gets only the style's edit field, which leaves out the frame and the
    // drop-down arrow, so each item is judged against the width it is really drawn in rather than
    // the whole control.
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        return list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width();
    }
    // A radio button loses the indicator circle and the gap before its label; for example, a
    // 60-pixel button with a 13-pixel indicator and 4 pixels of spacing leaves 43 for the text.
    if (auto* option = qobject_cast<QRadioButton*>(w))
        return option->width() - option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
               option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    // A group box's 16 pixels are split between the two ends where the caption is inset; a caption
    // that reaches either edge already fails.
    if (qobject_cast<QGroupBox*>(w))
        return w->width() - 16;  // the caption sits inset from both ends
    // Labels, and any other widget, may use their whole width.
    return w->width();
}

// Gathers every visible text of the window, each paired with the control that shows it, and
// measures it in that control's own font against roomFor.
TEST_F(MainFixture, EveryTextFitsItsControl)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    // The widget is kept with each text so that both its font and its room come from the control
    // that draws it.
    std::vector<std::pair<QWidget*, QString>> texts;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts.emplace_back(l, l->text());
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        texts.emplace_back(g, g->title());
    for (QRadioButton* r : w.findChildren<QRadioButton*>())
        texts.emplace_back(r, r->text());
    // Every item of every list counts, not just the selected one, because the user can pick any of
    // them.
    for (QComboBox* c : w.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            texts.emplace_back(c, c->itemText(i));
    // Captions the stage frames take in the other input modes.
    for (const char* caption : {"Left/Right Filter 1", "Right Filter 3", "Not Available"})
        texts.emplace_back(w.fraStage[1], caption);
    // The second equaliser frame is checked against the captions it takes in the other input modes
    // as well as its current one.
    for (const char* caption : {"Left/Right Filter", "Right Filter", "Left/Right EQ", "Right Equalizer"})
        texts.emplace_back(w.fraEq[2], caption);
    // A floor of 100 texts keeps the test from passing with nothing to check, for example if the
    // children were never created or were found under other types.
    ASSERT_GT(texts.size(), 100u);
    for (const auto& [widget, text] : texts) {
        // A bold or larger caption font measures wider, so the widget's font is used, not the
        // application's default.
        QFont font = widget->font();
        const int width = QFontMetrics(font).horizontalAdvance(text);
        // The message names the control and the text, so a failure points straight at the caption
        // that overflows.
        EXPECT_LE(width, roomFor(widget)) << widget->objectName().toStdString() << " \"" << text.toStdString() << "\"";
    }
}

TEST_F(MainFixture, FramesFillTheClientAreaBelowTheMenuBar)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    w.show();
    const QWidget* client = w.centralWidget();
    // The client area is fixed at 761 by 522 pixels, and the menu bar sits above it, so the
    // window's height is 522 plus the menu bar's height.
    EXPECT_EQ(client->size(), QSize(761, 522));
    EXPECT_EQ(client->y(), w.menuBar()->height());
    EXPECT_EQ(w.size(), QSize(761, 522 + w.menuBar()->height()));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());  // fixed size
    // The frames' places in twips at 15 twips to the pixel: fraInput 90, 0, 1995 x 7755; Frame1
    // 4620, 0, 4545 x 4815; fraOutput 9330, 0, 1995 x 6270; Frame6 9330, 6360, 1995 x 1395;
    // fraEqualizerStages 4620, 6360, 4545 x 1395.
    const std::pair<const char*, QRect> frames[] = {
        {"fraInput", QRect(6, 0, 133, 517)},   {"Frame1", QRect(308, 0, 303, 321)},
        {"fraOutput", QRect(622, 0, 133, 418)}, {"Frame6", QRect(622, 424, 133, 93)},
        {"fraEqualizerStages", QRect(308, 424, 303, 93)},
    };
    // Each pixel rectangle is the twips divided by 15; for example, fraInput's 90, 0, 1995 x 7755
    // becomes 6, 0, 133 x 517, and Frame1's 4620, 0, 4545 x 4815 becomes 308, 0, 303 x 321.
    for (const auto& [name, place] : frames) {
        auto* f = w.findChild<QWidget*>(name);
        ASSERT_NE(f, nullptr) << name;
        // Checked before the exact place, so that a frame which spills outside the client area is
        // reported as such.
        EXPECT_TRUE(client->rect().contains(f->geometry())) << name;
        EXPECT_EQ(f->geometry(), place) << name;
    }
    // Controls carry their control names.
    EXPECT_NE(w.findChild<QComboBox*>("cmbFilter(3)"), nullptr);
    // The indexed controls carry their index in the name, with 29 being the last of the meter
    // scale labels.
    EXPECT_NE(w.findChild<QLabel*>("LeftBarGraphLabel(29)"), nullptr);
}

TEST_F(MainFixture, EveryNamedControlCarriesItsName)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    std::vector<std::string> names = {
        "fraInput", "fraConfig", "Label1", "cmbBandwidth", "Label2", "cmbConfig", "Image2", "Image3",
        "btnProcEnabled", "btnAdaptEnabled", "btnClearAll", "fraVisualization", "btnCoeffDisplay",
        "btnSpecAnalyzer", "Frame1", "Label3", "fraBroadbandStages", "fraEqualizerStages", "fraOutput", "Frame6",
        "pbxInfoPic", "txtComInfo", "lbInputLeft", "lbInputRight", "lblLeftIn", "lblRightIn", "lblSwap", "lblGain",
        "fraLimiter", "btnLimiter", "btnLimiterConfig", "fraIHPF", "btnIhpf", "btnIhpfConfig", "lbOutputLeft",
        "lbOutputRight", "lblLeftOut", "lblRightOut", "fraOhpf", "btnOhpf", "btnOhpfConfig", "fraAgc", "btnAgc",
        "btnAgcConfig"};
    // Appends "name(i)" for each i from first to last, both ends included; for example,
    // ("lblOversizeFilters", 0, 1) adds lblOversizeFilters(0) and lblOversizeFilters(1).
    auto indexedNames = [&](const char* name, int first, int last) {
        for (int i = first; i <= last; ++i)
            names.push_back(std::string(name) + "(" + std::to_string(i) + ")");
    };
    indexedNames("optNumFilters", 0, 5);
    indexedNames("lblOversizeFilters", 0, 1);
    // The general filter stages are numbered 1 to 6, with no entry 0.
    for (const char* name : {"fraStage", "cmbFilter", "btnFilterActive", "btnFilterConfig", "btnFilterAdapt",
                             "btnFilterClear"})
        indexedNames(name, 1, 6);
    for (const char* name : {"fraBroadband", "cmbBroadband", "btnBroadbandActive", "btnBroadbandConfig", "fraEq",
                             "cmbEq", "btnEqActive", "btnEqConfig"})
        indexedNames(name, 1, 2);
    for (const char* name : {"txtGain", "sldrLevel", "btnZeroInputLevel"})
        indexedNames(name, 0, 1);
    indexedNames("LeftBarGraphLabel", 0, 29);
    // Asking for exactly one match catches both a missing name and one given to two widgets.
    for (const std::string& name : names)
        EXPECT_EQ(w.findChildren<QWidget*>(QString::fromStdString(name)).size(), 1) << name;
    EXPECT_EQ(w.objectName(), "MasterControl");
}

TEST_F(MainFixture, CaptionsAreTheWindowsOwnTexts)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    EXPECT_EQ(w.windowTitle(), "Brimvale Master Control Panel");
    // The maximize button is left off, as the window has a fixed size.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    const std::pair<const char*, const char*> frames[] = {
        {"fraInput", "Input Levels"},       {"fraConfig", "Configuration"},
        {"fraVisualization", "Visualization"}, {"Frame1", "General Filter Stages"},
        {"fraBroadbandStages", "Broadband Filter Stage"}, {"fraEqualizerStages", "Equalizer Stage"},
        {"fraOutput", "Output Levels"},     {"Frame6", "Communications"},
        {"fraLimiter", "Limiter"},          {"fraIHPF", "Input HPF"},
        {"fraOhpf", "Output HPF"},          {"fraAgc", "AGC"},
    };
    for (const auto& [name, caption] : frames)
        EXPECT_EQ(w.findChild<QGroupBox*>(name)->title(), caption) << name;
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "System Bandwidth"}, {"Label2", "Input Mode"}, {"Label3", "Number of General Filter Stages"},
        {"lblLeftIn", "Left"},          {"lblRightIn", "Right"},  {"lblSwap", "(Swap)"},
        {"lblGain", "dB"},              {"lblLeftOut", "Left"},   {"lblRightOut", "Right"},
        {"lblOversizeFilters(0)", "Oversized Filters"}, {"lblOversizeFilters(1)", "Oversized Filters"},
    };
    for (const auto& [name, caption] : labels)
        EXPECT_EQ(w.findChild<QLabel*>(name)->text(), caption) << name;
    // The two meters' scales mirror each other: indices 0 to 14 belong to one and 15 to 29 to the
    // other in reverse order, so "OL" falls at indices 3 and 26.
    const char* scale[30] = {"-66", "-57", "-48", "OL", "+3", "0",  "-3",  "-6",  "-9",  "-12",
                             "-15", "-18", "-24", "-30", "-39", "-39", "-30", "-24", "-18", "-15",
                             "-12", "-9",  "-6",  "-3",  "0",   "+3",  "OL",  "-48", "-57", "-66"};
    for (int i = 0; i <= 29; ++i)
        EXPECT_EQ(w.LeftBarGraphLabel[i]->text(), scale[i]) << i;
    // "OL" stands at the top of its meters.
    EXPECT_LT(w.LeftBarGraphLabel[3]->y(), w.LeftBarGraphLabel[4]->y());
    // On the mirrored half the order runs the other way, so index 26 must sit above 25.
    EXPECT_LT(w.LeftBarGraphLabel[26]->y(), w.LeftBarGraphLabel[25]->y());
    // The six stage-count options show 1 to 6 for indices 0 to 5.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(w.optNumFilters[i]->text(), QString::number(i + 1));
    EXPECT_EQ(w.btnEqConfig[1]->toolTip(), "Click to configure equalizer settings");
    // Only the first equaliser's configure button has a tooltip.
    EXPECT_TRUE(w.btnEqConfig[2]->toolTip().isEmpty());
}

TEST_F(MainFixture, ScreenshotOfTheMasterControlPanel)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    settings::ConfigModel& m = settings::Model();
    // A stereo set-up with an adaptive stage, the limiter marker and some level on the meters.
    m.ChannelConfig = settings::cmStereoIndependent;
    m.NumFilters = 3;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.LimiterOn = 1;
    config::ConfigureDevice(true);
    w.tmrIcon_Timer();
    // Set only for the one bargraph tick, so that the tick draws these status levels on the
    // meters; it is put back to 0 afterwards since no unit is attached.
    device::Link().Connected = -1;
    device::Status().InputLevelLeft = 9000;
    device::Status().InputLevelRight = 6000;
    device::Status().OutputLevelLeft = 15000;
    device::Status().OutputLevelRight = 12000;
    w.EnableMainTimer(true);
    w.tmrBargraph_Timer();
    device::Link().Connected = 0;
    w.show();
    // Lets the pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    const auto file = testsupport::buildBinDir() / "main_window.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string())));
    // The image is in device pixels; at a ratio of 2, a 761-pixel-wide window gives 1522.
    EXPECT_EQ(shot.size(), w.size() * shot.devicePixelRatio());
    // The silver background shows between the frames.
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), QColor(192, 192, 192));
}

} // namespace
} // namespace maintest
