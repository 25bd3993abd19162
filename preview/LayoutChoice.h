// Finds the screen layout of a skin's handset model among the layout files of a folder
// ("layout_<model>.json" beside the tag files).
#pragma once

#include <string>

#include "ScreenLayout.h"
#include "Skin.h"

namespace LayoutChoice {

inline constexpr size_t kMaxLayoutBytes = 1u << 20;

// The file name of a model's layout.
std::string FileNameOf(const std::string& model);

// The layout of the named model; false with a message when the name is no model name or the
// folder holds no readable layout for it.
bool ForModel(const std::string& folder, const std::string& model, CScreenLayout& layout,
              std::string& error);

// The layout whose fields the skin holds: of all layouts of the folder, the one with the
// largest share of its fields present in the skin. False with a message when no layout names
// a field of the skin, or two fit equally well.
bool ForSkin(const std::string& folder, const CSkin& skin, CScreenLayout& layout,
             std::string& error);

}  // namespace LayoutChoice
