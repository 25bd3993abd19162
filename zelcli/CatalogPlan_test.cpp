// Tests of finding the packages of a catalog and their outputs.
#include "CatalogPlan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "MessageTexts.h"
#include "testing/TempFolder.h"

namespace {

// Cuts the test folder's path and the slash after it from each input, so "<folder>/in/a.zip"
// becomes "in/a.zip". Every input must lie below the folder, and its resolved path must begin with
// folder.Path().
std::vector<std::string> Inputs(const CCatalogPlan& plan, const CTempFolder& folder) {
  std::vector<std::string> inputs;
  for (size_t i = 0; i < plan.Count(); ++i)
    inputs.push_back(plan.Job(i).input.substr(folder.Path().size() + 1));
  return inputs;
}

}  // namespace

TEST(CatalogPlan, FoldersAreSearchedForPackagesInNameOrder) {
  CTempFolder folder;
  for (const char* name : {"in/b.zip", "in/a.ZIP", "in/sub/c.zip", "in/notes.txt", "in/zip",
                           "in/out/old-qtheme.zip", "single.zip", "in/sub/deeper/d.zip"})
    folder.WriteFile(name, "bytes");
  // This link is met inside a searched folder, so it must not be taken. Repeats are dropped by
  // path, so a followed link would show up as an extra "in/link.zip".
  ASSERT_EQ(::symlink((folder / "single.zip").c_str(), (folder / "in/link.zip").c_str()), 0);

  CCatalogPlan plan;
  ASSERT_TRUE(
      plan.Make({folder / "single.zip", folder / "in", folder / "in/b.zip"}, folder / "in/out"))
      << plan.ErrorKey();
  // "in/zip" has no extension and "in/out" is the output folder, so neither adds a package.
  // "in/b.zip" keeps the place the folder search gave it, and its later mention is dropped.
  EXPECT_EQ(Inputs(plan, folder),
            (std::vector<std::string>{"single.zip", "in/a.ZIP", "in/b.zip", "in/sub/c.zip",
                                      "in/sub/deeper/d.zip"}));
  // Outputs lie flat in the output folder: "in/sub/c.zip" loses its sub-folder, and "a.ZIP" ends
  // in a lower-case ".zip".
  EXPECT_EQ(plan.Job(1).output, folder / "in/out/a-qtheme.zip");
  EXPECT_EQ(plan.Job(3).output, folder / "in/out/c-qtheme.zip");
}

TEST(CatalogPlan, RelativePathsBecomeAbsolute) {
  CTempFolder folder;
  folder.WriteFile("in/a.zip", "bytes");
  // With a null buffer getcwd allocates the result itself, hence the free below.
  char* current = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  CCatalogPlan plan;
  bool made = plan.Make({"in/../in/a.zip"}, "out");
  // The working folder is restored before the result of Make is asserted, since a failed ASSERT
  // leaves the test at once and later tests would run in the wrong folder.
  EXPECT_EQ(::chdir(current), 0);
  std::free(current);
  ASSERT_TRUE(made);
  // Make resolved the paths while the working folder was the test folder, so the jobs stay right
  // after the change back.
  EXPECT_EQ(plan.Job(0).input, folder / "in/a.zip");
  EXPECT_EQ(plan.Job(0).output, folder / "out/a-qtheme.zip");
}

TEST(CatalogPlan, RefusedBeforeAnyWork) {
  struct Case {
    const char* label;
    std::vector<std::string> paths;  // relative to the test folder
    std::string_view key;
    std::vector<std::string> about;  // relative to the test folder
    std::string output = "out";      // the output folder, relative to the test folder
  };
  // The order in "about" matters: a clash lists its inputs in plan order, an overwrite lists the
  // package and then its output. "out/a-qtheme.zip" counts as a package although it lies in the
  // output folder, because only folder searches skip that folder.
  const Case cases[] = {
      {"a path that does not exist",
       {"in", "missing.zip"},
       ZelMessage::kInputNotFound,
       {"missing.zip"}},
      {"a folder without packages", {"in/sub/empty"}, ZelMessage::kNoPackages, {"in/sub/empty"}},
      {"two packages of one name",
       {"in", "other/a.zip"},
       ZelMessage::kOutputsClash,
       {"in/a.zip", "other/a.zip"}},
      {"names that differ in case",
       {"in/a.zip", "other/A.zip"},
       ZelMessage::kOutputsClash,
       {"in/a.zip", "other/A.zip"}},
      {"an output over a package",
       {"in/a.zip", "out/a-qtheme.zip"},
       ZelMessage::kOutputOverwritesInput,
       {"in/a.zip", "out/a-qtheme.zip"}},
      {"an output folder in a theme folder given",
       {"theme"},
       ZelMessage::kOutputOverwritesInput,
       {"theme", "theme/out/theme-qtheme.zip"},
       "theme/out"},
      {"an output folder in a theme folder of the catalog",
       {"cat"},
       ZelMessage::kOutputOverwritesInput,
       {"cat/t1", "cat/t1/out/t1-qtheme.zip"},
       "cat/t1/out"},
  };
  for (const Case& c : cases) {
    CTempFolder folder;
    // Each case gets the whole tree afresh. "other/a.zip" and "other/A.zip" are two files only
    // where the file system tells case apart, and "notes.txt" makes "in/sub/empty" exist without a
    // package.
    for (const char* name : {"in/a.zip", "in/b.zip", "other/a.zip", "other/A.zip",
                             "out/a-qtheme.zip", "in/sub/empty/notes.txt",
                             "theme/config.spc", "cat/t1/config.spc", "cat/t2.zip"})
      folder.WriteFile(name, "bytes");
    std::vector<std::string> paths;
    for (const std::string& path : c.paths) paths.push_back(folder / path);
    CCatalogPlan plan;
    EXPECT_FALSE(plan.Make(paths, folder / c.output)) << c.label;
    EXPECT_EQ(plan.ErrorKey(), c.key) << c.label;
    std::vector<std::string> about;
    for (const std::string& path : plan.ErrorPaths())
      about.push_back(path.substr(folder.Path().size() + 1));
    EXPECT_EQ(about, c.about) << c.label;
    // A refused plan is emptied, so no job of it can be run by mistake.
    EXPECT_EQ(plan.Count(), 0u) << c.label;
  }
}

