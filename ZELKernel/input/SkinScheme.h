// The numbered colour list of a skin scheme (".col") file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One colour line: red, green, blue, the set flag (0: not set) and the colour's number.
struct ColorEntry {
  virtual ~ColorEntry() = default;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  int32_t flag = 0;
  int32_t number = 0;
};

class SkinScheme {
 public:
  // Numbers start at 7: the first colour line is line 7 of the file.
  static constexpr int32_t kFirstColorNumber = 7;

  // The lines of a scheme file as they are read: split at line feeds, a carriage return before
  // a line feed dropped, the text after the last line feed one more line.
  static std::vector<std::string_view> Lines(std::string_view text);

  // Appends a colour numbered with the next number.
  void AddColor(int32_t red, int32_t green, int32_t blue, int32_t flag);
  // The first colour with that number, or none.
  const ColorEntry* FindColor(int32_t number) const;
  // Destroys all colours; the next number and the name stay.
  void Clear();

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int32_t GetNextNumber() const { return m_nextNumber; }
  size_t Count() const { return m_colors.size(); }

 private:
  std::vector<std::unique_ptr<ColorEntry>> m_colors;
  std::string m_name;
  int32_t m_nextNumber = kFirstColorNumber;
};
