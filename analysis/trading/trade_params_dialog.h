// TOptionDlg ("交易参数设置"): the trading options of the account. Tabs 0 and 1 (panel layout,
// order entry, quick operations, stop-loss/take-profit) are stored by 确定 into the panel's
// settings and section Script of the account's Consign.ini with one rewrite; tabs 2 to 4 (default
// volumes, contract short-cuts, automatic stops) write each change at once.
// GUI thread only; shown modally through plat::ShowModalForm.
#pragma once

#include <QDialog>

#include <functional>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_records.h"
#include "platform/wintypes.h"

class QLabel;
class QWidget;

namespace zenterm {

struct TradeSessionSettings;
struct CContractInfo;
class TXPButton;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPListBox;
class TXPTabControl;
class TXPUpDown;

// The 33 keys of section Script that 确定 writes, in the order it writes them.
const std::vector<const char*>& TradeScriptKeys();
// Writes the 33 keys with one atomic rewrite of the file; false when the write failed.
bool SaveTradeScriptSettings(const std::string& accountIni, const TradeSessionSettings& s);

// The contracts the dialog edits (the session's tradable-contract table) and the account.
struct TradeOptionEnv {
  std::string accountIni;                        // the account's Consign.ini
  int tradeSystem = 0;                           // GetShortNameOfTradeSystem's number
  CContractInfo* contracts = nullptr;
  int contractCount = 0;
  EArray<ShortContractName>* shortNames = nullptr;
  plat::HWND frame = 0;                          // told of the hidden transparency bar's moves
  // 设置 of the list columns: runs the column widths' dialog owned by the given window.
  std::function<void(QWidget* owner)> setColumns;
};

class TOptionDlg final : public QDialog {
 public:
  TOptionDlg(QWidget* owner, TradeSessionSettings& settings, const TradeOptionEnv& env);
  ~TOptionDlg() override;

  void TabChanged();
  void SelectTab(int tab);
  void Accept();                               // 确定
  void ResetAll();                             // 全部复位 (tabs 2 and 4)
  void StoreEntry();                           // 修改 / 添加 (tabs 2 and 3)
  void DeleteShortcut();                       // 删除 (tab 3)
  void StoreAutoStop(bool byUser);             // 修改 of tab 4
  void RowChosen();
  void AutoStopRowChosen();
  void ShortcutTyped();
  void PriceOffsetSwitched(TXPCheckBox* box);  // price offsets (1, 21, 10)
  void TimeOutSwitched(TXPCheckBox* box);      // time-outs (4, 22)
  void FloatingSwitched();
  void PlaySound();                            // plays the sound
  void BrowseSound();                          // 浏览...
  void ShowHelp();                             // 查看帮助

  // Tabs 0 and 1.
  TXPCheckBox *XPCheckBox15, *XPCheckBox16, *XPCheckBox17, *XPCheckBox14, *XPCheckBox9, *XPCheckBox6, *XPCheckBox3,
      *XPCheckBox11, *XPCheckBox2, *XPCheckBox7, *XPCheckBox18, *XPCheckBox13, *XPCheckBox10, *XPCheckBox12;
  TXPEdit *XPEdit19, *XPEdit1;
  TXPUpDown* XPUpDown9;
  TXPComboBox* XPComboBoxAutopending;
  QLabel* LabelAutopending;
  TXPButton *XPButton3, *XPButton4, *XPButtonSetcol;
  int trackBarPosition = 0;   // TrackBar1 (hidden): Alpha
  // The hidden bar moved (0..90): the frame hears of it and leaves the panel as it is.
  void TrackBar1Change(int position);
  TXPCheckBox *XPCheckBox1, *XPCheckBox4, *XPCheckBox20, *XPCheckBox19, *XPCheckBox21, *XPCheckBox22, *XPCheckBox23,
      *XPCheckBox24, *XPCheckBox5, *XPCheckBox8, *XPCheckBoxAutopending3;
  TXPEdit *XPEdit6, *XPEdit7, *XPEdit12, *XPEdit4, *XPEdit2, *XPEdit3;
  TXPUpDown *XPUpDown1, *XPUpDown2, *XPUpDown4, *XPUpDown6, *XPUpDown3, *XPUpDown5;
  TXPComboBox *XPComboBox1, *XPComboBox2, *XPComboBox3;
  // Tabs 2 and 3 (one page), tab 4.
  TXPListBox *XPListBox1, *XPListBox2;
  TXPEdit *XPEdit16, *XPEdit17, *XPEdit18, *XPEdit20, *XPEdit22, *XPEdit23;
  TXPUpDown *XPUpDown8, *XPUpDown10, *XPUpDown11, *XPUpDown12;
  QLabel *Label52, *Label53, *Label55;
  TXPButton *XPButton34, *XPButton35, *XPButton37;
  // Common.
  TXPTabControl* XPTabControl1;
  TXPButton *XPButton1, *XPButton2, *XPButton5;
  QWidget *Panel10, *Panel4, *Panel19, *Panel20;

 private:
  void BuildPage0();
  void BuildPage1();
  void BuildPage2();
  void BuildPage4();
  void LoadControls();
  void FillVolumes();
  void FillShortCuts();
  void FillAutoStops();
  std::string VolumeRow(int i) const;
  std::string AutoStopRow(int row) const;
  // A contract side with a stop-loss or take-profit: its row is marked.
  bool AutoStopSet(int row) const;
  void SaveShortCuts();
  int Box(const char* text, const char* caption, unsigned flags);
  // The edit's number limited to the up-down's range, put back into the up-down.
  int ReadLimited(TXPEdit* edit, TXPUpDown* upDown);
  void SetOffsetControls(TXPCheckBox* box, TXPEdit* edit, TXPUpDown* upDown, int value);
  void SetTimeOutControls(TXPCheckBox* box, TXPUpDown* upDown, int value);

  TradeSessionSettings& settings_;
  TradeOptionEnv env_;
  bool loading_ = false;
  // The first page's rows under the floating window's two boxes, with their tops as built.
  std::vector<std::pair<QWidget*, int>> belowFloatBoxes_;
  int floatBoxesHeight_ = 0;
};

// Runs the dialog on the tab; its modal result.
int RunTradeOptions(QWidget* owner, TradeSessionSettings& settings, const TradeOptionEnv& env, int tab);

}  // namespace zenterm
