// Stands in for LoadLibrary, GetModuleHandle, GetProcAddress and FreeLibrary for the optional
// libraries that the programs load from the program folder.
#pragma once

#include <string>
#include <string_view>

namespace plat {

using HMODULE = void*;

// Loads a library of the program folder by its Windows file name ("Kobaltrader.dll",
// ".\VXAccountDll.dll"): the name as it stands, then "<stem>.so" and "lib<stem>.so", each
// found without regard to case. Names with any other folder part are refused, so nothing
// outside the program folder is ever loaded. Loading a loaded library again gives the same
// handle. Null with *error set on failure.
HMODULE LoadLibrary(std::string_view name, std::string* error = nullptr);
// The handle of a library of the program folder that is loaded already, else null.
HMODULE GetModuleHandle(std::string_view name);
void* GetProcAddress(HMODULE module, const char* symbol);
// Drops one reference taken by LoadLibrary.
bool FreeLibrary(HMODULE module);

}  // namespace plat
