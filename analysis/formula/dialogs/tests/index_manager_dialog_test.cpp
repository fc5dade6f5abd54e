/*
 * Drives the indicator manager dialog without a user, by calling its click handlers and checking
 * the library behind it. The fixture builds a library of two groups and five indicators for each
 * test, and the dialog changes that same library. Password prompts, file choosers and message
 * boxes are answered by responders and a recorder, so the answers must be in place before the
 * handler runs. Export and import go through real files in the fixture's temporary directory. A
 * separate table test covers which edits count as a change to what charts compute.
 */
#include "analysis/formula/dialogs/index_manager_dialog.h"

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <utility>

#include "analysis/controls/std_lists.h"
#include "analysis/controls/std_tabs.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/des_enc.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/formula/dialogs/index_export_file.h"
#include "analysis/formula/index_library_file.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/formula/dialogs/tests/test_library.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

using plat::testing::Scoped;

// Compiles the formula at once, unlike a helper that stores the text alone, and fails the test if
// that does not work. The formulas given here need no parameters.
std::unique_ptr<CZkIndex> Make(const char* name, const char* formula, std::uint32_t flags = 0, const char* pw = "") {
  auto index = std::make_unique<CZkIndex>();
  EXPECT_TRUE(index->Compile(formula, nullptr, kTheme));
  std::strncpy(index->Name, name, sizeof index->Name - 1);
  std::strncpy(index->Password, pw, sizeof index->Password - 1);
  index->Flags = flags;
  return index;
}

// Group names are held in GBK while the literals here are UTF-8. Lookups with FindGroup have to
// convert in the same way, or a Chinese name is not found.
std::unique_ptr<CZkIndexGroup> Group(const char* utf8) {
  auto g = std::make_unique<CZkIndexGroup>();
  plat::CopyToField(g->Name, sizeof g->Name, plat::Utf8ToGbk(utf8));
  return g;
}

// Walks the chain of Next pointers in stored order. A null group gives an empty list, so a lookup
// that failed shows up as a mismatch and not as a crash.
std::vector<std::string> Names(const CZkIndexGroup* g) {
  std::vector<std::string> out;
  for (const CZkIndex* i = g ? g->Indexes.get() : nullptr; i; i = i->Next.get()) out.push_back(i->Name);
  return out;
}

