// Reads layout files and matches their fields against a skin.
#include "LayoutChoice.h"

#include <algorithm>

#include "platform/BoundedFile.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace LayoutChoice {
namespace {

// Finds a screen layout by two routes. ForModel turns a checked model name into one file name and
// reads that file, while ForSkin reads the layout files of the folder and keeps the one with the
// largest share of its fields in the skin. Both read through ReadLayout, which bounds the file's
// size and puts the path in the message. ForSkin fills the caller's layout while it is still
// comparing, so the layout counts only when the result is true.
constexpr std::string_view kPrefix = "layout_";
constexpr std::string_view kSuffix = ".json";

// Letters, digits, "_", "-" and inner dots: a model name can never leave the folder.
bool IsModelName(const std::string& model) {
  if (model.empty() || model.size() > 100 || model.front() == '.') return false;
  return std::all_of(model.begin(), model.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

bool ReadLayout(const std::string& path, CScreenLayout& layout, std::string& error) {
  auto text = BoundedFile::ReadAll(path, kMaxLayoutBytes);
  if (!text) {
    error = "cannot read " + path;
    return false;
  }
  std::string why;
  if (!layout.Read(*text, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

std::string FileNameOf(const std::string& model) {
  return std::string(kPrefix) + model + std::string(kSuffix);
}

bool ForModel(const std::string& folder, const std::string& model, CScreenLayout& layout,
              std::string& error) {
  if (!IsModelName(model)) {
    error = "\"" + model + "\" is not a model name";
    return false;
  }
  const std::string path = HostPath::Join(folder, FileNameOf(model));
  if (!FileSystem::IsRegularFile(path)) {
    error = "no screen layout for the model " + model + " (" + path + ")";
    return false;
  }
  return ReadLayout(path, layout, error);
}

bool ForSkin(const std::string& folder, const CSkin& skin, CScreenLayout& layout,
             std::string& error) {
  auto entries = FileSystem::ListFolder(folder);
  if (!entries) {
    error = "cannot read the layout folder " + folder;
    return false;
  }
  std::vector<std::string> names;
  for (const FileSystem::FolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    // The name must be longer than prefix and suffix together, so "layout_.json" (7 + 5 = 12
    // characters), which names no model, is passed over.
    if (entry.type == FileSystem::EntryType::File &&
        name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
        name.ends_with(kSuffix)) {
      names.push_back(name);
    }
  }
  // Sorted so that the file reported as unreadable does not hang on the order of the folder's
  // listing.
  std::sort(names.begin(), names.end());
  double bestShare = 0;
  bool tie = false;
  for (const std::string& name : names) {
    CScreenLayout candidate;
    // One unreadable layout ends the whole search, even when an earlier one fitted.
    if (!ReadLayout(HostPath::Join(folder, name), candidate, error)) return false;
    const auto fields = candidate.FieldNames();
    const auto held = std::count_if(fields.begin(), fields.end(),
                                    [&](const std::string& f) { return skin.Find(f) != nullptr; });
    // This also keeps an empty field list from the division below, which would be 0 / 0.
    if (held == 0) continue;
    const double share = static_cast<double>(held) / static_cast<double>(fields.size());
    // A better share clears an earlier tie: 3 of 4 and then 6 of 8 fields tie at 0.75, but 9 of 10
    // after them wins alone.
    if (share > bestShare) {
      bestShare = share;
      tie = false;
      layout = std::move(candidate);
    } else if (share == bestShare) {
      tie = true;
    }
  }
  if (bestShare == 0) {
    error =
        "no screen layout in " + folder + " fits the skin's fields; name the model with --model";
    return false;
  }
  if (tie) {
    error = "the skin fits several screen layouts equally well; name the model with --model";
    return false;
  }
  return true;
}

}  // namespace LayoutChoice
