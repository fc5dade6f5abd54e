/*
 * Shows the indicator library as a group tree and two flat lists, and creates, changes, moves and
 * deletes its entries. The tree nodes and list items hold plain pointers into the library, which
 * owns the objects, so whatever destroys an entry must be followed by FillViews before the views
 * are used again. Changes go into the library at once and set modified_; the destructor then
 * starts the save, whichever button closed the dialog. Indicators may also be changed without this
 * dialog through ModifyLibraryIndex, which does the checks, the editing and the notice to the main
 * window.
 */
#include "analysis/formula/dialogs/index_manager_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/controls/std_edits.h"
#include "analysis/controls/std_lists.h"
#include "analysis/controls/std_tabs.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/formula/dialogs/formula_editor.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/index_messages.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr unsigned kTop = plat::MB_TOPMOST;
// The client area under the menu bar.
constexpr int kClientWidth = 407;
constexpr int kClientHeight = 365;

std::string Utf8(const char* gbkField, std::size_t size) {
  return plat::GbkToUtf8(plat::FieldToString(gbkField, size));
}
std::string Caption(const CZkIndex& index) {
  return NameOf(index) + " " + Utf8(index.Description, sizeof index.Description);
}
}  // namespace

// Replaces the first "%s", or the first "%d" when there is no "%s", and nothing else. The value is
// inserted as text, so a percent sign in an indicator's name is never read as a format.
std::string FormatIndexText(const char* pattern, const std::string& value) {
  std::string out = pattern;
  std::size_t at = out.find("%s");
  if (at == std::string::npos) at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}
namespace {

// The views keep untyped pointers, and the reader must cast back to the type stored: CZkIndexGroup
// for a top node of the tree, CZkIndex for a child node and for a list item.
template <typename T>
void* Data(T* p) {
  return static_cast<void*>(p);
}

}  // namespace

// For display only: the result is UTF-8, while the library's own names are GBK and are compared in
// that form.
std::string NameOf(const CZkIndex& index) { return Utf8(index.Name, sizeof index.Name); }
std::string NameOf(const CZkIndexGroup& group) { return Utf8(group.Name, sizeof group.Name); }

// The names passed in are compared as GBK without conversion, which holds for ASCII names such as
// "VOL".
bool IsNamed(const CZkIndex& index, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (SameIndexName(plat::FieldToString(index.Name, sizeof index.Name), n)) return true;
  }
  return false;
}

// Tells whether an edit touches the formula, the parameters or the way the chart is laid out. A
// new description, password or note gives false, and ModifyLibraryIndex then sends no notice.
bool IndexChangeIsComputational(const CZkIndex& before, const CZkIndex& after) {
  if (!SameIndexName(before.FormulaOrEmpty(), after.FormulaOrEmpty())) return true;
  // The counts are compared first, so the length taken from before also fits after. The memcmp
  // covers whole parameter records, so a changed default counts like a changed name.
  if (before.ParamCount != after.ParamCount ||
      std::memcmp(before.Params, after.Params, sizeof(CZkIndexParam) * before.ParamCount) != 0) {
    return true;
  }
  if (before.ChartKind() != after.ChartKind()) return true;
  // The kinds are equal by now, so looking at before is enough. The relative flag counts for
  // overlays only; on another kind its change is ignored.
  return before.ChartKind() == IndexChartOverlay &&
         (before.Flags & IndexRelativeOverlay) != (after.Flags & IndexRelativeOverlay);
}

