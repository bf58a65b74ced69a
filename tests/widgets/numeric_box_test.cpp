#include "common/widgets/numeric_box.h"
#include "support/held_key.h"

#include <QFocusEvent>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using common::NumericBox;

TEST(NumericBox, ConvertsTextLocaleFreeAndRefusesNonNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> number;
        std::optional<int16_t> integer;
    };
    const Case cases[] = {
        {"12.5", 12.5, 12},  {"13.5", 13.5, 14},   {"-2.5", -2.5, -2}, {" 7 ", 7, 7},
        {"1e3", 1000, 1000}, {".5", 0.5, 0},       {"40000", 40000, std::nullopt},
        {"", {}, {}},        {"abc", {}, {}},      {"nan", {}, {}},    {"inf", {}, {}},
        {"-inf", {}, {}},    {"0x1A", {}, {}},     {"1,5", {}, {}},    {"1e400", {}, {}},
        {"12abc", {}, {}},   {"+6", 6, 6},         {"+.5", 0.5, 0},    {" +12.5", 12.5, 12},
        {"+", {}, {}},       {"+-5", {}, {}},      {"++5", {}, {}},    {"+inf", {}, {}},
    };
    NumericBox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box.setText(c.text);
        EXPECT_EQ(box.number(), c.number);
        EXPECT_EQ(box.integer(), c.integer);
    }
}

namespace {

class NumericBoxFocus : public testing::Test {
protected:
    NumericBoxFocus()
    {
        box = new NumericBox(&window);
        box->setObjectName("txtFreq");
        box->setGeometry(10, 10, 80, 24);
        other = new NumericBox(&window);
        other->setGeometry(10, 50, 80, 24);
        QObject::connect(box, &NumericBox::commit, [this] { commits.push_back(box->text().toStdString()); });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    NumericBox* box = nullptr;
    NumericBox* other = nullptr;
    std::vector<std::string> commits;
};

} // namespace

// Enter and leaving the box commit once after each edit; leaving a box the user did not edit, or
// whose text code set, commits nothing.
TEST_F(NumericBoxFocus, SelectsAllOnFocusAndCommitsEachEditOnce)
{
    box->setText("1161.5");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents(); // the deferred selection
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "1161.5");

    const auto leave = [this] { other->setFocus(Qt::TabFocusReason); };
    const auto enter = [this] { QTest::keyClick(box, Qt::Key_Return); };
    const auto comeBack = [this] { box->setFocus(Qt::TabFocusReason); };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> commits; // all so far
    };
    const Step steps[] = {
        {"typed", [this] { QTest::keyClicks(box, "250"); }, {}}, // replaces the selection
        {"Enter", enter, {"250"}},
        {"Enter again", enter, {"250"}},
        {"left", leave, {"250"}},
        {"back and left", [&] { comeBack(); leave(); }, {"250"}},
        {"back, typed and left", [&] { comeBack(); QTest::keyClicks(box, "7"); leave(); }, {"250", "7"}},
        {"text set by code, Enter",
         [&] { comeBack(); box->setText("12"); enter(); leave(); }, {"250", "7"}},
        // Another window takes the focus: the edit stays pending until the box is left.
        {"typed, window left",
         [&] {
             comeBack();
             QTest::keyClicks(box, "8");
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(box, &out);
         },
         {"250", "7"}},
        {"Enter after the window came back", enter, {"250", "7", "8"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(commits, s.commits);
    }
}

// A command commits the edit of the box that has the focus in each window, the inactive ones too,
// once; a box left unedited commits nothing.
TEST_F(NumericBoxFocus, CommandCommitsTheFocusedEditOfEveryWindow)
{
    QWidget second;
    auto* secondBox = new NumericBox(&second);
    QObject::connect(secondBox, &NumericBox::commit, [&] { commits.push_back(secondBox->text().toStdString()); });
    QWidget third;
    auto* unedited = new NumericBox(&third);
    QObject::connect(unedited, &NumericBox::commit, [&] { commits.push_back("unedited"); });

    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, "250");
    third.show();
    third.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&third));
    unedited->setFocus(Qt::TabFocusReason);
    unedited->setText("3");
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    secondBox->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(secondBox, "7");
    ASSERT_TRUE(commits.empty()) << "the windows' switches committed";

    common::CommitPendingEdits();
    std::sort(commits.begin(), commits.end());
    EXPECT_EQ(commits, (std::vector<std::string>{"250", "7"}));
    common::CommitPendingEdits();
    EXPECT_EQ(commits.size(), 2u);
}

// A held Enter raises one key-up and commits once, however the platform sends its repeats; a
// held digit still types on, as typing does.
TEST_F(NumericBoxFocus, HeldEnterActsOnceAndAHeldDigitTypesOn)
{
    using testsupport::Held;
    std::vector<int> keyUps;
    QObject::connect(box, &NumericBox::keyUp, [&](int16_t code, int16_t) { keyUps.push_back(code); });
    for (Held held : {Held::Flagged, Held::UnflaggedPairs}) {
        SCOPED_TRACE(testsupport::heldName(held));
        keyUps.clear();
        commits.clear();
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
        box->setText("");
        testsupport::holdKey(box, Qt::Key_5, held);
        EXPECT_EQ(box->text(), "555");
        testsupport::holdKey(box, Qt::Key_Return, held);
        EXPECT_EQ(keyUps, (std::vector<int>{53, 13}));
        EXPECT_EQ(commits, (std::vector<std::string>{"555"}));
    }
}
