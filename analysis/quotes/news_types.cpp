/*
 * Reads the news types and their keyword branches from one section of an INI file and lets the
 * user choose which types belong to the stored bit set. Loading takes the bit set as it stands,
 * then builds a record for each named id that the rights callback accepts. The dialog works on the
 * same file by itself: it splits the named ids over two lists by their bit, moves them between the
 * lists in memory, and writes the set back when SaveChoice is called.
 */
#include "analysis/quotes/news_types.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kSection[] = "NEWSTYPE";

// A format with one %d leaves b unused, which snprintf permits: "ID%d" with 5 gives ID5, and
// "ID%d_BRANCH%d" with 5 and 2 gives ID5_BRANCH2.
std::string Key(const char* format, int a, int b = 0) {
  char key[32];
  std::snprintf(key, sizeof key, format, a, b);
  return key;
}

// The GBK text split at commas, every field kept (empty ones too).
std::vector<std::string> CommaFields(const std::string& gbk) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = gbk.find(',', start);
    fields.push_back(gbk.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace

std::string NewsTypeFile() { return ProgramFile("..\\CFG\\NewsType.INI"); }

NewsTypeFilter ReadNewsFilter(const std::string& file) {
  NewsTypeFilter filter{};
  const std::string text = plat::IniGetString(file, kSection, "Filter", "0,0,0,0");
  const char* p = text.c_str();
  // Reading stops at the first word that is no number and leaves the rest 0, so "5,x,7,1" gives
  // 5,0,0,0. A negative word keeps its bit pattern: -1 sets all 32 bits.
  for (std::uint32_t& word : filter) {
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    word = static_cast<std::uint32_t>(v);
    p = end;
    if (*p == ',') ++p;
  }
  return filter;
}

void WriteNewsFilter(const std::string& file, const NewsTypeFilter& filter) {
  char text[64];
  // Printed signed, as ReadNewsFilter parses it: type 32 alone is bit 31 of the first word,
  // written as -2147483648 and cast back to the same bit. Four words of 11 characters and three
  // commas take 47 of the 64 bytes.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", static_cast<std::int32_t>(filter[0]),
                static_cast<std::int32_t>(filter[1]), static_cast<std::int32_t>(filter[2]),
                static_cast<std::int32_t>(filter[3]));
  plat::IniWriteString(file, kSection, "Filter", text);
}

// Numbers outside 1 to 128 are ignored, which keeps the index inside the four words. Type 33 lands
// on bit 0 of word 1.
void FilterSet(NewsTypeFilter& f, int n, bool on) {
  if (n < 1 || n > 128) return;
  const std::uint32_t bit = 1u << ((n - 1) % 32);
  if (on) {
    f[(n - 1) / 32] |= bit;
  } else {
    f[(n - 1) / 32] &= ~bit;
  }
}

bool ParseNewsBranch(std::string_view valueUtf8, cls_msg_search::Branch& out) {
  std::memset(&out, 0, sizeof out);
  // The length limit applies before the split, so it can cut the last keyword. Splitting GBK bytes
  // at commas works because the second byte of a character is 0x40 or higher, never a comma.
  const std::vector<std::string> fields = CommaFields(plat::GbkTruncate(plat::Utf8ToGbk(valueUtf8), 255));
  // A value without a comma, or one that starts with a comma, names no keyword.
  if (fields.size() < 2 || fields[0].empty()) {
    std::memset(&out, 0, sizeof out);
    return false;
  }
  // Nine bytes of label and two blanks make 11, which leaves room for the terminator in the
  // 12-byte field.
  const std::string label = " " + plat::GbkTruncate(fields[0], 9) + " ";
  plat::CopyToField(out.label, sizeof out.label, label);
  int n = 0;
  // The first empty field ends the keywords: "A,x,,y" keeps x and drops y.
  for (std::size_t i = 1; i < fields.size() && n < kMaxBranchKeywords && !fields[i].empty(); ++i) {
    plat::CopyToField(out.keywords[n++], 16, fields[i]);
  }
  // A label without a keyword, as in "A,", is wiped again, so a false result comes with a zeroed
  // branch.
  if (n == 0) std::memset(&out, 0, sizeof out);
  return n > 0;
}

