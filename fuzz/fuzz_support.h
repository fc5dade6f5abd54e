// What the fuzz targets share: the input as bytes and text, a private folder for the targets
// whose format lives in a file, and a reader that takes the input apart field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own, made at first use and removed at exit; ends with '/'.
inline const std::string& PrivateFolder() {
  struct Folder {
    Folder() {
      std::random_device random;
      for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("zen-fuzz-" + std::to_string(random()));
        if (std::filesystem::create_directory(p)) path = p.string() + "/";
      }
      if (path.empty()) std::abort();
      // Files of a run are thrown away: no replacement waits for the disk.
      plat::SetFlushWritesLater(true);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder;
  return folder.path;
}

// Empties the private folder: what a reader set aside or wrote stays for one input only.
inline void ClearPrivateFolder() {
  for (const auto& e : std::filesystem::directory_iterator(PrivateFolder())) std::filesystem::remove_all(e.path());
}

// Writes the bytes as the whole file (made or replaced).
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes the input from the front: small numbers first, then the rest as one piece.
class Reader {
 public:
  explicit Reader(std::string_view input) : rest_(input) {}
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  // Up to n bytes.
  std::string_view Take(std::size_t n) {
    const std::string_view part = rest_.substr(0, n);
    rest_.remove_prefix(part.size());
    return part;
  }
  // The bytes up to the next separator (dropped), or the rest.
  std::string_view Until(char separator) {
    const std::size_t at = rest_.find(separator);
    const std::string_view part = rest_.substr(0, at);
    rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
    return part;
  }
  std::string_view Rest() {
    const std::string_view part = rest_;
    rest_ = {};
    return part;
  }
  bool Empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace fuzz