class IndexManagerDialogTest : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    library = MakeTestLibrary(tmp.path(), Context().Settings());
    // The passwords of MA2 and MA3 differ in case alone. The export test relies on this, since one
    // typed "secret" has to open both.
    auto trend = Group("趋势");
    trend->Append(Make("K", "K:C;", IndexSystemIndex));
    trend->Append(Make("MA2", "M:MA(C,2);", IndexHasPassword, "Secret"));
    trend->Append(Make("MA3", "M:MA(C,3);", IndexHasPassword, "secret"));
    library->AddGroup(std::move(trend));
    auto osc = Group("摆动");
    osc->Append(Make("VOL", "V:VOL;"));
    osc->Append(Make("OWN", "O:O;"));
    library->AddGroup(std::move(osc));
  }
  void TearDown() override {
    (void)library->WaitForSave();
    // The order matters: a save still running uses the library, and the library was made with the
    // directory and settings of the base fixture. So wait first, then release the library, then
    // let the base clean up.
    library.reset();
    SettingsFixture::TearDown();
  }
  std::unique_ptr<TIndexManagerDlg> Open() {
    auto dlg = std::make_unique<TIndexManagerDlg>(nullptr, *library, Context().Markets(), 0);
    return dlg;
  }
  // Selects the tree node of the group, or of the indicator within it.
  static void SelectNode(TIndexManagerDlg& dlg, int group, int child = -1) {
    // Positions count from 0 in tree order, so (0, 1) is MA2 in the first group. A child of -1
    // selects the group node itself.
    TTreeNode* node = dlg.TreeView1->TopItem(group);
    dlg.TreeView1->SetSelected(child < 0 ? node : node->Item(child));
  }
  // Answers the password prompts in order: text and whether the check box stays ticked; an empty
  // queue cancels.
  struct Answer {
    std::string text;
    bool keepChecked = true;
  };
  // The responder keeps references to answers and shown, so both must outlive the returned object;
  // callers declare them first for that reason.
  Scoped<plat::ModalFormResponder> AnswerPrompts(std::deque<Answer>& answers, int& shown) {
    return Scoped<plat::ModalFormResponder>(plat::SetModalFormResponder, [&answers, &shown](QDialog& form) {
      auto* prompt = dynamic_cast<TInputTextDlg*>(&form);
      if (!prompt) return int{plat::mrCancel};
      // Counted before the queue is looked at, so a prompt that ends up cancelled is counted as
      // well.
      ++shown;
      if (answers.empty()) return int{plat::mrCancel};
      prompt->Edit->SetText(answers.front().text);
      // Unticks the box when asked and otherwise leaves it alone, which relies on the prompt
      // opening with the box ticked.
      if (!answers.front().keepChecked) prompt->CheckBox->SetChecked(false);
      answers.pop_front();
      return int{plat::mrOk};
    });
  }
  // The path is captured by value, so the caller's string need not live as long as the responder.
  Scoped<plat::CommonDialogResponder> ChooseFile(const std::string& path) {
    return Scoped<plat::CommonDialogResponder>(plat::SetCommonDialogResponder, [path](plat::CommonDialogRequest& r) {
      r.file->file = path;
      return true;
    });
  }

  std::unique_ptr<CZkIndexManager> library;
  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(IndexManagerDialogTest, TheViewsListGroupsAllIndicatorsAndTheUsersOwn) {
  auto dlg = Open();
  ASSERT_EQ(dlg->TreeView1->TopCount(), 2);
  EXPECT_EQ(dlg->TreeView1->TopItem(0)->Text(), "趋势");
  EXPECT_EQ(dlg->TreeView1->TopItem(0)->Count(), 3);
  EXPECT_EQ(dlg->ListBox1->Count(), 5);
  EXPECT_EQ(dlg->ListBox2->Count(), 4);   // K is a system indicator
}

TEST_F(IndexManagerDialogTest, EveryMenuBarItemShowsAndTheViewsStayBelowTheBar) {
  auto dlg = Open();
  dlg->show();
  // Lets Qt carry out the pending show and layout events; the geometry read below would otherwise
  // not be the final one.
  QApplication::processEvents();
  QMenuBar& bar = *dlg->MainMenu1;
  // Items that do not fit go behind the bar's extension button, which then shows.
  auto* extension = bar.findChild<QToolButton*>();
  EXPECT_TRUE(!extension || extension->isHidden());
  const QList<QAction*> items = bar.actions();
  ASSERT_EQ(items.size(), 2);
  for (QAction* item : items) {
    const QRect at = bar.actionGeometry(item);
    EXPECT_FALSE(at.isEmpty()) << item->text().toStdString();
    EXPECT_TRUE(bar.rect().contains(at)) << item->text().toStdString();
  }
  EXPECT_GE(bar.height(), bar.sizeHint().height());
  for (QWidget* below : {static_cast<QWidget*>(dlg->TabControl1), static_cast<QWidget*>(dlg->Button3)}) {
    EXPECT_GE(below->y(), bar.geometry().bottom()) << below->metaObject()->className();
  }
  // QRect::bottom() is y + height - 1, so a memo flush with the lower edge of a dialog 400 high
  // has its bottom at 399.
  EXPECT_EQ(dlg->Memo1->geometry().bottom(), dlg->height() - 1) << "the notes keep the bottom edge";
}

