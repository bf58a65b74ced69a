// The box a configuration window focuses when it opens, in the running program: the user's first
// press into it selects the whole value, as a press into any other box does.
#include "config_windows_fixture.h"

#include "common/widgets/numeric_box.h"
#include "panels/fixed/config_window.h"
#include "support/caret_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <string>

namespace {

using paneltest::ConfigWindowsTest;

// Every window that opens with a box focused: the window has opened and a turn of the event loop
// has passed; a click between the first and second character, then "7": the box reads "7".
TEST_F(ConfigWindowsTest, TheFirstPressIntoTheOpeningBoxSelectsAll)
{
    enum class Slot { Filter, Equaliser, Broadband };
    struct Case {
        const char* window;
        Slot slot;
        int type;
        const char* box; // the box the window focuses
    };
    const Case cases[] = {
        {"notch", Slot::Filter, settings::ftNotch, "txtFreq"},
        {"tri-parametric", Slot::Filter, settings::ftTriParametric, "CenterText(0)"},
        {"limiter/compressor/expander", Slot::Filter, settings::ftCompressorExpander, "txtExpRatio"},
        {"noise reducer", Slot::Broadband, settings::bbNoiseReducer, "txtAtten"},
        {"lowpass", Slot::Filter, settings::ftLowpass, "txtCutoff"},
        {"highpass", Slot::Filter, settings::ftHighpass, "txtCutoff"},
        {"bandpass", Slot::Filter, settings::ftBandpass, "txtLoCutoff"},
        {"bandstop", Slot::Filter, settings::ftBandstop, "txtLoCutoff"},
        {"comb", Slot::Filter, settings::ftComb, "txtFreq"},
        {"inverse comb", Slot::Filter, settings::ftInverseComb, "txtFreq"},
        {"multiple notch", Slot::Filter, settings::ftMultipleNotch, "txtFreq(0)"},
        {"slot", Slot::Filter, settings::ftSlot, "txtFreq"},
        {"multiple slot", Slot::Filter, settings::ftMultipleSlot, "txtFreq(0)"},
        {"dual parametric", Slot::Equaliser, settings::eqDualParametric, "CenterText(0)"},
        {"equaliser limiter/compressor/expander", Slot::Equaliser, settings::eqCompressorExpander, "txtExpRatio"},
    };
    master::MasterControl& w = startWithWindows(true);
    w.cmbBandwidth->setCurrentIndex(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QComboBox* type = c.slot == Slot::Filter ? w.cmbFilter[1] : c.slot == Slot::Equaliser ? w.cmbEq[1] : w.cmbBroadband[1];
        common::GraphicButton* config = c.slot == Slot::Filter      ? w.btnFilterConfig[1]
                                        : c.slot == Slot::Equaliser ? w.btnEqConfig[1]
                                                                    : w.btnBroadbandConfig[1];
        type->setCurrentIndex(c.type);
        settle();
        whileOpen(config, [&](panels::ConfigWindow& cw) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
            QApplication::processEvents();
            auto* box = qobject_cast<common::NumericBox*>(cw.focusWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName().toStdString(), c.box);
            ASSERT_GE(box->text().size(), 1);
            SCOPED_TRACE("it read " + box->text().toStdString());
            QTest::mouseClick(box, Qt::LeftButton, {}, testsupport::CaretPoint(*box, 1));
            QTest::keyClick(box, '7');
            EXPECT_EQ(box->text().toStdString(), "7");
        });
        settle();
    }
}

} // namespace
