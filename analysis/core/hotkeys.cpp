/*
 * Loads and saves the user's hot-key table and finds the command for a pressed key. ReadHotKeys
 * merges the defaults with HotKey.ini into settings.hotkeys, storing command k at index k - 1;
 * WriteHotKeys and MatchHotKey then work on that table, so it must be read first. Matching turns
 * the virtual key into either a named-key flag or a typed character and compares it, together with
 * the modifier state, entry by entry. Typed codes that end in ENTER are kept in the table but not
 * matched here.
 */
#include "analysis/core/hotkeys.h"

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/user_settings.h"
#include "platform/keystate.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

// Several functions have two commands, one on a function key and one on a typed code, such as 28
// on F1 and 29 on 01+ENTER. The row is separate from the command number: command 74 sits in row
// 44, which moves command 44 to row 45. A default need not be unique, as "1+ENTER" belongs to both
// 2 and 16.
const HotkeyDefault kHotkeyDefaults[kHotkeyCommands] = {
    {1, "闪电图", "0+ENTER", 0},          {2, "1分钟线", "1+ENTER", 2},
    {3, "3分钟线", "", 3},                {4, "5分钟线", "2+ENTER", 4},
    {5, "15分钟线", "3+ENTER", 5},        {6, "30分钟线", "4+ENTER", 6},
    {7, "60分钟线", "5+ENTER", 7},        {8, "120分钟线", "", 8},
    {9, "240分钟线", "", 9},              {10, "日线", "6+ENTER", 10},
    {11, "周线", "7+ENTER", 11},          {12, "月线", "8+ENTER", 12},
    {13, "季线", "9+ENTER", 13},          {14, "任意分钟", "M+ENTER", 14},
    {15, "任意天", "D+ENTER", 15},        {16, "上证Ａ股", "1+ENTER", 16},
    {17, "上证Ｂ股", "2+ENTER", 17},      {18, "上证债券", "5+ENTER", 18},
    {19, "深证Ａ股", "3+ENTER", 19},      {20, "深证Ｂ股", "4+ENTER", 20},
    {21, "深证债券", "6+ENTER", 21},      {22, "上证Ａ股涨幅", "61+ENTER", 22},
    {23, "上证Ｂ股涨幅", "62+ENTER", 23}, {24, "上证债券涨幅", "65+ENTER", 24},
    {25, "深证Ａ股涨幅", "63+ENTER", 25}, {26, "深证Ｂ股涨幅", "64+ENTER", 26},
    {27, "深证债券涨幅", "66+ENTER", 27}, {28, "成交明细", "F1", 28},
    {29, "成交明细", "01+ENTER", 29},     {30, "价量分布", "F2", 30},
    {31, "价量分布", "02+ENTER", 31},     {32, "上证领先指标", "F3", 32},
    {33, "上证领先指标", "03+ENTER", 33}, {34, "深证领先指标", "F4", 34},
    {35, "深证领先指标", "04+ENTER", 35}, {36, "图形切换", "F5", 36},
    {37, "图形切换", "05+ENTER", 37},     {38, "自选品种", "F6", 38},
    {39, "自选品种", "06+ENTER", 39},     {40, "窗口缩放", "F7", 40},
    {41, "窗口缩放", "07+ENTER", 41},     {42, "周期循环", "F8", 42},
    {43, "周期循环", "08+ENTER", 43},     {44, "新闻资讯", "F9", 45},
    {45, "新闻资讯", "09+ENTER", 46},     {46, "基本面资料", "F10", 47},
    {47, "基本面资料", "10+ENTER", 48},   {48, "网上交易", "F12", 49},
    {49, "信息地雷", "16+ENTER", 50},     {50, "上交所公告", "71+ENTER", 51},
    {51, "深交所公告", "72+ENTER", 52},   {52, "沪Ａ综合排名", "81+ENTER", 53},
    {53, "沪Ｂ综合排名", "82+ENTER", 54}, {54, "沪债券综合排名", "85+ENTER", 55},
    {55, "深Ａ综合排名", "83+ENTER", 56}, {56, "深Ｂ综合排名", "84+ENTER", 57},
    {57, "深债券综合排名", "86+ENTER", 58}, {58, "循环报价", "-", 59},
    {59, "全屏", "CTRL+P", 60},           {60, "关闭窗口", "CTRL+F4", 61},
    {61, "页面循环", "CTRL+S", 62},       {62, "数据刷新", "", 64},
    {63, "添加板块", "CTRL+M", 65},       {64, "关闭板块", "CTRL+C", 66},
    {65, "加入自选", "CTRL+Z", 67},       {66, "信息窗口", "CTRL+L", 68},
    {67, "商品叠加", "CTRL+O", 69},       {68, "套利分析", "CTRL+A", 70},
    {69, "画线工具", "ALT+F12", 71},      {70, "前复权", "CTRL+V", 72},
    {71, "后复权", "CTRL+B", 73},         {72, "指标管理", "CTRL+F", 74},
    {73, "坐标反转", "CTRL+R", 75},       {74, "反向周期循环", "SHIFT+F8", 44},
    {75, "反向页面循环", "SHIFT+CTRL+S", 63}, {76, "退出", "ALT+F4", 81},
    {77, "指标上翻", "/", 76},            {78, "指标上翻", "HOME", 77},
    {79, "指标下翻", "*", 78},            {80, "指标下翻", "END", 79},
    {81, "预警设置", "", 80},             {82, "分时图", "", 1},
};

