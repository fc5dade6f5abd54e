// The launchers of the frame's menus: outside programs of the program folder, the user folder,
// the mobile-quote and web-menu pages and the trading programs of TRADING.INI.
#include <cstdio>
#include <string>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/info_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/shell_context.h"
#include "platform/files.h"
#include "platform/ipc.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The first four limits count GBK bytes and shorten a setting; kFullPathLimit counts the bytes of
// the finished path and refuses it.
constexpr std::size_t kWapBytes = 259;
constexpr std::size_t kWebValueBytes = 511;
constexpr std::size_t kProgramPathBytes = 1023;
constexpr std::size_t kProgramNameBytes = 63;
constexpr std::size_t kFullPathLimit = 1024;

// A setting cut to the bytes the reading buffer held.
std::string Setting(const std::string& ini, const char* section, const std::string& key, std::size_t bytes) {
  // The cut is made in GBK because the limits count GBK bytes: 63 of them hold 31 Chinese
  // characters, which take 93 bytes in UTF-8. A missing key gives an empty string.
  return plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(plat::IniGetString(ini, section, key, "")), bytes));
}

std::string Printf(const char* format, const std::string& name) {
  // Large enough for the messages below: a name of 93 bytes plus about 52 bytes of fixed text.
  char text[256];
  std::snprintf(text, sizeof text, format, name.c_str());
  return text;
}

}  // namespace

std::string WebItemAddress(std::string_view value) {
  // Only the first colon separates, so "News:a:b" gives "a:b" and the address may hold colons of
  // its own.
  const std::size_t colon = value.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(value.substr(colon + 1));
}

void TInfoCommands::Calculator() {
  if (!plat::StartProcess("Pelvor.exe", {}, "", true)) Fail("无法启动计算器。   ");
}

void TInfoCommands::AutoUpgrade() {
  if (!plat::StartCommandLine(".\\Nivask.exe -runbyzentrik", "", true)) Fail("无法启动更新程序，升级失败。  ", "提示");
}

void TInfoCommands::ColorsAndFonts() {
  // The tool reports back by posting WM_SETTINGS_CHANGED to the handle it is given, and may post
  // nothing else.
  const plat::HWND shared = frame_.Handle() ? plat::ShareWindow(frame_.Handle(), {WM_SETTINGS_CHANGED}) : 0;
  // The handle and the message number go over as decimal text, each behind its own prefix.
  const std::vector<std::string> args = {"HWND:" + std::to_string(shared), "MSG:" + std::to_string(WM_SETTINGS_CHANGED),
                                         "THEME:" + std::to_string(frame_.Context().App().Settings().lastTheme)};
  // A handle of 0 means there is no window or it could not be shared; the tool is then not
  // started, as it could not report back.
  if (!shared || !plat::StartProcess(".\\Rasgun.exe", args, "", true)) Fail("启动配置程序失败。  ");
}

void TInfoCommands::MyFolder() {
  const std::string& folder = frame_.Context().App().Settings().userFolder;
  if (!plat::OpenDocument(plat::MapPath(folder))) Fail("无法打开用户配置文件所在的目录。  ");
}

void TInfoCommands::MobileQuotes() {
  const std::string address = Setting(ProgramFile("..\\cfg\\setting.ini"), "Web", "Wap", kWapBytes);
  // Without a configured address the click does nothing and shows no box.
  if (!address.empty()) OpenInBrowser(address);
}

void TInfoCommands::WebClick(TMenuItem& item) {
  // Tags count from 0 but the keys from 1: Tag 0 reads Web1.
  const std::string value =
      Setting(ProgramFile("..\\CFG\\SETTING.INI"), "WEB", "Web" + std::to_string(item.Tag + 1), kWebValueBytes);
  const std::string address = WebItemAddress(value);
  if (!address.empty()) OpenInBrowser(address);
}

void TInfoCommands::TradingProgram(TMenuItem& item) {
  // Here the tags count from 1 and the keys from 0: Tag 1 reads Exe0 and Name0, while Tag 0 gives
  // -1 and is ignored.
  const int i = item.Tag - 1;
  if (i < 0) return;
  const std::string ini = ProgramFile("..\\CFG\\TRADING.INI");
  const std::string program = Setting(ini, "CONSIGN", "Exe" + std::to_string(i), kProgramPathBytes);
  const std::string name = Setting(ini, "CONSIGN", "Name" + std::to_string(i), kProgramNameBytes);
  if (program.empty()) {
    Fail(Printf("无法运行下单程序 %s ，程序路径为空。  ", name).c_str());
    return;
  }
  // A relative path is taken from the program folder.
  std::string full = plat::MapPath(program);
  // A mapped path that does not begin with "/" is relative, so the setting is mapped again with
  // the program folder in front.
  if (full.empty() || full.front() != '/') full = plat::MapPath(ProgramFile(program));
  const std::size_t slash = full.rfind('/');
  // The test for a slash also protects the substr below, which takes everything before it as the
  // program's folder: "/opt/trade/run" gives "/opt/trade".
  if (full.empty() || full.size() >= kFullPathLimit || slash == std::string::npos) {
    Fail(Printf("无法运行下单程序 %s ，安装路径太深。  ", name).c_str());
    return;
  }
  if (!plat::StartProcess(full, {}, full.substr(0, slash), true)) Fail(Printf("无法运行下单程序 %s 。  ", name).c_str());
}

}  // namespace zenterm