// Many packages are told apart by digests of their paths; a clash among them is still found
// with its exact paths, and a package named twice is still converted once.
TEST(CatalogPlan, AClashAmongManyPackagesIsFound) {
  CTempFolder folder;
  for (int i = 0; i < 3000; ++i) folder.WriteFile("in/p" + std::to_string(i) + ".zip", "");
  folder.WriteFile("more/P2999.ZIP", "");
  CCatalogPlan plan;
  ASSERT_TRUE(plan.Make({folder / "in", folder / "in/p17.zip"}, folder / "out"));
  EXPECT_EQ(plan.Count(), 3000u);
  // The same plan is made again, which works because Make first clears what the last call left.
  // "p2999.zip" and "P2999.ZIP" give outputs that differ only in case.
  EXPECT_FALSE(plan.Make({folder / "in", folder / "more"}, folder / "out"));
  EXPECT_EQ(plan.ErrorKey(), ZelMessage::kOutputsClash);
  EXPECT_EQ(plan.ErrorPaths(),
            (std::vector<std::string>{folder / "in/p2999.zip", folder / "more/P2999.ZIP"}));
}

// A folder named through a link is the folder it leads to, the output folder is never searched
// by whatever path it is reached, and an output that is another name of a package is refused.
TEST(CatalogPlan, PathsAreTakenAsTheSystemResolvesThem) {
  CTempFolder folder;
  for (const char* name : {"real/a.zip", "real/out/old-qtheme.zip", "other/b.zip"})
    folder.WriteFile(name, "bytes");
  ASSERT_EQ(::symlink((folder / "real").c_str(), (folder / "catalog").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "real/out").c_str(), (folder / "out").c_str()), 0);
  CCatalogPlan plan;
  ASSERT_TRUE(plan.Make({folder / "catalog", folder / "catalog/../other/b.zip"}, folder / "out"))
      << plan.ErrorKey();
  EXPECT_EQ(Inputs(plan, folder), (std::vector<std::string>{"real/a.zip", "other/b.zip"}));
  EXPECT_EQ(plan.Job(0).output, folder / "real/out/a-qtheme.zip");

  // The hard link makes the output of "real/a.zip" the same file as "other/b.zip" under an
  // unrelated name. Comparing paths cannot show that, only the file identity can, so the error
  // names three paths.
  ASSERT_EQ(::link((folder / "other/b.zip").c_str(), (folder / "real/out/a-qtheme.zip").c_str()),
            0);
  EXPECT_FALSE(plan.Make({folder / "catalog", folder / "other/b.zip"}, folder / "out"));
  EXPECT_EQ(plan.ErrorKey(), ZelMessage::kOutputOverwritesInput);
  EXPECT_EQ(plan.ErrorPaths(),
            (std::vector<std::string>{folder / "real/a.zip", folder / "real/out/a-qtheme.zip",
                                      folder / "other/b.zip"}));
}

TEST(CatalogPlan, AFolderThatHoldsADescriptionFileIsAThemeNotACatalog) {
  CTempFolder folder;
  // "in/spc/config.spc" is a folder here, not a file, so "in/spc" is no theme and is searched like
  // any other folder.
  for (const char* name : {"given/config.spc", "given/inner.zip", "in/a.zip", "in/found/config.spc",
                           "in/found/deeper/b.zip", "in/plain/c.zip", "in/spc/config.spc/x.zip"})
    folder.WriteFile(name, "bytes");

  CCatalogPlan plan;
  ASSERT_TRUE(plan.Make({folder / "given", folder / "in"}, folder / "out")) << plan.ErrorKey();
  EXPECT_EQ(Inputs(plan, folder),
            (std::vector<std::string>{"given", "in/a.zip", "in/found", "in/plain/c.zip",
                                      "in/spc/config.spc/x.zip"}))
      << "a theme's own zips are files of the theme, not packages of the catalog";
  // A theme folder's output is named after the folder itself, whether it was given or found in a
  // search.
  EXPECT_EQ(plan.Job(0).output, folder / "out/given-qtheme.zip");
  EXPECT_EQ(plan.Job(2).output, folder / "out/found-qtheme.zip");
}
