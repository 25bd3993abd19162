// What the preview knows of a theme beyond its converted package: the texts and the skin scheme
// of the Norvek package it was converted from, and what was found in it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ThemeFacts {
  std::string title;
  std::string author;
  std::string version;
  // Every text of the description file, by its label, in the order the page shows them.
  std::vector<std::pair<std::string, std::string>> texts;
  // The skin scheme: its file name and each colour line, whose number is its line in the file.
  std::string schemeFile;
  struct ColourLine {
    int32_t line = 0;
    int32_t red = 0, green = 0, blue = 0, flag = 0;
  };
  std::vector<ColourLine> colours;
  // The findings of the check, one line each, with their places.
  std::vector<std::string> findings;
};
