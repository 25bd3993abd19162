// Sets environment variables for the length of a test and puts the old values back afterwards.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Remembers what a variable held, or that it was unset, the first time it is changed through this
// object, and puts that back in the destructor. The environment belongs to the whole process, so
// objects that change the same variable must be destroyed in the reverse order of their creation.
class CScopedEnvironment {
 public:
  CScopedEnvironment() = default;
  ~CScopedEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    ::unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    // Only the first save counts: after two calls of Set for one name, the map still holds the
    // value from before both.
    if (m_saved.count(name)) return;
    const char* value = std::getenv(name.c_str());
    m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> m_saved;
};
