// "zel models [MODEL]": the handset models that have a tag file in the runnable tree, or the keys
// of one model.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Command.h"

class CModelsCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

  // The models named by the tag files of the folder ("convtag_" + model + ".zel"), sorted;
  // none when the folder cannot be read.
  static std::optional<std::vector<std::string>> ModelsIn(const std::string& convTagFolder);

 private:
  int ListModels(const CommandContext& context);
  int ShowModel(const CommandContext& context);

  std::string m_model;
  bool m_json = false;
};
