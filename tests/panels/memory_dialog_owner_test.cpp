// The "Select Memory" dialog belongs to the window whose Store or Recall opened it, so that it
// stays above that window; owned by the main window, it raised the main window over the window the
// user worked in until it closed.
#include "config_windows_fixture.h"

#include "settings/dialogs/mem_select.h"
#include "support/modal_owner.h"

#include <QTest>

#include <string>

namespace {

using master::StageKind;
using paneltest::ConfigWindowsTest;

// For each case, slot 1 gets the stage type, its configuration window opens, and a click on Store
// or Recall must open a MemSelect dialog whose widget parent and native transient parent are that
// configuration window.
TEST_F(ConfigWindowsTest, MemoryDialogBelongsToTheWindowThatOpenedIt)
{
    master::MasterControl& w = startWithWindows(true);
    struct Case {
        StageKind kind;
        int16_t type;
        const char* button;
    };
    // The cases span general, equaliser and broadband stages, and both the Store and Recall
    // buttons.
    const Case cases[] = {
        {StageKind::General, settings::ftRefCanceller, "btnRecall"},
        {StageKind::General, settings::ftOneChAdaptive, "btnStore"},
        {StageKind::General, settings::ftHiResGraphic, "btnRecall"},
        {StageKind::General, settings::ftGraphic20Band, "btnStore"},
        {StageKind::Equalizer, settings::eqGraphic20Band, "btnRecall"},
        {StageKind::Equalizer, settings::eqSpectralGraphic, "btnStore"},
        {StageKind::Broadband, settings::bbNoiseEq, "btnStore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " type " + std::to_string(c.type) + " " + c.button);
        common::GraphicButton* config = nullptr;
        // Each kind of stage has its own type list and config button on the main window, so the
        // case's kind picks which pair is used.
        switch (c.kind) {
        case StageKind::General:
            w.cmbFilter[1]->setCurrentIndex(c.type);
            config = w.btnFilterConfig[1];
            break;
        case StageKind::Equalizer:
            w.cmbEq[1]->setCurrentIndex(c.type);
            config = w.btnEqConfig[1];
            break;
        case StageKind::Broadband:
            w.cmbBroadband[1]->setCurrentIndex(c.type);
            config = w.btnBroadbandConfig[1];
            break;
        }
        settle();
        whileOpen(config, [&](panels::ConfigWindow& cw) {
            auto* button = cw.findChild<common::GraphicButton*>(c.button);
            ASSERT_NE(button, nullptr);
            // Until the window is exposed it may have no native handle, and the transient parent
            // check below needs one.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&cw));
            const testsupport::ModalOwner owner = testsupport::ownerOfModal<settings::dialogs::MemSelect>(
                [&] { QTest::mouseClick(button, Qt::LeftButton); });
            ASSERT_TRUE(owner.opened);
            EXPECT_EQ(owner.parent, &cw);
            // Without this check, a null handle and a null transient parent would compare equal
            // and pass.
            ASSERT_NE(cw.windowHandle(), nullptr);
            EXPECT_EQ(owner.transientParent, cw.windowHandle());
            // Owned by the main window, the dialog would raise the main window over this one.
            EXPECT_NE(owner.transientParent, w.windowHandle());
        });
        settle();
    }
}

} // namespace
