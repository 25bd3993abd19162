// Reads a layout file, checking every value's type and range so that drawing can trust it.
#include "ScreenLayout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A thrown message with the place in the file it concerns; caught once in Read.
struct LayoutError {
  std::string message;
};

// Never returns, which lets callers such as ReadAlign end in it without a return value. The
// message reads like "pictures item 1 rect x: must lie between 0 and 39".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw LayoutError{where + ": " + what};
}

// The reference points into the parsed document and is valid only while that lives, which is until
// Read returns.
const json& Member(const json& object, const char* name, const std::string& where) {
  auto found = object.find(name);
  if (found == object.end()) Fail(where, std::string("\"") + name + "\" missing");
  return *found;
}

std::string Text(const json& object, const char* name, const std::string& where) {
  const json& value = Member(object, name, where);
  // The type is tested first, because get_ref throws on a value that is not a string.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    Fail(where, std::string("\"") + name + "\" must be a non-empty text");
  }
  return value.get<std::string>();
}

// Both bounds are inclusive. A number written as 3.0 counts as a fraction and is refused.
int Number(const json& value, int low, int high, const std::string& where) {
  if (!value.is_number_integer()) Fail(where, "must be a whole number");
  // Compared as 64 bits before narrowing; cast to int first, 4294967297 could pass as 1.
  const auto number = value.get<int64_t>();
  if (number < low || number > high) {
    Fail(where, "must lie between " + std::to_string(low) + " and " + std::to_string(high));
  }
  return static_cast<int>(number);
}

// Accepts only rectangles that lie wholly on the screen. x and y are read first because they limit
// the size: on a 40 x 30 screen, x = 30 allows widths 1 to 10. As x is at most width - 1, at least
// one pixel always remains.
CScreenLayout::Rect ReadRect(const json& item, const std::string& where, int width, int height) {
  const json& value = Member(item, "rect", where);
  if (!value.is_array() || value.size() != 4) Fail(where, "\"rect\" must be [x, y, width, height]");
  CScreenLayout::Rect rect;
  rect.x = Number(value[0], 0, width - 1, where + " rect x");
  rect.y = Number(value[1], 0, height - 1, where + " rect y");
  rect.width = Number(value[2], 1, width - rect.x, where + " rect width");
  rect.height = Number(value[3], 1, height - rect.y, where + " rect height");
  return rect;
}

// A missing "align" means left. A value of another type equals none of the three texts and so
// fails like an unknown word.
CScreenLayout::Align ReadAlign(const json& item, const std::string& where) {
  auto found = item.find("align");
  if (found == item.end()) return CScreenLayout::Align::Left;
  if (*found == "left") return CScreenLayout::Align::Left;
  if (*found == "center") return CScreenLayout::Align::Center;
  if (*found == "right") return CScreenLayout::Align::Right;
  Fail(where, "\"align\" must be \"left\", \"center\" or \"right\"");
}

// One drawing step: {"image": FIELD, "rect": R}, {"color": FIELD, "rect": R} or
// {"text": SAMPLE, "color": FIELD, "at": [x, y], "size": N, "align": A}.
CScreenLayout::Item ReadItem(const json& item, const std::string& where, int width, int height) {
  if (!item.is_object()) Fail(where, "must be an object");
  CScreenLayout::Item result;
  // Must be tested before "color": a text step carries a "color" as well and would otherwise be
  // read as a rectangle to fill.
  if (item.contains("text")) {
    result.kind = CScreenLayout::ItemKind::Text;
    result.text = Text(item, "text", where);
    result.field = Text(item, "color", where);
    const json& at = Member(item, "at", where);
    if (!at.is_array() || at.size() != 2) Fail(where, "\"at\" must be [x, y]");
    // Unlike a rectangle's corner, the text's position may equal the width or height, so [40, 30]
    // is valid on a 40 x 30 screen.
    result.x = Number(at[0], 0, width, where + " at x");
    result.y = Number(at[1], 0, height, where + " at y");
    // Without "size" the item keeps its default of 12.
    if (item.contains("size")) result.size = Number(item["size"], 4, 200, where + " size");
    result.align = ReadAlign(item, where);
  } else if (item.contains("image")) {
    result.kind = CScreenLayout::ItemKind::Image;
    result.field = Text(item, "image", where);
    result.rect = ReadRect(item, where, width, height);
  } else if (item.contains("color")) {
    result.kind = CScreenLayout::ItemKind::Color;
    result.field = Text(item, "color", where);
    result.rect = ReadRect(item, where, width, height);
  } else {
    Fail(where, "needs \"image\", \"color\" or \"text\"");
  }
  return result;
}

