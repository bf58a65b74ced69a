// The adaptive filter windows (Ctl1CH, Ctl2CH) in the running program: opened from the main
// window over the simulated unit, edited by keys and typing, the meter and the adapting light fed
// by the unit's status frames, the buttons forwarded to the main window, and ".cof" memories.
#include "curves/curves_fixture.h"

#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "config/device_state.h"
#include "settings/dsp_limits.h"
#include "config/level_conversions.h"
#include "config/link_senders.h"
#include "device/link_state.h"
#include "panels/adaptive/adaptive_meter.h"
#include "main/fs_adjust.h"
#include "panels/adaptive/adaptive_panels.h"
#include "settings/indiv_settings.h"
#include "settings/setup_file.h"
#include "support/cof_memory.h"
#include "support/modal_owner.h"
#include "support/picture_colours.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

namespace {

using master::StageKind;
using settings::ConfigModel;
using Array = settings::PerStage<int16_t> ConfigModel::*;

// Opens general stage's window as its Config button does and runs body while it is open; OK
// closes it.
void whileStageOpen(master::ConfigWindows& windows, int stage, const std::function<void(panels::AdaptivePanel&)>& body)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* cw = qobject_cast<panels::AdaptivePanel*>(windows.ActiveConfigForm());
        ASSERT_NE(cw, nullptr);
        body(*cw);
        ran = true;
        if (cw->isVisible())
            QTest::mouseClick(cw->btnOK, Qt::LeftButton);
    });
    windows.btnConfig_Click(StageKind::General, stage);
    EXPECT_TRUE(ran);
}

// Types into a box as the user does: a click, the old text deleted, the keys, Enter.
void typeInto(common::NumericBox* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    box->del();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

struct Variant {
    const char* name;  // the window's name, then the channel configuration
    const char* window;
    int stage;
    int16_t type;
    int16_t channel;
    Array size, mu, span, condition, threshold, procOutput, autoNormalize;
    int lengthCommand;  // the command carrying the length code of the stage's block
    int lengthShift;    // where in its value: 8 for the odd block of the pair, 0 for the even
    int resizeBit;      // the block's bit in the resize command
};

const Variant variants[] = {
    {"Ctl1CH_Mono", "Ctl1CH", 1, settings::ftOneChAdaptive, settings::cmMono, &ConfigModel::OneChFilterSize, &ConfigModel::OneChMu,
     &ConfigModel::OneChPredSpan, &ConfigModel::OneChAdaptCondition, &ConfigModel::OneChThreshold,
     &ConfigModel::OneChProcOutput, &ConfigModel::OneChAutoNormalize, 51, 8, 128},
    {"Ctl1CH_Linked", "Ctl1CH", 2, settings::ftOneChAdaptive, settings::cmStereoLinked, &ConfigModel::OneChFilterSize,
     &ConfigModel::OneChMu, &ConfigModel::OneChPredSpan, &ConfigModel::OneChAdaptCondition,
     &ConfigModel::OneChThreshold, &ConfigModel::OneChProcOutput, &ConfigModel::OneChAutoNormalize, 52, 8, 32},
    {"Ctl2CH_Independent", "Ctl2CH", 4, settings::ftRefCanceller, settings::cmStereoIndependent, &ConfigModel::RcFilterSize,
     &ConfigModel::RcMu, &ConfigModel::RcDelay, &ConfigModel::RcAdaptCondition, &ConfigModel::RcThreshold,
     &ConfigModel::RcProcOutput, &ConfigModel::RcAutoNormalize, 51, 0, 64},
};

class AdaptiveWindow : public curvestest::CurvesFixture, public ::testing::WithParamInterface<Variant> {
protected:
    const Variant& v = GetParam();

    void SetUp() override
    {
        CurvesFixture::SetUp();
        startWithUnit();
        settings::ConfigModel& m = settings::Model();
        m.AdaptEnabled = 1;
        w->cmbConfig->setCurrentIndex(v.channel);
        ASSERT_EQ(m.ChannelConfig, v.channel);
        w->cmbFilter[v.stage]->setCurrentIndex(v.type);
        m.StageType[v.stage] = v.type;
        config::ConfigureDevice(true);
        w->ConfigMasterControl();
        settle();
        config::Limits().AdMaxTaps[v.stage] = 1024;
        config::Limits().AdMaxPredSpan[v.stage] = 255;
    }

    int16_t& stored(Array a) const { return (settings::Model().*a)[v.stage]; }

    // Opens the stage's window as its Config button does and runs body while it is open.
    void whileOpen(const std::function<void(panels::AdaptivePanel&)>& body)
    {
        whileStageOpen(*windows, v.stage, [&](panels::AdaptivePanel& cw) {
            EXPECT_EQ(cw.objectName(), v.window);
            body(cw);
        });
    }

    // Answers the next modal dialog of type D with act, from inside its own event loop.
    template <class D> static void answerNext(const std::function<void(D&)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
    }

    // The unit reports these level words for the stage's blocks (the first twice where the stage
    // has one block) and this adapting word; ticks until the program has them.
    void unitReports(uint16_t first, uint16_t second, uint16_t statusWord2)
    {
        const panels::adaptive::MeterBlocks b = panels::adaptive::StageBlocks(v.stage, v.channel);
        unitsim::UnitStatus st = unit->status();
        st.blockLevel.fill(0);
        st.blockLevel[b.first - 1] = first;
        st.blockLevel[b.second - 1] = b.second == b.first ? first : second;
        st.statusWord2 = statusWord2;
        unit->setStatus(st);
        ASSERT_TRUE(tickUntil([&] { return device::Status().BlockLevelWord[b.first] == first &&
                                           device::Status().UnitStatusWord2 == statusWord2; },
                              "the stage's level words and adapting bits from the unit"));
    }

    // The held left button moves the pointer of a size slider pressed on before.
    static void dragTo(common::Slider* s, QPointF to)
    {
        QMouseEvent move(QEvent::MouseMove, to, s->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
    }

    static void type(common::NumericBox* box, const char* text) { typeInto(box, text); }
};

enum class Do { Type, Right, Left };

struct Edit {
    const char* control;  // the box typed into, or the slider moved by an arrow key
    Do act;
    const char* text;
    Array* value;
    int16_t want;
    const char* box;
    const char* shown;
};

TEST_P(AdaptiveWindow, EditsByKeysAndTyping)
{
    Array size = v.size, mu = v.mu, span = v.span, thresh = v.threshold;
    stored(v.size) = 128;
    stored(v.span) = 10;
    stored(v.mu) = 100;
    stored(v.threshold) = -30;
    stored(v.condition) = 1;  // "Always" would grey the threshold box
    const Edit edits[] = {
        {"sldrTaps", Do::Left, "", &size, 112, "txtTaps", "112"},
        {"txtTaps", Do::Type, "128", &size, 128, "txtTaps", "128"},
        {"sldrTaps", Do::Right, "", &size, 144, "txtTaps", "144"},
        {"txtTaps", Do::Type, "119", &size, 119, "txtTaps", "119"},
        {"sldrTaps", Do::Right, "", &size, 128, "txtTaps", "128"},
        {"txtTaps", Do::Type, "1024", &size, 1024, "txtTapsTime", "142.222"},
        {"txtTaps", Do::Type, "200", &size, 192, "txtTaps", "192"},
        {"txtTaps", Do::Type, "100", &size, 100, "txtTaps", "100"},
        {"txtTaps", Do::Type, "200", &size, 208, "txtTaps", "208"},
        {"txtTaps", Do::Type, "5000", &size, 1024, "txtTaps", "1024"},
        {"txtTaps", Do::Type, "abc", &size, 1024, "txtTaps", "1024"},
        {"txtTapsTime", Do::Type, "20", &size, 144, "txtTapsTime", "20.000"},
        {"txtPredSpan", Do::Type, "0", &span, 0, "txtPredSpan", "1"},
        {"txtPredSpan", Do::Type, "1", &span, 0, "txtPredSpanTime", "0.139"},
        {"txtPredSpan", Do::Type, "257", &span, 255, "txtPredSpan", "256"},
        {"txtPredSpanTime", Do::Type, "1", &span, 6, "txtPredSpan", "7"},
        {"sldrPredSpan", Do::Right, "", &span, 7, "txtPredSpan", "8"},
        {"txtAdapt", Do::Type, "1500", &mu, 878, "txtAdapt", "1500"},
        {"txtAdapt", Do::Type, "6000", &mu, 2047, "txtAdapt", "5884"},
        {"txtAdapt", Do::Type, "0", &mu, 1, "txtAdapt", "1"},
        {"txtAdapt", Do::Type, "-9", &mu, 1, "txtAdapt", "1"},
        {"txtAdapt", Do::Type, "1792", &mu, 1024, "txtAdapt", "1792"},
        {"txtAdapt", Do::Type, "301", &mu, 278, "txtAdapt", "300"},
        {"txtAdapt", Do::Type, "1795", &mu, 1025, "txtAdapt", "1796"},
        {"sldrAdapt", Do::Right, "", &mu, 1026, "txtAdapt", "1800"},
        {"txtThresh", Do::Type, "-20", &thresh, -20, "txtThresh", "-20"},
        {"txtThresh", Do::Type, "20", &thresh, -1, "txtThresh", "-1"},
        {"txtThresh", Do::Type, "-75", &thresh, -50, "txtThresh", "-50"},
        {"txtThresh", Do::Type, "x1", &thresh, -50, "txtThresh", "-50"},
    };
    whileOpen([&](panels::AdaptivePanel& cw) {
        EXPECT_EQ(cw.txtTaps->text(), "128");
        EXPECT_EQ(cw.fraFilterSize->title(), "Filter Size (1024 taps max)");
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(e.control) + " " + e.text);
            clearMarks();
            if (e.act == Do::Type) {
                type(cw.findChild<common::NumericBox*>(e.control), e.text);
            } else {
                auto* s = cw.findChild<common::Slider*>(e.control);
                ASSERT_NE(s, nullptr);
                QTest::keyClick(s, e.act == Do::Right ? Qt::Key_Right : Qt::Key_Left);
            }
            EXPECT_EQ(stored(*e.value), e.want);
            EXPECT_EQ(cw.findChild<common::NumericBox*>(e.box)->text(), e.shown);
        }
        // The marker follows the threshold.
        const struct {
            const char* typed;
            int marker;
        } markers[] = {{"-20", 40}, {"20", 81}, {"-75", 12}};
        for (const auto& m : markers) {
            type(cw.txtThresh, m.typed);
            EXPECT_EQ(cw.lbInput->MarkerValue(1), m.marker) << m.typed;
        }
    });
}

