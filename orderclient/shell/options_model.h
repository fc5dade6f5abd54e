// The order terminal's options as the options dialog edits them: one table row per control
// (page, control name, caption, Config.ini section and key, type, default), the values by control
// name, reading and writing Config.ini, the key capture with its conflict groups and the checks
// of OK. No widgets here: the dialog builds its pages from the table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvord {

enum class OptKind {
  Bool,       // "1" / "0"
  Int,        // decimal text
  Text,       // as it stands
  Key,        // one upper-case key character, set by key presses only
  Combo,      // item index
  ComboPlus1, // item index + 1
  Hedge,      // "1" or "3": item index x 2 + 1
  ShortCut,   // shortcut code (key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt)
  Alpha,      // window opacity 30..255 from track positions 1..10
  AlwaysOn,   // shown checked and disabled, written as "1"
  AlwaysOff,  // shown disabled, written as "0"
  Hidden,     // not shown, written as loaded
};

struct OptionDef {
  const char* page;      // page caption
  const char* control;   // control name, the key of the values
  const char* caption;
  const char* section;
  const char* key;
  OptKind kind;
  const char* def;       // default text; "@control" takes that control's value
  const char* items = "";  // combo items, '|' separated
  int lo = 0, hi = 0;    // spin range (Int)
};

// Every option control in page order.
const std::vector<OptionDef>& OptionTable();
const OptionDef* FindOption(const std::string& control);
// The page captions in order.
const std::vector<std::string>& OptionPages();
std::vector<std::string> SplitItems(const char* items);
// The label behind a control's field ("项（左起）"); empty when it has none.
std::string OptionSuffix(const std::string& control);
// What the hint line says while the mouse is on the control: what the option does; a control
// without a told meaning falls back to its caption (the whole sentence where the field stands
// inside it) with a list's choices after it.
std::string OptionHint(const OptionDef& d);
// What an option does, by control name (a button by its caption); empty when none is told.
std::string OptionMeaning(const std::string& control);

// What the dialog needs to know of the session.
struct OptionsContext {
  std::string configIni;
  char userType = '8';
  bool protocol22 = false;      // server protocol "2.2" or later: quick-order rows 3 and 4
  bool hasRepricing = false;
  int currentAlpha = 255;       // the main window's opacity
  bool logOn = true;            // the engine's log state
  bool bindOn = false;          // the quote binding's state
};

using OptionValues = std::map<std::string, std::string>;
using VolMultipleList = std::vector<std::pair<std::string, std::string>>;  // key, multiple

bool IsTraderUser(char userType);
bool IsOwnAccountUser(char userType);
bool IsPersonalUser(char userType);
// Controls of quick-order rows 3 and 4 (kept out of the dialog and the file for older servers).
bool IsQuickRow34(const std::string& control);
// Which pages show for the session.
bool PageVisible(const std::string& page, const OptionsContext& ctx);

// Values as the dialog opens with them.
OptionValues LoadOptions(const OptionsContext& ctx);
// Writes every shown option (rows 3 and 4 only for protocol 2.2 and later); false when a write failed.
bool SaveOptions(const OptionsContext& ctx, const OptionValues& values);

// The transparency track: position 1..10 to opacity and back.
int AlphaFromPosition(int position);
int PositionFromAlpha(int alpha);

// A key pressed in a key field: the value to take, or the warning to show ("与【name】的快捷键冲突").
struct KeyCapture {
  bool take = false;
  std::string warning;
};
KeyCapture CaptureKey(const OptionValues& values, const std::string& control, char key,
                      const VolMultipleList& multiples);
// The same check of the quick-order group for a key of the volume multiples dialog.
std::optional<std::string> QuickKeyConflict(const OptionValues& values, const std::string& control,
                                            const std::string& key, const VolMultipleList& multiples);

// OK's checks: the message and the control to focus, or nothing when the values pass.
struct OptionsProblem {
  std::string message;
  std::string focus;
};
std::optional<OptionsProblem> CheckOptions(const OptionValues& values);

}  // namespace corvord
