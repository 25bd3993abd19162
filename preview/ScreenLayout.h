// The screens of one handset model as data: its screen size and, per screen, what is drawn
// where, in painting order: image fields filling rectangles, colour fields painting
// rectangles, sample texts in colour fields.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CScreenLayout {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  enum class ItemKind { Image, Color, Text };
  enum class Align { Left, Center, Right };
  struct Item {
    ItemKind kind = ItemKind::Image;
    std::string field;  // dotted path of the skin field
    Rect rect;          // Image and Color
    std::string text;   // Text: the sample, drawn with its baseline at (x, y)
    int x = 0, y = 0;
    int size = 12;  // Text: pixel size of the font
    Align align = Align::Left;
  };
  struct Screen {
    std::string name;
    std::vector<Item> items;
  };

  // Screens larger than this are refused, so no layout can ask for an unbounded picture.
  static constexpr int kMaxScreenSide = 2048;
  static constexpr size_t kMaxScreens = 16;

  // Reads the JSON text of a layout file; false with a message naming what is wrong.
  bool Read(std::string_view json, std::string& error);

  const std::string& Model() const { return m_model; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::vector<Screen>& Screens() const { return m_screens; }
  // The colour the handset itself gives a colour field, which a skin's Color.none leaves in
  // place; none when the layout does not say ("own_colours": {FIELD: [R, G, B]}).
  const std::array<uint8_t, 3>* OwnColour(const std::string& field) const;
  // Every field the layout draws, each once, in the order first named.
  std::vector<std::string> FieldNames() const;

 private:
  std::string m_model;
  int m_width = 0;
  int m_height = 0;
  std::vector<Screen> m_screens;
  std::map<std::string, std::array<uint8_t, 3>> m_ownColours;
};