TEST_F(IndexManagerDialogTest, ADeletedGroupsIndicatorsMoveToOtherWhichIsMadeWhenMissing) {
  auto dlg = Open();
  SelectNode(*dlg, 0);
  boxes.Answer(plat::IDYES);
  dlg->D1Click();
  EXPECT_EQ(boxes.last().text, "确定要删除指标组“趋势”吗？\r\n\r\n删除后，其中的指标将被移至“其它”组中。");
  EXPECT_EQ(library->FindGroup(plat::Utf8ToGbk("趋势")), nullptr);
  const CZkIndexGroup* other = library->FindGroup(plat::Utf8ToGbk("其它"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Names(other), (std::vector<std::string>{"K", "MA2", "MA3"}));
  EXPECT_EQ(other->Count, 3u);
  // Osc now comes first and the new group last, so the positions are VOL, OWN, K, MA2, MA3 from 0
  // to 4, and 5 is past the end.
  EXPECT_EQ(library->IndexAt(4)->Name, std::string("MA3"));
  EXPECT_EQ(library->IndexAt(5), nullptr);
  EXPECT_TRUE(dlg->Modified());

  // "其它" itself stays.
  SelectNode(*dlg, 1);
  // With the first group gone, node 1 is the group that was just made.
  dlg->D1Click();
  EXPECT_EQ(boxes.last().text, "分组“其它”不可删除。  ");
  EXPECT_NE(library->FindGroup(plat::Utf8ToGbk("其它")), nullptr);
}

TEST_F(IndexManagerDialogTest, AProtectedModifyAsksThePasswordUntilItIsTyped) {
  auto dlg = Open();
  int edits = 0;
  // Stands in for the editor window. It returns a changed copy, since the existing indicator is
  // const and the dialog is the one to put the result into the library.
  dlg->RunEditor = [&](QWidget*, const CZkIndex* existing) {
    ++edits;
    auto edited = std::make_unique<CZkIndex>();
    edited->Assign(*existing);
    std::strcpy(edited->Description, "changed");
    return edited;
  };
  SelectNode(*dlg, 0, 1);   // MA2
  // The stored password is "Secret". The first answer fails and brings the prompt up again, the
  // second passes because case is ignored.
  std::deque<Answer> answers{{"wrong"}, {"SECRET"}};
  int shown = 0;
  {
    // The inner braces end this responder before the next one is installed further down.
    auto answer = AnswerPrompts(answers, shown);
    dlg->Button4Click();
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(edits, 1);
  EXPECT_STREQ(library->FindIndex("MA2")->Description, "changed");

  // Cancelling the prompt leaves the indicator unopened.
  std::deque<Answer> none;
  SelectNode(*dlg, 0, 2);
  auto answer = AnswerPrompts(none, shown);
  dlg->Button4Click();
  EXPECT_EQ(edits, 1);

  // K is never modified.
  SelectNode(*dlg, 0, 0);
  // K carries the system flag and is refused with a message, so the count of edits stays at 1.
  dlg->Button4Click();
  EXPECT_EQ(boxes.last().text, "指标 K 不可修改。  ");
  EXPECT_EQ(edits, 1);
}

TEST_F(IndexManagerDialogTest, DeletingKeepsKAndVolAndTheCountsRight) {
  auto dlg = Open();
  dlg->TabControl1->SetTabIndex(1);
  // The handler of the tab change is called by hand here, after the index is set and before the
  // list is used.
  dlg->TabControl1Change();
  for (int i = 0; i < dlg->ListBox1->Count(); ++i) dlg->ListBox1->List()->item(i)->setSelected(true);
  boxes.Answer(plat::IDYES);
  dlg->Button5Click();
  // VOL has no system flag in this library and still survives, so keeping it cannot rest on that
  // flag alone.
  EXPECT_EQ(Names(library->FindGroup(plat::Utf8ToGbk("趋势"))), std::vector<std::string>{"K"});
  EXPECT_EQ(Names(library->FindGroup(plat::Utf8ToGbk("摆动"))), std::vector<std::string>{"VOL"});
  EXPECT_EQ(library->FindGroup(plat::Utf8ToGbk("趋势"))->Count, 1u);
  EXPECT_EQ(dlg->ListBox1->Count(), 2);
}

TEST(IndexChange, OnlyWhatChartsComputeCounts) {
  // Each case gets two fresh copies, one left alone and one changed, so no change carries over
  // into the next case.
  const auto base = [] { return Make("A", "A:C;", IndexChartOverlay); };
  struct Case {
    const char* what;
    std::function<void(CZkIndex&)> change;
    bool computational;
  } cases[] = {
      {"description", [](CZkIndex& i) { std::strcpy(i.Description, "x"); }, false},
      {"password", [](CZkIndex& i) { std::strcpy(i.Password, "x"); }, false},
      {"formula case", [](CZkIndex& i) { (void)i.SetFormulaText("a:c;", 4); }, false},
      {"formula", [](CZkIndex& i) { (void)i.SetFormulaText("A:O;", 4); }, true},
      {"chart kind", [](CZkIndex& i) { i.Flags = IndexChartMain; }, true},
      {"relative overlay", [](CZkIndex& i) { i.Flags |= IndexRelativeOverlay; }, true},
      {"parameter default", [](CZkIndex& i) {
         // The base has no parameters, so this compares an indicator without any to one with a
         // single parameter.
         CZkIndexParam p;
         std::strcpy(p.Name, "N");
         (void)i.AddParam(p);
       }, true},
  };
  for (const Case& c : cases) {
    auto before = base();
    auto after = base();
    c.change(*after);
    EXPECT_EQ(IndexChangeIsComputational(*before, *after), c.computational) << c.what;
  }
}

TEST_F(IndexManagerDialogTest, ExportingTwoProtectedIndicatorsAsksOnceWithTheBoxTickedAndTwiceWithout) {
  const std::string path = tmp.path() + "out.pio";
  for (bool keep : {true, false}) {
    auto dlg = Open();
    SelectNode(*dlg, 0);
    // Two answers are queued in both passes. If the ticked box failed to carry the first password
    // over to MA3, the second prompt would be answered and counted, and shown would be 2 instead
    // of 1.
    std::deque<Answer> answers{{"secret", keep}, {"secret", keep}};
    int shown = 0;
    auto file = ChooseFile(path);
    boxes.Answer(plat::IDYES);   // overwrite, the second time
    {
      auto answer = AnswerPrompts(answers, shown);
      dlg->O1Click();
    }
    EXPECT_EQ(shown, keep ? 1 : 2);
    EXPECT_EQ(boxes.last().text, "共导出 3 个指标。  ");
    // The file has two layers: the library file reader takes off the key, and the image inside is
    // then parsed for its records.
    const IndexFileRead read = ReadIndexLibraryFile(path, ReadIndexExportKey());
    ASSERT_EQ(read.status, IndexFileReadStatus::Ok);
    EXPECT_EQ(ReadIndexExportImage(read.image, kTheme).records.size(), 3u);
  }
}

// The plain image cannot be written (its temporary file is gone before it is put in place).
TEST_F(IndexManagerDialogTest, AnExportWhoseImageCannotBeWrittenSaysSo) {
  const std::string path = tmp.path() + "lost.pio";
  auto dlg = Open();
  SelectNode(*dlg, 0);
  std::deque<Answer> answers{{"secret", true}, {"secret", true}};
  int shown = 0;
  auto file = ChooseFile(path);
  bool first = true;
  // Removes the temporary file just before it is renamed, which makes that write fail. The
  // exchange gives true once, so a later write in the same export would go through untouched.
  plat::testhooks::SetBeforeRenameHook([&](const std::string& temp) {
    if (std::exchange(first, false)) plat::RemoveFile(temp);
  });
  {
    auto answer = AnswerPrompts(answers, shown);
    dlg->O1Click();
  }
  // The hook refers to the local variable first, so it has to be taken out before the test
  // returns.
  plat::testhooks::SetBeforeRenameHook(nullptr);
  EXPECT_EQ(boxes.last().text, "导出指标时出现错误：无法写入文件。  ");
  EXPECT_FALSE(plat::FileExists(path));
}

TEST_F(IndexManagerDialogTest, CancellingTheOnlyPromptExportsNothingAndLeavesTheFileAlone) {
  const std::string path = tmp.path() + "keep.pio";
  ASSERT_TRUE(plat::WriteFileAtomic(path, "old contents"));
  auto dlg = Open();
  SelectNode(*dlg, 0, 1);
  std::deque<Answer> none;
  int shown = 0;
  auto file = ChooseFile(path);
  // The overwrite is agreed to, and still the old contents must stay. The target may therefore not
  // be touched until there is something to write.
  boxes.Answer(plat::IDYES);
  auto answer = AnswerPrompts(none, shown);
  dlg->O1Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(boxes.last().text, "没有导出任何指标。  ");
  EXPECT_EQ(plat::ReadFileBytes(path, 100), std::optional<std::string>("old contents"));
}

// A file of another key, a plain file, and a file cut short are refused as wrongly made.
TEST_F(IndexManagerDialogTest, ImportRefusesWhatItCannotReadWhole) {
  IndexExportImage image;
  // The initialiser fills the rest of the array with zeros, so no separate clearing is needed.
  char g[32] = "New";
  image.AddGroup(g);
  image.AddIndex(*Make("FOREIGN", "F:C;", IndexSystemIndex));
  const std::string good = image.Bytes();
  const std::string other = tmp.path() + "other.pio", plain = tmp.path() + "plain.pio", cut = tmp.path() + "cut.pio";
  ASSERT_EQ(WriteIndexLibraryFile(other, good, "Another-Key-1234"), IndexFileWriteStatus::Ok);
  ASSERT_TRUE(plat::WriteFileAtomic(plain, good));
  // This file is written properly with the right key, and it is the image inside that lacks its
  // last 3 bytes. The error has to come from reading the records.
  ASSERT_EQ(WriteIndexLibraryFile(cut, good.substr(0, good.size() - 3), ReadIndexExportKey()), IndexFileWriteStatus::Ok);
  for (const std::string& path : {other, plain, cut}) {
    auto dlg = Open();
    auto file = ChooseFile(path);
    dlg->I1Click();
    EXPECT_EQ(boxes.last().text, "导入时出现错误，可能是文件格式不正确。  ") << path;
    EXPECT_EQ(library->FindIndex("FOREIGN"), nullptr);
  }
}

TEST_F(IndexManagerDialogTest, ImportMakesForeignRecordsTheUsersAndGuardsWhatItReplaces) {
  IndexExportImage image;
  char g[32] = "New";
  image.AddGroup(g);
  image.AddIndex(*Make("FOREIGN", "F:C;", IndexSystemIndex));
  image.AddIndex(*Make("MA2", "M:MA(C,9);"));
  const std::string path = tmp.path() + "in.pio";
  ASSERT_EQ(WriteIndexLibraryFile(path, image.Bytes(), ReadIndexExportKey()), IndexFileWriteStatus::Ok);
  auto dlg = Open();
  auto file = ChooseFile(path);
  // Replacing MA2 takes two consents: this answer to the question, and then its password in the
  // prompt.
  boxes.Answer(plat::IDYES);   // replace MA2
  std::deque<Answer> answers{{"secret"}};
  int shown = 0;
  auto answer = AnswerPrompts(answers, shown);
  dlg->I1Click();
  EXPECT_EQ(boxes.last().text, "共导入 2 个指标。  ");
  EXPECT_EQ(boxes.last().caption, "导入完毕");
  EXPECT_EQ(shown, 1);   // MA2 is protected
  const CZkIndex* foreign = library->FindIndex("FOREIGN");
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(foreign->Flags & IndexSystemIndex, 0u);
  // MA2 came in the same group of the file but is not listed here, because an indicator that
  // already exists is replaced where it stands.
  EXPECT_EQ(Names(library->FindGroup("New")), std::vector<std::string>{"FOREIGN"});
  EXPECT_STREQ(library->FindIndex("MA2")->FormulaText, "M:MA(C,9);");
  // Position 1 is where MA2 stood before, between K and MA3, so the replacement keeps its place in
  // the order too.
  EXPECT_EQ(Names(library->FindGroup(plat::Utf8ToGbk("趋势")))[1], "MA2");   // replaced in its own group
  EXPECT_TRUE(dlg->Modified());
}

}  // namespace
}  // namespace zenterm
