// "zel models": lists the models of the tag files.
#include "ModelsCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "Report.h"
#include "platform/FileSystem.h"

namespace {
constexpr std::string_view kTagFilePrefix = "convtag_";
constexpr std::string_view kTagFileSuffix = ".zel";
}  // namespace

std::optional<std::vector<std::string>> CModelsCommand::ModelsIn(const std::string& convTagFolder) {
  auto entries = FileSystem::ListFolder(convTagFolder);
  if (!entries) return std::nullopt;
  std::vector<std::string> models;
  for (const FileSystem::FolderEntry& entry : *entries) {
    std::string_view name = entry.name;
    // The converter compares these names exactly, so only the exact spelling names a model.
    if (entry.type != FileSystem::EntryType::File ||
        name.size() < kTagFilePrefix.size() + kTagFileSuffix.size() ||
        !name.starts_with(kTagFilePrefix) || !name.ends_with(kTagFileSuffix))
      continue;
    name.remove_prefix(kTagFilePrefix.size());
    name.remove_suffix(kTagFileSuffix.size());
    if (name.empty()) continue;
    models.emplace_back(name);
  }
  std::sort(models.begin(), models.end());
  return models;
}

CLI::App* CModelsCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "models", "List the handset models that packages can be converted for");
  command->add_flag("--json", m_json, "print the models as a JSON array");
  return command;
}

int CModelsCommand::Run(const CommandContext& context) {
  std::optional<std::vector<std::string>> models = ModelsIn(context.tree.ConvTagFolder());
  if (!models) {
    PrintError(context.texts, std::nullopt, ZelMessage::kConvTagsUnreadable,
               context.tree.ConvTagFolder());
    return ExitFailed;
  }
  if (m_json) {
    std::fputs(JsonLine(nlohmann::ordered_json(*models)).c_str(), stdout);
    return ExitSuccess;
  }
  for (const std::string& model : *models) std::printf("%s\n", model.c_str());
  return ExitSuccess;
}