// One drag of the size slider rounds every size from the size at the press, so the size follows
// the mouse and never turns back; after the release the arrow keys step from the stored size.
// 4..1024 on 189 pixels of travel (200 long): one pixel is 1020 / 189 = 5.397 taps.
TEST_P(AdaptiveWindow, ADragOfTheSizeFollowsTheMouse)
{
    stored(v.size) = 4;
    whileOpen([&](panels::AdaptivePanel& cw) {
        common::Slider* s = cw.sldrTaps;
        ASSERT_EQ(s->width(), 200);
        ASSERT_EQ(s->Position(), 4);
        const struct {
            int pixels;  // right of the press
            int16_t size;
        } steps[] = {
            {20, 112},  // 4 + 107.9: below 120 as it is
            {21, 117}, {22, 128}, {23, 128},  // 122.7, 128.1: the multiple of 16 at or above
            {24, 144}, {25, 144}, {26, 144},  // 133.5, 138.9, 144.3
            {27, 160}, {28, 160}, {29, 176}, {30, 176},
        };
        const int y = s->height() / 2;
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, y));  // on the pointer
        EXPECT_EQ(stored(v.size), 4);
        int16_t last = 4;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.pixels);
            dragTo(s, QPointF(5 + step.pixels, y));
            EXPECT_EQ(stored(v.size), step.size);
            EXPECT_EQ(cw.txtTaps->text().toStdString(), std::to_string(step.size));
            EXPECT_GE(stored(v.size), last);
            last = stored(v.size);
        }
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(35, y));
        EXPECT_EQ(stored(v.size), 176);
        // The keys keep the stored size's steps.
        QTest::keyClick(s, Qt::Key_Left);
        EXPECT_EQ(stored(v.size), 160);
        QTest::keyClick(s, Qt::Key_Right);
        EXPECT_EQ(stored(v.size), 176);
    });
}

