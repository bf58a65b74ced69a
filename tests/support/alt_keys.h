// Alt with a letter pressed in every box and list of a window: a box keeps its text and a list
// its item. A digit typed the same way into each box proves the keys reach it.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// Puts the focus into control as the user would leave it there.
inline bool focusInto(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([control] { return control->hasFocus(); }, 5000);
}

inline void expectAltKeysChangeNothing(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int boxes = 0;
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisible() || !box->isEnabled() || qobject_cast<QComboBox*>(box->parentWidget()))
            continue;
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(focusInto(box));
        const std::string before = box->text().toStdString();
        QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(box->text().toStdString(), before);
        box->end(false);
        QTest::keyClick(box, Qt::Key_7);
        EXPECT_EQ(box->text().toStdString(), before + "7");
        ++boxes;
    }
    EXPECT_GT(boxes, 0);
    for (QComboBox* list : window.findChildren<QComboBox*>()) {
        if (!list->isVisible() || !list->isEnabled())
            continue;
        SCOPED_TRACE(list->objectName().toStdString());
        // The letter of an item other than the one shown: a plain key would jump to it.
        const int shown = list->currentIndex();
        QChar letter;
        for (int row = 0; row < list->count() && letter.isNull(); ++row) {
            const QString text = list->itemText(row);
            if (!text.isEmpty() && text[0].isLetter() && list->findText(text.left(1), Qt::MatchStartsWith) != shown)
                letter = text[0].toUpper();
        }
        if (letter.isNull())
            continue;
        ASSERT_TRUE(focusInto(list));
        QTest::keyClick(list, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
        EXPECT_EQ(list->currentIndex(), shown) << "Alt+" << letter.toLatin1();
    }
}

} // namespace testsupport
