// Tests of listing the models of the tag files.
#include "ModelsCommand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempFolder.h"

namespace {

TEST(ModelsCommand, OnlyTagFilesSpelledExactlyNameModels) {
  CTempFolder temp;
  // Only the first two count: the others have an empty model, other letter case, a further
  // extension, another name altogether, or a colon or backslash in the model.
  for (const char* name :
       {"convtag_Kestrel_K200.zel", "convtag_A.zel", "convtag_.zel", "Convtag_B.zel",
        "convtag_C.ZEL", "convtag_D.zel.bak", "readme.txt", "convtag_E:F.zel", "convtag_G\\H.zel"})
    temp.WriteFile(std::string("tags/") + name, "x");
  // A folder with a fitting name is still no tag file.
  std::filesystem::create_directories(temp / "tags/convtag_Folder.zel");
  EXPECT_EQ(CModelsCommand::ModelsIn(temp / "tags"),
            (std::vector<std::string>{"A", "Kestrel_K200"}));
  EXPECT_EQ(CModelsCommand::ModelsIn(temp / "missing"), std::nullopt);
}

}  // namespace
