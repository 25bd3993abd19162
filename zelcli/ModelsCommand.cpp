// "zel models": lists the models of the tag files.
#include "ModelsCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <map>

#include "ModelList.h"
#include "NearMiss.h"
#include "Report.h"
#include "resources/ConvTagTable.h"
#include "theme/Failure.h"
#include "theme/WorkTree.h"

namespace {

// No package is involved, so the words of ZEL's key, which speak of "config.spc", do not fit.
void PrintUnknownModel(const std::string& model, const std::vector<std::string>& models) {
  // Only the id and the key come from the failure table.
  const FailureRow& row = RowOf(Failure::ConvtagDoesNotExist);
  std::string line = "zel: error: there is no tag file for the handset model " + model + " (" +
                     std::to_string(row.id) + " " + std::string(row.key) + "); ";
  // Empty when no model is near, and also when the caller had no list to give; the line then only
  // points to the listing.
  std::string hint = NearMiss::DidYouMean(model, models);
  line += hint.empty() ? "zel models lists the models" : hint + " (zel models lists the models)";
  line += "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

std::optional<std::vector<std::string>> CModelsCommand::ModelsIn(const std::string& convTagFolder) {
  return ModelList::In(convTagFolder);
}

// The options write straight into the members, so this object must live until the command line has
// been parsed.
CLI::App* CModelsCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "models", "List the handset models that packages can be converted for");
  command->add_option("model", m_model,
                      "show the skin image keys and colour numbers of this model");
  command->add_flag("--json", m_json,
                    "print the models as a JSON array, or the model's keys as an object");
  return command;
}

// An argument left out leaves m_model empty, which selects the listing; --json applies to both
// ways.
int CModelsCommand::Run(const CommandContext& context) {
  return m_model.empty() ? ListModels(context) : ShowModel(context);
}

int CModelsCommand::ShowModel(const CommandContext& context) {
  std::optional<std::vector<std::string>> models = ModelsIn(context.tree.ConvTagFolder());
  // The name must match a listed model exactly, letter case included. A folder that cannot be
  // listed is reported as an unknown model too, without suggestions.
  if (!models || std::find(models->begin(), models->end(), m_model) == models->end()) {
    PrintUnknownModel(m_model, models ? *models : std::vector<std::string>{});
    return ExitFailed;
  }
  CConvTagTable tags;
  std::optional<std::string> tagFile = CWorkTree::TagFileIn(context.tree.Folder(), m_model);
  // The model was listed a moment ago, so failing here is a matter of finding or reading its tag
  // file, and gets a different message from an unknown model.
  if (!tagFile || !tags.ReadFile(*tagFile)) {
    PrintFailure(context.texts, Failure::ConvtagReadingFailed, m_model);
    return ExitFailed;
  }
  // An ordered object keeps the keys in the order they are first met in the tag table, where a
  // plain json object would sort them.
  nlohmann::ordered_json images = nlohmann::ordered_json::object();
  std::map<int32_t, std::vector<std::string>> byNumber;  // in the order of the colour lines
  for (const auto& [key, tag] : tags.Entries()) {
    // One key may stand for several tags, so both sides collect lists; push_back turns the null
    // value of a new JSON key into an array.
    if (std::optional<int32_t> number = CConvTagTable::ColorNumberOf(key))
      byNumber[*number].push_back(tag);
    else
      images[key].push_back(tag);
  }
  nlohmann::ordered_json colours = nlohmann::ordered_json::object();
  // The numbers become text only after the map has sorted them as numbers: as texts, "10" would
  // come before "9".
  for (const auto& [number, places] : byNumber) colours[std::to_string(number)] = places;
  if (m_json) {
    nlohmann::ordered_json object{{"model", m_model}, {"images", images}, {"colours", colours}};
    std::fputs(JsonLine(object).c_str(), stdout);
    return ExitSuccess;
  }
  // Prints a line for each place, repeating the key, so a key with three places takes three lines.
  auto print = [](const char* heading, const nlohmann::ordered_json& keys) {
    std::printf("%s\n", heading);
    for (const auto& [key, places] : keys.items())
      for (const auto& place : places)
        std::printf("  %-24s %s\n", key.c_str(), place.get<std::string>().c_str());
  };
  print("Skin image keys (the key of a \"res\" element in config.spc, and where its image goes):",
        images);
  print("Colour numbers (the line of the colour in the .col file, and what it colours):", colours);
  return ExitSuccess;
}

int CModelsCommand::ListModels(const CommandContext& context) {
  std::optional<std::vector<std::string>> models = ModelsIn(context.tree.ConvTagFolder());
  // Only a folder that cannot be listed is an error. One without tag files succeeds, printing no
  // lines or an empty JSON array.
  if (!models) {
    PrintError(context.texts, std::nullopt, ZelMessage::kConvTagsUnreadable,
               context.tree.ConvTagFolder());
    return ExitFailed;
  }
  if (m_json) {
    // Parentheses, not braces: braces could be read as an initializer list and wrap the array in
    // another one.
    std::fputs(JsonLine(nlohmann::ordered_json(*models)).c_str(), stdout);
    return ExitSuccess;
  }
  for (const std::string& model : *models) std::printf("%s\n", model.c_str());
  return ExitSuccess;
}
