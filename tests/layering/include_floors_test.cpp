// The source folders stand in floors, and a folder includes only from its own folder and the
// floors below it, so that the program reads from the bottom up. Where a lower floor must reach
// up at run time it calls an interface the upper floor installs; an include never runs upward.
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Floor {
    const char* folder;
    int level;  // 0 is the lowest
};

// Folders on one level stand side by side: neither includes the other. A folder's subfolders
// (panels/fixed, panels/curves, ...) belong to its floor.
constexpr Floor kFloors[] = {
    {"common", 0},
    {"support", 1}, {"settings", 1},
    {"device", 2},
    {"config", 3},
    {"panels", 4},
    {"main", 5},
    {"analysis", 6},
};

// main.cpp wires the program together and may reach every floor.
constexpr const char* kExempt[] = {"main/main.cpp"};

// Top-level folders beside the floors that hold no part of the program. Any other folder must be
// given a floor: its code would otherwise pass unchecked.
constexpr const char* kBesideFloors[] = {"tests", "bench", "scripts", "cmake", "build"};

struct WrongInclude {
    std::string file;  // relative to the source root
    int line = 0;
    std::string include;

    std::string text() const { return file + ":" + std::to_string(line) + ": #include \"" + include + "\""; }
};

struct CheckResult {
    int filesRead = 0;
    std::vector<WrongInclude> wrong;
    std::vector<std::string> unknownFolders;  // top-level folders on no floor, sorted
};

std::optional<int> levelOf(const std::string& folder)
{
    for (const Floor& f : kFloors)
        if (folder == f.folder)
            return f.level;
    return std::nullopt;
}

std::string topFolder(const fs::path& relative) { return relative.begin()->string(); }

// The folder an include names: its first part, or for "../x" the folder it leads to from the
// including file.
std::string includedFolder(const fs::path& includer, const std::string& include)
{
    if (include.starts_with("."))
        return topFolder((includer.parent_path() / include).lexically_normal());
    return topFolder(fs::path(include));
}

// The name of an include directive ("#include "x"", "  #  include <x>"); empty for any other line.
std::string includeName(std::string_view line)
{
    auto skipBlanks = [&] { line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size())); };
    skipBlanks();
    if (!line.starts_with('#'))
        return {};
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with("include"))
        return {};
    line.remove_prefix(7);
    skipBlanks();
    if (line.empty() || (line[0] != '"' && line[0] != '<'))
        return {};
    const std::size_t end = line.find(line[0] == '"' ? '"' : '>', 1);
    return end == std::string_view::npos ? std::string() : std::string(line.substr(1, end - 1));
}

void checkFile(const fs::path& root, const fs::path& relative, CheckResult& result)
{
    const int level = *levelOf(topFolder(relative));
    std::ifstream in(root / relative);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        const std::string include = includeName(text);
        if (include.empty())
            continue;
        const std::string target = includedFolder(relative, include);
        const std::optional<int> targetLevel = levelOf(target);
        if (targetLevel && target != topFolder(relative) && *targetLevel >= level)
            result.wrong.push_back({relative.generic_string(), n, include});
    }
    ++result.filesRead;
}

// Top-level folders that stand on no floor and not beside the floors either; hidden folders and
// build trees (a CMake cache in them) are no one's.
std::vector<std::string> unknownFolders(const fs::path& root)
{
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        const bool beside = std::ranges::find(kBesideFloors, name) != std::end(kBesideFloors);
        if (e.is_directory() && !name.starts_with(".") && !levelOf(name) && !beside &&
            !fs::exists(e.path() / "CMakeCache.txt"))
            out.push_back(name);
    }
    std::ranges::sort(out);
    return out;
}

// Reads every header and source of the floors' folders below root.
CheckResult checkIncludes(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const Floor& f : kFloors) {
        if (!fs::is_directory(root / f.folder))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / f.folder)) {
            const fs::path relative = e.path().lexically_relative(root);
            const bool exempt = std::ranges::find(kExempt, relative.generic_string()) != std::end(kExempt);
            if (e.is_regular_file() && (relative.extension() == ".h" || relative.extension() == ".cpp") && !exempt)
                files.push_back(relative);
        }
    }
    std::ranges::sort(files);
    CheckResult result;
    for (const fs::path& relative : files)
        checkFile(root, relative, result);
    result.unknownFolders = unknownFolders(root);
    return result;
}

