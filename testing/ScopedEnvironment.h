// Sets environment variables for the length of a test and puts the old values back afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Environment.h"

// Changes environment variables through Set and Unset, noting each one's earlier value first, and
// the destructor restores those values, removing variables that had none.
class CScopedEnvironment {
 public:
  CScopedEnvironment() = default;
  ~CScopedEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        Environment::Set(name, *value);
      } else {
        Environment::Unset(name);
      }
    }
  }
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    Environment::Set(name, value);
  }
  void Unset(const std::string& name) {
    Save(name);
    Environment::Unset(name);
  }

 private:
  void Save(const std::string& name) {
    // Keeps only the first value: after Set("A", "1") and Set("A", "2"), restoring must not yield
    // "1".
    if (m_saved.count(name)) return;
    m_saved[name] = Environment::Get(name);
  }
  std::map<std::string, std::optional<std::string>> m_saved;
};