TIndexManagerDlg::TIndexManagerDlg(QWidget* owner, CZkIndexManager& library, const MarketRegistry& instruments,
                                   plat::HWND mainWindow)
    : QDialog(owner), library_(library), instruments_(instruments), mainWindow_(mainWindow) {
  setWindowTitle(Q("指标管理"));
  MainMenu1 = new QMenuBar(this);
  QMenu* groups = MainMenu1->addMenu(Q("分组管理(&G)"));
  QObject::connect(groups->addAction(Q("新建分组(&C)")), &QAction::triggered, this, [this] { C1Click(); });
  QObject::connect(groups->addAction(Q("删除分组(&D)")), &QAction::triggered, this, [this] { D1Click(); });
  QMenu* files = MainMenu1->addMenu(Q("导入导出(&P)"));
  QObject::connect(files->addAction(Q("导入(&I)")), &QAction::triggered, this, [this] { I1Click(); });
  QObject::connect(files->addAction(Q("导出(&O)")), &QAction::triggered, this, [this] { O1Click(); });
  // The menu bar takes the height its font needs (a lower one hides its items behind the
  // extension button); the client area below it keeps its size.
  const int top = MainMenu1->sizeHint().height();
  MainMenu1->setGeometry(0, 0, kClientWidth, top);
  setFixedSize(kClientWidth, top + kClientHeight);

  TabControl1 = new TTabControl(this);
  TabControl1->SetTabs({"分组", "全部", "自编"});
  TabControl1->SetTabIndex(0);
  TabControl1->SetBounds(8, top + 8, 300, 270);
  TreeView1 = new TTreeView(this);
  ListBox1 = new TListBox(this);
  ListBox2 = new TListBox(this);
  for (TNativeControl* view : {static_cast<TNativeControl*>(TreeView1), static_cast<TNativeControl*>(ListBox1),
                               static_cast<TNativeControl*>(ListBox2)}) {
    // All three views take the same place; TabControl1Change shows one and hides the others.
    view->SetBounds(14, top + 36, 288, 236);
  }
  for (TListBox* list : {ListBox1, ListBox2}) {
    list->List()->setSelectionMode(QAbstractItemView::MultiSelection);
    // Sorting makes the row order differ from the library's, so an entry is identified by the
    // pointer stored with its item and never by its row number.
    list->List()->setSortingEnabled(true);
    list->SetItemHeight(14);
    // Both signals are needed: in multiple selection a click on the current row toggles its
    // selection without changing the current row, and either change can alter what CurrentIndex
    // returns.
    QObject::connect(list->List(), &QListWidget::currentRowChanged, this, [this] { ShowNotes(); });
    QObject::connect(list->List(), &QListWidget::itemSelectionChanged, this, [this] { ShowNotes(); });
    QObject::connect(list->List(), &QListWidget::itemDoubleClicked, this, [this] { Button4Click(); });
  }
  TreeView1->OnChange = [this](TObject*, TTreeNode*) { ShowNotes(); };
  QObject::connect(TreeView1->Tree(), &QTreeWidget::itemDoubleClicked, this, [this] { Button4Click(); });
  Memo1 = new TMemo(this);
  Memo1->SetBounds(0, top + kClientHeight - 73, kClientWidth, 73);
  Memo1->SetReadOnly(true);
  Button3 = MakeButton(this, "新建", 318, top + 36, 80, 25, [this] { Button3Click(); });
  Button4 = MakeButton(this, "修改", 318, top + 68, 80, 25, [this] { Button4Click(); });
  Button5 = MakeButton(this, "删除", 318, top + 100, 80, 25, [this] { Button5Click(); });
  Button8 = MakeButton(this, "确定", 318, top + 220, 80, 25, [this] { done(plat::mrOk); });
  Button8->SetDefault(true);
  Button9 = MakeButton(this, "取消", 318, top + 252, 80, 25, [this] { done(plat::mrCancel); });
  Button9->SetCancel(true);
  // Focus moves only here, when the tab control reports a change; the constructor and C1Click call
  // TabControl1Change directly, which leaves the focus alone.
  TabControl1->OnChange = [this](TObject*) {
    TabControl1Change();
    if (QWidget* shown = TabControl1->TabIndex() == 0 ? static_cast<QWidget*>(TreeView1) : ShownList()) {
      shown->setFocus();
    }
  };
  // The editor is reached through this callable, both for a new indicator (existing is null) and
  // for a change. Button3Click and ModifyLibraryIndex do nothing when it is empty.
  RunEditor = [this](QWidget* editorOwner, const CZkIndex* existing) {
    return RunIndexEditor(editorOwner, library_, instruments_, existing);
  };
  FillViews();
  TabControl1Change();
}

TIndexManagerDlg::~TIndexManagerDlg() {
  if (modified_) {
    modified_ = false;
    (void)library_.SaveAsync();
  }
}

int TIndexManagerDlg::Box(const std::string& text, const char* caption, unsigned flags) {
  return plat::MessageBox(FormHandle(this), text, caption, flags | kTop);
}