std::vector<std::string> texts(const std::vector<WrongInclude>& wrong)
{
    std::vector<std::string> out;
    for (const WrongInclude& w : wrong)
        out.push_back(w.text());
    return out;
}

TEST(IncludeFloors, EveryFolderIncludesOnlyFromTheFloorsBelow)
{
    const CheckResult result = checkIncludes(BRIMVALEX_SOURCE_DIR);
    // Every floor has sources: a wrong root would read nothing and pass.
    for (const Floor& f : kFloors)
        EXPECT_TRUE(fs::is_directory(fs::path(BRIMVALEX_SOURCE_DIR) / f.folder)) << f.folder;
    EXPECT_GT(result.filesRead, 300);
    for (const WrongInclude& w : result.wrong)
        ADD_FAILURE() << w.text() << ": the included folder is not on a floor below";
    for (const std::string& folder : result.unknownFolders)
        ADD_FAILURE() << folder << "/ stands on no floor: give it one, or name it among the folders beside them";
}

TEST(IncludeFloors, NamesEachIncludeThatRunsUpward)
{
    const struct Case {
        const char* file;
        const char* line;
        const char* named;  // the include the check names; nullptr: the line passes
    } cases[] = {
        {"common/numeric.cpp", "#include \"common/numeric.h\"", nullptr},
        {"device/polls.cpp", "#include \"settings/config_model.h\"", nullptr},
        {"device/link.cpp", "#include \"support/brimvalex_api.h\"", nullptr},
        {"panels/curves/editor.cpp", "#include \"panels/fixed/config_window.h\"", nullptr},
        {"main/main.cpp", "#include \"analysis/spec_disp.h\"", nullptr},
        {"analysis/rules/peaks.cpp", "#include \"main/master_control.h\"", nullptr},
        {"settings/model.cpp", "#include <vector>", nullptr},
        {"settings/local.cpp", "#include \"value_stream.h\"", nullptr},
        {"config/readback.cpp", "// #include \"main/master_control.h\"", nullptr},
        {"tests/device/polls_test.cpp", "#include \"main/master_state.h\"", nullptr},
        {"settings/defaults.cpp", "#include \"config/dsp_limits.h\"", "config/dsp_limits.h"},
        {"settings/files.cpp", "#include \"support/serial_port.h\"", "support/serial_port.h"},
        {"support/port.cpp", "#include \"settings/config_model.h\"", "settings/config_model.h"},
        {"common/strings.h", "  #  include <device/link_state.h>", "device/link_state.h"},
        {"device/polls.h", "#include \"../config/device_state.h\"", "../config/device_state.h"},
        {"panels/fixed/slot_state.cpp", "#include \"main/master_state.h\"", "main/master_state.h"},
        {"main/menus.cpp", "#include \"analysis/spec_disp.h\"", "analysis/spec_disp.h"},
    };
    testsupport::TempDir tree;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        fs::create_directories((tree / c.file).parent_path());
        testsupport::writeFile(tree / c.file, "// a file of the fixture\n\n" + std::string(c.line) + "\n");
        if (c.named)
            expected.push_back(std::string(c.file) + ":3: #include \"" + c.named + "\"");
    }

    const CheckResult result = checkIncludes(tree.path());
    EXPECT_EQ(result.filesRead, 15) << "all but main/main.cpp and the file under tests/";
    EXPECT_THAT(texts(result.wrong), testing::UnorderedElementsAreArray(expected));
    EXPECT_THAT(result.unknownFolders, testing::IsEmpty());
}

TEST(IncludeFloors, NamesEachTopLevelFolderOnNoFloor)
{
    testsupport::TempDir tree;
    for (const char* file : {"common/numeric.h", "tests/numeric_test.cpp", "bench/send.cpp", "scripts/test.sh",
                             "cmake/launcher.cmake", "build/test/moc_window.cpp", ".git/HEAD",
                             "build-release/CMakeCache.txt", "build-release/moc_window.cpp", "dsp/filter.cpp",
                             "tools/convert.h", "docs/readme.txt"}) {
        fs::create_directories((tree / file).parent_path());
        testsupport::writeFile(tree / file, "");
    }
    testsupport::writeFile(tree / "CMakeLists.txt", "");

    EXPECT_EQ(checkIncludes(tree.path()).unknownFolders, (std::vector<std::string>{"docs", "dsp", "tools"}));
}

} // namespace