// A drag sends only the steps that changed the size: the length code and the resize of the
// stage's block go out together, and a step that rounds to the size it had (24, 25 and 26 pixels
// all give 144) sends neither, so the adapted filter stays. The same pixels as the drag above.
TEST_P(AdaptiveWindow, ADragStepThatKeepsTheSizeSendsNoResize)
{
    stored(v.size) = 4;
    whileOpen([&](panels::AdaptivePanel& cw) {
        common::Slider* s = cw.sldrTaps;
        ASSERT_EQ(s->width(), 200);
        settle();
        const struct {
            int pixels;  // right of the press
            int16_t size;
            int code;    // the block's length code sent (taps / 4 - 1), or -1: nothing sent
        } steps[] = {
            {22, 128, 31}, {23, 128, -1}, {24, 144, 35}, {25, 144, -1}, {26, 144, -1}, {27, 160, 39},
        };
        const int y = s->height() / 2;
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, y));  // on the pointer
        for (const auto& step : steps) {
            SCOPED_TRACE(step.pixels);
            dragTo(s, QPointF(5 + step.pixels, y));
            EXPECT_EQ(stored(v.size), step.size);
            EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), step.code < 0 ? 0 : -1);
            const std::vector<std::string> frames = settle();
            std::vector<int> lengths, resizes;
            const std::string lengthPrefix = std::to_string(v.lengthCommand) + ":";
            for (const std::string& f : frames) {
                if (f.rfind(lengthPrefix, 0) == 0)
                    lengths.push_back(std::stoi(f.substr(lengthPrefix.size())));
                if (f.rfind("89:", 0) == 0)
                    resizes.push_back(std::stoi(f.substr(3)));
            }
            if (step.code < 0) {
                EXPECT_TRUE(lengths.empty()) << ::testing::PrintToString(frames);
                EXPECT_TRUE(resizes.empty()) << ::testing::PrintToString(frames);
            } else {
                ASSERT_EQ(lengths.size(), 1u) << ::testing::PrintToString(frames);
                EXPECT_EQ(lengths[0] >> v.lengthShift & 255, step.code);
                ASSERT_EQ(resizes.size(), 1u) << ::testing::PrintToString(frames);
                EXPECT_EQ(resizes[0] & v.resizeBit, v.resizeBit);
            }
        }
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5 + 27, y));
    });
}

// A size change asks for a clear and goes with the third tick; other changes go with the next.
TEST_P(AdaptiveWindow, SizeChangeIsSentOnTheThirdTickWithTheClearRequest)
{
    stored(v.size) = 1000;
    whileOpen([&](panels::AdaptivePanel& cw) {
        EXPECT_EQ(cw.txtTaps->text(), "1000");
        EXPECT_EQ(stored(v.size), 1000);
        settle();
        QTest::keyClick(cw.sldrTaps, Qt::Key_Right);
        EXPECT_EQ(stored(v.size), 1008);
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), -1);
        EXPECT_NE(config::Device().CoefDisplayStale, 0);
        EXPECT_EQ(config::RefreshCountdown(), 7);
        tick(2);
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), -1);
        tick();
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), 0);
        EXPECT_EQ(config::RefreshCountdown(), 0);

        QTest::keyClick(cw.sldrAdapt, Qt::Key_Right);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), 0);
    });
}

TEST_P(AdaptiveWindow, ConditionGreysTheThresholdAndNamesTheLevel)
{
    stored(v.condition) = 6;
    stored(&ConfigModel::RefSecondChannel) = 7;
    whileOpen([&](panels::AdaptivePanel& cw) {
        const bool canceller = v.type == settings::ftRefCanceller;
        EXPECT_EQ(stored(v.condition), canceller ? 6 : 4);
        EXPECT_EQ(cw.AdaptSelect.size(), canceller ? 7u : 5u);
        EXPECT_EQ(cw.DelayChan.size(), canceller ? 2u : 0u);
        EXPECT_EQ(stored(&ConfigModel::RefSecondChannel), canceller ? 1 : 7);
        EXPECT_EQ(cw.lblInput->text(), canceller ? "Reference" : "Rejected");
        const struct {
            int option;
            const char* source;
        } cases[] = {{1, "Input"}, {2, "Input"}, {3, "Rejected"}, {4, "Rejected"}, {0, "Input"}};
        for (const auto& c : cases) {
            // On the option's circle: a short caption leaves the middle of the button blank.
            QTest::mouseClick(cw.AdaptSelect[c.option], Qt::LeftButton, {}, QPoint(6, cw.AdaptSelect[c.option]->height() / 2));
            EXPECT_EQ(stored(v.condition), c.option);
            EXPECT_EQ(cw.lblInput->text(), c.source);
            EXPECT_EQ(cw.sldrThresh->isEnabled(), c.option != 0);
            EXPECT_EQ(cw.txtThresh->isEnabled(), c.option != 0);
            EXPECT_EQ(cw.lbInput->isEnabled(), c.option != 0);
        }
    });
}

// Rows of the bar's middle column lit above its dark background, as a share of its height.
double litShare(common::LevelBar* bar)
{
    const QImage img = bar->grab().toImage();
    int lit = 0;
    for (int y = 0; y < img.height(); ++y)
        lit += img.pixelColor(img.width() / 2, y).value() > 0x60 ? 1 : 0;
    return static_cast<double>(lit) / img.height();
}

// "Always": the threshold's box, labels and slider and the bar are drawn grey, the bar goes on
// metering, and a click on the grey box takes the typing from the box that had the focus.
TEST_P(AdaptiveWindow, AlwaysGreysTheThresholdControlsAndTheBarStillMeters)
{
    stored(v.condition) = 1;
    stored(v.threshold) = -20;
    stored(v.size) = 128;
    whileOpen([&](panels::AdaptivePanel& cw) {
        std::vector<QWidget*> greyed{cw.txtThresh, cw.lblThreshold, cw.lblThreshVal, cw.sldrThresh, cw.lblInput,
                                     cw.lbInput};
        greyed.insert(greyed.end(), cw.lblThreshBargraph.begin(), cw.lblThreshBargraph.end());
        for (QWidget* c : greyed)
            EXPECT_GT(testsupport::colouredPixels(c), 0) << c->objectName().toStdString() << " in its own colours";

        QTest::mouseClick(cw.AdaptSelect[0], Qt::LeftButton, {}, QPoint(6, cw.AdaptSelect[0]->height() / 2));
        ASSERT_EQ(stored(v.condition), 0);
        for (QWidget* c : greyed) {
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
            EXPECT_EQ(testsupport::colouredPixels(c), 0) << c->objectName().toStdString() << " greyed";
        }

        // Bar positions worked out as in the meter test: 2000 lights 40 of 100, 20000 lights 83.
        const struct {
            uint16_t word;
            double share;
        } levels[] = {{2000, 0.40}, {20000, 0.83}, {2000, 0.40}};
        for (const auto& l : levels) {
            unitReports(l.word, l.word, 0);
            cw.tmrInputLevel_Timer();
            EXPECT_NEAR(litShare(cw.lbInput), l.share, 0.03) << l.word;
            EXPECT_EQ(testsupport::colouredPixels(cw.lbInput), 0);
        }

        // The user was in Filter Size, clicks the grey box and types a threshold.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
        QTest::mouseClick(cw.txtTaps, Qt::LeftButton);
        ASSERT_TRUE(cw.txtTaps->hasFocus());
        settle();
        QTest::mouseClick(cw.txtThresh, Qt::LeftButton);
        QWidget* const whereTheFocusIs = nullptr;  // keys go as the user's would
        QTest::keyClicks(whereTheFocusIs, "-30");
        QTest::keyClick(whereTheFocusIs, Qt::Key_Return);
        EXPECT_EQ(cw.txtTaps->text(), "128");
        EXPECT_EQ(cw.txtThresh->text(), "-20");
        EXPECT_EQ(stored(v.size), 128);
        EXPECT_EQ(stored(v.threshold), -20);
        EXPECT_EQ(settle(), std::vector<std::string>{});
    });
}

