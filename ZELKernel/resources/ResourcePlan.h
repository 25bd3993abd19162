// What the conversion makes of each input resource, from what was read alone: its kind, whether
// and where it is staged in the output tree, and the name of its staged copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/ConvTagTable.h"
#include "resources/ResourceKind.h"

class CTheme;
class CWorkTree;

namespace ResourcePlan {

// A fixed key's own kind, whatever the tags say; any other key is a skin image when the tags
// hold it (compared exactly) and unconverted when they do not.
ResourceKindEnum KindOfKey(const std::string& key, const CConvTagTable& tags);

// The skin scheme is read, not copied, and unconverted resources stay behind; every other kind
// is copied into the output tree.
bool IsStaged(ResourceKindEnum kind);

// The two folders of the output tree that staged files are copied into.
enum class StagingFolder { SkinImages, ContentFiles };
// Skin images go to the folder the theme script names them in, every other staged kind to the
// folder where content files wait for their final names. None for a kind that is not staged.
std::optional<StagingFolder> StagingFolderOf(ResourceKindEnum kind);
// The folder in the work tree.
std::string PathIn(const CWorkTree& tree, StagingFolder folder);

// One input resource as the description named it.
struct InputResource {
  std::string key;
  std::string path;      // the file itself: two resources of one path name the same file
  std::string fileName;  // the last element of the path
};
// The input resources of a theme, in list order.
std::vector<InputResource> InputResourcesOf(const CTheme& theme);

// What becomes of one input resource.
struct PlannedResource {
  ResourceKindEnum kind;
  std::optional<StagingFolder> folder;  // none: not staged
  std::string stagedName;               // the name in that folder; empty when not staged
};
// For each input resource, in list order: its kind, folder and staged name. A file keeps its
// own name unless an earlier file of its folder took it; then it gets "-2", "-3", ... before its
// extension, the first name still free. Names are compared without regard to ASCII case, as a
// case-insensitive file system compares them, so two files never share a staged name. One file
// under two keys of one folder is staged there once, under one name.
std::vector<PlannedResource> Plan(const std::vector<InputResource>& resources,
                                  const CConvTagTable& tags);

}  // namespace ResourcePlan