// Rebuilds all three views from the library, which drops the old node and item pointers together
// with the user's selection. An indicator appears in the tree and in ListBox1, and also in
// ListBox2 unless it carries the system flag.
void TIndexManagerDlg::FillViews() {
  TreeView1->Clear();
  ListBox1->Clear();
  ListBox2->Clear();
  for (CZkIndexGroup* g = library_.Groups(); g; g = g->Next.get()) {
    TTreeNode* node = TreeView1->AddChild(nullptr, NameOf(*g));
    node->SetData(Data(g));
    for (CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      const std::string text = Caption(*index);
      TreeView1->AddChild(node, text)->SetData(Data(index));
      ListBox1->AddItem(text, Data(index));
      if ((index->Flags & IndexSystemIndex) == 0) ListBox2->AddItem(text, Data(index));
    }
  }
  for (TListBox* list : {ListBox1, ListBox2}) {
    // NoUpdate makes the first row current without selecting it, so CurrentIndex still returns
    // null and no notes are shown until the user picks a row.
    list->List()->setCurrentRow(list->Count() > 0 ? 0 : -1, QItemSelectionModel::NoUpdate);
  }
}

// Null stands for the tree tab; callers deal with that tab before they use the result.
TListBox* TIndexManagerDlg::ShownList() const {
  switch (TabControl1->TabIndex()) {
    case 1: return ListBox1;
    case 2: return ListBox2;
    default: return nullptr;
  }
}

void TIndexManagerDlg::TabControl1Change() {
  const int tab = TabControl1->TabIndex();
  TreeView1->setVisible(tab == 0);
  ListBox1->setVisible(tab == 1);
  ListBox2->setVisible(tab == 2);
  ShowNotes();
}

// In the tree a group node gives null, since only nodes with a parent stand for indicators. In a
// list the current row counts only while it is also selected; other selected rows are not
// considered, so with several selected the notes and the change button follow the current one.
CZkIndex* TIndexManagerDlg::CurrentIndex() const {
  if (TabControl1->TabIndex() == 0) {
    TTreeNode* node = TreeView1->Selected();
    return node && node->Parent() ? static_cast<CZkIndex*>(node->Data()) : nullptr;
  }
  TListBox* list = ShownList();
  const int row = list->List()->currentRow();
  QListWidgetItem* item = row >= 0 ? list->List()->item(row) : nullptr;
  return item && item->isSelected() ? static_cast<CZkIndex*>(list->ItemData(row)) : nullptr;
}

void TIndexManagerDlg::ShowNotes() {
  const CZkIndex* index = CurrentIndex();
  Memo1->SetText(index ? plat::GbkToUtf8(index->NotesOrEmpty()) : "");
}

// Creates the group on first need, so callers can rely on getting one. This may extend the
// library's group list.
CZkIndexGroup& TIndexManagerDlg::OtherGroup() {
  const std::string name = plat::Utf8ToGbk(kOtherGroupName);
  if (CZkIndexGroup* g = library_.FindGroup(name)) return *g;
  auto group = std::make_unique<CZkIndexGroup>();
  plat::CopyToField(group->Name, sizeof group->Name, name);
  // Taken before the pointer is moved away: the move passes on ownership, but the object stays at
  // its address.
  CZkIndexGroup& made = *group;
  library_.AddGroup(std::move(group));
  return made;
}

// Searches by address, not by name, so indicators of the same name in different groups are told
// apart. Null means that the library does not hold the indicator.
CZkIndexGroup* TIndexManagerDlg::GroupOf(const CZkIndex* index) const {
  for (CZkIndexGroup* g = library_.Groups(); g; g = g->Next.get()) {
    for (const CZkIndex* i = g->Indexes.get(); i; i = i->Next.get()) {
      if (i == index) return g;
    }
  }
  return nullptr;
}

void TIndexManagerDlg::C1Click() {
  TabControl1->SetTabIndex(0);
  TabControl1Change();
  TInputTextDlg prompt(this);
  prompt.Prepare("新建指标分组", "请输入指标分组名称:", std::nullopt, 0, 31);
  for (;;) {
    if (plat::ShowModalForm(prompt) != plat::mrOk) return;
    char field[32];
    plat::CopyToField(field, sizeof field, plat::Utf8ToGbk(prompt.Text()));
    // The test uses the field as it will be stored, not the typed text. A duplicate shows the
    // prompt again, and only a free name or Cancel ends the loop.
    if (library_.FindGroup(field)) {
      Box("同名的指标分组已经存在。  ", "错误", plat::MB_ICONWARNING);
      continue;
    }
    auto group = std::make_unique<CZkIndexGroup>();
    std::memcpy(group->Name, field, sizeof field);
    CZkIndexGroup* made = group.get();
    library_.AddGroup(std::move(group));
    // A new group has no indicators, so the two lists stay valid and adding one tree node replaces
    // a full refill.
    TTreeNode* node = TreeView1->AddChild(nullptr, NameOf(*made));
    node->SetData(Data(made));
    TreeView1->SetSelected(node);
    TreeView1->setFocus();
    modified_ = true;
    return;
  }
}

