#include "common/widgets/numeric_box.h"

#include <QTest>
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

TEST_F(NumericBoxFocus, SelectsAllOnFocusAndCommitsOnEnterAndOnLeaving)
{
    box->setText("1161.5");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents(); // the deferred selection
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "1161.5");

    QTest::keyClicks(box, "250"); // replaces the selection
    EXPECT_TRUE(commits.empty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<std::string>{"250"});
    EXPECT_TRUE(box->hasFocus());

    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commits, (std::vector<std::string>{"250", "250"}));
}
