// The multiple notch and multiple slot windows against the model: band widths and texts, the
// shared depth, the DTMF preset, and what band moves and loads store and mark.
#include "panel_fixture.h"

#include "common/widgets/graphic_button.h"
#include "panels/fixed/dtmf.h"
#include "panels/fixed/multiband_panels.h"

#include <QGroupBox>

#include "support/slider_probe.h"

namespace {

using paneltest::PanelFixture;
using settings::Model;

struct MultiBandPanels : PanelFixture {};

TEST(Dtmf, ToneFrequencies)
{
    struct Case {
        int16_t n;
        int16_t hz;
    };
    const Case cases[] = {{1, 697},  {2, 770},  {3, 852},   {4, 941},  {5, 1209},   {6, 1336},
                          {7, 1477}, {8, 1633}, {0, 697},   {-5, 697}, {9, 1633},   {32767, 1633}};
    for (const Case& c : cases)
        EXPECT_EQ(panels::DtmfFrequency(c.n), c.hz) << c.n;
}

TEST_F(MultiBandPanels, WidthTexts)
{
    struct Case {
        int16_t bandwidthIndex;
        double position;     // slider moved to, or
        const char* typed;   // text typed
        int16_t bins;
        const char* shown;
    };
    const Case cases[] = {
        {2, 2, nullptr, 5, "71"},     {2, 1, nullptr, 3, "43"},      {0, 200, nullptr, 401, "2820"},
        {0, 0, "100", 15, "106"},     {0, 0, "0", 3, "22"},          {0, 0, "-5", 3, "22"},
        {0, 0, "1e9", 401, "2820"},   {0, 0, "abc", 201, "1414"},    {0, 0, "nan", 201, "1414"},
    };
    auto& m = Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : std::to_string(c.position));
        resetModel(c.bandwidthIndex);
        m.MNotchWidth(2, 4) = 201;
        auto w = loaded<panels::CtlMNotch>();
        panels::MultiBandPanel::Band& band = w->bands[3];
        if (c.typed)
            typeAndEnter(band.txtWidth, c.typed);
        else
            band.sldrWidth->setPosition(c.position);
        EXPECT_EQ(m.MNotchWidth(2, 4), c.bins);
        EXPECT_EQ(band.txtWidth->text(), c.shown);
    }
}

// Bands change the model only; the depth marks every stage.
TEST_F(MultiBandPanels, BandsMarkNothingAndTheDepthMarks)
{
    auto& m = Model();
    m.MSlotFreq(2, 1) = 1000;
    m.BlockAtten[2] = 32767;
    auto w = loaded<panels::CtlMSlot>();
    clearMarks();
    panels::MultiBandPanel::Band& band = w->bands[0];
    QTest::keyClick(band.sldrFreq, Qt::Key_Right);
    EXPECT_EQ(m.MSlotFreq(2, 1), 1001);
    typeAndEnter(band.txtFreq, "5000");
    EXPECT_EQ(m.MSlotFreq(2, 1), 3200);
    typeAndEnter(band.txtFreq, "-3");
    EXPECT_EQ(m.MSlotFreq(2, 1), 0);
    EXPECT_EQ(band.txtFreq->text(), "(Out)");
    typeAndEnter(band.txtFreq, "(Out)");
    EXPECT_EQ(band.txtFreq->text(), "(Out)");
    typeAndEnter(band.txtFreq, "697.5");
    EXPECT_EQ(m.MSlotFreq(2, 1), 698);
    QTest::mouseClick(band.sldrWidth, Qt::LeftButton, {}, QPoint(band.sldrWidth->width() - 1, band.sldrWidth->height() / 2));
    EXPECT_EQ(m.MSlotWidth(2, 1), 401);
    EXPECT_TRUE(nothingMarked());
    EXPECT_EQ(m.MNotchFreq(2, 1), 0);  // the notch bands are not the slot's

    struct Case {
        const char* typed;
        int16_t q15;
        const char* shown;
    };
    for (const Case& c : {Case{"40", 13107, "40"}, Case{"150", 32767, "100"}, Case{"-5", 0, "0"}, Case{"x", 0, "0"}}) {
        SCOPED_TRACE(c.typed);
        clearMarks();
        typeAndEnter(w->txtAtten, c.typed);
        EXPECT_EQ(m.BlockAtten[2], c.q15);
        EXPECT_EQ(w->txtAtten->text(), c.shown);
        EXPECT_EQ(std::string(c.typed) == "x" ? nothingMarked() : allStagesMarked(), true);
    }
    // One key press moves the depth by one percent; 0 % lies at the bottom, so Up deepens.
    clearMarks();
    QTest::keyClick(w->sldrAtten, Qt::Key_Up);
    EXPECT_EQ(w->txtAtten->text(), "1");
    EXPECT_TRUE(allStagesMarked());
    QTest::keyClick(w->sldrAtten, Qt::Key_PageUp);
    EXPECT_EQ(w->txtAtten->text(), "2");

    // Both windows show the stage's one depth.
    auto notch = loaded<panels::CtlMNotch>();
    EXPECT_EQ(notch->txtAtten->text(), "2");
    EXPECT_EQ(notch->findChild<QGroupBox*>("fraInput")->title(), "Depth");
    EXPECT_EQ(w->findChild<QGroupBox*>("fraInput")->title(), "Stopband");
    EXPECT_EQ(notch->bands[15].fraControl->title(), "Notch 16");
    EXPECT_EQ(w->bands[0].fraControl->title(), "Slot 1");
}

