// Inputs of the micro-benchmarks, built in code: tag file text, skin schemes, description files.
#include "BenchFixtures.h"

#include <stdexcept>

#include "input/InputTheme.h"
#include "input/SkinScheme.h"

namespace BenchFixtures {

// Generates benchmark inputs of any size from running numbers, so equal counts give equal text.
// ImageKey serves both the tag file and the description file, which keeps their keys matching.
// ReadInputTheme writes the description and the scheme to a folder and loads them through
// CInputTheme.
std::string ImageTag(int i) {
  return "Screen" + std::to_string(i % 50) + ".Widget" + std::to_string(i) + ".image.Image";
}

std::string ColorTag(int i) {
  return "Screen" + std::to_string(i % 50) + ".Label" + std::to_string(i) + ".text_color";
}

std::string ImageKey(int i) { return "skin_image_" + std::to_string(i); }

std::string TagFileText(int images, int colours) {
  std::string text = "# Tags of a handset with a very large widget tree.\n";
  // Halving the index gives two tags to a key: images 0 and 1 share "skin_image_0", and an odd
  // count leaves the last key with one.
  for (int i = 0; i < images; ++i) text += ImageKey(i / 2) + " : " + ImageTag(i) + "\n";
  for (int i = 0; i < colours; ++i) {
    text += std::to_string(SkinScheme::kFirstColorNumber + i) + " : " + ColorTag(i) + "\n";
  }
  return text;
}

std::string SkinSchemeText(int colours) {
  std::string text = "Bench\nNorvek skin scheme\nformat 2\ndisplay 240x320\ncolours\nrgb flag\n";
  for (int i = 0; i < colours; ++i) {
    // Colour 40 gives "40 24 8 0": 280 and 520 wrap at 256, and every fifth line has flag 0.
    text += std::to_string(i % 256) + " " + std::to_string((i * 7) % 256) + " " +
            std::to_string((i * 13) % 256) + " " + (i % 5 == 0 ? "0" : "1") + "\r\n";
  }
  return text;
}

void ReadInputTheme(const CTempFolder& folder, int images, int colours, CInputTheme& theme) {
  std::string spc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n"
      "<txt label=\"Title:\" value=\"Bench\"/>\n<model value=\"Bench_B1\"/>\n"
      "<set name=\"theme_type\" value=\"normal\"/>\n"
      "<res key=\"text_colors\" file=\"scheme.col\"/>\n";
  for (int i = 0; i < images; ++i) {
    spc += "<res key=\"" + ImageKey(i) + "\" file=\"skin/image" + std::to_string(i) + ".png\"/>\n";
  }
  spc += "</theme>\n";
  folder.WriteFile("config.spc", spc);
  folder.WriteFile("scheme.col", SkinSchemeText(colours));
  // Clear also empties the folder, so it must come before SetFolder.
  theme.Clear();
  theme.SetFolder(folder.Path());
  // Throwing keeps a benchmark from running on a theme that failed to load.
  if (!theme.Read()) throw std::runtime_error("the benchmark theme cannot be read");
}

}  // namespace BenchFixtures
