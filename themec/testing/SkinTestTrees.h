// Test helper: small skin trees built in code, and a deep comparison of two trees.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Skin.h"

// Builds skin trees by hand and compares two of them in depth. The field functions each return a
// named entry, which Table nests or a test puts under a skin's root. An image must be in the
// skin's image list before ImageField can refer to it. ExpectSameSkin compares the roots through
// the recursive ExpectSameNode, then the image lists.
inline CSkin::Entry IntField(std::string name, int64_t value) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::Int;
  entry.node.integer = value;
  return entry;
}

inline CSkin::Entry TextField(std::string name, std::string text) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::String;
  entry.node.text = std::move(text);
  return entry;
}

inline CSkin::Entry BoolField(std::string name, bool value) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::Bool;
  // A Bool shares the integer member with Int, as 0 or 1.
  entry.node.integer = value ? 1 : 0;
  return entry;
}

inline CSkin::Entry RgbField(std::string name, uint8_t r, uint8_t g, uint8_t b) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::Rgb;
  entry.node.rgb = {r, g, b};
  return entry;
}

inline CSkin::Entry NoneField(std::string name) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::None;
  return entry;
}

inline CSkin::Entry ImageField(std::string name, const CSkin& skin, uint32_t image) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::Image;
  entry.node.image = image;
  // The node repeats the path of its image; at() throws when the index is outside the list.
  entry.node.text = skin.images.at(image).path;
  return entry;
}

// Children must be given in name order.
inline CSkin::Entry Table(std::string name, std::vector<CSkin::Entry> children) {
  CSkin::Entry entry{std::move(name), {}};
  entry.node.kind = CSkin::Kind::Table;
  entry.node.children = std::move(children);
  return entry;
}

inline CSkin::Image ImageEntry(std::string path) {
  CSkin::Image image;
  image.path = std::move(path);
  image.usedBy = "a test field";
  return image;
}

inline void ExpectSameNode(const CSkin::Node& a, const CSkin::Node& b, const std::string& path) {
  EXPECT_EQ(a.kind, b.kind) << path;
  EXPECT_EQ(a.children.size(), b.children.size()) << path;
  // Only the member that belongs to the kind is compared, so leftovers in the others do not count.
  switch (a.kind) {
    case CSkin::Kind::Int:
    case CSkin::Kind::Bool: EXPECT_EQ(a.integer, b.integer) << path; break;
    case CSkin::Kind::String: EXPECT_EQ(a.text, b.text) << path; break;
    case CSkin::Kind::Rgb: EXPECT_EQ(a.rgb, b.rgb) << path; break;
    case CSkin::Kind::Image:
      EXPECT_EQ(a.image, b.image) << path;
      EXPECT_EQ(a.text, b.text) << path;
      break;
    case CSkin::Kind::None:
    case CSkin::Kind::Table: break;
  }
  // A differing child count is already reported above; stopping at the shorter list avoids reading
  // past its end.
  for (size_t i = 0; i < std::min(a.children.size(), b.children.size()); ++i) {
    EXPECT_EQ(a.children[i].name, b.children[i].name) << path;
    ExpectSameNode(a.children[i].node, b.children[i].node, path + "." + a.children[i].name);
  }
}

inline void ExpectSameSkin(const CSkin& a, const CSkin& b) {
  ExpectSameNode(a.root, b.root, "root");
  // ASSERT returns here on a mismatch, because the loop indexes b by the size of a. usedBy is not
  // compared.
  ASSERT_EQ(a.images.size(), b.images.size());
  for (size_t i = 0; i < a.images.size(); ++i) {
    EXPECT_EQ(a.images[i].path, b.images[i].path) << i;
    EXPECT_EQ(a.images[i].offset, b.images[i].offset) << i;
    EXPECT_EQ(a.images[i].size, b.images[i].size) << i;
    EXPECT_EQ(a.images[i].sha256, b.images[i].sha256) << i;
  }
}
