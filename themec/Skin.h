// A compiled skin in memory: the tree of named tables and typed fields, and its embedded images.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CSkin {
 public:
  // The numbers are the kind bytes of the skin file.
  enum class Kind : uint8_t {
    Table = 1,
    Image = 2,
    Rgb = 3,
    None = 4,
    Int = 5,
    String = 6,
    Bool = 7
  };

  struct Entry;
  struct Node {
    Kind kind = Kind::Table;
    int64_t integer = 0;           // Int; Bool as 0 or 1
    std::string text;              // String; for Image the path as the script wrote it
    std::array<uint8_t, 3> rgb{};  // Rgb: red, green, blue
    uint32_t image = 0;            // Image: index into the images
    std::vector<Entry> children;   // Table: strictly ascending by name (byte order)
  };
  struct Entry {
    std::string name;
    Node node;
  };

  struct Image {
    std::string path;     // as the script wrote it
    std::string usedBy;   // dotted path of the first field that names it
    uint64_t offset = 0;  // where its bytes start in the skin file
    uint64_t size = 0;
    std::array<uint8_t, 32> sha256{};
  };

  Node root;                  // the global table of the script
  std::vector<Image> images;  // strictly ascending by path (byte order)

  // The field or table at a dotted path; none when there is nothing there.
  const Node* Find(std::string_view dottedPath) const;

  // Calls the visitor with the dotted path of every field that is not a table, in tree order.
  void ForEachField(const std::function<void(const std::string&, const Node&)>& visit) const;
};
