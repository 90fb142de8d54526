/*
 * Checks line splitting, whole-file reads and writes, size limits and refused paths of the
 * text-file functions. Tests that touch the disk work in a temporary folder of their own. Written
 * content is compared through a raw read, so a conversion of line ends or characters shows up as a
 * difference.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "platform/TextFile.h"

using platform::readFileBytes;
using platform::readLines;
using platform::splitLines;
using platform::writeFileBytes;
using platform::writeLines;

namespace {

std::string allHighBytes() {
  std::string s;
  // The counter is an int so that it can pass 0xFF and end the loop; an unsigned 8-bit one would
  // wrap to 0.
  for (int c = 0x80; c <= 0xFF; ++c) s += static_cast<char>(c);
  return s;
}

}  // namespace

TEST(TextFile, SplitLinesTable) {
  struct Case {
    std::string in;
    std::vector<std::string> out;
  };
  const std::string high = allHighBytes();
  // A final line end closes the last line and opens no further one. The input with a NUL gives its
  // length, 5 for a, NUL, b, CR and LF, because a plain literal would stop at the NUL.
  const std::vector<Case> cases = {
      {"", {}},
      {"\r\n", {""}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},          // no final line end
      {"a\nb\n", {"a", "b"}},          // lone LF
      {"a\rb\r", {"a", "b"}},          // lone CR
      {"a\r\r\nb", {"a", "", "b"}},    // CR then CR LF: an empty line between
      {"a\n\rb", {"a", "", "b"}},      // LF CR is two line ends, not one
      {"\r\n\r\n", {"", ""}},
      {"x\r\n\r\ny", {"x", "", "y"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},  // NUL kept
      {high + "\r\n" + high, {high, high}},
      {"\xE8 \xE0\x80\r\n", {"\xE8 \xE0\x80"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitLines(c.in), c.out) << "input: " << testing::PrintToString(c.in);
  }
}

TEST(TextFile, ByteExactRoundTrips) {
  testutil::TempDir dir;
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  const std::vector<std::string> contents = {
      "",
      "no final line end",
      "lone\rCR and lone\nLF\r\n",
      allHighBytes(),
      everyByte + everyByte,
      "[Sezione]\r\n\xC8 gi\xE0\r\n\x80 \x9F\xFF",
  };
  const std::string path = dir.file("data.ini");
  // One path serves all contents, so the last, short one must also replace the 512 bytes written
  // just before it.
  for (const auto& bytes : contents) {
    ASSERT_TRUE(writeFileBytes(path, bytes));
    auto back = readFileBytes(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
  }
}

TEST(TextFile, WriteLinesEndsEachLineWithCrLf) {
  testutil::TempDir dir;
  const std::string path = dir.file("lines.txt");
  const std::vector<std::string> lines = {"[COM3]", "", allHighBytes(), "\xE8"};
  ASSERT_TRUE(writeLines(path, lines));
  // The empty second line shows as two CR LF pairs in a row, the first of which ends "[COM3]".
  EXPECT_EQ(*readFileBytes(path), "[COM3]\r\n\r\n" + allHighBytes() + "\r\n\xE8\r\n");
  EXPECT_EQ(*readLines(path), lines);

  // No lines give an empty file, which reads back as an empty list; a missing file gives no value
  // at all.
  ASSERT_TRUE(writeLines(path, {}));
  EXPECT_EQ(*readFileBytes(path), "");
  EXPECT_TRUE(readLines(path)->empty());
}

TEST(TextFile, ReadLimitAndUnreadablePaths) {
  testutil::TempDir dir;
  const std::string path = dir.file("big.bin");
  // The limit is inclusive, and a file one byte over it is refused whole, not cut short.
  ASSERT_TRUE(writeFileBytes(path, std::string(1000, 'x')));
  EXPECT_TRUE(readFileBytes(path, 1000).has_value());
  EXPECT_FALSE(readFileBytes(path, 999).has_value());
  EXPECT_EQ(readFileBytes(path, 1000)->size(), 1000u);

  EXPECT_FALSE(readFileBytes(dir.file("missing")).has_value());
  EXPECT_FALSE(readLines(dir.file("missing")).has_value());
  EXPECT_FALSE(readFileBytes(dir.path()).has_value());  // a folder
  EXPECT_FALSE(readFileBytes("").has_value());
  // A FIFO with no writer would block a plain open or read forever.
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readFileBytes(fifo).has_value());
}

TEST(TextFile, WriteReplacesWholeFileAndLeavesNoTemporary) {
  testutil::TempDir dir;
  const std::string path = dir.file("set.ini");
  // The long first content would leave a tail behind "short" if the file were overwritten without
  // being cut.
  ASSERT_TRUE(writeFileBytes(path, std::string(5000, 'a')));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(writeFileBytes(path, "short"));
  EXPECT_EQ(*readFileBytes(path), "short");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions of the replaced file kept

  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);

  EXPECT_FALSE(writeFileBytes(dir.file("no/such/folder/x.ini"), "x"));
  EXPECT_FALSE(writeFileBytes("", "x"));
}

TEST(TextFile, WriteThroughSymlinkUpdatesTarget) {
  testutil::TempDir dir;
  const std::string target = dir.file("real.ini");
  const std::string link = dir.file("link.ini");
  ASSERT_TRUE(writeFileBytes(target, "old"));
  std::filesystem::create_symlink(target, link);
  // Replacing the link itself would leave "old" in the target and a plain file at the link's path.
  ASSERT_TRUE(writeFileBytes(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(*readFileBytes(target), "new");
}