// Meter and light from the unit's status frames in every channel configuration.
TEST_P(AdaptiveWindow, MeterAndAdaptingLightFollowTheUnit)
{
    whileOpen([&](panels::AdaptivePanel& cw) {
        const panels::adaptive::MeterBlocks b = panels::adaptive::StageBlocks(v.stage, v.channel);
        // Bar positions: 2000 is -20.3 dB (40), 3000 -16.8 dB (43), 20000 -0.3 dB (83); a word of 0
        // reads as 1, -86.3 dB, below the bar (0).
        struct Case {
            uint16_t first, second;
            bool adapting;
            int bar, linkedBar;
            int32_t firstWord;  // the block's word afterwards
        };
        const Case cases[] = {{2000, 3000, true, 40, 43, 2000}, {20000, 100, false, 83, 83, 20000}, {0, 0, true, 0, 0, 1}};
        for (const Case& c : cases) {
            unitReports(c.first, c.second, c.adapting ? static_cast<uint16_t>(1 << (8 - b.first)) : 0);
            cw.tmrInputLevel_Timer();
            // Linked: the louder of the stage's two blocks; the light follows the first.
            EXPECT_EQ(cw.lbInput->Value(), b.second == b.first ? c.bar : c.linkedBar);
            EXPECT_EQ(device::Status().BlockLevelWord[b.first], c.firstWord);
            EXPECT_EQ(cw.imgLedOn->isVisible(), c.adapting);
            EXPECT_EQ(cw.imgLedOff->isVisible(), !c.adapting);
        }
        const bool linked = v.channel == settings::cmStereoLinked;
        EXPECT_EQ(cw.btnStore->Enabled(), !linked);
        EXPECT_EQ(cw.btnRecall->Enabled(), !linked);
    });
}

TEST_P(AdaptiveWindow, AdaptClearAndActiveReachTheMainWindow)
{
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        EXPECT_EQ(cw.btnAdapt->Value(), w->btnFilterAdapt[v.stage]->Value());
        EXPECT_EQ(cw.btnFilterActive->Value(), w->btnFilterActive[v.stage]->Value());
        const int16_t adapt = settings::Model().StageAdapt[v.stage];
        QTest::mouseClick(cw.btnAdapt, Qt::LeftButton);
        EXPECT_EQ(settings::Model().StageAdapt[v.stage], adapt == 1 ? 0 : 1);
        EXPECT_EQ(w->btnFilterAdapt[v.stage]->Value(), cw.btnAdapt->Value());
        const int16_t active = settings::Model().StageActive[v.stage];
        QTest::mouseClick(cw.btnFilterActive, Qt::LeftButton);
        EXPECT_EQ(settings::Model().StageActive[v.stage], active == 1 ? 0 : 1);
        settle();
        QTest::mouseClick(cw.btnClear, Qt::LeftButton);
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), -1);
        EXPECT_FALSE(settle().empty());
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), 0);
    });
}

// A hidden load marks a change, so the configuration goes again; nothing is shown.
TEST_P(AdaptiveWindow, HiddenLoadMarksAChange)
{
    clearMarks();
    panels::CurrentSlot(panels::SlotKind::General) = static_cast<int16_t>(v.stage);
    auto cw = master::NewConfigWindow(StageKind::General, v.type);
    cw->Load();
    EXPECT_FALSE(cw->isVisible());
    EXPECT_EQ(config::RefreshCountdown(), 5);
    EXPECT_EQ(config::Device().StageChanged[v.stage], -1);
    cw->Unload();
    settle();
    EXPECT_EQ(config::Device().StageChanged[v.stage], 0) << "sent";
}

TEST_P(AdaptiveWindow, StoreAndRecallCoefficients)
{
    if (v.channel == settings::cmStereoLinked)
        GTEST_SKIP() << "Store and Recall are disabled";
    stored(v.size) = 256;
    settings::Model().StageActive[v.stage] = 0;
    w->ConfigMasterControl();
    std::vector<int32_t> pattern(8192, 0);
    for (int i = 0; i < 256; ++i)
        pattern[i] = 1000 + i;
    const int block = panels::adaptive::StageBlocks(v.stage, v.channel).first;
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        unit->setCoefficients(block, pattern);
        withMemSelect([&] { QTest::mouseClick(cw.btnStore, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "adapt"); });
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / "adapt.cof"));

        type(cw.txtTaps, "512");
        unit->setCoefficients(block, std::vector<int32_t>(8192, 0));
        settle();
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
        EXPECT_EQ(stored(v.size), 512);

        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "adapt.cof"); });
        EXPECT_EQ(stored(v.size), 256);
        EXPECT_EQ(cw.txtTaps->text(), "256");
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), 0) << "no clear pending after the upload";
        const std::vector<int32_t> inUnit = unit->coefficients(block);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(inUnit[i], pattern[i]) << i;
        EXPECT_EQ(settings::Model().StageActive[v.stage], 1);
        EXPECT_EQ(cw.btnFilterActive->Value(), 1);
    });
}

