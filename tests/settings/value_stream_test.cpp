#include "settings/value_stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace settings;

TEST(ValueWriter, OneValuePerLineWithCrLf)
{
    ValueWriter w;
    w.writeInteger(-32768);
    w.writeLong(2147483647);
    w.writeByte(255);
    w.writeSingle(0.5f);
    w.writeSingle(1.0E-6f);
    w.writeString("say \"hi\" \xC3\xA9");  // UTF-8 e acute
    w.writeString("");
    EXPECT_EQ(w.lines(), 7);
    EXPECT_EQ(w.bytes(), "-32768\r\n2147483647\r\n255\r\n0.5\r\n1E-06\r\n\"say 'hi' \xE9\"\r\n\"\"\r\n");
}

TEST(ValueReader, ReadsValuesAndTextThatSpansLines)
{
    // LF and CR line ends are accepted as well as CR LF; blanks around a number are ignored.
    ValueReader r(std::string("  12 \r\n\"two\r\nlines \xE9\"\n-0.25\r7\r\n\"\"\r\nplain text \r\n \r\n\r\n"));
    EXPECT_EQ(r.line(), 1);
    EXPECT_EQ(r.readInteger(), 12);
    EXPECT_EQ(r.readString(), "two\r\nlines \xC3\xA9");
    EXPECT_EQ(r.line(), 4);
    EXPECT_EQ(r.readSingle(), -0.25f);
    EXPECT_EQ(r.readByte(), 7);
    EXPECT_EQ(r.readString(), "");
    EXPECT_FALSE(r.atEnd());
    EXPECT_EQ(r.readString(), "plain text");
    EXPECT_TRUE(r.atEnd());  // only blanks and line ends are left
    EXPECT_THROW(r.readInteger(), ValueFormatError);
}

// A desktop editor may save the file with a UTF-8 byte-order mark: the first value reads as it
// would without one, quoted or not; the mark anywhere else is text.
TEST(ValueReader, SkipsALeadingByteOrderMark)
{
    ValueReader text(std::string("\xEF\xBB\xBF\"TARV2+\"\r\n\"\xEF\xBB\xBFnote\"\r\n1\r\n"));
    EXPECT_EQ(text.readString(), "TARV2+");
    EXPECT_EQ(text.line(), 2);
    // Elsewhere in a marked file the mark is a character of the UTF-8 text, kept as it stands.
    EXPECT_EQ(text.readString(), "\xEF\xBB\xBFnote");
    EXPECT_EQ(text.readInteger(), 1);
    EXPECT_TRUE(text.atEnd());
    // In a file without a mark at its start the bytes EF BB BF are Windows-1252 letters: i
    // diaeresis, a right guillemet, an inverted question mark.
    ValueReader later(std::string("\"TARV2+\"\r\n\"\xEF\xBB\xBFnote\"\r\n"));
    EXPECT_EQ(later.readString(), "TARV2+");
    EXPECT_EQ(later.readString(), "\xC3\xAF\xC2\xBB\xC2\xBFnote");

    ValueReader number(std::string("\xEF\xBB\xBF-7\r\n"));
    EXPECT_EQ(number.readInteger(), -7);
    EXPECT_TRUE(ValueReader(std::string("\xEF\xBB\xBF\r\n")).atEnd());
}

// A file that starts with the mark was saved as UTF-8: its text is taken as it stands. Without the
// mark every byte is a Windows-1252 character. A text that cannot be UTF-8 in a marked file was
// added by a program that ignored the mark, and is read as Windows-1252.
TEST(ValueReader, TheTextOfAMarkedFileIsUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string first, second;
    };
    const Case cases[] = {
        {"marked, UTF-8", "\xEF\xBB\xBF\"Caf\xC3\xA9\"\r\n\"\xE2\x82\xAC 5\"\r\n", "Caf\xC3\xA9", "\xE2\x82\xAC 5"},
        // As Windows-1252, C3 A9 are A tilde and the copyright sign; E2 82 AC a circumflex, a low
        // quotation mark and the not sign.
        {"unmarked, the same bytes", "\"Caf\xC3\xA9\"\r\n\"\xE2\x82\xAC 5\"\r\n", "Caf\xC3\x83\xC2\xA9",
         "\xC3\xA2\xE2\x80\x9A\xC2\xAC 5"},
        // 80 is the euro sign in Windows-1252, and no UTF-8.
        {"marked, one text in Windows-1252", "\xEF\xBB\xBF\"Caf\xC3\xA9\"\r\n\"\x80 5\"\r\n", "Caf\xC3\xA9", "\xE2\x82\xAC 5"},
        {"unmarked, Windows-1252", "\"Caf\xE9\"\r\n\"\x80 5\"\r\n", "Caf\xC3\xA9", "\xE2\x82\xAC 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueReader r(c.bytes);
        EXPECT_EQ(r.readString(), c.first);
        EXPECT_EQ(r.readString(), c.second);
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(ValueReader, ValuesThatDoNotConvertFail)
{
    struct Case {
        const char* text;
        std::function<void(ValueReader&)> read;
    };
    const Case cases[] = {
        {"40000\r\n", [](ValueReader& r) { r.readInteger(); }},
        {"1.5\r\n", [](ValueReader& r) { r.readInteger(); }},
        {"abc\r\n", [](ValueReader& r) { r.readLong(); }},
        {"2147483648\r\n", [](ValueReader& r) { r.readLong(); }},
        {"256\r\n", [](ValueReader& r) { r.readByte(); }},
        {"-1\r\n", [](ValueReader& r) { r.readByte(); }},
        {"nan\r\n", [](ValueReader& r) { r.readSingle(); }},
        {"inf\r\n", [](ValueReader& r) { r.readSingle(); }},
        {"1,5\r\n", [](ValueReader& r) { r.readSingle(); }},
        {"\"5\"\r\n", [](ValueReader& r) { r.readInteger(); }},
        {"\r\n7\r\n", [](ValueReader& r) { r.readInteger(); }},
        {"\"no closing quote\r\n1\r\n", [](ValueReader& r) { r.readString(); }},
        {"", [](ValueReader& r) { r.readSingle(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ValueReader r(c.text);
        EXPECT_THROW(c.read(r), ValueFormatError);
    }
}

TEST(ValueFiles, ReadWholeFileWantsARegularFile)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "a.txt", "1\r\n");
    EXPECT_EQ(readWholeFile(dir / "a.txt"), "1\r\n");
    EXPECT_THROW(readWholeFile(dir.path()), ValueFormatError);
    EXPECT_THROW(readWholeFile(dir / "missing.txt"), ValueFormatError);
}

TEST(ValueFiles, ReplacingWritesWholeFilesOrNothing)
{
    testsupport::TempDir dir;
    const auto target = dir / "b.txt";
    testsupport::writeFile(target, "old");
    ASSERT_TRUE(writeFileReplacing(target, "new\r\n"));
    EXPECT_EQ(testsupport::readFile(target), "new\r\n");

    // A symbolic link at the target is followed: its target gets the bytes and the link stays.
    const auto elsewhere = dir / "elsewhere.txt";
    testsupport::writeFile(elsewhere, "keep");
    const auto link = dir / "link.txt";
    std::filesystem::create_symlink(elsewhere, link);
    ASSERT_TRUE(writeFileReplacing(link, "x"));
    EXPECT_EQ(testsupport::readFile(elsewhere), "x");
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    // A target that cannot be written leaves nothing behind.
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(writeFileReplacing(dir / "sub", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    EXPECT_FALSE(writeFileReplacing(dir / "missing" / "c.txt", "x"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 4u);  // b.txt, elsewhere.txt, link.txt, sub
}
