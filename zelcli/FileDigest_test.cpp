// Tests of the file digest against published SHA-256 values.
#include "FileDigest.h"

#include <gtest/gtest.h>

#include "testing/TempFolder.h"

// Compares digests of files on disk with known values and checks the answer for paths that have no
// digest. Each case is written to a temporary folder first, so opening, block reading and hex
// output are tested together.
TEST(FileDigest, PublishedValues) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* sha256;
  };
  // With blocks of 65536 bytes, the million bytes make 15 full reads and one of 16960.
  const Case cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Many reads of the file, the last one short.
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  CTempFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.WriteFile(std::string(c.label) + ".bin", c.bytes);
    EXPECT_EQ(FileDigest::Sha256OfFile(path), c.sha256) << c.label;
  }
}

TEST(FileDigest, NoneForWhatCannotBeRead) {
  CTempFolder folder;
  EXPECT_EQ(FileDigest::Sha256OfFile(folder / "missing.zip"), std::nullopt);
  // A folder exists but has no bytes to digest, so it must give none as a missing file does.
  EXPECT_EQ(FileDigest::Sha256OfFile(folder.Path()), std::nullopt);
}