// Adjust Maximum stops the meter, asks for the size and loads the controls again.
TEST_P(AdaptiveWindow, AdjustMaximumThroughFSAdjust)
{
    config::Limits().AdMaxTaps[v.stage] = static_cast<int16_t>(8 * config::Limits().MaxTapsPerDspStage);
    stored(v.size) = 100;
    whileOpen([&](panels::AdaptivePanel& cw) {
        cw.tmrInputLevel.start();
        int chosen = 0;
        answerNext<master::FSAdjust>([&](master::FSAdjust& d) {
            for (int k = 0; k <= 7; ++k)
                if (d.AdjustChoice[k]->isChecked())
                    chosen = d.AdjustChoice[k]->text().section(' ', -2, -2).toInt();
            EXPECT_FALSE(cw.tmrInputLevel.isActive());
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        clearMarks();
        QTest::mouseClick(cw.btnAdjustMaximum, Qt::LeftButton);
        EXPECT_EQ(stored(v.size), 100) << "Cancel keeps the size";
        EXPECT_EQ(config::RefreshCountdown(), 0) << "the reload finds nothing to change";

        answerNext<master::FSAdjust>([&](master::FSAdjust& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); });
        QTest::mouseClick(cw.btnAdjustMaximum, Qt::LeftButton);
        ASSERT_GT(chosen, 0);
        EXPECT_EQ(stored(v.size), chosen);
        EXPECT_EQ(cw.txtTaps->text(), QString::number(chosen));
        EXPECT_FALSE(cw.tmrInputLevel.isActive());
    });
}

// The dialog belongs to the adaptive window it was opened from and stays above it: owned by the
// main window, it raised the main window over the adaptive window until it closed.
TEST_P(AdaptiveWindow, AdjustMaximumStaysAboveItsWindow)
{
    whileOpen([&](panels::AdaptivePanel& cw) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cw));
        ASSERT_NE(cw.windowHandle(), nullptr);
        const testsupport::ModalOwner owner = testsupport::ownerOfModal<master::FSAdjust>(
            [&] { QTest::mouseClick(cw.btnAdjustMaximum, Qt::LeftButton); });
        ASSERT_TRUE(owner.opened);
        EXPECT_EQ(owner.parent, &cw);
        EXPECT_EQ(owner.transientParent, cw.windowHandle());
        EXPECT_NE(owner.transientParent, w->windowHandle());
    });
}

// "Keep Maximum Size" gives a filter of 100 taps the whole 1024 of its DSP stage: the unit gets
// the new length and clears the stage on the third tick, without a refit.
TEST_P(AdaptiveWindow, KeepMaximumSizeSendsTheNewLengthAndAClear)
{
    stored(v.size) = 100;
    config::ConfigureDevice(true);
    settle();
    auto lengthCode = [&] { return unit->lastValue(v.lengthCommand).value_or(-1) >> v.lengthShift & 255; };
    ASSERT_EQ(lengthCode(), 99);
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        answerNext<master::FSAdjust>([&](master::FSAdjust& d) {
            EXPECT_EQ(d.AdjustChoice[0]->text(), "Keep Maximum Size at 1024 taps");
            EXPECT_TRUE(d.AdjustChoice[0]->isChecked());
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        clearMarks();
        const int resizes = unit->commandCount(89);
        QTest::mouseClick(cw.btnAdjustMaximum, Qt::LeftButton);
        EXPECT_EQ(stored(v.size), 1024);
        EXPECT_EQ(cw.txtTaps->text(), "1024");
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), -1);
        EXPECT_NE(config::Device().CoefDisplayStale, 0);
        EXPECT_EQ(config::RefreshCountdown(), 7);
        tick(2);
        EXPECT_EQ(unit->commandCount(89), resizes) << "nothing before the third tick";
        tick();
        EXPECT_EQ(lengthCode(), 255) << "1024 taps in units of 4";
        EXPECT_EQ(unit->lastValue(89).value_or(0) & v.resizeBit, v.resizeBit);
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), 0);
    });
}

using testsupport::WriteCofMemory;

std::vector<int32_t> pattern(int n)
{
    std::vector<int32_t> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = 1000 + i;
    return values;
}

// Without the unit there is nothing adapted to keep: the store is refused before the dialog.
TEST_P(AdaptiveWindow, StoreWithoutTheUnitIsRefused)
{
    if (v.channel == settings::cmStereoLinked)
        GTEST_SKIP() << "Store and Recall are disabled";
    w->mnuDisconnect_Click();
    ASSERT_EQ(device::Link().Connected, 0);
    shown.clear();
    whileOpen([&](panels::AdaptivePanel& cw) {
        bool dialogOpened = false;
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<settings::dialogs::MemSelect*>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                dlg->reject();
            }
        });
        QTest::mouseClick(cw.btnStore, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dialogOpened);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, "The Brimvale is not connected.  Connect it to store the adapted filter as a memory.");
        EXPECT_EQ(shown[0].style, common::vbOKOnly | common::vbExclamation);
    });
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A memory without coefficients is refused before the stage is cleared or refitted.
TEST_P(AdaptiveWindow, RecallOfAMemoryWithoutCoefficientsChangesNothing)
{
    if (v.channel == settings::cmStereoLinked)
        GTEST_SKIP() << "Store and Recall are disabled";
    stored(v.size) = 256;
    WriteCofMemory(folder / "empty.cof", 512, v.stage, {});
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        shown.clear();
        const int resizes = unit->commandCount(89);
        const int commits = unit->commandCount(90);
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "empty.cof"); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt,
                  "Error recalling empty.cof.  Invalid individual filter settings file.\nIt holds no whole adapted filter.");
        EXPECT_EQ(stored(v.size), 256);
        EXPECT_EQ(cw.txtTaps->text(), "256");
        EXPECT_EQ(stored(&ConfigModel::AdaptClearRequest), 0);
        settle();
        EXPECT_EQ(unit->commandCount(89), resizes) << "the stage was not cleared";
        EXPECT_EQ(unit->commandCount(90), commits);
    });
}

// The unit refuses the coefficients: the user hears of it, the stage stays switched out and the
// window shows what was recalled.
TEST_P(AdaptiveWindow, FailedUploadAfterARecall)
{
    if (v.channel == settings::cmStereoLinked)
        GTEST_SKIP() << "Store and Recall are disabled";
    stored(v.size) = 512;
    settings::Model().StageActive[v.stage] = 0;
    WriteCofMemory(folder / "mine.cof", 256, v.stage, pattern(256));
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        shown.clear();
        unit->injectFault({.kind = unitsim::FaultKind::RetryMarker, .times = -1, .command = 90});
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "mine.cof"); });
        const auto critical = std::find_if(shown.begin(), shown.end(), [](const maintest::Shown& m) {
            return m.style == (common::vbOKOnly | common::vbCritical);
        });
        ASSERT_NE(critical, shown.end());
        EXPECT_EQ(critical->prompt,
                  "Error transmitting the coefficients to the Brimvale.  Please retry recalling the coefficients");
        EXPECT_EQ(critical->title, common::AppTitle());
        EXPECT_EQ(stored(v.size), 256);
        EXPECT_EQ(cw.txtTaps->text(), "256");
        EXPECT_EQ(settings::Model().StageActive[v.stage], 0);
        EXPECT_EQ(cw.btnFilterActive->Value(), 0);
    });
}

