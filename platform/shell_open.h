// Stands in for ShellExecute of a web or mail address, a document or a folder: the desktop's handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

// The desktop's handler is its opener (xdg-open on PATH), started detached with its streams on
// /dev/null, since an address may carry a password; false when there is no opener.
// Opens a web or mail address with the desktop's handler; only http, https and mailto
// addresses are taken.
bool OpenUrl(std::string_view url);
// Opens an existing file, or shows an existing folder, with the desktop's handler.
bool OpenDocument(std::string_view path);

namespace testhooks {
// Replaces the desktop's handler (empty restores it); gets the address to open.
void SetDesktopOpener(std::function<bool(const std::string& url)> opener);
}

}  // namespace plat
