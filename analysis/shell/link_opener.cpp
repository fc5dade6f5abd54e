/*
 * Checks that a text is an http or https address and hands it to the desktop; for a link in a
 * message, an overlong or unopenable address ends in a box to the user.
 */
#include "analysis/shell/link_opener.h"

#include <string>

#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/text.h"

namespace zenterm {

bool IsWebAddress(std::string_view url) {
  const std::string lower = plat::AsciiLower(url.substr(0, 8));
  std::size_t rest = 0;
  if (lower.rfind("https://", 0) == 0) {
    rest = 8;
  } else if (lower.rfind("http://", 0) == 0) {
    rest = 7;
  } else {
    return false;
  }
  if (url.size() == rest) return false;
  for (char c : url) {
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative and so as blanks.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  return true;
}

bool OpenWebAddress(std::string_view url) { return IsWebAddress(url) && plat::OpenUrl(url); }

int OpenMessageLink(plat::HWND owner, std::string_view url) {
  constexpr std::size_t kLongest = 511;
  std::size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so 链接 counts 2, not 6.
  for (char c : url) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters > kLongest) {
    plat::MessageBox(owner, "链接地址太长。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONWARNING);
  } else if (!OpenWebAddress(url)) {
    plat::MessageBox(owner, "无法启动浏览器。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
  }
  return 1;
}

}  // namespace zenterm