// With adaptation off the adapt buttons refuse clicks but show the stage adapting. A recall
// freezes the stage all the same, so switching adaptation on keeps the recalled filter: the
// block's adapt rate (command 55 + block) goes with no rate in its low eleven bits.
TEST_P(AdaptiveWindow, RecallWithAdaptationOffFreezesTheStage)
{
    if (v.channel == settings::cmStereoLinked)
        GTEST_SKIP() << "Store and Recall are disabled";
    settings::ConfigModel& m = settings::Model();
    stored(v.size) = 256;
    m.StageAdapt[v.stage] = 1;
    m.AdaptEnabled = 0;
    w->ConfigMasterControl();
    WriteCofMemory(folder / "frozen.cof", 256, v.stage, pattern(256));
    const int block = panels::adaptive::StageBlocks(v.stage, v.channel).first;
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        EXPECT_FALSE(cw.btnAdapt->Enabled());
        EXPECT_EQ(cw.btnAdapt->Value(), 1);
        EXPECT_EQ(w->btnFilterAdapt[v.stage]->Value(), 1);
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "frozen.cof"); });
        EXPECT_EQ(m.StageAdapt[v.stage], 0);
        EXPECT_EQ(cw.btnAdapt->Value(), 0);
        EXPECT_EQ(w->btnFilterAdapt[v.stage]->Value(), 0);

        settle();
        w->btnAdaptEnabled->Click();
        ASSERT_EQ(m.AdaptEnabled, 1);
        const std::vector<std::string> frames = settle();
        EXPECT_EQ(m.StageAdapt[v.stage], 0);
        EXPECT_TRUE(w->btnFilterAdapt[v.stage]->Enabled());
        EXPECT_EQ(w->btnFilterAdapt[v.stage]->Value(), 0);
        const std::string command = std::to_string(55 + block) + ":";
        std::vector<int> rates;
        for (const std::string& f : frames)
            if (f.rfind(command, 0) == 0)
                rates.push_back(std::stoi(f.substr(command.size())));
        ASSERT_EQ(rates.size(), 1u) << "the adapt rate goes again with adaptation on";
        EXPECT_EQ(rates[0] & 2047, 0) << "frozen";
        const std::vector<int32_t> inUnit = unit->coefficients(block);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(inUnit[static_cast<std::size_t>(i)], 1000 + i) << i;
    });
}

// With adaptation off the window's Adapt button is disabled and still shows whether the stage
// adapts: its lamp keeps a dimmed colour for an adapting stage and is grey for a frozen one.
TEST_P(AdaptiveWindow, WithAdaptationOffTheAdaptButtonShowsWhetherTheStageAdapts)
{
    settings::ConfigModel& m = settings::Model();
    m.AdaptEnabled = 0;
    QImage faces[2];
    for (int16_t adapting : {1, 0}) {
        SCOPED_TRACE(adapting ? "adapting" : "frozen");
        m.StageAdapt[v.stage] = adapting;
        w->ConfigMasterControl();
        whileOpen([&](panels::AdaptivePanel& cw) {
            ASSERT_FALSE(cw.btnAdapt->Enabled());
            ASSERT_EQ(cw.btnAdapt->Value(), adapting);
            if (adapting)
                EXPECT_GT(testsupport::colouredPixels(cw.btnAdapt), 0);
            else
                EXPECT_EQ(testsupport::colouredPixels(cw.btnAdapt), 0);
            faces[adapting] = cw.btnAdapt->grab().toImage();
        });
    }
    EXPECT_NE(faces[0], faces[1]);
}

// A 1024-tap memory recalled over a 2048-tap filter: the refit gives the stage one DSP stage
// again and the unit holds the recalled taps.
TEST_P(AdaptiveWindow, RecallOfAShorterMemoryRefitsToItsSize)
{
    if (v.channel == settings::cmStereoLinked)
        GTEST_SKIP() << "Store and Recall are disabled";
    stored(v.size) = 2048;
    config::ConfigureDevice(true);
    settle();
    settings::Model().StageActive[v.stage] = 0;
    const std::vector<int32_t> recalled = pattern(1024);
    WriteCofMemory(folder / "short.cof", 1024, v.stage, recalled);
    const int block = panels::adaptive::StageBlocks(v.stage, v.channel).first;
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        ASSERT_EQ(cw.txtTaps->text(), "2048");
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "short.cof"); });
        EXPECT_EQ(stored(v.size), 1024);
        EXPECT_EQ(cw.txtTaps->text(), "1024");
        EXPECT_EQ(config::Device().StageLastTap[v.stage], 1023);
        EXPECT_EQ(unit->lastValue(v.lengthCommand).value_or(-1) >> v.lengthShift & 255, 255);
        const std::vector<int32_t> inUnit = unit->coefficients(block);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(inUnit[static_cast<std::size_t>(i)], 1000 + i) << i;
        EXPECT_EQ(settings::Model().StageActive[v.stage], 1);
    });
}

// A 2048-tap memory recalled into a 512-tap 1-channel adaptive stage of a mono setup at 3.2 kHz
// (1024 taps a DSP stage): the recall keeps the stored size and the fit decides. The stage is the
// last of numFilters in use, so that when no DSP stage is free the fit takes the extra one back
// from it.
struct LongerRecallCase {
    const char* name;
    int stage;  // also the number of stages in use
    int size;   // what the window shows and the unit runs afterwards
    bool told;  // the fit's warning
};

const LongerRecallCase longerRecallCases[] = {
    {"three_DSP_stages_free", 3, 2048, false},
    {"none_free", 6, 1024, true},
};

class LongerRecall : public curvestest::CurvesFixture, public ::testing::WithParamInterface<LongerRecallCase> {};

TEST_P(LongerRecall, KeepsItsStoredSizeUntilTheFit)
{
    const LongerRecallCase& c = GetParam();
    startWithUnit();
    settings::ConfigModel& m = settings::Model();
    m.AdaptEnabled = 1;
    w->optNumFilters[c.stage - 1]->click();
    w->cmbFilter[c.stage]->setCurrentIndex(settings::ftOneChAdaptive);
    m.OneChFilterSize[c.stage] = 512;
    m.StageActive[c.stage] = 0;
    config::ConfigureDevice(true);
    w->ConfigMasterControl();
    settle();
    ASSERT_EQ(m.NumFilters, c.stage);
    ASSERT_EQ(config::Device().StageLastTap[c.stage], 511);
    WriteCofMemory(folder / "long.cof", 2048, c.stage, pattern(2048));
    // The clear before the upload empties the block: nothing of this stays.
    unit->setCoefficients(c.stage, std::vector<int32_t>(8192, -7));
    shown.clear();

    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* cw = qobject_cast<panels::AdaptivePanel*>(windows->ActiveConfigForm());
        ASSERT_NE(cw, nullptr);
        settle();
        withMemSelect([&] { QTest::mouseClick(cw->btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "long.cof"); });
        EXPECT_EQ(m.OneChFilterSize[c.stage], c.size);
        EXPECT_EQ(cw->txtTaps->text(), QString::number(c.size));
        EXPECT_EQ(config::Device().StageLastTap[c.stage], c.size - 1);
        // The recalled taps up to the size the fit left, and no more.
        const std::vector<int32_t> inUnit = unit->coefficients(c.stage);
        EXPECT_EQ(std::find(inUnit.begin(), inUnit.end(), -7), inUnit.end()) << "the block was cleared";
        int sent = 0;
        while (sent < 8192 && inUnit[static_cast<std::size_t>(sent)] == 1000 + sent)
            ++sent;
        EXPECT_EQ(sent, c.size) << "coefficients the unit received";
        ran = true;
        QTest::mouseClick(cw->btnOK, Qt::LeftButton);
    });
    windows->btnConfig_Click(StageKind::General, c.stage);
    EXPECT_TRUE(ran);
    const bool told = std::any_of(shown.begin(), shown.end(), [](const maintest::Shown& s) {
        return s.title == "Too Many Filters / Filters Too Large";
    });
    EXPECT_EQ(told, c.told);
}

