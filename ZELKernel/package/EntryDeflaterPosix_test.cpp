// Tests of the entry deflater that need a file that opens and then fails every read: a folder
// opens for reading on POSIX systems only.
#include <gtest/gtest.h>

#include "package/EntryDeflater.h"
#include "package/EntryDeflater_test.h"
#include "testing/TempFolder.h"

TEST(EntryDeflater, AReadErrorEndsTheStream) {
  CTempFolder folder;
  CEntryDeflater deflater(kSmallLimits);
  folder.WriteFile("folder/inside", "x");
  Deflated deflated = DeflateFile(deflater, folder / "folder");
  ASSERT_TRUE(deflated.entry);
  EXPECT_TRUE(deflated.entry->readFailed);
  EXPECT_EQ(deflated.entry->size, 0u);
  bool ended = false;
  EXPECT_EQ(Restored(deflated, ended), "");
  EXPECT_TRUE(ended) << "a complete stream, so that the archive stays readable";
}
