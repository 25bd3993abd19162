// A field of a theme script and the value texts it can hold.
#include "script/ScriptField.h"

#include <cstdio>

#include "theme/WorkTree.h"

namespace {

// Escapes every byte that could end or break a double-quoted Lua string literal, so that
// no text from an input package can become script code.
void AppendLuaStringBody(std::string& out, std::string_view text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Always three digits: a digit after the escape must not join it.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out += c;
    }
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One comma-separated item of a colour text: spaces, an optional minus, digits, spaces.
bool IsColorItem(std::string_view item) {
  size_t i = 0;
  while (i < item.size() && item[i] == ' ') ++i;
  if (i < item.size() && item[i] == '-') ++i;
  size_t digitsStart = i;
  while (i < item.size() && IsDigit(item[i])) ++i;
  if (i == digitsStart) return false;
  while (i < item.size() && item[i] == ' ') ++i;
  return i == item.size();
}

// Lua compiles a call of some 250 arguments at most, fewer the deeper its table is nested; no
// colour has more than three, and this many compile at any depth Lua reads at all.
constexpr size_t kMaxRawColorItems = 32;

// Up to kMaxRawColorItems integers joined by commas, spaces allowed around them: the only text
// written raw between "Color.rgb(" and ")". Anything else ("--" would open a Lua comment, "1 2"
// or "1," break the call, a longer list is more than Lua compiles) is written as a quoted string.
bool IsColorText(std::string_view value) {
  size_t start = 0;
  for (size_t items = 1; items <= kMaxRawColorItems; ++items) {
    size_t comma = value.find(',', start);
    if (!IsColorItem(value.substr(start, comma == std::string_view::npos ? comma : comma - start)))
      return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

bool CScriptField::Write(std::string& out) const {
  out += GetName();
  out += " = ";
  out += m_text;
  out += ";\n";
  return true;
}

std::string CScriptField::ImageText(std::string_view fileName) {
  std::string text = "Image.from(\"./";
  text += CWorkTree::kSkinImageFolder;
  text += '/';
  AppendLuaStringBody(text, fileName);
  text += "\")";
  return text;
}

std::string CScriptField::ColorText(std::string_view value) {
  if (value == "-1") return "Color.none";
  std::string text = "Color.rgb(";
  if (IsColorText(value)) {
    text += value;
  } else {
    text += '"';
    AppendLuaStringBody(text, value);
    text += '"';
  }
  text += ')';
  return text;
}
