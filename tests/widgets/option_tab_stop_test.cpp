// An option group is one Tab stop, at its chosen option, whether a button group holds its options
// or they exclude one another as the only options of their frame.
#include "common/widgets/option_tab_stop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OptionTabStops : public testing::Test {
protected:
    OptionTabStops()
    {
        common::OptionTabStops::install(*qApp);
        auto* layout = new QVBoxLayout(&window);
        start = box("start", layout);
        // A button group with its third option chosen; options beside one another with their
        // second chosen; a group with nothing chosen; a group whose choice is disabled.
        frame("A", 2, true, layout);
        frame("B", 1, false, layout);
        frame("C", -1, true, layout);
        frame("D", 0, true, layout)[0]->setEnabled(false);
        end = box("end", layout);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit* box(const char* name, QVBoxLayout* layout)
    {
        auto* b = new QLineEdit(&window);
        b->setObjectName(name);
        layout->addWidget(b);
        return b;
    }

    std::vector<QRadioButton*> frame(const char* name, int chosen, bool grouped, QVBoxLayout* layout)
    {
        auto* f = new QGroupBox(name, &window);
        auto* column = new QVBoxLayout(f);
        auto* group = grouped ? new QButtonGroup(f) : nullptr;
        std::vector<QRadioButton*> options;
        for (int i = 0; i < 3; ++i) {
            auto* o = new QRadioButton(QString("%1(%2)").arg(name).arg(i), f);
            o->setObjectName(o->text());
            if (group)
                group->addButton(o, i);
            column->addWidget(o);
            options.push_back(o);
        }
        if (chosen >= 0)
            options[chosen]->setChecked(true);
        layout->addWidget(f);
        return options;
    }

    // The focus after each press of the key, from the widget given.
    static std::vector<std::string> walk(QWidget* from, Qt::Key key, int presses)
    {
        from->setFocus(Qt::OtherFocusReason);
        std::vector<std::string> names;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            names.push_back(QApplication::focusWidget()->objectName().toStdString());
        }
        return names;
    }

    QWidget window;
    QLineEdit* start = nullptr;
    QLineEdit* end = nullptr;
};

TEST_F(OptionTabStops, TabLandsOnEachGroupsChoice)
{
    // A group without a choice, or whose choice cannot take the focus, keeps every option a stop.
    EXPECT_EQ(walk(start, Qt::Key_Tab, 8),
              (std::vector<std::string>{"A(2)", "B(1)", "C(0)", "C(1)", "C(2)", "D(1)", "D(2)", "end"}));
    EXPECT_EQ(walk(end, Qt::Key_Backtab, 8),
              (std::vector<std::string>{"D(2)", "D(1)", "C(2)", "C(1)", "C(0)", "B(1)", "A(2)", "start"}));
}

// A choice made by the mouse, or by an arrow key, is where Tab comes back to.
TEST_F(OptionTabStops, TabComesBackToANewChoice)
{
    auto* a0 = window.findChild<QRadioButton*>("A(0)");
    // On the button's mark: the layout makes the button wider than what a press chooses by.
    QTest::mouseClick(a0, Qt::LeftButton, {}, QPoint(5, a0->height() / 2));
    ASSERT_TRUE(a0->isChecked());
    EXPECT_EQ(walk(start, Qt::Key_Tab, 2), (std::vector<std::string>{"A(0)", "B(1)"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(window.findChild<QRadioButton*>("B(2)")->isChecked());
    EXPECT_EQ(walk(end, Qt::Key_Backtab, 7),
              (std::vector<std::string>{"D(2)", "D(1)", "C(2)", "C(1)", "C(0)", "B(2)", "A(0)"}));
}

} // namespace
