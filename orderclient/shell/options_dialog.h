// The options dialog ("参数设置"): its pages are built from the option table; OK checks the key
// groups, writes Config.ini, re-reads the in-memory options and tells the open windows what
// changed through the hooks below (an absent hook is skipped).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "orderclient/shell/default_volumes.h"
#include "orderclient/shell/key_code_lists.h"
#include "orderclient/shell/options_model.h"

class QDialog;
class QWidget;

namespace corvord {

// One parameter block of the re-pricing engine (opening or closing orders).
struct RepriceBlock {
  int mode = 0;        // 0 定时追价, 1 即时追价
  int priceType = 0;   // 最新超价, 市价, 反向停板, 对盘超价, 挂单超价
  int ticks = 0;       // -100..100
  int interval = 1;    // seconds 1..3600
  int range = 0;       // 0..99
};

struct OptionsHooks {
  std::function<void(int alpha)> setAlpha;            // the main window, as the track bar moves
  std::function<void(bool on)> setLog;                // the engine's daily order logs
  std::function<void(bool on)> setBindMarket;         // the quote binding
  std::function<void(bool hide)> hideButtons;         // both tickets, when HideBtn changed
  std::function<void(int style)> hotkeyStyle;         // the main window's query shortcuts
  std::function<void(bool on)> showShortCut;          // the main window's tab captions
  std::function<void(bool on, int mode)> twoColumns;  // the working-orders window, when changed
  // The tickets, the quick-order keys and the boards take the new values from this file (a private
  // copy when Config.ini could not be written): fill price, keys, checks, arrows, held volumes.
  std::function<void(const std::string& configIni)> ticketsReread;
  std::function<void(int code)> switchDownShortCut;   // "切换下单界面"
  std::function<void(int code)> cancelOfSysNoShortCut;  // the orders and working-orders windows
  std::function<std::array<RepriceBlock, 2>()> repriceBlocks;  // present only with the re-pricing engine
  std::function<void(const std::array<RepriceBlock, 2>&)> setRepriceBlocks;
  std::function<void()> soundSettings;                // "声音设置"
  KeyListsHost keyLists;                              // "数量倍率快捷键设置"
};

// What OK does once the checks passed: writes Config.ini, re-reads the in-memory options and
// calls the hooks of what changed (`before` are the values the dialog opened with).
void ApplyOptions(const OptionsContext& ctx, const OptionValues& before, const OptionValues& after,
                  const OptionsHooks& hooks);

// Runs the dialog modally; true when closed with OK.
bool RunOptionsDialog(const OptionsContext& ctx, const OptionsHooks& hooks, QWidget* parent);

// Everything the menu's option dialogs need; the session values are read when a dialog opens.
struct OptionDialogsSetup {
  std::function<OptionsContext()> context;
  OptionsHooks hooks;                  // hooks.keyLists serves the list dialogs too
  DefaultVolumesHost defaultVolumes;
  std::function<bool()> closeVolumesShown;   // protocol 2.2 on, read when the dialog opens
  std::string versionNotesFile, versionCv, runningVersion;
};

// Registers the dialogs by the main window's action names: "actDownSet" (options), "actCodeList"
// (switch codes), "actKindHotkey" (contract hot keys), "actKindDefNum" (default volumes) and
// "actVerInfor" (version notes).
void RegisterOptionDialogs(std::map<std::string, std::function<void(QWidget*)>>& dialogs,
                           const OptionDialogsSetup& setup);

}  // namespace corvord
