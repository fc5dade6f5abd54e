// Qt keys to virtual-key codes and back, and the flags of key and mouse messages.
#include <QKeyEvent>
#include <map>

#include "platform/input.h"
#include "platform/input_internal.h"
#include "platform/vkeys.h"

namespace plat {
namespace {

// Keys whose code does not depend on Shift (the symbol Qt reports does).
const std::map<int, int>& SymbolKeys() {
  // Pairs follow the US layout: '!' and '1' are one key. QtKeyOf also searches this table
  // backwards for shifted digits, so each digit must keep exactly one symbol here.
  static const std::map<int, int> keys = {
      {Qt::Key_Exclam, '1'},        {Qt::Key_At, '2'},           {Qt::Key_NumberSign, '3'},
      {Qt::Key_Dollar, '4'},        {Qt::Key_Percent, '5'},      {Qt::Key_AsciiCircum, '6'},
      {Qt::Key_Ampersand, '7'},     {Qt::Key_Asterisk, '8'},     {Qt::Key_ParenLeft, '9'},
      {Qt::Key_ParenRight, '0'},    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
      {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_BracketLeft, VK_OEM_4},
      {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
      {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},   {Qt::Key_Semicolon, VK_OEM_1},
      {Qt::Key_Colon, VK_OEM_1},    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
      {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Period, VK_OEM_PERIOD},
      {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
      {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3},
  };
  return keys;
}

const std::map<int, int>& NamedKeys() {
  // Several Qt keys may share a code, as Return and Enter do. QtKeyOf reads the table backwards
  // and skips the variants it must not pick, so a new duplicate needs a look there too.
  static const std::map<int, int> keys = {
      {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
      {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},       {Qt::Key_Pause, VK_PAUSE},
      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
      {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_End, VK_END},
      {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},       {Qt::Key_Print, VK_SNAPSHOT},
      {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},   {Qt::Key_NumLock, VK_NUMLOCK},
      {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Clear, VK_NUMPAD5},
  };
  return keys;
}

// On the keypad with Num Lock on: digits and operators have keys of their own.
int KeypadKey(int key) {
  // Both ranges run in order: Key_7 gives VK_NUMPAD0 + 7.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    // 0 sends VirtualKeyOf on to the general tables, where keypad Enter and, with Num Lock off,
    // keypad Home are found.
    default: return 0;
  }
}

// Tells twin keys apart where the virtual-key code can't. The separate arrows and Home block are
// extended while their keypad twins are not; for Enter it is the other way round, and the keypad's
// divide key is extended in any case.
bool IsExtended(int vk, bool keypad) {
  switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
      return !keypad || vk == VK_DIVIDE;
    case VK_RETURN:
      return keypad;
    default:
      return false;
  }
}

}  // namespace

namespace detail {

int VirtualKeyOf(const QKeyEvent& e) {
  int key = e.key();
  bool keypad = e.modifiers() & Qt::KeypadModifier;
  // Must come before the digit test below: keypad 7 arrives as Key_7 with the keypad flag and
  // would otherwise be reported as the '7' of the main row.
  if (keypad)
    if (int vk = KeypadKey(key)) return vk;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;   // same codes
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  auto n = NamedKeys().find(key);
  if (n != NamedKeys().end()) return n->second;
  auto s = SymbolKeys().find(key);
  if (s != SymbolKeys().end()) return s->second;
  // Keys without a code, such as letters outside A to Z, give 0, and the input filter then makes
  // no message for them.
  return 0;
}

LPARAM KeyLParam(const QKeyEvent& e, int vk, bool down) {
  // Codes up to 8 carry no scan code, so the table stands in. Only 8 bits fit the field at bits 16
  // to 23.
  std::uint32_t scan = e.nativeScanCode() > 8 ? (e.nativeScanCode() - 8) & 0xFF : ScanCodeOf(vk);
  std::uint32_t l = 1 | (scan << 16);
  if (IsExtended(vk, e.modifiers() & Qt::KeypadModifier)) l |= 1u << 24;
  // Bit 29 is the context bit, set while Alt is held.
  if (e.modifiers() & Qt::AltModifier) l |= 1u << 29;
  // Bit 30 says the key was down before: true for a repeat and for every release. Bit 31 marks the
  // release. Esc with scan code 1 gives 0x00010001 when pressed and 0xC0010001 when let go.
  if (down && e.isAutoRepeat()) l |= 1u << 30;
  if (!down) l |= (1u << 30) | (1u << 31);
  // The step through a signed 32-bit value makes a release negative even where LPARAM is 64 bits
  // wide, so a test for lParam < 0 works.
  return static_cast<LPARAM>(static_cast<std::int32_t>(l));
}

// Alt and the extra mouse buttons have no flag here and are dropped.
WPARAM MouseKeyFlags(unsigned buttons, unsigned modifiers) {
  WPARAM w = 0;
  if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
  if (buttons & Qt::RightButton) w |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) w |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) w |= MK_CONTROL;
  return w;
}

std::uint32_t ScanCodeOf(int vk) {
  // Set 1 scan codes of the keys programs look at; 0 for the rest.
  static const std::map<int, std::uint32_t> codes = {
      {VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
      {VK_SHIFT, 0x2A},  {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A}, {VK_NUMLOCK, 0x45},
      {VK_HOME, 0x47},   {VK_UP, 0x48},   {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},  {VK_RIGHT, 0x4D},
      {VK_END, 0x4F},    {VK_DOWN, 0x50}, {VK_NEXT, 0x51},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53},
  };
  // F1 to F10 are consecutive, 0x3B to 0x44. F11 and F12 don't continue the row and fall through
  // to 0.
  if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + static_cast<std::uint32_t>(vk - VK_F1);
  auto it = codes.find(vk);
  return it == codes.end() ? 0 : it->second;
}

KeyInfo QtKeyOf(int vk, bool shift, bool ctrl) {
  KeyInfo k;
  if (vk >= 'A' && vk <= 'Z') {
    k.key = vk;
    char c = static_cast<char>(shift ? vk : vk - 'A' + 'a');
    // Ctrl turns a letter into its control character, whatever Shift says: Ctrl+C gives 'C' - 'A'
    // + 1 = 3. Caps Lock plays no part in the text.
    k.text = ctrl ? QString(QChar(vk - 'A' + 1)) : QString(QChar(c));
    return k;
  }
  if (vk >= '0' && vk <= '9') {
    static const char kShifted[] = ")!@#$%^&*(";
    // With Shift the Qt key is the symbol, found by searching SymbolKeys backwards: '2' gives
    // Key_At. kShifted is indexed by the digit itself, so it starts with the symbol of 0, and its
    // entry 2 is '@'.
    k.key = shift ? 0 : vk;
    if (shift) {
      for (const auto& [qt, code] : SymbolKeys())
        if (code == vk) k.key = qt;
    }
    k.text = QString(QChar(shift ? kShifted[vk - '0'] : vk));
    return k;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    k.key = Qt::Key_0 + (vk - VK_NUMPAD0);
    // SendKeyInput turns this into the keypad modifier, without which VirtualKeyOf would report
    // the key as a main-row digit.
    k.keypad = true;
    k.text = QString(QChar('0' + (vk - VK_NUMPAD0)));
    return k;
  }
  if (vk >= VK_F1 && vk <= VK_F12) {
    k.key = Qt::Key_F1 + (vk - VK_F1);
    return k;
  }
  static const std::map<int, std::pair<int, const char*>> keypadOps = {
      {VK_MULTIPLY, {Qt::Key_Asterisk, "*"}}, {VK_ADD, {Qt::Key_Plus, "+"}}, {VK_SUBTRACT, {Qt::Key_Minus, "-"}},
      {VK_DECIMAL, {Qt::Key_Period, "."}},    {VK_DIVIDE, {Qt::Key_Slash, "/"}},
  };
  if (auto it = keypadOps.find(vk); it != keypadOps.end()) {
    k.key = it->second.first;
    k.keypad = true;
    k.text = it->second.second;
    return k;
  }
  for (const auto& [qt, code] : NamedKeys()) {
    // Without these exceptions VK_RETURN could come back as the keypad's Enter and VK_TAB as
    // Backtab. The loop stops at the first match left.
    if (code == vk && qt != Qt::Key_Enter && qt != Qt::Key_Backtab && qt != Qt::Key_Clear) {
      k.key = qt;
      break;
    }
  }
  // Only these named keys type a character. The others, Delete and the arrows among them, keep an
  // empty text and so cause no character message.
  switch (vk) {
    case VK_BACK: k.text = "\b"; break;
    case VK_TAB: k.text = "\t"; break;
    case VK_RETURN: k.text = "\r"; break;
    case VK_ESCAPE: k.text = "\x1b"; break;
    case VK_SPACE: k.text = " "; break;
    default: break;
  }
  if (k.key) return k;
  // Punctuation keys: the unshifted or shifted symbol.
  static const std::map<int, std::pair<char, char>> oem = {
      {VK_OEM_1, {';', ':'}}, {VK_OEM_PLUS, {'=', '+'}},  {VK_OEM_COMMA, {',', '<'}}, {VK_OEM_MINUS, {'-', '_'}},
      {VK_OEM_PERIOD, {'.', '>'}}, {VK_OEM_2, {'/', '?'}}, {VK_OEM_3, {'`', '~'}},   {VK_OEM_4, {'[', '{'}},
      {VK_OEM_5, {'\\', '|'}}, {VK_OEM_6, {']', '}'}},    {VK_OEM_7, {'\'', '"'}},
  };
  // Shift picks the second symbol: VK_OEM_1 gives ';' or ':', and SymbolKeys maps both back to
  // VK_OEM_1. A code found nowhere leaves key at 0, which makes SendKeyInput return false.
  if (auto it = oem.find(vk); it != oem.end()) {
    char c = shift ? it->second.second : it->second.first;
    k.key = c;   // Qt's codes for these symbols are their ASCII values
    k.text = QString(QChar(c));
  }
  return k;
}

}  // namespace detail

}  // namespace plat
