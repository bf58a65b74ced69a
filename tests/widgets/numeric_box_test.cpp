#include "common/widgets/numeric_box.h"
#include "support/caret_probe.h"
#include "support/held_key.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QStyleHints>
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

namespace {

using testsupport::CaretPoint;

// How the box was in the user's hands before the gesture.
enum class Before { Unfocused, Tabbed, Caret };

void prepare(QWidget& away, NumericBox& box, const char* text, Before before)
{
    away.setFocus(Qt::TabFocusReason);
    box.setText(text);
    if (before == Before::Tabbed) {
        box.setFocus(Qt::TabFocusReason);
    } else if (before == Before::Caret) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, CaretPoint(box, 1));
        QTest::mouseClick(&box, Qt::LeftButton, {}, CaretPoint(box, 1));
        ASSERT_EQ(box.cursorPosition(), 1);
    }
    QApplication::processEvents(); // the focus's turn of the event loop is over
}

enum class Gesture { Click, DoubleClick, PressMoved, DoubleClickMoved };

// Qt's own sequence for a double click: press, release, press, double click, release.
void perform(NumericBox& box, Gesture g, QPoint at, QPoint to)
{
    const bool twice = g == Gesture::DoubleClick || g == Gesture::DoubleClickMoved;
    if (twice)
        QTest::mouseClick(&box, Qt::LeftButton, {}, at);
    QTest::mousePress(&box, Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(&box, Qt::LeftButton, {}, at);
    if (g == Gesture::PressMoved || g == Gesture::DoubleClickMoved)
        QTest::mouseMove(&box, to);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, to);
}

} // namespace

