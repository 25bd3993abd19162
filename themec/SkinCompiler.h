// Compiles a theme script into a skin tree: runs the companion file, then the script in the
// sandbox, then collects what the script built.
#pragma once

#include <string>
#include <vector>

#include "LuaSandbox.h"
#include "Skin.h"
#include "SkinHost.h"

class CSkinCompiler {
 public:
  explicit CSkinCompiler(const LuaLimits& limits = LuaLimits()) : m_limits(limits) {}

  // False with a message naming the script position or the field on any failure; the skin is
  // then incomplete. Image files are checked, not read: the skin writer embeds them.
  bool Compile(const std::string& companionPath, const std::string& scriptPath, CSkin& skin,
               std::string& error);

  const std::vector<std::string>& Warnings() const { return m_host.Warnings(); }
  size_t DroppedWarnings() const { return m_host.DroppedWarnings(); }

 private:
  bool RunCompanion(CLuaSandbox& sandbox, const std::string& companionPath, std::string& error);

  LuaLimits m_limits;
  CSkinHost m_host;  // outlives every state that calls it
};
