// TIndexManagerDlg ("指标管理"): the user's maintenance of the one indicator library, by group, as
// one list of all indicators and as the list of the user's own; groups, indicators through the
// formula editor, import and export of indicator files. It changes the library in place while its
// caller holds the library's lock, and saves the library as it goes when it changed anything.
// The views hold plain pointers into the library. GUI thread.
#pragma once

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/formula/index_manager.h"

class QMenuBar;
class QAction;

namespace zenterm {

class MarketRegistry;
class TListBox;
class TMemo;
class TTabControl;
class TTreeView;
class TTreeNode;
class TXPButton;
class TInputTextDlg;

// The group that takes new indicators without a group and those of a deleted group.
inline constexpr char kOtherGroupName[] = "其它";

// Whether a modification changes what charts compute: the formula beyond letter case, the
// parameters byte for byte, the chart kind, or the relative overlay of an overlay.
bool IndexChangeIsComputational(const CZkIndex& before, const CZkIndex& after);

// The indicator's or group's name as UTF-8.
std::string NameOf(const CZkIndex& index);
std::string NameOf(const CZkIndexGroup& group);
bool IsNamed(const CZkIndex& index, std::initializer_list<const char*> names);
// The pattern with its "%s" (or "%d") replaced by the value.
std::string FormatIndexText(const char* pattern, const std::string& value);

class TInputTextDlg;

// The formula editor: shows it for the existing indicator (null: a new one) and returns the edited
// indicator on OK, null otherwise.
using IndexEditorRun = std::function<std::unique_ptr<CZkIndex>(QWidget* owner, const CZkIndex* existing)>;

// Asks for the indicator's password with the prompt (its "%s" the name) until the text matches
// without regard to letter case; false when the user cancels.
bool AskIndexPassword(const CZkIndex& index, const char* prompt, TInputTextDlg& dlg, bool* remember);

// Changes a library indicator in place as 修改 of the manager and 修改公式 of the charts do: K,
// TWR, BAR and OX are refused, a system indicator is changed only after a question and a
// protected one only with its password; the editor's result is copied in (the indicator keeps
// its place in the library) and a change of what charts compute is posted to mainWindow. True
// when the indicator changed; the caller saves the library.
bool ModifyLibraryIndex(QWidget* owner, CZkIndex& index, plat::HWND mainWindow, const IndexEditorRun& run);

class TIndexManagerDlg : public QDialog {
 public:
  // mainWindow receives WM_INDEX_CHANGED; the editor checks references against instruments.
  TIndexManagerDlg(QWidget* owner, CZkIndexManager& library, const MarketRegistry& instruments, plat::HWND mainWindow);
  // Saves the library when it was changed.
  ~TIndexManagerDlg() override;

  // The formula editor: shows it for the existing indicator (null: a new one) and returns the
  // edited indicator on OK, null otherwise: the formula editor unless a test puts its own.
  using EditorRun = IndexEditorRun;
  EditorRun RunEditor;

  void FillViews();
  void TabControl1Change();
  void C1Click();       // 新建分组
  void D1Click();       // 删除分组
  void Button3Click();  // 新建
  void Button4Click();  // 修改
  void Button5Click();  // 删除
  void I1Click();       // 导入
  void O1Click();       // 导出
  bool Modified() const { return modified_; }
  // The indicator the shown view points at, or null.
  CZkIndex* CurrentIndex() const;

  TTabControl* TabControl1;
  TTreeView* TreeView1;
  TListBox* ListBox1;
  TListBox* ListBox2;
  TMemo* Memo1;
  TXPButton* Button3;
  TXPButton* Button4;
  TXPButton* Button5;
  TXPButton* Button8;
  TXPButton* Button9;
  QMenuBar* MainMenu1;

 private:
  using ExportParts = std::vector<std::pair<CZkIndexGroup*, std::vector<CZkIndex*>>>;
  bool ExportSelection(ExportParts& parts);
  bool ExportPath(std::string& path);
  TListBox* ShownList() const;
  void ShowNotes();
  // The group "其它", made at the end of the library when missing.
  CZkIndexGroup& OtherGroup();
  CZkIndexGroup* GroupOf(const CZkIndex* index) const;
  void DeleteIndex(CZkIndex* index);
  // Asks the indicator's password until it is typed or the prompt is cancelled.
  // The prompt's caption, mode and check box are the caller's; remember gets the check box.
  bool AskPassword(const CZkIndex& index, const char* prompt, TInputTextDlg& dlg, bool* remember);
  int Box(const std::string& text, const char* caption, unsigned flags);

  CZkIndexManager& library_;
  const MarketRegistry& instruments_;
  plat::HWND mainWindow_;
  bool modified_ = false;
};

}  // namespace zenterm
