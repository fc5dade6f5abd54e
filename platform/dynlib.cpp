#include "platform/dynlib.h"

#include <dlfcn.h>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {
namespace {

// The files of the program folder that may hold the named library, in the order tried.
std::vector<std::string> Candidates(std::string_view name) {
  // ".\name" is how callers name the program folder.
  while (name.starts_with(".\\") || name.starts_with("./")) name.remove_prefix(2);
  std::string n(name);
  if (n.empty() || n == "." || n == ".." || n.find_first_of("/\\:") != std::string::npos) return {};
  for (unsigned char c : n)
    if (c < 0x20) return {};
  std::string stem = n;
  std::string lower = AsciiLower(n);
  if (lower.size() > 4 && (lower.ends_with(".dll") || lower.ends_with(".so"))) stem = n.substr(0, n.rfind('.'));
  std::vector<std::string> out;
  for (const std::string& file : {n, stem + ".so", "lib" + stem + ".so"}) {
    std::string path = MapPath(ProgramDir() + file);
    if (FileExists(path)) out.push_back(path);
  }
  return out;
}

}  // namespace

HMODULE LoadLibrary(std::string_view name, std::string* error) {
  std::vector<std::string> files = Candidates(name);
  if (files.empty()) {
    if (error) *error = "library not found in the program folder: " + std::string(name);
    return nullptr;
  }
  std::string why;
  for (const auto& f : files) {
    if (void* h = ::dlopen(f.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    const char* e = ::dlerror();
    why = e ? e : "cannot load " + f;
  }
  if (error) *error = why;
  return nullptr;
}

HMODULE GetModuleHandle(std::string_view name) {
  for (const auto& f : Candidates(name)) {
    if (void* h = ::dlopen(f.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(h);   // RTLD_NOLOAD took a reference; the library stays loaded by its owner
      return h;
    }
  }
  return nullptr;
}

void* GetProcAddress(HMODULE module, const char* symbol) {
  if (!module || !symbol) return nullptr;
  return ::dlsym(module, symbol);
}

bool FreeLibrary(HMODULE module) { return module && ::dlclose(module) == 0; }

}  // namespace plat
