// The news types offered by the news view: categories 1-127 named in "..\CFG\NewsType.INI"
// [NEWSTYPE], each split into branches by title keywords, and the 128-bit "Filter" set of the
// types that get a tab. The chooser dialog (选择新闻类型) edits that set. GUI thread only.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace zenterm {

inline constexpr int kMaxNewsBranches = 16;
inline constexpr int kMaxBranchKeywords = 16;

#pragma pack(push, 1)
// One news type: its id, name and keyword branches (GBK fields, zero-filled when unused).
struct cls_msg_search {
  struct Branch {
    char label[12];                                // " %s " of the branch's label
    char keywords[kMaxBranchKeywords][16];
  };
  std::uint8_t id;
  char name[12];
  Branch branches[kMaxNewsBranches];
};
#pragma pack(pop)
static_assert(sizeof(cls_msg_search) == 4301);

// The 128-bit tab set: bit (n - 1) of word (n - 1) / 32 for type n.
using NewsTypeFilter = std::array<std::uint32_t, 4>;

// "..\CFG\NewsType.INI" as a program path.
std::string NewsTypeFile();
// "Filter" of the file; "0,0,0,0" when missing. Words parse as signed decimal numbers.
NewsTypeFilter ReadNewsFilter(const std::string& file);
void WriteNewsFilter(const std::string& file, const NewsTypeFilter& filter);
inline bool FilterHas(const NewsTypeFilter& f, int n) {
  return n >= 1 && n <= 128 && ((f[(n - 1) / 32] >> ((n - 1) % 32)) & 1u) != 0;
}
void FilterSet(NewsTypeFilter& f, int n, bool on);

// Fills the record of type n; false when "ID%d" is empty (no such type).
bool ReadNewsType(const std::string& file, int n, cls_msg_search& out);
// Parses one "ID%d_BRANCH%d" value into the branch; false when it yields no keyword.
bool ParseNewsBranch(std::string_view valueUtf8, cls_msg_search::Branch& out);

// A news-type list: every named type 1..127 with the information right. The news views share
// one (NewsViewsState::types).
struct NewsTypes {
  NewsTypeFilter filter{};
  std::vector<cls_msg_search> types;
  const cls_msg_search* Find(int id) const;
};
// Fills the list from the file; rights: the information right of a category (the quote
// account's).
void LoadNewsTypes(NewsTypes& list, const std::string& file, const std::function<bool(int)>& rights);

// The type chooser (选择新闻类型): ListBox1 the types with a tab, ListBox2 the other named types.
class TSelNewsTypes : public QDialog {
 public:
  TSelNewsTypes(QWidget* owner, const std::string& file);

  void Button1Click();   // 添加 <-
  void Button2Click();   // 删除 ->
  // After 确定: writes the new "Filter" when a type moved; true when it wrote.
  bool SaveChoice();

  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QPushButton* Button3 = nullptr;   // 确定
  QPushButton* Button4 = nullptr;   // 取消
  std::vector<int> chosenIds;
  std::vector<int> availableIds;
  bool changed = false;

 private:
  std::string file_;
};

}  // namespace zenterm