// A ".cof" recalled into stage 2, a 1-channel adaptive filter of 512 taps, beside stage 1, a
// reference canceller of 256 taps that adapted known taps and was frozen, and a noise reducer on, at 3.2 kHz
// (1024 taps a DSP stage). Unless the record needs another DSP stage, the unit clears only the
// recalled block (its bit alone in 89, no broadband clear 113) and keeps the noise reducer's
// record; in every row stage 1's taps stay in the unit and the exit's brimvalex.set holds them.
struct RecallBesideCase {
    const char* name;
    int16_t channel;
    int16_t size;     // the recalled record's
    int recalledBit;  // the recalled block's bit in 89: mono block 2, Stereo Independent block 3
    bool movesFit;
};

const RecallBesideCase recallBesideCases[] = {
    {"mono_equal", settings::cmMono, 512, 64, false},
    {"mono_smaller", settings::cmMono, 256, 64, false},
    {"mono_extra_stage", settings::cmMono, 2048, 64, true},
    {"independent_equal", settings::cmStereoIndependent, 512, 32, false},
    {"independent_smaller", settings::cmStereoIndependent, 256, 32, false},
    {"independent_extra_stage", settings::cmStereoIndependent, 2048, 32, true},
};

class RecallBesideAFrozenStage : public curvestest::CurvesFixture,
                                 public ::testing::WithParamInterface<RecallBesideCase> {};

TEST_P(RecallBesideAFrozenStage, KeepsTheOtherAdaptedFilters)
{
    const RecallBesideCase& c = GetParam();
    startWithUnit();
    settings::ConfigModel& m = settings::Model();
    m.AdaptEnabled = 1;
    w->cmbConfig->setCurrentIndex(c.channel);
    w->optNumFilters[1]->click();
    w->cmbFilter[1]->setCurrentIndex(settings::ftRefCanceller);
    w->cmbFilter[2]->setCurrentIndex(settings::ftOneChAdaptive);
    m.RcFilterSize[1] = 256;
    m.OneChFilterSize[2] = 512;
    m.StageAdapt[1] = 1;
    m.StageAdapt[2] = 1;
    w->cmbBroadband[1]->setCurrentIndex(settings::bbNoiseReducer);
    m.BbActive[1] = 1;
    config::ConfigureDevice(true);
    w->ConfigMasterControl();
    settle();
    ASSERT_EQ(m.NumFilters, 2);
    ASSERT_EQ(config::Device().StageLastTap[1], 255);
    ASSERT_EQ(config::Device().StageLastTap[2], 511);
    const int recalledBlock = c.channel == settings::cmMono ? 2 : 3;
    std::vector<int32_t> known(8192, 0);
    for (int i = 0; i < 256; ++i)
        known[static_cast<std::size_t>(i)] = (i % 2 == 0 ? 1 : -1) * (3000 + 17 * i);
    unit->setCoefficients(1, known);
    // What stage 1 learned stays: the user freezes it.
    w->btnFilterAdapt[1]->Click();
    ASSERT_EQ(m.StageAdapt[1], 0);
    settle();
    // What the noise reducer has adapted into its record since.
    std::vector<uint8_t> reducer(unitsim::SimulatedUnit::kRecordBytes);
    for (std::size_t i = 0; i < reducer.size(); ++i)
        reducer[i] = static_cast<uint8_t>(i % 251 + 1);
    unit->setRecordBytes(1, 0, reducer);
    WriteCofMemory(folder / "recalled.cof", c.size, 2, pattern(c.size));
    received();

    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* cw = qobject_cast<panels::AdaptivePanel*>(windows->ActiveConfigForm());
        ASSERT_NE(cw, nullptr);
        settle();
        received();
        withMemSelect([&] { QTest::mouseClick(cw->btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "recalled.cof"); });
        const std::vector<std::string> frames = settle();
        EXPECT_EQ(m.OneChFilterSize[2], c.size);
        EXPECT_EQ(cw->txtTaps->text(), QString::number(c.size));
        std::vector<int> resizes;
        int clears = 0;
        for (const std::string& f : frames) {
            if (f.rfind("89:", 0) == 0)
                resizes.push_back(std::stoi(f.substr(3)));
            clears += f.rfind("113:", 0) == 0 ? 1 : 0;
        }
        if (c.movesFit) {
            EXPECT_NE(std::find(resizes.begin(), resizes.end(), 255), resizes.end()) << ::testing::PrintToString(frames);
        } else {
            EXPECT_EQ(clears, 0) << ::testing::PrintToString(frames);
            EXPECT_EQ(resizes, std::vector<int>{c.recalledBit}) << ::testing::PrintToString(frames);
            EXPECT_EQ(unit->record(1), reducer);
        }
        EXPECT_EQ(unit->coefficients(1), known) << "the frozen stage's taps";
        const std::vector<int32_t> inUnit = unit->coefficients(recalledBlock);
        for (int i = 0; i < c.size; ++i)
            ASSERT_EQ(inUnit[static_cast<std::size_t>(i)], 1000 + i) << i;
        EXPECT_EQ(m.StageAdapt[1], 0);
        EXPECT_EQ(m.StageAdapt[2], 0);
        EXPECT_EQ(w->btnFilterAdapt[2]->Value(), 0) << "the main window shows the recalled stage frozen";
        ran = true;
        QTest::mouseClick(cw->btnOK, Qt::LeftButton);
    });
    windows->btnConfig_Click(StageKind::General, 2);
    ASSERT_TRUE(ran);

    w->mnuExit->trigger();
    ASSERT_TRUE(w->unloaded());
    auto saved = std::make_unique<settings::ConfigModel>();
    ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{},
                                        (common::programDataDir() / "brimvalex.set").string(), 1, 0));
    EXPECT_EQ(saved->KeptCoefs[1].values, std::vector<int32_t>(known.begin(), known.begin() + 256));
}

