// Stands in for the system file cache the programs lean on when they read the same small file
// again and again: a few whole files kept in memory while change notices of their folder and
// their identity on disk show them unchanged.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace plat {

// A file is read whole the second time it is asked for (the first read goes to the file, so a
// file read once never costs its whole size), and only when the path names it in its own case
// on disk. Its folder is watched from before the file is read: any notice about the file or the
// folder drops it, and so does a changed device, inode, size, modification or change time,
// which is checked at least every 100 ms (and on every read where the folder cannot be
// watched; a file written within 100 ms of being read is then not kept, as a write in the same
// tick of the file system's clock could leave its times unchanged). Thread-safe.
class FileCache {
 public:
  explicit FileCache(std::size_t files = 4, std::size_t largestFile = 8 << 20);
  ~FileCache();
  FileCache(const FileCache&) = delete;
  FileCache& operator=(const FileCache&) = delete;

  // Calls use(bytes, size) with the file's bytes when they are held or can be held now and
  // returns true; false when the caller must read the file itself. use must not call back in.
  template <typename Use>
  bool With(const std::string& path, Use&& use) {
    return WithBytes(path, [](void* context, const char* bytes, std::size_t size) {
      (*static_cast<Use*>(context))(bytes, size);
    }, &use);
  }

 private:
  bool WithBytes(const std::string& path, void (*use)(void*, const char*, std::size_t), void* context);

  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
