#include "common/widgets/key_repeat.h"
#include "support/held_key.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using common::KeyRepeat;
using testsupport::Held;

namespace {

struct Key {
    QEvent::Type type;
    Qt::Key key;
    ulong at;
    bool flag;
    bool repeat; // what it is
};

constexpr QEvent::Type P = QEvent::KeyPress;
constexpr QEvent::Type R = QEvent::KeyRelease;

} // namespace

// A press repeats a held key when flagged, or when it follows a release of the same key with
// the same time stamp. A release counts only the first time since the key's last new press.
TEST(KeyRepeat, TellsRepeatsFromNewPresses)
{
    struct Case {
        const char* name;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"flagged presses", {{P, Qt::Key_A, 10, false, false}, {P, Qt::Key_A, 40, true, true},
                             {P, Qt::Key_A, 70, true, true}, {R, Qt::Key_A, 90, false, false}}},
        {"flagged pairs", {{P, Qt::Key_A, 10, false, false}, {R, Qt::Key_A, 40, true, true},
                           {P, Qt::Key_A, 40, true, true}, {R, Qt::Key_A, 90, false, false}}},
        {"unflagged pairs", {{P, Qt::Key_A, 10, false, false}, {R, Qt::Key_A, 40, false, false},
                             {P, Qt::Key_A, 40, false, true}, {R, Qt::Key_A, 70, false, true},
                             {P, Qt::Key_A, 70, false, true}, {R, Qt::Key_A, 90, false, true},
                             {P, Qt::Key_A, 200, false, false}, {R, Qt::Key_A, 230, false, false}}},
        {"flagged then unflagged", {{P, Qt::Key_A, 10, false, false}, {R, Qt::Key_A, 40, true, true},
                                    {P, Qt::Key_A, 40, true, true}, {R, Qt::Key_A, 70, false, false},
                                    {P, Qt::Key_A, 70, false, true}, {R, Qt::Key_A, 90, false, true}}},
        {"another key at the same stamp", {{P, Qt::Key_A, 10, false, false}, {R, Qt::Key_A, 40, false, false},
                                           {P, Qt::Key_B, 40, false, false}, {R, Qt::Key_B, 60, false, false}}},
        {"keys rolled over", {{P, Qt::Key_A, 10, false, false}, {P, Qt::Key_B, 20, false, false},
                              {R, Qt::Key_A, 30, false, false}, {R, Qt::Key_B, 40, false, false},
                              {P, Qt::Key_A, 50, false, false}, {R, Qt::Key_A, 60, false, false}}},
        {"made by code, no stamp", {{P, Qt::Key_A, 0, false, false}, {R, Qt::Key_A, 0, false, false},
                                    {P, Qt::Key_A, 0, false, false}, {R, Qt::Key_A, 0, false, false}}},
        {"a release without its press", {{R, Qt::Key_A, 10, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRepeat repeats;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const Key& k = c.keys[i];
            QKeyEvent e(k.type, k.key, Qt::NoModifier, QString(), k.flag);
            e.setTimestamp(k.at);
            EXPECT_EQ(repeats.repeats(e), k.repeat) << "event " << i;
        }
    }
}

// Qt's own buttons click once for a held key: a check box toggles once for a held Space, a push
// button clicks once for a held Enter. A button that repeats by design still does.
TEST(ButtonKeysActOnce, HeldKeysClickQtsButtonsOnce)
{
    common::ButtonKeysActOnce::install(*qApp);
    QWidget window;
    auto* check = new QCheckBox("Show", &window);
    auto* push = new QPushButton("OK", &window);
    push->setAutoDefault(true);
    auto* stepper = new QPushButton("+", &window);
    stepper->setAutoDefault(true);
    stepper->setAutoRepeat(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        QAbstractButton* button;
        Qt::Key key;
        int clicks;
    };
    const Case cases[] = {{check, Qt::Key_Space, 1}, {push, Qt::Key_Return, 1}, {stepper, Qt::Key_Return, 3}};
    for (Held held : {Held::Flagged, Held::UnflaggedPairs}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button->text().toStdString() + ", " + testsupport::heldName(held));
            int clicks = 0;
            const QMetaObject::Connection counting =
                QObject::connect(c.button, &QAbstractButton::clicked, [&] { ++clicks; });
            c.button->setFocus();
            testsupport::holdKey(c.button, c.key, held);
            QObject::disconnect(counting);
            EXPECT_EQ(clicks, c.clicks);
        }
    }
    delete qApp->findChild<common::ButtonKeysActOnce*>(QString(), Qt::FindDirectChildrenOnly);
}