INSTANTIATE_TEST_SUITE_P(Recall, RecallBesideAFrozenStage, ::testing::ValuesIn(recallBesideCases),
                         [](const ::testing::TestParamInfo<RecallBesideCase>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Mono, LongerRecall, ::testing::ValuesIn(longerRecallCases),
                         [](const ::testing::TestParamInfo<LongerRecallCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Both, AdaptiveWindow, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// A long adaptive filter on a mono stage after stages of one DSP stage each, at 3.2 kHz (1024 taps
// a DSP stage): its DSP stages would allow a span of (extra + 1) x 4096 - 1 samples minus one, but
// the unit gets it in the field of the stage's block, 0x3FFF for block 2, 0x1FFF for block 3,
// 0xFFF for block 5. The window offers no more than the field holds, and whatever sets the span
// (typing, the slider's keys, a loaded setup, a recalled ".cof") stores, shows, sends and saves
// that value at the most.
struct SpanFieldCase {
    const char* name;
    int stage;  // also the number of stages in use
    int16_t type;
    int16_t size;
    int allowed;  // what its DSP stages would allow
    int field;    // what its block's field holds
};

const SpanFieldCase spanFieldCases[] = {
    // (5120 - 1) \ 1024 = 4 extra: 1 + 5 = 6 DSP stages.
    {"OneCh_stage_2", 2, settings::ftOneChAdaptive, 5120, 20479, 16383},
    // (4096 - 1) \ 1024 = 3 extra: 2 + 4 = 6.
    {"RefCanceller_stage_3", 3, settings::ftRefCanceller, 4096, 16383, 8191},
    // (2048 - 1) \ 1024 = 1 extra: 4 + 2 = 6.
    {"RefCanceller_stage_5", 5, settings::ftRefCanceller, 2048, 8191, 4095},
};

class SpanField : public curvestest::CurvesFixture, public ::testing::WithParamInterface<SpanFieldCase> {
protected:
    const SpanFieldCase& c = GetParam();

    int16_t& span() const
    {
        settings::ConfigModel& m = settings::Model();
        return (c.type == settings::ftOneChAdaptive ? m.OneChPredSpan : m.RcDelay)[c.stage];
    }
    int sent() const { return unit->lastValue(42 + c.stage).value_or(-1); }

    // The span as the setup file holds it, read with no limits to clamp it.
    int16_t saved() const
    {
        const std::string file = (folder / "saved.jvx").string();
        EXPECT_TRUE(settings::SaveSetupFile(file, 0));
        auto m = std::make_unique<settings::ConfigModel>();
        EXPECT_TRUE(settings::LoadSetupFile(*m, config::DspLimits{}, file, 1, 0));
        return (c.type == settings::ftOneChAdaptive ? m->OneChPredSpan : m->RcDelay)[c.stage];
    }

    void whileOpen(const std::function<void(panels::AdaptivePanel&)>& body) { whileStageOpen(*windows, c.stage, body); }
};

TEST_P(SpanField, TheBlocksFieldLimitsTheSpan)
{
    startWithUnit();
    settings::ConfigModel& m = settings::Model();
    m.AdaptEnabled = 1;
    w->optNumFilters[c.stage - 1]->click();
    w->cmbFilter[c.stage]->setCurrentIndex(c.type);
    (c.type == settings::ftOneChAdaptive ? m.OneChFilterSize : m.RcFilterSize)[c.stage] = c.size;
    config::ConfigureDevice(true);
    w->ConfigMasterControl();
    settle();
    ASSERT_EQ(m.NumFilters, c.stage);
    ASSERT_EQ(config::Limits().ExtraDspStages[c.stage], (c.size - 1) / 1024) << "the fit gave other DSP stages";
    EXPECT_EQ(config::Limits().AdMaxPredSpan[c.stage], c.field);

    whileOpen([&](panels::AdaptivePanel& cw) {
        EXPECT_EQ(cw.sldrPredSpan->PositionMax(), c.field);
        // Typed as what the DSP stages would allow (the box shows the span plus one).
        typeInto(cw.txtPredSpan, QString::number(c.allowed + 1));
        EXPECT_EQ(span(), c.field);
        EXPECT_EQ(cw.txtPredSpan->text(), QString::number(c.field + 1));
        QTest::keyClick(cw.sldrPredSpan, Qt::Key_Left);
        EXPECT_EQ(span(), c.field - 1);
        QTest::keyClick(cw.sldrPredSpan, Qt::Key_Right);
        QTest::keyClick(cw.sldrPredSpan, Qt::Key_Right);
        EXPECT_EQ(span(), c.field);
        EXPECT_EQ(cw.txtPredSpan->text(), QString::number(c.field + 1));
    });
    settle();
    EXPECT_EQ(sent(), c.field);
    EXPECT_EQ(saved(), c.field);

    // A setup file that holds more, opened as the menu opens one: the load, then the full
    // configuration.
    span() = static_cast<int16_t>(c.allowed);
    const std::string file = (folder / "more.jvx").string();
    ASSERT_TRUE(settings::SaveSetupFile(file, 0));
    span() = 0;
    config::ConfigureDevice(true);
    settle();
    ASSERT_EQ(sent(), 0);
    ASSERT_TRUE(settings::LoadSetupFile(file, 0));
    config::ConfigureDevice(true);
    settle();
    EXPECT_EQ(span(), c.field);
    EXPECT_EQ(sent(), c.field);
    EXPECT_EQ(saved(), c.field);

    // A ".cof" memory that holds more, recalled through the window.
    span() = 0;
    config::ConfigureDevice(true);
    settle();
    testsupport::WriteCofMemory(folder / "more.cof", c.size, c.stage, pattern(c.size),
                                static_cast<int16_t>(c.allowed));
    whileOpen([&](panels::AdaptivePanel& cw) {
        settle();
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "more.cof"); });
        EXPECT_EQ(span(), c.field);
        EXPECT_EQ(cw.txtPredSpan->text(), QString::number(c.field + 1));
        EXPECT_EQ(cw.sldrPredSpan->PositionMax(), c.field);
    });
    settle();
    EXPECT_EQ(sent(), c.field);
    EXPECT_EQ(saved(), c.field);
}

INSTANTIATE_TEST_SUITE_P(Mono, SpanField, ::testing::ValuesIn(spanFieldCases),
                         [](const ::testing::TestParamInfo<SpanFieldCase>& info) { return std::string(info.param.name); });

} // namespace
