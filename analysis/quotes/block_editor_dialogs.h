// The block dialogs: TEdtBlk ("编辑板块" / "选择板块") lists blocks and, managing, creates,
// modifies and deletes the user's own; TModiBk ("编辑板块股") edits one block's name and members.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/quotes/block_editor.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/quotes/smart_kb_search.h"
#include "platform/gdi.h"

namespace zenterm {

class ShellContext;
class TXPButton;
class TXPComboBox;
class TXPEdit;
class TXPListBox;

class TModiBk final : public QDialog {
 public:
  // shell: the block table the editor changes.
  TModiBk(QWidget* owner, ShellContext& shell);
  ~TModiBk() override;

  // id -1: a new block named "新板块".
  void LoadBlock(int id);
  void ComboBox1Change();
  void Edit2Change();
  void Edit2KeyDown(plat::WORD& key);
  // 添加 <- / 全选 <- / 删除 -> / 全清 -> / 上移 / 下移 / 确定
  void Button2Click();
  void Button1Click();
  void Button3Click();
  void Button4Click();
  void MoveClick(bool up);
  void Button5Click();

  bool Accepted() const { return accepted_; }
  std::string NameGbk() const { return name_; }
  const BlockMembers& Members() const { return members_; }

  TXPEdit* Edit1;
  TXPListBox* ListBox1;
  TXPEdit* Edit2;
  TXPComboBox* ComboBox1;
  TXPListBox* ListBox2;
  TXPButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8;

 private:
  void ShowCandidates(const std::string& filterGbk);
  void AddCandidate(int row);
  void RefreshMembers();

  ShellContext& shell_;
  int id_ = -1;
  std::uint8_t kind_ = kBlockUser;
  std::string name_;
  BlockMembers members_;
  std::vector<BlockItem> marketItems_;
  std::vector<BlockItem> candidates_;
  PinyinLevel2 level2_;
  bool accepted_ = false;
};

class TEdtBlk final : public QDialog {
 public:
  // mode 0 chooses, 1 manages, 2 manages with a double click choosing; managing lists user blocks only.
  // shell: the block table listed and the frame told of changes.
  TEdtBlk(QWidget* owner, ShellContext& shell, int highestKind, int lowestKind, int mode);
  ~TEdtBlk() override;

  void Button1Click();
  void ListBox1DblClick();
  void Button3Click();
  void Button4Click();
  void Button5Click();

  bool Chosen() const { return chosen_; }
  int ChosenId() const { return chosenId_; }
  const std::vector<int>& ListedIds() const { return ids_; }

  TXPListBox* ListBox1;
  TXPButton *Button1, *Button2, *Button3, *Button4, *Button5;

 private:
  // The selected block when it is a user block.
  BlockGroupEntry* SelectedUserBlock();
  void UserBlocksChanged();

  ShellContext& shell_;
  int mode_;
  std::vector<int> ids_;
  bool chosen_ = false;
  int chosenId_ = 0;
};

// Runs the block dialog in the mode; the chosen block id after 确定 with a row selected.
std::optional<int> RunBlockDialog(plat::HWND owner, ShellContext& shell, int highestKind, int lowestKind, int mode,
                                  const char* captionUtf8 = nullptr);
// While it lives, the shell's block choosers and manager use the dialog and the alarm list picks
// instruments with the block picker.
class BlockDialogRegistration {
 public:
  explicit BlockDialogRegistration(ShellContext& shell);
  ~BlockDialogRegistration();
  BlockDialogRegistration(const BlockDialogRegistration&) = delete;
  BlockDialogRegistration& operator=(const BlockDialogRegistration&) = delete;

 private:
  ShellContext& shell_;
};

}  // namespace zenterm
