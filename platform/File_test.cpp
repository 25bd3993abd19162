// Tests of open files: reading, writing, closing, moving, and refusing links when writing.
#include "platform/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(CFile& file, size_t chunk) {
  std::string result;
  std::string buffer(chunk, '\0');
  for (;;) {
    long got = file.Read(buffer.data(), buffer.size());
    if (got <= 0) {
      EXPECT_EQ(got, 0) << "a read error before the end";
      return result;
    }
    result.append(buffer.data(), static_cast<size_t>(got));
  }
}

TEST(File, WrittenBytesReadBackInAnyChunkSize) {
  CTempFolder temp;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i % 256));
  CFile out = CFile::CreateForWrite(temp / "data.bin");
  ASSERT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.Write(bytes.substr(0, 1234)));
  EXPECT_TRUE(out.Write(bytes.data() + 1234, bytes.size() - 1234));
  EXPECT_TRUE(out.Close());
  EXPECT_FALSE(out.IsOpen());
  for (size_t chunk : {1u, 7u, 4096u, 65536u}) {
    CFile in = CFile::OpenForRead(temp / "data.bin");
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(ReadAll(in, chunk), bytes) << "chunk " << chunk;
  }
}

TEST(File, CreateForWriteEmptiesAnExistingFile) {
  CTempFolder temp;
  std::string path = temp.WriteFile("log.txt", "an old and long log");
  CFile out = CFile::CreateForWrite(path);
  ASSERT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.Write(std::string("new")));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(File, CreateForWriteLeavesOtherNamesOfTheOldFileAlone) {
  CTempFolder temp;
  std::string path = temp.WriteFile("report.cdf", "the old report");
  fs::create_hard_link(path, temp / "kept.cdf");
  CFile out = CFile::CreateForWrite(path);
  ASSERT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.Write(std::string("new")));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(ReadFileBytes(temp / "kept.cdf"), "the old report");
}

TEST(File, WriteWholeLeavesExactlyTheBytesAndNoOtherNameChanged) {
  const std::string longer(3000, 'L');
  struct Case {
    const char* label;
    std::string before;  // none when empty
    bool otherName;
    std::string bytes;
  };
  const Case cases[] = {
      {"a new file", "", false, "fresh"},
      {"over a longer file", longer, false, "short"},
      {"over a shorter file", "tiny", false, longer + "!"},
      {"over a file of the same length", "12345", false, "abcde"},
      {"empty bytes over a file", "old", false, ""},
      {"over a file with another name", longer, true, "new"},
  };
  for (const Case& c : cases) {
    CTempFolder temp;
    std::string path = temp / "descriptor.cdf";
    if (!c.before.empty()) temp.WriteFile("descriptor.cdf", c.before);
    if (c.otherName) fs::create_hard_link(path, temp / "other.cdf");
    EXPECT_TRUE(CFile::WriteWhole(path, c.bytes)) << c.label;
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.label;
    if (c.otherName) {
      EXPECT_EQ(ReadFileBytes(temp / "other.cdf"), c.before) << c.label;
    }
  }
}

TEST(File, WriteWholeRefusesAFolder) {
  CTempFolder temp;
  temp.WriteFile("folder/inside.txt", "kept");
  EXPECT_FALSE(CFile::WriteWhole(temp / "folder", "planted"));
  EXPECT_EQ(ReadFileBytes(temp / "folder/inside.txt"), "kept");
}

TEST(File, CreateForWriteRefusesAFolder) {
  CTempFolder temp;
  std::filesystem::create_directory(temp / "folder");
  CFile out = CFile::CreateForWrite(temp / "folder");
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.Write(std::string("planted")));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "folder"));
}

TEST(File, AClosedFileNeitherReadsNorWrites) {
  CTempFolder temp;
  CFile missing = CFile::OpenForRead(temp / "missing");
  EXPECT_FALSE(missing.IsOpen());
  char byte = 0;
  EXPECT_EQ(missing.Read(&byte, 1), -1);
  EXPECT_FALSE(missing.Write(&byte, 1));
  EXPECT_TRUE(missing.Close()) << "closing what is not open is no failure";
  CFile empty;
  EXPECT_FALSE(empty.IsOpen());
  EXPECT_LT(empty.NativeHandle(), 0);
}

TEST(File, MovingHandsTheFileOver) {
  CTempFolder temp;
  CFile first = CFile::CreateForWrite(temp / "moved.txt");
  ASSERT_TRUE(first.IsOpen());
  CFile second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  CFile third;
  third = std::move(second);
  EXPECT_FALSE(second.IsOpen());
  ASSERT_TRUE(third.IsOpen());
  EXPECT_TRUE(third.Write(std::string("still writable")));
  EXPECT_TRUE(third.Close());
  EXPECT_EQ(ReadFileBytes(temp / "moved.txt"), "still writable");
}

TEST(File, MoveAssignmentClosesTheFileItReplaces) {
  CTempFolder temp;
  CFile kept = CFile::CreateForWrite(temp / "kept.txt");
  CFile replaced = CFile::CreateForWrite(temp / "replaced.txt");
  ASSERT_TRUE(kept.IsOpen());
  ASSERT_TRUE(replaced.IsOpen());
  intptr_t oldHandle = replaced.NativeHandle();
  replaced = std::move(kept);
  // The system hands out the lowest free number: the replaced file's number is free again.
  CFile probe = CFile::OpenForRead(temp / "replaced.txt");
  EXPECT_EQ(probe.NativeHandle(), oldHandle);
}

TEST(File, DestructionClosesTheFile) {
  CTempFolder temp;
  intptr_t handle = -1;
  {
    CFile scoped = CFile::CreateForWrite(temp / "scoped.txt");
    ASSERT_TRUE(scoped.IsOpen());
    handle = scoped.NativeHandle();
  }
  CFile probe = CFile::OpenForRead(temp / "scoped.txt");
  EXPECT_EQ(probe.NativeHandle(), handle);
}

}  // namespace
