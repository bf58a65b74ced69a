// The busy look and the user's input, without a link: keys and clicks the window system delivers
// during a wait reach their boxes in order once it is over, also when one of them starts another
// wait on its way; no timer runs during a wait.
#include "main/link_busy_look.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <string>
#include <vector>

namespace {

TEST(BusyLookInput, InputOfAWaitArrivesInOrderAfterEveryWaitItStarts)
{
    struct Case {
        const char* name;
        const char* during;    // typed into the window during the wait; '|' is a click into the second box
        const char* nestedAt;  // the first box's text whose typing starts another wait (empty: none)
        const char* first;     // the boxes' texts afterwards
        const char* second;
        const char* firstInNested; // the first box during that other wait
    };
    const Case cases[] = {
        {"keys", "abc", "", "abc", "", ""},
        {"a key that starts another wait, then keys", "abc", "a", "abc", "", "a"},
        {"a key, a click, a key", "a|b", "", "a", "b", ""},
        {"a key that starts another wait, a click, a key", "a|b", "a", "a", "b", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return first->hasFocus(); }));

        master::LinkBusyLook look;
        // The first key delivered may start an exchange of its own, as a box that sends would.
        bool nested = false;
        std::string firstInNested;
        QObject::connect(first, &QLineEdit::textEdited, [&](const QString& text) {
            if (nested || text != c.nestedAt)
                return;
            nested = true;
            look.busy();
            look.busy();
            firstInNested = first->text().toStdString();
            look.ended();
        });
        int timerRuns = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++timerRuns; });
        timer.start(0);

        // The user types while the link waits: the events come in the middle of the wait.
        QObject context;
        bool typed = false;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                for (const char* key = c.during; *key; ++key) {
                    if (*key == '|')
                        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                                          second->mapTo(&window, second->rect().center()));
                    else
                        QTest::keyClick(window.windowHandle(), *key);
                }
                typed = true;
            },
            Qt::QueuedConnection);
        look.busy();
        ASSERT_TRUE(typed);
        look.busy();
        EXPECT_EQ(timerRuns, 0);
        EXPECT_EQ(first->text(), "");
        EXPECT_EQ(second->text(), "");
        EXPECT_TRUE(first->hasFocus());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        look.ended();

        EXPECT_TRUE(testsupport::waitUntil([&] {
            return first->text() == c.first && second->text() == c.second && !QApplication::overrideCursor();
        })) << first->text().toStdString() << " / " << second->text().toStdString();
        EXPECT_EQ(nested, *c.nestedAt != 0);
        EXPECT_EQ(firstInNested, c.firstInNested);
        EXPECT_EQ(second->hasFocus(), *c.second != 0);
        EXPECT_GT(timerRuns, 0);
    }
}

} // namespace
