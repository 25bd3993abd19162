// Tests of the image path rules that need symbolic links, which wine does not make.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImagePathRules_test.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

TEST(ImagePathRules, LinksAreRefused) {
  CTempFolder folder;
  CScopedCurrentFolder here(folder.Path());
  folder.WriteFile("res/images/a.png", "a");
  folder.WriteFile("outside/b.png", "b");
  fs::create_symlink(folder / "outside/b.png", folder / "res/images/link.png");
  fs::create_directory_symlink(folder / "outside", folder / "res/linked");
  ExpectFileProblems({
      {"./res/images/link.png", "symbolic link"},
      {"./res/linked/b.png", "passes through a symbolic link"},
      {"res\\linked\\b.png", "passes through a symbolic link"},
  });
}
