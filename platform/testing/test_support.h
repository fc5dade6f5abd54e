// Helpers shared by every test program: temporary folders and pumping the loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>


namespace plat::testing {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder, ending in '/'.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  // Writes bytes to a file below the folder, creating folders as needed.
  void Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

// Handles messages until pred is true or timeoutMs has passed; returns pred().
bool PumpUntil(const std::function<bool()>& pred, std::uint32_t timeoutMs = 5000);
// Handles messages for the given time.
void PumpFor(std::uint32_t ms);

// The heap bytes allocated now (the sanitizers' count in their builds, else malloc's).
std::size_t AllocatedBytes();

}  // namespace plat::testing