bool ReadNewsType(const std::string& file, int n, cls_msg_search& out) {
  std::memset(&out, 0, sizeof out);
  out.id = static_cast<std::uint8_t>(n);
  const std::string name = plat::IniGetString(file, kSection, Key("ID%d", n), "");
  if (name.empty()) return false;
  plat::CopyToField(out.name, sizeof out.name, plat::Utf8ToGbk(name));
  // Branches must be numbered without gaps: the first value that yields no keyword ends the loop,
  // and the branches from there on stay zero.
  for (int m = 0; m < kMaxNewsBranches; ++m) {
    const std::string value = plat::IniGetString(file, kSection, Key("ID%d_BRANCH%d", n, m + 1), "");
    if (!ParseNewsBranch(value, out.branches[m])) break;
  }
  return true;
}

// The pointer refers into the vector, so it must not be kept across a LoadNewsTypes call.
const cls_msg_search* NewsTypes::Find(int id) const {
  for (const cls_msg_search& t : types) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// The filter is stored beside the types and does not narrow them; a type whose bit is clear is
// still in the list.
void LoadNewsTypes(NewsTypes& list, const std::string& file, const std::function<bool(int)>& rights) {
  list.filter = ReadNewsFilter(file);
  list.types.clear();
  for (int n = 1; n <= 127; ++n) {
    if (!rights(n)) continue;
    cls_msg_search record;
    if (ReadNewsType(file, n, record)) list.types.push_back(record);
  }
}

TSelNewsTypes::TSelNewsTypes(QWidget* owner, const std::string& file) : QDialog(owner), file_(file) {
  setWindowTitle(QString::fromUtf8("选择新闻类型"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* grid = new QGridLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox2 = new QListWidget(this);
  auto* Button1 = new QPushButton(QString::fromUtf8("添加 <-"), this);
  auto* Button2 = new QPushButton(QString::fromUtf8("删除 ->"), this);
  Button3 = new QPushButton(QString::fromUtf8("确定"), this);
  Button4 = new QPushButton(QString::fromUtf8("取消"), this);
  Button3->setDefault(true);
  grid->addWidget(new QLabel(QString::fromUtf8("已选择的类型:"), this), 0, 0);
  grid->addWidget(new QLabel(QString::fromUtf8("可供选择的类型:"), this), 0, 2);
  grid->addWidget(ListBox1, 1, 0, 4, 1);
  grid->addWidget(Button1, 1, 1);
  grid->addWidget(Button2, 2, 1);
  grid->addWidget(Button3, 3, 1);
  grid->addWidget(Button4, 4, 1);
  grid->addWidget(ListBox2, 1, 2, 4, 1);
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  QObject::connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { Button1Click(); });
  QObject::connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button2Click(); });
  QObject::connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

  const NewsTypeFilter filter = ReadNewsFilter(file_);
  // Each id is appended together with its row, so row r of a list box belongs to element r of its
  // id vector. MoveItem relies on that.
  for (int n = 1; n <= 128; ++n) {
    const std::string name = plat::IniGetString(file_, kSection, Key("ID%d", n), "");
    if (name.empty()) continue;
    const bool chosen = FilterHas(filter, n);
    (chosen ? ListBox1 : ListBox2)->addItem(QString::fromStdString(name));
    (chosen ? chosenIds : availableIds).push_back(n);
  }
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  if (ListBox2->count() > 0) ListBox2->setCurrentRow(0);
}

namespace {

// Moves the current row and its id together to the end of the other side; without a valid current
// row nothing changes.
void MoveItem(QListWidget* from, std::vector<int>& fromIds, QListWidget* to, std::vector<int>& toIds, bool& changed) {
  const int row = from->currentRow();
  if (from->count() == 0 || row < 0 || row >= static_cast<int>(fromIds.size())) return;
  to->addItem(from->item(row)->text());
  toIds.push_back(fromIds[static_cast<std::size_t>(row)]);
  // takeItem hands the item over to the caller, so it has to be deleted here, after its text has
  // been copied.
  delete from->takeItem(row);
  fromIds.erase(fromIds.begin() + row);
  // The selection goes to the row above, or stays at the top, so repeated clicks keep moving
  // items.
  if (from->count() > 0) from->setCurrentRow(row > 0 ? row - 1 : 0);
  changed = true;
}

}  // namespace

void TSelNewsTypes::Button1Click() { MoveItem(ListBox2, availableIds, ListBox1, chosenIds, changed); }
void TSelNewsTypes::Button2Click() { MoveItem(ListBox1, chosenIds, ListBox2, availableIds, changed); }

// The set is rebuilt from zero out of chosenIds. Moving a type away and back still counts as a
// change.
bool TSelNewsTypes::SaveChoice() {
  if (!changed) return false;
  NewsTypeFilter filter{};
  for (int id : chosenIds) FilterSet(filter, id, true);
  WriteNewsFilter(file_, filter);
  return true;
}

}  // namespace zenterm