TEST_F(MultiBandPanels, DtmfPresetFillsEightBands)
{
    auto& m = Model();
    for (int k = 1; k <= 16; ++k) {
        m.MNotchFreq(2, k) = 500;
        m.MNotchWidth(2, k) = 21;
    }
    auto w = loaded<panels::CtlMNotch>();
    clearMarks();
    QTest::mouseClick(w->btnDTMF, Qt::LeftButton);
    const int16_t tones[] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    for (int k = 1; k <= 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m.MNotchFreq(2, k), k <= 8 ? tones[k - 1] : 0);
        EXPECT_EQ(m.MNotchWidth(2, k), k <= 8 ? 5 : 3);
        EXPECT_EQ(w->bands[k - 1].txtFreq->text(), k <= 8 ? QString::number(tones[k - 1]) : QString("(Out)"));
    }
    EXPECT_TRUE(nothingMarked());
}

// Load stores every band as its sliders hold it, without a mark: frequencies within the
// bandwidth and odd widths of 3 to 401 bins.
TEST_F(MultiBandPanels, LoadStoresTheBandsWithoutAMark)
{
    auto& m = Model();
    struct Case {
        int16_t freq, width;
        int16_t storedFreq, storedWidth;
        const char* freqText;
        const char* widthText;
    };
    const Case cases[] = {
        {1000, 200, 1000, 201, "1000", "1414"}, {0, 0, 0, 3, "(Out)", "22"},   {0, 1, 0, 3, "(Out)", "22"},
        {9000, 500, 3200, 401, "3200", "2820"}, {-40, 5, 0, 5, "(Out)", "36"}, {100, 201, 100, 201, "100", "1414"},
    };
    for (int k = 1; k <= 6; ++k) {
        m.MNotchFreq(2, k) = cases[k - 1].freq;
        m.MNotchWidth(2, k) = cases[k - 1].width;
    }
    m.BlockAtten[2] = 13107;
    clearMarks();
    auto w = loaded<panels::CtlMNotch>();
    for (int k = 1; k <= 6; ++k) {
        const Case& c = cases[k - 1];
        SCOPED_TRACE(k);
        EXPECT_EQ(m.MNotchFreq(2, k), c.storedFreq);
        EXPECT_EQ(m.MNotchWidth(2, k), c.storedWidth);
        EXPECT_EQ(w->bands[k - 1].txtFreq->text(), c.freqText);
        EXPECT_EQ(w->bands[k - 1].txtWidth->text(), c.widthText);
    }
    EXPECT_EQ(w->txtAtten->text(), "40");
    EXPECT_EQ(m.BlockAtten[2], 13107);
    // The depth slider left its design position: that marks, as every depth change does.
    EXPECT_TRUE(allStagesMarked());
}

// The depth scale runs from 100 % at the top to 0 % at the bottom: keys and wheel move the
// pointer the way they name, one percent a press, and each press that moves stores and marks once.
TEST_F(MultiBandPanels, DepthKeysFollowThePointer)
{
    using testsupport::Press;
    struct Case {
        int percentBefore;
        Press press;
        int percentAfter;
        int16_t q15After;
        int pointer; // +1 up, -1 down, 0 unmoved
    };
    const Case cases[] = {
        {100, Press::Up, 100, 32767, 0},     {100, Press::Right, 100, 32767, 0}, {100, Press::PageUp, 100, 32767, 0},
        {100, Press::WheelUp, 100, 32767, 0}, {100, Press::Down, 99, 32439, -1},  {100, Press::Left, 99, 32439, -1},
        {99, Press::Up, 100, 32767, +1},     {99, Press::WheelUp, 100, 32767, +1},
        {0, Press::Down, 0, 0, 0},           {0, Press::Left, 0, 0, 0},          {0, Press::PageDown, 0, 0, 0},
        {0, Press::WheelDown, 0, 0, 0},      {0, Press::Up, 1, 328, +1},         {0, Press::Right, 1, 328, +1},
        {0, Press::PageUp, 1, 328, +1},      {0, Press::WheelUp, 1, 328, +1},    {1, Press::Down, 0, 0, -1},
        {1, Press::WheelDown, 0, 0, -1},
        // Home goes down to 0 %, End up to 100 %; a sideways notch to the left goes down as Left,
        // to the right up; a notch of natural scrolling goes as the wheel was turned.
        {40, Press::Home, 0, 0, -1},         {40, Press::End, 100, 32767, +1},
        {100, Press::End, 100, 32767, 0},    {40, Press::WheelLeft, 39, 12779, -1},
        {40, Press::WheelRight, 41, 13434, +1}, {40, Press::NaturalWheelDown, 39, 12779, -1},
    };
    auto& m = Model();
    auto w = loaded<panels::CtlMNotch>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percentBefore << " % " << testsupport::PressName(c.press));
        typeAndEnter(w->txtAtten, QString::number(c.percentBefore));
        clearMarks();
        const testsupport::PressOutcome done = testsupport::PressAndWatch(*w->sldrAtten, c.press);
        EXPECT_EQ(w->txtAtten->text(), QString::number(c.percentAfter));
        EXPECT_EQ(m.BlockAtten[2], c.q15After);
        EXPECT_EQ(done.pointer, c.pointer);
        EXPECT_EQ(done.positionEvents, c.pointer == 0 ? 0 : 1);
        EXPECT_TRUE(c.pointer == 0 ? nothingMarked() : allStagesMarked());
    }
}

} // namespace
