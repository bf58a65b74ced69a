// Pictures of windows for a look by eye, in the screenshots folder beside the test programs, each
// with the check that the picture can be read: every text whole and none over another.
#pragma once

#include "support/test_support.h"
#include "support/text_fit.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

inline QString screenshotDir()
{
    const QString dir = QString::fromStdString((buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    return dir;
}

// Saves the window's picture as screenshots/<name>.png and fails where a text of it is cut or
// lies over another.
inline void saveReadableScreenshot(QWidget& window, const QString& name)
{
    const QString file = screenshotDir() + "/" + name + ".png";
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    const std::vector<std::string> problems = textFitProblems(&window);
    EXPECT_TRUE(problems.empty()) << name.toStdString() << ": " << ::testing::PrintToString(problems);
}

} // namespace testsupport