void TIndexManagerDlg::D1Click() {
  TTreeNode* node = TabControl1->TabIndex() == 0 ? TreeView1->Selected() : nullptr;
  if (!node) {
    Box("请先选中要删除的指标组。  ", "提示", plat::MB_ICONINFORMATION);
    return;
  }
  while (node->Parent()) node = node->Parent();
  // The walk to the top node means that a selected indicator stands for its group.
  auto* group = static_cast<CZkIndexGroup*>(node->Data());
  // This group takes in the indicators of deleted groups, so it cannot be deleted itself.
  if (SameIndexName(plat::FieldToString(group->Name, sizeof group->Name), plat::Utf8ToGbk(kOtherGroupName))) {
    Box("分组“其它”不可删除。  ", "错误", plat::MB_ICONERROR);
    return;
  }
  if (Box(FormatIndexText("确定要删除指标组“%s”吗？\r\n\r\n删除后，其中的指标将被移至“其它”组中。", NameOf(*group)), "确认",
          plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) {
    return;
  }
  // An empty group has nothing to move, and skipping this also avoids creating the other group
  // needlessly.
  if (group->Indexes) {
    CZkIndexGroup& other = OtherGroup();
    // Points at the link to fill rather than at a node, so an empty target list needs no special
    // case. The whole chain is then hooked on at the end in one move and keeps its order.
    std::unique_ptr<CZkIndex>* end = &other.Indexes;
    while (*end) end = &(*end)->Next;
    *end = std::move(group->Indexes);
    // The counts are kept by hand beside the chains: 5 indicators joined by 3 make 8, and the
    // emptied group goes to 0.
    other.Count += group->Count;
    group->Count = 0;
  }
  // Unlinked first: destroying a group destroys the groups after it.
  library_.RemoveGroup(group).reset();
  modified_ = true;
  // The tree nodes still point to the destroyed group and must be replaced at once.
  FillViews();
  TreeView1->setFocus();
}

// Stores the editor's result as a new library entry. On the tree tab it goes into the group of the
// selected node, whether that node is the group or one of its indicators; on the other tabs, or
// with nothing selected, into the other group.
void TIndexManagerDlg::Button3Click() {
  if (!RunEditor) return;
  std::unique_ptr<CZkIndex> edited = RunEditor(this, nullptr);
  if (!edited) return;
  auto index = std::make_unique<CZkIndex>();
  index->Assign(*edited);
  CZkIndexGroup* group = nullptr;
  if (TabControl1->TabIndex() == 0) {
    if (TTreeNode* node = TreeView1->Selected()) {
      while (node->Parent()) node = node->Parent();
      group = static_cast<CZkIndexGroup*>(node->Data());
    }
  }
  if (!group) group = &OtherGroup();
  group->Append(std::move(index));
  modified_ = true;
  FillViews();
}

// Asks until the password matches or the user cancels; the input box is emptied before each try.
// The typed text is converted to GBK because the stored password is in that form. remember may be
// null and is written only on success.
bool AskIndexPassword(const CZkIndex& index, const char* prompt, TInputTextDlg& dlg, bool* remember) {
  dlg.PromptLabel->setText(Q(FormatIndexText(prompt, NameOf(index))));
  const std::string password = plat::FieldToString(index.Password, sizeof index.Password);
  for (;;) {
    dlg.Edit->SetText("");
    if (plat::ShowModalForm(dlg) != plat::mrOk) return false;
    if (SameIndexName(plat::Utf8ToGbk(dlg.Text()), password)) {
      if (remember) *remember = dlg.Checked();
      return true;
    }
  }
}

bool TIndexManagerDlg::AskPassword(const CZkIndex& index, const char* prompt, TInputTextDlg& dlg, bool* remember) {
  return AskIndexPassword(index, prompt, dlg, remember);
}

// Runs the steps in a fixed order: refuse the protected names, confirm a system indicator, ask for
// the password, edit, then store. Any refusal or cancel returns false with the indicator
// unchanged. The result is assigned into the existing object, so pointers to it stay valid.
bool ModifyLibraryIndex(QWidget* owner, CZkIndex& index, plat::HWND mainWindow, const IndexEditorRun& run) {
  const plat::HWND boxOwner = owner ? FormHandle(owner) : 0;
  if (IsNamed(index, {"K", "TWR", "BAR", "OX"})) {
    plat::MessageBox(boxOwner, FormatIndexText("指标 %s 不可修改。  ", NameOf(index)), "提示", plat::MB_ICONWARNING | kTop);
    return false;
  }
  if ((index.Flags & IndexSystemIndex) &&
      plat::MessageBox(boxOwner, "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ",
                       "确认", plat::MB_ICONQUESTION | plat::MB_YESNO | kTop) != plat::IDYES) {
    return false;
  }
  if (index.Flags & IndexHasPassword) {
    TInputTextDlg prompt(owner);
    prompt.Prepare("输入密码", "", std::nullopt, 1, 31);
    if (!AskIndexPassword(index, "请输入指标公式的密码:", prompt, nullptr)) return false;
  }
  if (!run) return false;
  std::unique_ptr<CZkIndex> edited = run(owner, &index);
  if (!edited) return false;
  // Must be decided before Assign, after which both sides would be equal and no change would be
  // found.
  const bool computational = IndexChangeIsComputational(index, *edited);
  index.Assign(*edited);
  if (computational) PostIndexChanged(mainWindow, index.Name);
  return true;
}

void TIndexManagerDlg::Button4Click() {
  CZkIndex* index = CurrentIndex();
  if (!index || !ModifyLibraryIndex(this, *index, mainWindow_, RunEditor)) return;
  modified_ = true;
  // The captions show name and description, both of which the edit may have changed.
  FillViews();
}

// Deletes one indicator from its group but leaves the views alone: their pointer to it is dangling
// until the caller runs FillViews.
void TIndexManagerDlg::DeleteIndex(CZkIndex* index) {
  if (IsNamed(*index, {"K", "VOL"})) {
    Box(FormatIndexText("指标 %s 不可删除。  ", NameOf(*index)), "提示", plat::MB_ICONWARNING);
    return;
  }
  CZkIndexGroup* group = GroupOf(index);
  if (!group) return;
  modified_ = true;
  // Sent while the indicator is still linked in and its name can be read.
  SendIndexChanged(mainWindow_, index->Name);
  for (std::unique_ptr<CZkIndex>* link = &group->Indexes; *link; link = &(*link)->Next) {
    if (link->get() == index) {
      // The entry is taken out of its link first, then its successor takes the place. Destroying
      // it with Next still attached would destroy the rest of the group's chain too.
      std::unique_ptr<CZkIndex> gone = std::move(*link);
      *link = std::move(gone->Next);
      --group->Count;
      break;
    }
  }
}

// Gathers the pointers first and deletes afterwards, so the list rows stay in step while they are
// read. The tree offers one indicator, the lists every selected row.
void TIndexManagerDlg::Button5Click() {
  std::vector<CZkIndex*> chosen;
  if (TabControl1->TabIndex() == 0) {
    if (CZkIndex* index = CurrentIndex()) {
      if (Box(FormatIndexText("确实要删除指标 %s 吗？  ", NameOf(*index)), "确认", plat::MB_ICONQUESTION | plat::MB_YESNO) !=
          plat::IDYES) {
        return;
      }
      chosen.push_back(index);
    }
  } else {
    TListBox* list = ShownList();
    for (int i = 0; i < list->Count(); ++i) {
      if (list->List()->item(i)->isSelected()) chosen.push_back(static_cast<CZkIndex*>(list->ItemData(i)));
    }
    // With nothing selected the question is skipped, and the notice below appears instead.
    if (!chosen.empty() && Box("确实要删除选中的指标吗？  ", "确认", plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) {
      return;
    }
  }
  if (chosen.empty()) {
    Box("请先选中要删除的指标。  ", "提示", plat::MB_ICONINFORMATION);
    return;
  }
  // A protected indicator among several is refused with its own message, and the loop goes on with
  // the next. The refill comes once, after the last deletion.
  for (CZkIndex* index : chosen) DeleteIndex(index);
  FillViews();
}

}  // namespace zenterm
