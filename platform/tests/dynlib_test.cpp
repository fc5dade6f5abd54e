/*
 * Loads a small plugin by its Windows name, calls an export and releases it again. Loads are
 * counted: a second load under another spelling gives the same handle, and the module stays until
 * it has been freed as often as it was loaded.
 */
#include "platform/dynlib.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// libzenplugin.so lies beside the test program, that is in its program folder.
TEST(DynLib, LoadsByTheWindowsNameFromTheProgramFolder) {
  EXPECT_EQ(GetModuleHandle("ZenPlugin.dll"), nullptr);
  std::string error;
  HMODULE h = LoadLibrary("ZenPlugin.dll", &error);
  ASSERT_NE(h, nullptr) << error;
  EXPECT_EQ(LoadLibrary(".\\zenplugin.dll"), h);
  EXPECT_EQ(GetModuleHandle("zenplugin.dll"), h);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(h, "ZenPluginAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandle("ZenPlugin.dll"), nullptr);
}

TEST(DynLib, MissingOrOutsideLibrariesAreErrors) {
  // Names with a folder, a drive or an absolute path are refused even where such a file may exist,
  // and the error repeats the name as given.
  for (const char* name : {"VXAccountDll.dll", "../platform/libzenplugin.so", "/usr/lib/x86_64-linux-gnu/libz.so.1",
                           "sub\\libzenplugin.so", "C:libzenplugin.so", ""}) {
    std::string error;
    EXPECT_EQ(LoadLibrary(name, &error), nullptr) << name;
    EXPECT_EQ(error, "library not found in the program folder: " + std::string(name));
  }
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
