// Tests of descriptor files: the byte-order mark, the element tree on one line, and the file.
#include "package/ContentDescriptor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "package/ContentDescriptor_test.h"
#include "platform/TextCodec.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The mark is given with its length and put in front of the encoded line, because encoding it as
// text would change its two bytes. The expected text goes through the program's own codec, so the
// small example also compares some bytes by hand.
std::string DescriptorBytes(std::string_view line) {
  return std::string("\xFF\xFE", 2) + TextCodec::ToUtf16LeBytes(line);
}

// The document of the small example: content-data with two children, content-attributes with one.
constexpr std::string_view kSmallExampleLine =
    "<content-descriptor> <content-data>  <content-uri>abc</content-uri>  "
    "<content-name>My Theme Wallpaper</content-name> </content-data> <content-attributes>  "
    "<content-browsable>false</content-browsable> </content-attributes></content-descriptor>";

}  // namespace

TEST(ContentDescriptor, SmallExampleIsWrittenByteForByte) {
  CTempFolder folder;
  CContentDescriptor document("abc", "");
  AddSmallExample(document);
  ASSERT_TRUE(document.WriteFile(folder.Path()));
  std::string bytes = ReadFileBytes(folder / "abc.cdf");
  EXPECT_EQ(bytes, DescriptorBytes(kSmallExampleLine));
  // A few bytes by hand: the mark, '<' and 'c' as 16-bit units, and the last '>'.
  ASSERT_GE(bytes.size(), 6u);
  // Zero bytes stand inside the literal, so its length is given: FF FE, then 3C 00 and 63 00, low
  // byte first.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFE<\0c\0", 6));
  // The last unit being '>' shows that no line end follows the document.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(">\0", 2));
  // The example is pure ASCII, so each character takes two bytes after the two of the mark.
  EXPECT_EQ(bytes.size(), 2 + 2 * kSmallExampleLine.size());
}

TEST(ContentDescriptor, DocumentWithoutElementsIsJustTheByteOrderMark) {
  CTempFolder folder;
  // The value text is not empty, to show that it does not reach the file even when there are no
  // elements.
  CContentDescriptor document("empty", "ignored,values");
  ASSERT_TRUE(document.WriteFile(folder.Path()));
  EXPECT_EQ(ReadFileBytes(folder / "empty.cdf"), std::string("\xFF\xFE", 2));
}

TEST(ContentDescriptor, DocumentValuesAreNeverWritten) {
  CContentDescriptor document("abc", "a,b");
  // An element without a value or children is still written as an opening and a closing tag, not
  // in the short form.
  document.AddChild("x", "");
  EXPECT_EQ(document.FileBytes(), DescriptorBytes("<x></x>"));
}

TEST(ContentDescriptor, TopLevelElementsFollowEachOtherWithoutIndent) {
  CContentDescriptor document("abc", "");
  document.AddChild("a", "1");
  // AddChild returns the new element, so the second call nests c inside b. One level of depth
  // gives c one space in front, while a, b and the closing tag of b, at depth 0, get none.
  document.AddChild("b", "")->AddChild("c", "2");
  EXPECT_EQ(document.FileBytes(), DescriptorBytes("<a>1</a><b> <c>2</c></b>"));
}

TEST(ContentDescriptor, NonAsciiTextIsOneCodeUnitPerCharacterAndNoCarriageReturnAppears) {
  CTempFolder folder;
  CContentDescriptor document("d", "");
  // The text mixes a valid UTF-8 pair, C3 A8, with single E9 bytes that are not UTF-8. The pair
  // becomes the one unit 00E8 and each stray byte becomes 00E9, so the tail searched for below has
  // 8 units, or 16 bytes.
  document.AddChild("content-name", "Th\xC3\xA8me \xE9t\xE9\n");
  ASSERT_TRUE(document.WriteFile(folder.Path()));
  std::string bytes = ReadFileBytes(folder / "d.cdf");
  EXPECT_NE(bytes.find(std::string("\xE8\0m\0e\0 \0\xE9\0t\0\xE9\0\n\0", 16)), std::string::npos);
  // Writing in text mode on Windows would put a 0D byte before the line feed and shift the 16-bit
  // units after it.
  EXPECT_EQ(bytes.find('\r'), std::string::npos) << "a line feed stays as it is";
}

TEST(ContentDescriptor, ExistingFileIsReplacedNotAppendedTo) {
  CTempFolder folder;
  // The old file is longer than the new document, so bytes left over from it would make the
  // comparison fail.
  folder.WriteFile("abc.cdf", std::string(5000, 'z'));
  CContentDescriptor document("abc", "");
  AddSmallExample(document);
  ASSERT_TRUE(document.WriteFile(folder.Path()));
  EXPECT_EQ(ReadFileBytes(folder / "abc.cdf"), DescriptorBytes(kSmallExampleLine));
}

TEST(ContentDescriptor, FileIsNamedByFolderSeparatorNameAndExtension) {
  CTempFolder folder;
  struct Case {
    std::string name;
    std::string file;
  } cases[] = {{"mybluetheme-wallpaper", "mybluetheme-wallpaper.cdf"},
               {"", ".cdf"},
               {"My Blue", "My Blue.cdf"}};
  for (const auto& c : cases) {
    CContentDescriptor document(c.name, "");
    // The documents are empty because only the file name matters here. An empty name is allowed
    // and leaves just the extension, and a space is kept.
    EXPECT_TRUE(document.WriteFile(folder.Path())) << "name '" << c.name << "'";
    EXPECT_TRUE(fs::is_regular_file(folder / c.file)) << "name '" << c.name << "'";
  }
}

TEST(ContentDescriptor, FileThatCannotBeCreatedGivesFalse) {
  CTempFolder folder;
  fs::create_directory(folder / "taken.cdf");
  CContentDescriptor taken("taken", "");
  EXPECT_FALSE(taken.WriteFile(folder.Path())) << "a folder stands at the path";
  CContentDescriptor missing("abc", "");
  EXPECT_FALSE(missing.WriteFile(folder / "no-such-folder"));
  // A missing folder is reported as a failure and is not created on the way.
  EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}
