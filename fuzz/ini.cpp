// The INI reader and writer over any file: every section and key is read, then one value is
// written and must read back while every section of the file stays.
#include <cctype>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::PrivateFolder() + "settings.ini";
  fuzz::WriteFile(path, fuzz::AsText(data, size));
  std::size_t sections = 0;
  {
    plat::IniFile ini(path);
    const std::vector<std::string> names = ini.SectionNames();
    sections = names.size();
    for (const std::string& s : names) {
      for (const std::string& k : ini.KeyNames(s)) {
        ini.GetString(s, k, "");
        ini.GetInt(s, k, 0);
      }
      ini.ReadSection(s);
      ini.ReadSectionLines(s);
    }
  }
  // Names compare trimmed and without ASCII case.
  bool known = false;
  for (std::string s : plat::IniSectionNames(path)) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    known = known || s == "fuzzcheck";
  }
  if (!plat::IniWriteString(path, "FuzzCheck", "Value", "写入 1")) return 0;   // a file over the limit
  if (plat::IniGetString(path, "FuzzCheck", "Value", "") != "写入 1") std::abort();
  if (plat::IniSectionNames(path).size() != sections + (known ? 0 : 1)) std::abort();
  return 0;
}
