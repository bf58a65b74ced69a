#include "common/widgets/key_repeat.h"
#include "support/held_key.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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

// The keys that move the focus repeat as on any desktop, also where the focus stands on Qt's
// buttons: a held Tab walks past every button of a dialog (a text box, a check box, two push
// buttons), Backtab walks back, and a held arrow walks through a group's options, picking each.
// Each key goes to whatever has the focus, as the window system delivers it; the press and two
// repeats move three times. A held Space on a push button still clicks it once, and nothing the
// focus keys passed over was clicked.
TEST(ButtonKeysActOnce, HeldFocusKeysWalkPastButtons)
{
    common::ButtonKeysActOnce::install(*qApp);
    QDialog dialog;
    auto* box = new QLineEdit(&dialog);
    auto* check = new QCheckBox("Show", &dialog);
    auto* apply = new QPushButton("Apply", &dialog);
    auto* close = new QPushButton("Close", &dialog);
    auto* options = new QGroupBox("Stages", &dialog);
    QRadioButton* option[4];
    auto* optionsLayout = new QHBoxLayout(options);
    for (int i = 0; i < 4; ++i) {
        option[i] = new QRadioButton(QString::number(i + 1), options);
        optionsLayout->addWidget(option[i]);
    }
    option[0]->setChecked(true);
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{box, check, apply, close, options})
        layout->addWidget(w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    int clicks = 0;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{check, apply, close})
        QObject::connect(b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    struct Case {
        const char* name;
        QWidget* from;
        Qt::Key key;
        QWidget* to;
        int clicks;
    };
    const Case cases[] = {
        {"Tab from the box", box, Qt::Key_Tab, close, 0},
        {"Backtab from Close", close, Qt::Key_Backtab, box, 0},
        {"Right from option 1", option[0], Qt::Key_Right, option[3], 0},
        {"Left from option 4", option[3], Qt::Key_Left, option[0], 0},
        {"Space on Apply", apply, Qt::Key_Space, apply, 1},
    };
    for (Held held : {Held::Flagged, Held::UnflaggedPairs}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + testsupport::heldName(held));
            c.from->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(c.from->hasFocus());
            clicks = 0;
            const bool checked = check->isChecked();
            ASSERT_TRUE(testsupport::holdKeyInWindow(dialog, c.key, held));
            EXPECT_EQ(QApplication::focusWidget(), c.to);
            EXPECT_EQ(clicks, c.clicks);
            EXPECT_EQ(check->isChecked(), checked);
            if (auto* picked = qobject_cast<QRadioButton*>(c.to)) {
                EXPECT_TRUE(picked->isChecked());
            }
        }
    }
    delete qApp->findChild<common::ButtonKeysActOnce*>(QString(), Qt::FindDirectChildrenOnly);
}
