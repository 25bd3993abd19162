// A small tmpfs mounted on a folder for the length of a test, to run out of disk space on.
#pragma once

#include <cstdint>
#include <string>

class CTmpfsMount {
 public:
  // Mounts a tmpfs of that many bytes on the folder; where the system refuses (no privilege,
  // no tmpfs), nothing is mounted and Refusal says why.
  CTmpfsMount(const std::string& folder, uint64_t bytes);
  // Unmounts, also when the test failed half way.
  ~CTmpfsMount();
  CTmpfsMount(const CTmpfsMount&) = delete;
  CTmpfsMount& operator=(const CTmpfsMount&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& Refusal() const { return m_refusal; }
  // Gives the mounted tmpfs a new size, keeping what it holds.
  bool Resize(uint64_t bytes);

 private:
  std::string m_folder;
  bool m_mounted = false;
  std::string m_refusal;
};
