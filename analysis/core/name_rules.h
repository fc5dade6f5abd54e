// Rules for names that come from servers and files: which may become a path component, and
// how codes and names compare without regard to case.
#pragma once

#include <string_view>

namespace zenterm {

// A market folder, file extension or instrument code may name a file only when it is not
// empty and holds no path separator, no "..", no drive colon and no control character.
bool IsSafePathName(std::string_view name);
// A note key names its text file: not empty, letters and digits only.
bool IsSafeNoteKey(std::string_view key);

// GBK texts equal when ASCII letters are folded; both bytes of a double-byte character must
// match exactly (a trail byte may look like a letter).
bool GbkEqualNoCase(std::string_view a, std::string_view b);
// The text as GbkEqualNoCase compares it: two texts are equal there when these are equal.
std::string GbkFoldCase(std::string_view text);

// The text of a fixed field: up to the first zero byte or the field's end.
std::string_view FieldText(const char* field, std::size_t size);

}  // namespace zenterm
