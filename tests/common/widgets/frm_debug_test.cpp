/*
 * Checks that FrmDebug opens as a read-only tool window, with no minimise or maximise buttons,
 * showing the object listing, and that clicking Ok accepts the dialog and hides it.
 */
#include "common/widgets/frm_debug.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(FrmDebug, ShowsTheListingAndClosesOnOk)
{
    common::LiveObject other("SpecDisp");
    common::FrmDebug window;
    EXPECT_EQ(window.windowTitle(), "Objects In Memory");
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ASSERT_TRUE(window.txtInfo()->isReadOnly());

    std::string listing;
    common::ListObjects(listing);
    const QString shown = window.txtInfo()->toPlainText();
    // The text box shows the listing with its CRs removed; the window registers itself, so it is
    // listed right after the object created before it.
    EXPECT_EQ(shown, QString::fromStdString(listing).remove('\r'));
    EXPECT_TRUE(shown.contains("SpecDisp\nFrmDebug\n-----------------\nTotal: "));

    window.show();
    QTest::mouseClick(window.btnOk(), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
}