namespace {

std::string HotkeyIni(const UtilSettings& settings) { return UserFile(settings, "HotKey.ini"); }

// Keypad keys become the digits with Num Lock on, else the keys printed beside them; 0 drops the key.
int MapKeypad(int vk) {
  if (vk < plat::VK_NUMPAD0 || vk > plat::VK_NUMPAD9) return vk;
  // The result is the code of the ordinary digit key, so one entry serves both the keypad and the
  // top row.
  if (plat::IsNumLockOn()) return '0' + (vk - plat::VK_NUMPAD0);
  // Indexed by the keypad digit: 7 becomes VK_HOME, while 5 has no second key and gives 0.
  static constexpr int kOff[10] = {plat::VK_INSERT, plat::VK_END,  plat::VK_DOWN, plat::VK_NEXT,  plat::VK_LEFT,
                                   0,               plat::VK_RIGHT, plat::VK_HOME, plat::VK_UP,   plat::VK_PRIOR};
  return kOff[vk - plat::VK_NUMPAD0];
}

// The flag a named key needs, or 0 when the key is matched by its typed character.
std::uint32_t NamedFlagOf(int vk) {
  switch (vk) {
    case plat::VK_BACK: return HK_BACKSPACE;
    case plat::VK_TAB: return HK_TAB;
    case plat::VK_RETURN: return HK_ENTER;
    case plat::VK_ESCAPE: return HK_ESC;
    case plat::VK_SPACE: return HK_SPACE;
    case plat::VK_PRIOR: return HK_PAGEUP;
    case plat::VK_NEXT: return HK_PAGEDOWN;
    case plat::VK_END: return HK_END;
    case plat::VK_HOME: return HK_HOME;
    case plat::VK_LEFT: return HK_LEFT;
    case plat::VK_UP: return HK_UP;
    case plat::VK_RIGHT: return HK_RIGHT;
    case plat::VK_DOWN: return HK_DOWN;
    case plat::VK_INSERT: return HK_INSERT;
    case plat::VK_DELETE: return HK_DELETE;
    default: break;
  }
  // The function keys have consecutive codes, as their flags have consecutive bits: F5 gives
  // HotkeyF(5), bit 21.
  if (vk >= plat::VK_F1 && vk <= plat::VK_F1 + 11) return HotkeyF(vk - plat::VK_F1 + 1);
  return 0;
}

// The typed character a key stands for, or 0.
char TypedCharOf(int vk) {
  // Virtual-key codes of digits and letters equal their upper-case ASCII characters, the form in
  // which the parser stores typed keys.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<char>(vk);
  switch (vk) {
    case 106: return '*';
    case 107: return '+';
    // Two codes in one case are two keys for the same character, so an entry "-" answers to either
    // of them.
    case 109: case 189: return '-';
    case 110: case 190: return '.';
    case 111: case 191: return '/';
    case 186: return ';';
    case 187: return '=';
    case 188: return ',';
    case 192: return '`';
    case 219: return '[';
    case 220: return '\\';
    case 221: return ']';
    case 222: return '\'';
    default: return 0;
  }
}

bool ModifiersMatch(std::uint32_t flags) {
  // Each modifier must agree both ways, held or not held. CTRL+S therefore does not fire while
  // Shift is down too, which leaves SHIFT+CTRL+S to its own command.
  return ((flags & HK_CTRL) != 0) == plat::IsKeyDown(plat::VK_CONTROL) &&
         ((flags & HK_SHIFT) != 0) == plat::IsKeyDown(plat::VK_SHIFT) &&
         ((flags & HK_ALT) != 0) == plat::IsKeyDown(plat::VK_MENU);
}

}  // namespace

