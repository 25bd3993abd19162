// Tests of the resource plan: the kind, staging folder and staged name of each input resource.
#include "resources/ResourcePlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/HostPath.h"
#include "theme/Theme.h"
#include "theme/WorkTree.h"

namespace {

using ResourcePlan::StagingFolder;
constexpr auto kImages = StagingFolder::SkinImages;
constexpr auto kContent = StagingFolder::ContentFiles;

const char kTags[] =
    "bg : Idle.Background.image.Image\n"
    "title : Title.Background.image.Image\n"
    "logo : Idle.Logo.image.Image\n"
    "Idle_Wallpaper : Idle.Wall.image.Image\n"
    "screensaver_animation_external_display : Saver.Ext.image.Image\n"
    "7 : Idle.Clock.color\n";

CConvTagTable Tags() {
  CConvTagTable tags;
  tags.ReadText(kTags);
  return tags;
}

std::string FolderName(std::optional<StagingFolder> folder) {
  if (!folder) return "none";
  return *folder == kImages ? "skin images" : "content files";
}

TEST(ResourcePlan, EachResourceGetsItsKindFolderAndStagedName) {
  struct Row {
    std::string key;
    std::string path;
    ResourceKindEnum kind;
    std::optional<StagingFolder> folder;
    std::string stagedName;
  };
  struct Case {
    std::string name;
    std::vector<Row> rows;  // the input resources in list order
  };
  const std::vector<Case> cases = {
      {"one name in two folders",
       {{"bg", "/p/a/x.png", SkinImage, kImages, "x.png"},
        {"title", "/p/b/x.png", SkinImage, kImages, "x-2.png"}}},
      {"one file under two keys",
       {{"bg", "/p/a/x.png", SkinImage, kImages, "x.png"},
        {"title", "/p/a/x.png", SkinImage, kImages, "x.png"}}},
      {"names that differ only in letter case",
       {{"bg", "/p/a/X.png", SkinImage, kImages, "X.png"},
        {"title", "/p/b/x.png", SkinImage, kImages, "x-2.png"}}},
      {"a numbered name that a file holds already",
       {{"bg", "/p/a/x.png", SkinImage, kImages, "x.png"},
        {"title", "/p/X-2.png", SkinImage, kImages, "X-2.png"},
        {"logo", "/p/b/x.png", SkinImage, kImages, "x-3.png"}}},
      {"a name without extension and a name of two dots",
       {{"bg", "/p/a/x", SkinImage, kImages, "x"},
        {"title", "/p/b/x", SkinImage, kImages, "x-2"},
        {"logo", "/p/a/x.tar.png", SkinImage, kImages, "x.tar.png"},
        {"logo", "/p/b/x.tar.png", SkinImage, kImages, "x.tar-2.png"}}},
      {"content files of one name",
       {{"standard_ringtone", "/p/a/r.mid", IncomingCallSound, kContent, "r.mid"},
        {"standard_msg_ringtone", "/p/b/r.mid", MessageSound, kContent, "r-2.mid"},
        {"voice_call_ringtone", "/p/a/r.mid", IncomingCallSound, kContent, "r.mid"}}},
      {"the two folders name apart",
       {{"bg", "/p/a/x.png", SkinImage, kImages, "x.png"},
        {"wallpaper_external", "/p/b/x.png", WallpaperExt, kContent, "x.png"},
        {"screensaver_image", "/p/a/x.png", ScreensaverImage, kContent, "x-2.png"}}},
      {"a fixed key comes before the tags",
       {{"Idle_Wallpaper", "/p/w.jpg", Wallpaper, kContent, "w.jpg"},
        {"screensaver_animation_external_display", "/p/s.gif", Unconverted, std::nullopt, ""}}},
      {"keys that are not staged take no name",
       {{"text_colors", "/p/x.png", SkinColors, std::nullopt, ""},
        {"unknown", "/p/a/x.png", Unconverted, std::nullopt, ""},
        {"BG", "/p/b/x.png", Unconverted, std::nullopt, ""},
        {"bg ", "/p/c/x.png", Unconverted, std::nullopt, ""},
        {"", "/p/d/x.png", Unconverted, std::nullopt, ""},
        {"bg", "/p/e/x.png", SkinImage, kImages, "x.png"}}},
      {"a colour key names a skin image too",
       {{"7", "/p/seven.png", SkinImage, kImages, "seven.png"}}},
  };
  const CConvTagTable tags = Tags();
  for (const Case& c : cases) {
    std::vector<ResourcePlan::InputResource> resources;
    for (const Row& row : c.rows)
      resources.push_back({row.key, row.path, HostPath::FileNameOf(row.path)});
    std::vector<ResourcePlan::PlannedResource> plan = ResourcePlan::Plan(resources, tags);
    ASSERT_EQ(plan.size(), c.rows.size()) << c.name;
    for (size_t i = 0; i < plan.size(); ++i) {
      const Row& row = c.rows[i];
      std::string label = c.name + ", key '" + row.key + "', " + row.path;
      EXPECT_EQ(plan[i].kind, row.kind) << label;
      EXPECT_EQ(FolderName(plan[i].folder), FolderName(row.folder)) << label;
      EXPECT_EQ(plan[i].stagedName, row.stagedName) << label;
      EXPECT_EQ(plan[i].kind, ResourcePlan::KindOfKey(row.key, tags)) << label;
      EXPECT_EQ(plan[i].folder.has_value(), ResourcePlan::IsStaged(row.kind)) << label;
    }
  }
}

TEST(ResourcePlan, OnlyTheSkinSchemeAndUnconvertedResourcesStayBehind) {
  for (const auto& [key, kind] : FixedResourceKeys()) {
    bool staged = kind != SkinColors && kind != Unconverted;
    EXPECT_EQ(ResourcePlan::IsStaged(kind), staged) << key;
    EXPECT_EQ(FolderName(ResourcePlan::StagingFolderOf(kind)),
              FolderName(staged ? std::optional(kContent) : std::nullopt))
        << key;
  }
  EXPECT_EQ(FolderName(ResourcePlan::StagingFolderOf(SkinImage)), FolderName(kImages));
}

TEST(ResourcePlan, TheStagingFoldersLieInTheWorkTree) {
  CWorkTree tree("base");
  EXPECT_EQ(ResourcePlan::PathIn(tree, kImages), tree.SkinImageFolder());
  EXPECT_EQ(ResourcePlan::PathIn(tree, kContent), tree.StagingFolder());
}

class CListedTheme : public CTheme {
 public:
  bool Read() override { return true; }
  bool Write() override { return true; }
};

TEST(ResourcePlan, AThemesResourcesAreTakenInListOrder) {
  CListedTheme theme;
  theme.SetFolder("p");
  const std::vector<std::pair<std::string, std::string>> declared = {
      {"bg", HostPath::Join(HostPath::Join("p", "a"), "x.png")},
      {"standard_ringtone", HostPath::Join("p", "r.mid")},
  };
  for (const auto& [key, path] : declared) theme.AddResource(path)->SetKey(key);
  std::vector<ResourcePlan::InputResource> resources = ResourcePlan::InputResourcesOf(theme);
  ASSERT_EQ(resources.size(), declared.size());
  for (size_t i = 0; i < declared.size(); ++i) {
    EXPECT_EQ(resources[i].key, declared[i].first);
    EXPECT_EQ(resources[i].path, declared[i].second);
    EXPECT_EQ(resources[i].fileName, HostPath::FileNameOf(declared[i].second));
  }
  EXPECT_EQ(resources[0].fileName, "x.png");
}

}  // namespace