// A press that focuses a box, the first press into a box focused without one, and a double click
// select the whole value, also when the pointer shakes by less than the drag distance: "7" typed
// then is all the box holds. A press into a box that already had the user's caret places the
// caret; a drag of the drag distance or more selects from the press to the pointer.
TEST_F(NumericBoxFocus, APressSelectsAllUnlessTheBoxHadTheCaret)
{
    ASSERT_GT(QGuiApplication::styleHints()->startDragDistance(), 1);
    const int drag = QGuiApplication::styleHints()->startDragDistance();
    struct Case {
        const char* what;
        const char* text;
        Before before;
        Gesture gesture;
        int at; // the caret position under the press
        int to; // under the release; -1: one pixel to the right of the press
        const char* selected;
        const char* typed;
    };
    const Case cases[] = {
        {"double click on a width", "107.4", Before::Unfocused, Gesture::DoubleClick, 1, 1, "107.4", "7"},
        {"double click on a threshold", "-29", Before::Unfocused, Gesture::DoubleClick, 2, 2, "-29", "7"},
        {"double click on a gain", "12.4", Before::Unfocused, Gesture::DoubleClick, 1, 1, "12.4", "7"},
        {"double click with the caret", "12.4", Before::Caret, Gesture::DoubleClick, 1, 1, "12.4", "7"},
        {"double click moved a pixel", "-29", Before::Caret, Gesture::DoubleClickMoved, 2, -1, "-29", "7"},
        {"press moved a pixel", "3200", Before::Unfocused, Gesture::PressMoved, 2, -1, "3200", "7"},
        {"press moved a pixel", "0.139", Before::Unfocused, Gesture::PressMoved, 3, -1, "0.139", "7"},
        {"first press after Tab", "3200", Before::Tabbed, Gesture::Click, 2, 2, "3200", "7"},
        {"first press after Tab, moved", "0.139", Before::Tabbed, Gesture::PressMoved, 3, -1, "0.139", "7"},
        {"press with the caret", "3200", Before::Caret, Gesture::Click, 2, 2, "", "32700"},
        {"drag", "123456789", Before::Unfocused, Gesture::PressMoved, 1, 7, "234567", "1789"},
        {"drag with the caret", "123456789", Before::Caret, Gesture::PressMoved, 1, 7, "234567", "1789"},
        {"drag after Tab", "123456789", Before::Tabbed, Gesture::PressMoved, 7, 1, "234567", "1789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.text);
        // A box of its own: a press soon after another case's double click would be a triple click.
        NumericBox fresh(&window);
        fresh.setGeometry(10, 90, 80, 24);
        fresh.show();
        prepare(*other, fresh, c.text, c.before);
        const QPoint at = CaretPoint(fresh, c.at);
        const QPoint to = c.to < 0 ? at + QPoint(1, 0) : CaretPoint(fresh, c.to);
        if (c.to > 0 && c.to != c.at) {
            ASSERT_GE((to - at).manhattanLength(), drag) << "a drag";
        }
        perform(fresh, c.gesture, at, to);
        ASSERT_TRUE(fresh.hasFocus());
        EXPECT_EQ(fresh.selectedText().toStdString(), c.selected);
        QTest::keyClick(&fresh, '7');
        EXPECT_EQ(fresh.text().toStdString(), c.typed);
    }
}

namespace {

enum class Away { Window, Popup };

// The focus goes to another window and comes back, or to the box's context menu, closed by Escape.
void goAwayAndBack(QWidget& window, NumericBox& box, Away away)
{
    if (away == Away::Window) {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        ASSERT_FALSE(box.hasFocus());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        return;
    }
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, CaretPoint(box, 1), box.mapToGlobal(CaretPoint(box, 1)));
    QCoreApplication::sendEvent(&box, &menuAsked);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace

// Back from another window or the box's context menu, an edit pending in the box goes on at its
// caret; a box with no edit is selected whole, so that a key replaces its value. "15" typed with
// the caret moved back between its digits, then "0", reads "105".
TEST_F(NumericBoxFocus, AwayAndBackKeepsAPendingEditAndSelectsAnUneditedBox)
{
    struct Case {
        Away away;
        bool pending;
        const char* typed;
    };
    const Case cases[] = {
        {Away::Window, true, "105"},
        {Away::Window, false, "0"},
        {Away::Popup, true, "105"},
        {Away::Popup, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away == Away::Window ? "window" : "popup");
        SCOPED_TRACE(c.pending ? "pending edit" : "no edit");
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        prepare(*other, *box, "250", Before::Caret);
        commits.clear();
        if (c.pending) {
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, "15");
            QTest::keyClick(box, Qt::Key_Left);
        }
        goAwayAndBack(window, *box, c.away);
        ASSERT_TRUE(box->hasFocus());
        QApplication::processEvents();
        QTest::keyClick(box, '0');
        EXPECT_EQ(box->text().toStdString(), c.typed);
        EXPECT_TRUE(commits.empty());
    }
}

// Enter selects the box's whole text after its commit, also when the commit rewrote the text or
// had nothing to commit: the next value typed replaces the committed one. In a box holding
// 0..3200 that shows "800", "900" typed after Enter read "800900", which no longer converts, and
// the next Enter restored 800.
TEST_F(NumericBoxFocus, EnterLeavesTheValueSelectedForTheNext)
{
    int stored = 800;
    box->setText("800");
    box->setStoredText([&stored] { return QString::number(stored); });
    QObject::connect(box, &NumericBox::commit, [&] {
        if (const std::optional<int16_t> v = box->integer())
            stored = std::clamp<int>(*v, 0, 3200);
    });
    QTest::mouseClick(box, Qt::LeftButton, {}, testsupport::CaretPoint(*box, 1));
    struct Case {
        const char* what;
        const char* typed; // over the selection; none: the caret placed inside the text, no edit
        const char* shown; // after Enter
        int stored;
    };
    // Each case starts from the "7" the case before committed.
    const Case cases[] = {
        {"kept as typed", "900", "900", 900},
        {"clamped", "5000", "3200", 3200},
        {"restored", "800900", "7", 7},
        {"rounded", "12.5", "12", 12},
        {"no edit", nullptr, "7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.typed) {
            QTest::keyClicks(box, c.typed);
        } else {
            QTest::mouseClick(box, Qt::LeftButton, {}, testsupport::CaretPoint(*box, 1));
            ASSERT_EQ(box->selectedText(), "");
        }
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(stored, c.stored);
        QTest::keyClick(box, '7');
        EXPECT_EQ(box->text().toStdString(), "7");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(stored, 7);
    }
}