void ReadHotKeys(UtilSettings& settings) {
  HotkeyDef* table = settings.hotkeys;
  // Clearing first leaves command 0 in any entry the defaults do not fill, and that is where
  // WriteHotKeys stops.
  std::memset(table, 0, sizeof settings.hotkeys);
  plat::IniFile ini(HotkeyIni(settings));
  for (const HotkeyDefault& d : kHotkeyDefaults) {
    // Command 59, for example, is read from "h59" and falls back to "CTRL+P".
    std::string text = ini.GetString("HotKey", "h" + std::to_string(d.command), d.keys);
    if (text.size() > 255) text.resize(255);
    HotkeyDef& e = table[d.command - 1];
    e.row = static_cast<std::uint16_t>(d.row);
    e.command = static_cast<std::uint16_t>(d.command);
    // The user's text goes through the same parser as the defaults, so an unusable one leaves the
    // command without a key instead of failing the load.
    ParseHotkeyText(e, text);
    plat::Utf8ToField(e.name, sizeof e.name, d.name);
  }
}

void WriteHotKeys(const UtilSettings& settings) {
  plat::IniFile ini(HotkeyIni(settings));
  for (const HotkeyDef& e : settings.hotkeys) {
    if (e.command == 0) break;
    // The text is rebuilt from flags and keys, so an entry read as "ctrl + p" is written back as
    // "CTRL+P".
    ini.SetString("HotKey", "h" + std::to_string(e.command), FormatHotkeyText(e));
  }
  ini.Save();
}

int MatchHotKey(const UtilSettings& settings, int vk) {
  vk = MapKeypad(vk);
  if (vk == 0) return 0;
  std::uint32_t named = NamedFlagOf(vk);
  // A key is either named or typed, never both; SPACE, for one, is matched by its flag alone.
  char typed = named ? 0 : TypedCharOf(vk);
  // Keys that are neither, such as Ctrl pressed by itself, cannot start a command.
  if (!named && !typed) return 0;

  // Fixed visiting order of the commands: 1, 82, 2-43, 74, 44-61, 75, 62-73, 77-81, 76.
  static const std::vector<int> kOrder = [] {
    std::vector<int> order = {1, 82};
    auto range = [&](int from, int to) {
      for (int k = from; k <= to; ++k) order.push_back(k);
    };
    range(2, 43);
    order.push_back(74);
    range(44, 61);
    order.push_back(75);
    range(62, 73);
    range(77, 81);
    order.push_back(76);
    return order;
  }();
  const HotkeyDef* table = settings.hotkeys;
  // The first match wins, so this order decides when the user gives two commands the same key:
  // with F8 on both 42 and 74, command 42 runs.
  for (int command : kOrder) {
    const HotkeyDef& e = table[command - 1];
    // An entry that was never filled holds command 0 and is passed over.
    if (e.command != command) continue;
    std::size_t typedLength = strnlen(e.keys, sizeof e.keys);
    // Typed codes with Enter belong to the keyboard wizard.
    if (!(typedLength == 0 || (typedLength == 1 && !(e.keyFlags & HK_ENTER)))) continue;
    // For Ctrl+P the key has no flag and types 'P', which equals the stored character of command
    // 59; the modifier test then requires Ctrl down with Shift and Alt up.
    bool isKey = named ? (e.keyFlags & named) != 0 : (typedLength > 0 && e.keys[0] == typed);
    if (isKey && ModifiersMatch(e.keyFlags)) return command;
  }
  return 0;
}

}  // namespace zenterm
