// Renders a skin as JSON with nlohmann::json.
#include "SkinJson.h"

#include <nlohmann/json.hpp>

#include "platform/Sha256.h"

namespace {

using Json = nlohmann::json;

// Turns a skin tree into indented JSON text. Dump collects one entry per visited field, keyed by
// its path, and ValueOf shapes the value by the node's kind; an image node holds just an index, so
// its path, size and digest come from the skin's image list.
Json ValueOf(const CSkin& skin, const CSkin::Node& node) {
  switch (node.kind) {
    case CSkin::Kind::Image: {
      // at() throws std::out_of_range when the index has no image, instead of reading past the
      // list.
      const CSkin::Image& image = skin.images.at(node.image);
      return Json{
          {"image", image.path}, {"size", image.size}, {"sha256", CSha256::Hex(image.sha256)}};
    }
    case CSkin::Kind::Rgb:
      return Json{{"rgb", Json::array({node.rgb[0], node.rgb[1], node.rgb[2]})}};
    case CSkin::Kind::None: return Json{{"none", true}};
    case CSkin::Kind::Int: return Json{{"int", node.integer}};
    case CSkin::Kind::String: return Json{{"string", node.text}};
    case CSkin::Kind::Bool: return Json{{"bool", node.integer != 0}};
    case CSkin::Kind::Table: break;
  }
  return Json::object();
}

}  // namespace

std::string CSkinJson::Dump(const CSkin& skin) {
  Json fields = Json::object();
  skin.ForEachField([&](const std::string& path, const CSkin::Node& node) {
    fields[path] = ValueOf(skin, node);
  });
  Json document = Json::object();
  document["fields"] = std::move(fields);
  // The replace handler matters: with the default strict one, dump() throws on bytes that are not
  // UTF-8.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
