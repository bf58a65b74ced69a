/*
 * Checks ObjectRegistry's ids and listing, the process-wide registry that a LiveObject belongs to
 * while it exists, and the log file writeObjectLog writes. Ids come from a counter that only
 * grows, so a removed id is never handed out again. The listing appends the names of live objects
 * in registration order, then a separator, the total and the highest id issued.
 */
#include "common/app_paths.h"
#include "common/object_registry.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using common::ObjectRegistry;

TEST(ObjectRegistry, HandsOutIdsOnceAndListsInRegistrationOrder)
{
    ObjectRegistry reg;
    std::string empty;
    // Listing appends to the string, as the "kept " prefix below shows.
    reg.ListObjects(empty);
    EXPECT_EQ(empty, "-----------------\r\nTotal: 0\r\nMax IDs: 0\r\n");

    EXPECT_EQ(reg.AddObj("MasterControl"), 1);
    EXPECT_EQ(reg.AddObj("GraphicButton"), 2);
    EXPECT_EQ(reg.AddObj("LevelBar"), 3);
    // Gives the removed name, or an empty string for an id that was already removed or never
    // issued.
    EXPECT_EQ(reg.RemoveObj(2), "GraphicButton");
    EXPECT_EQ(reg.RemoveObj(2), "");
    EXPECT_EQ(reg.RemoveObj(99), "");
    // The freed id 2 is not reused; numbering goes on from 3 to 4.
    EXPECT_EQ(reg.AddObj("LevelBar"), 4);

    std::string text = "kept ";
    reg.ListObjects(text);
    EXPECT_EQ(text, "kept MasterControl\r\nLevelBar\r\nLevelBar\r\n-----------------\r\nTotal: 3\r\nMax IDs: 4\r\n");
}

TEST(ObjectRegistry, LiveObjectsRegisterForTheirLifetime)
{
    auto& reg = common::objectRegistry();
    const auto before = reg.ObjectList.size();
    int32_t firstId;
    {
        common::LiveObject a("TenthsTimer");
        // A copy registers as a separate object with a later id of its own.
        common::LiveObject copy(a);
        firstId = a.id();
        EXPECT_GT(copy.id(), a.id());
        EXPECT_EQ(reg.ObjectList.at(copy.id()), "TenthsTimer");
        EXPECT_EQ(reg.ObjectList.size(), before + 2);
    }
    // Leaving the scope unregisters both the original and the copy.
    EXPECT_EQ(reg.ObjectList.size(), before);
    EXPECT_EQ(reg.ObjectList.count(firstId), 0u);
}

TEST(ObjectRegistry, LogFileIsReplacedOnEveryRun)
{
    testsupport::TempDir dir;
    // A longer file already in place, and two writes in a row, show that each write replaces the
    // file instead of appending to it.
    testsupport::writeFile(dir / "ObjectLog.txt", std::string(5000, 'x'));
    common::LiveObject live("CtlNotch");
    common::writeObjectLog(dir.path());
    common::writeObjectLog(dir.path());
    std::string expected;
    common::ListObjects(expected);
    expected += "\r\n";
    EXPECT_EQ(testsupport::readFile(dir / "ObjectLog.txt"), expected);
    EXPECT_NE(expected.find("CtlNotch\r\n-----------------\r\n"), std::string::npos);
}
