// Tests of the JSON view of a skin.
#include "SkinJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Sha256.h"
#include "SkinTestTrees.h"

namespace {

// Checks the dump by parsing it back and comparing JSON values, so indentation and key order
// cannot fail a test. The trees are built in memory, and no image file is read.
TEST(SkinJson, ListsEveryFieldUnderItsDottedPath) {
  CSkin skin;
  skin.images = {ImageEntry("./res/images/idle.png")};
  skin.images[0].size = 3;
  skin.images[0].sha256 = *CSha256::Of("abc");
  // The table "Empty" has no counterpart in the expected JSON, since a table without fields adds
  // no path. 0x8001 must come out as decimal 32769.
  skin.root.children = {
      Table("A", {Table("B", {BoolField("flag", false), ImageField("image", skin, 0),
                              Table("Inner", {RgbField("color", 255, 0, 7)}), NoneField("text")}),
                  Table("Empty", {})}),
      Table("WidgetProps", {IntField("major_version", 0x8001)}), TextField("top", "caf\xc3\xa9")};

  auto dumped = nlohmann::json::parse(CSkinJson::Dump(skin));
  auto expected = nlohmann::json::parse(R"({"fields": {
    "A.B.flag": {"bool": false},
    "A.B.image": {"image": "./res/images/idle.png", "size": 3,
                  "sha256": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    "A.B.Inner.color": {"rgb": [255, 0, 7]},
    "A.B.text": {"none": true},
    "WidgetProps.major_version": {"int": 32769},
    "top": {"string": "café"}
  }})");
  EXPECT_EQ(dumped, expected) << dumped.dump(2);
}

TEST(SkinJson, BytesThatAreNotUtf8AreReplacedNotThrown) {
  CSkin skin;
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  skin.root.children = {TextField("bad",
                                  "a\xff"
                                  "b")};
  auto dumped = nlohmann::json::parse(CSkinJson::Dump(skin));
  // EF BF BD is U+FFFD in UTF-8, put in place of the single byte FF.
  EXPECT_EQ(dumped["fields"]["bad"]["string"],
            "a\xef\xbf\xbd"
            "b");
}

TEST(SkinJson, AnEmptySkinHasNoFields) {
  EXPECT_EQ(nlohmann::json::parse(CSkinJson::Dump(CSkin())),
            nlohmann::json::parse(R"({"fields": {}})"));
}

}  // namespace