// The entry is optional, and without it the map is empty. Fields are not compared with those the
// screens draw, so an entry for an undrawn field is accepted.
std::map<std::string, std::array<uint8_t, 3>> ReadOwnColours(const json& document) {
  std::map<std::string, std::array<uint8_t, 3>> colours;
  auto found = document.find("own_colours");
  if (found == document.end()) return colours;
  if (!found->is_object()) Fail("own_colours", "must be an object of fields and [R, G, B]");
  for (const auto& [field, value] : found->items()) {
    const std::string where = "own colour of " + field;
    if (field.empty()) Fail("own_colours", "a field must be a non-empty text");
    if (!value.is_array() || value.size() != 3) Fail(where, "must be [R, G, B]");
    std::array<uint8_t, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(Number(value[i], 0, 255, where));
    colours[field] = rgb;
  }
  return colours;
}

}  // namespace

// The pointer leads into the layout's own map, so it must not be used after another Read or after
// the layout is gone.
const std::array<uint8_t, 3>* CScreenLayout::OwnColour(const std::string& field) const {
  auto found = m_ownColours.find(field);
  return found == m_ownColours.end() ? nullptr : &found->second;
}

// Starts from an empty layout and returns to one on failure, so a caller never sees half of a file
// or remains of an earlier one. On success error is left as it was.
bool CScreenLayout::Read(std::string_view text, std::string& error) {
  *this = CScreenLayout{};
  // With exceptions switched off, a syntax error gives a discarded value instead of a throw.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    error = "not JSON";
    return false;
  }
  try {
    if (!document.is_object()) Fail("layout", "must be an object");
    m_model = Text(document, "model", "layout");
    const json& screen = Member(document, "screen", "layout");
    if (!screen.is_object()) Fail("screen", "must be an object");
    // The size has to be known before the screens are read, since each item is checked against it.
    m_width = Number(Member(screen, "width", "screen"), 1, kMaxScreenSide, "screen width");
    m_height = Number(Member(screen, "height", "screen"), 1, kMaxScreenSide, "screen height");
    m_ownColours = ReadOwnColours(document);
    const json& screens = Member(document, "screens", "layout");
    if (!screens.is_array() || screens.empty() || screens.size() > kMaxScreens) {
      Fail("screens", "must be a list of 1 to " + std::to_string(kMaxScreens) + " screens");
    }
    for (const json& entry : screens) {
      // Names the screen by its position, counted from 1, until its name has been read; its items
      // are then reported by name, such as "broken item 3".
      const std::string where = "screen " + std::to_string(m_screens.size() + 1);
      if (!entry.is_object()) Fail(where, "must be an object");
      Screen parsed;
      parsed.name = Text(entry, "name", where);
      const json& items = Member(entry, "draw", where);
      if (!items.is_array()) Fail(where, "\"draw\" must be a list");
      for (const json& item : items) {
        parsed.items.push_back(
            ReadItem(item, parsed.name + " item " + std::to_string(parsed.items.size() + 1),
                     m_width, m_height));
      }
      // Added only once all its items are read, which also keeps the position above right for the
      // next screen.
      m_screens.push_back(std::move(parsed));
    }
  } catch (const LayoutError& failure) {
    *this = CScreenLayout{};
    error = failure.message;
    return false;
  } catch (const json::exception& failure) {
    *this = CScreenLayout{};
    error = failure.what();
    return false;
  }
  return true;
}

// Covers the colour fields of texts too, as each kind of item keeps its skin field in the same
// member. The linear search keeps the order of first use, which a sorted set would lose: in
// screens drawing A, B, A, C the result is A, B, C.
std::vector<std::string> CScreenLayout::FieldNames() const {
  std::vector<std::string> names;
  for (const Screen& screen : m_screens) {
    for (const Item& item : screen.items) {
      if (std::find(names.begin(), names.end(), item.field) == names.end()) {
        names.push_back(item.field);
      }
    }
  }
  return names;
}
