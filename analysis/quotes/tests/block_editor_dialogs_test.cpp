/*
 * Drives the block editor, the block manager and chooser, and the instrument picker by calling
 * their event handlers directly. Two responders stand in for the user: one records the text of
 * each message box and answers with answer_, the other receives a modal form and acts on it before
 * returning a result. The tests start from the fixture's markets and one block table shared
 * through the shell context. A form responder has to be in place before the call that opens the
 * form, and the previous one is put back afterwards so that later tests do not inherit it.
 */
#include "analysis/quotes/block_editor_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <string>
#include <vector>

#include "analysis/controls/tests/list_rows.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/quotes/info_dialogs.h"
#include "analysis/shell/shell_context.h"
#include "analysis/controls/xp_check.h"
#include "analysis/quotes/instrument_picker.h"
#include "platform/modal_form.h"
#include "platform/testing/test_support.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// Holds the block table and the message box hook that the dialogs under test share. shell_ is
// declared first and so exists before SetUp hands it the address of table_.
class BlockDialogs : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    table_.Reload();
    Shell().blockTable = &table_;
    // The responder captures this fixture, so it must be taken out again before the fixture goes;
    // previousBox_ keeps the one to put back.
    previousBox_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes_.push_back(r.text);
      return answer_;
    });
  }
  void TearDown() override {
    plat::SetMessageBoxResponder(std::move(previousBox_));
    // The pointer is cleared because table_ is a member of this fixture and does not outlive it.
    Shell().blockTable = nullptr;
    DataRootFixture::TearDown();
  }
  // The editor on the futures market's instruments (cu0601, al0601, ru0601).
  void OnFutures(TModiBk& editor) {
    editor.ComboBox1->SetItemIndex(1);
    // The handler is called explicitly, so the candidates follow the new market whatever the
    // control raises on its own.
    editor.ComboBox1Change();
  }
  // Enters a code as a user would: the change handler narrows the candidates, and Enter then takes
  // the one that is left.
  void Type(TModiBk& editor, const char* code) {
    editor.Edit2->SetText(code);
    editor.Edit2Change();
    plat::WORD enter = plat::VK_RETURN;
    editor.Edit2KeyDown(enter);
  }
  std::vector<std::string> UserBlockNames() {
    std::vector<std::string> names;
    // Equal first and last kinds narrow the listing to user blocks; the ids it returns are slot
    // numbers.
    for (int id : ListBlocks(table_, kBlockUser, kBlockUser)) names.push_back(table_.Slot(id)->NameUtf8());
    return names;
  }

  // The shell context the test runs in, over the fixture's.
  ShellContext& Shell() { return shell_.Get(); }

  ScopedContext<ShellContext> shell_{Context()};
  TBlockGroup table_{Context().Settings(), Context().Markets()};
  std::vector<std::string> boxes_;
  // The answer given to each message box; a test sets IDNO to turn a question down.
  int answer_ = plat::IDYES;
  plat::MessageBoxResponder previousBox_;
};

TEST_F(BlockDialogs, TypedCodeWithOneMatchIsAddedOnceAndTheFieldCleared) {
  TModiBk editor(nullptr, Shell());
  // -1 opens the editor on a new block, which begins with the default name checked next.
  editor.LoadBlock(-1);
  EXPECT_EQ(editor.Edit1->Text(), "新板块");
  OnFutures(editor);
  EXPECT_EQ(editor.ListBox2->Count(), 3);
  // Upper case finds cu0601, and a successful entry empties the field. The second "cu" is a
  // duplicate and no futures code starts with "0", so the count stays at 1 and the candidate list
  // ends up empty.
  Type(editor, "CU");
  EXPECT_EQ(editor.Edit2->Text(), "");
  Type(editor, "cu");
  Type(editor, "0");   // no single candidate: nothing added
  ASSERT_EQ(editor.Members().Count(), 1);
  EXPECT_EQ(editor.ListBox1->Item(0), "名cu0601");
  EXPECT_EQ(editor.ListBox2->Count(), 0);
  editor.Edit2->SetText("");
  editor.Edit2Change();   // an empty code lists the market again
  // Three candidates are on offer and one is a member already, so the total is 3 and not 4.
  editor.Button1Click();  // 全选 adds the others, the member stays single
  EXPECT_EQ(editor.Members().Count(), 3);
}

// The name and code fields carry their captions before them, and the market box is a choice of
// the markets, not a field to type into.
TEST_F(BlockDialogs, EditorFieldsHaveCaptionsAndTheMarketIsChosen) {
  TModiBk editor(nullptr, Shell());
  const auto captionBefore = [&editor](const char* text, const QWidget* field) {
    for (const QLabel* label : editor.findChildren<QLabel*>()) {
      if (label->text() != QString::fromUtf8(text)) continue;
      // The caption must end left of the field, and the two vertical spans must overlap, each
      // starting before the other ends. The first label with the text decides.
      return label->geometry().right() < field->x() && label->y() < field->y() + field->height() &&
             field->y() < label->y() + label->height();
    }
    return false;
  };
  EXPECT_TRUE(captionBefore("板块名称:", editor.Edit1));
  EXPECT_TRUE(captionBefore("商品代码:", editor.Edit2));
  // An editable combo box holds a line edit as a child, so finding none shows that the box is a
  // pure choice.
  EXPECT_EQ(editor.ComboBox1->findChild<QLineEdit*>(), nullptr) << "nothing to type into";
  EXPECT_EQ(editor.ComboBox1->ItemIndex(), 0);
}

TEST_F(BlockDialogs, ConfirmRefusesNoMembersAndAnotherBlocksName) {
  BlockGroupEntry* other = table_.NewGroup();
  plat::Utf8ToField(other->name, sizeof other->name, "Metals");
  TModiBk editor(nullptr, Shell());
  editor.LoadBlock(-1);
  // With no members the first confirmation is refused. The second has a member and fails on the
  // name, since "METALS" differs from "Metals" in case only. The editor can still be confirmed
  // after both.
  editor.Button5Click();
  OnFutures(editor);
  Type(editor, "al");
  editor.Edit1->SetText("METALS");
  editor.Button5Click();
  EXPECT_FALSE(editor.Accepted());
  EXPECT_EQ(boxes_, (std::vector<std::string>{"请先选择商品。  ", "板块“METALS”已存在，请使用其它的板块名称。  "}));
  editor.Edit1->SetText("Grains");
  editor.Button5Click();
  EXPECT_TRUE(editor.Accepted());
}

TEST_F(BlockDialogs, ManagerCreatesModifiesAndDeletesUserBlocks) {
  // Acts on the editor when the manager opens it. The name becomes "Rubber" only if exactly one
  // member was taken, so the name checked below proves the typed code as well.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([this](QDialog& form) {
    auto* editor = dynamic_cast<TModiBk*>(&form);
    if (!editor) return int{plat::mrCancel};
    OnFutures(*editor);
    Type(*editor, "ru");
    editor->Edit1->SetText(editor->Members().Count() == 1 ? "Rubber" : "Rubber2");
    editor->Button5Click();
    // Button5Click has already accepted the form, so this result does not undo it and the block is
    // created all the same.
    return int{plat::mrCancel};
  });
  // The last argument is 1 for managing and 0 for choosing; the two before it are the kinds to
  // list.
  TEdtBlk manager(nullptr, Shell(), 0, 0, 1);
  EXPECT_TRUE(manager.ListedIds().empty()) << "managing lists user blocks only";
  manager.Button3Click();
  EXPECT_EQ(UserBlockNames(), (std::vector<std::string>{"Rubber"}));
  EXPECT_EQ(manager.ListBox1->Count(), 1);
  const int id = manager.ListedIds()[0];
  EXPECT_EQ(table_.Slot(id)->itemCount, 1);

  // Modifying the same block under its own name in another case is accepted.
  plat::SetModalFormResponder([](QDialog& form) {
    auto* editor = dynamic_cast<TModiBk*>(&form);
    if (!editor) return int{plat::mrCancel};
    editor->Edit1->SetText("RUBBER");
    editor->Button5Click();
    return int{plat::mrCancel};
  });
  manager.Button4Click();
  EXPECT_EQ(UserBlockNames(), (std::vector<std::string>{"RUBBER"}));

  // The question before deleting is answered with no first, which has to leave the block in place.
  answer_ = plat::IDNO;
  manager.Button5Click();
  EXPECT_EQ(UserBlockNames().size(), 1u);
  answer_ = plat::IDYES;
  manager.Button5Click();
  EXPECT_TRUE(UserBlockNames().empty());
  EXPECT_EQ(manager.ListBox1->Count(), 0);
  EXPECT_EQ(manager.ListBox1->ItemIndex(), -1);
  // previous comes from the first call, so this also takes out the second responder, whose own
  // predecessor was discarded.
  plat::SetModalFormResponder(std::move(previous));

  // The deletion reached the user's blocks file.
  TBlockGroup reread{Context().Settings(), Context().Markets()};
  // This second table reads from the same settings, so an empty list shows that the change was
  // written and not only made in memory.
  reread.Reload();
  EXPECT_TRUE(ListBlocks(reread, kBlockUser, kBlockUser).empty());
}

TEST_F(BlockDialogs, ChooserListsAllKindsAndReturnsTheSelectedBlock) {
  BlockGroupEntry* mine = table_.NewGroup();
  TEdtBlk chooser(nullptr, Shell(), kBlockUser, kBlockMarket, 0);
  EXPECT_EQ(chooser.windowTitle().toStdString(), "选择板块");
  EXPECT_TRUE(chooser.Button3->isHidden());
  ASSERT_GT(chooser.ListedIds().size(), 1u);
  EXPECT_EQ(chooser.ListedIds().back(), mine->id);
  // ListedIds runs parallel to the rows, so the last id belongs to the last row, where the new
  // block is expected.
  chooser.ListBox1->SetItemIndex(static_cast<int>(chooser.ListedIds().size()) - 1);
  chooser.ListBox1DblClick();
  EXPECT_TRUE(chooser.Chosen());
  EXPECT_EQ(chooser.ChosenId(), mine->id);
}

TEST_F(BlockDialogs, PickerTakesTheClickedRowOrTheWizardsChoice) {
  QuoteInfoDialogs dialogs(Shell());
  BlockInstrumentPicker& picker = dialogs.Picker();
  const STKPTR wizardChoice(1, 0, 2);
  std::vector<STKPTR> picked;
  // Runs once per pick. While picked is empty it chooses by list rows, market 1 and row 1, which
  // gives STKPTR(1, 0, 1). On the second run the choice comes from outside the form, through
  // PickerChoose.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* dialog = dynamic_cast<TSelStockDlg*>(&form);
    if (!dialog) return int{plat::mrCancel};
    EXPECT_EQ(picker.OpenDialog(), dialog);
    if (picked.empty()) {
      dialog->ListBox2->SetItemIndex(1);   // the futures market
      dialog->ListBox2Click();
      dialog->ListBox1->SetItemIndex(1);
      dialog->ListBox1Click();
      return int{plat::mrOk};
    }
    EXPECT_TRUE(dialogs.PickerChoose(wizardChoice));
    return int{plat::mrCancel};   // already closed by the choice
  });
  for (int i = 0; i < 2; ++i) {
    const std::optional<STKPTR> stock = picker.PickInstrument(nullptr);
    ASSERT_TRUE(stock.has_value()) << i;
    picked.push_back(*stock);
  }
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_EQ(picker.OpenDialog(), nullptr);
  // With no dialog open there is nothing to hand a choice to, so PickerChoose reports false.
  EXPECT_FALSE(dialogs.PickerChoose(wizardChoice));
  EXPECT_TRUE(picked[0] == STKPTR(1, 0, 1));
  EXPECT_TRUE(picked[1] == wizardChoice);
}

// The picker draws the block's instruments itself: their names in four columns of 18-pixel rows
// on white, the picked row in the face colour while the list lacks the focus.
TEST_F(BlockDialogs, PickerListsTheBlocksNamesInFourColumns) {
  BlockInstrumentPicker picker(Shell());
  std::vector<std::string> names;
  // width starts at 0 and shareOfFour at -1, so a list that was never measured cannot pass the
  // width check.
  int width = 0, height = 0, shareOfFour = -1;
  QRgb unpicked = 0, picked = 0;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* dialog = dynamic_cast<TSelStockDlg*>(&form);
    if (!dialog) return int{plat::mrCancel};
    dialog->show();
    TXPListBox& list = *dialog->ListBox1;
    dialog->ListBox2->SetItemIndex(1);   // the futures market
    dialog->ListBox2Click();
    // The focus goes to a button because the face colour is expected on the picked row while the
    // list lacks the focus.
    dialog->Button1->SetFocus();
    list.SetItemIndex(1);
    // The rows need a layout before they have rectangles, so events are pumped for a limited time.
    // On a timeout names stays empty and the comparison below fails.
    if (!plat::testing::PumpUntil([&] { return list.Count() >= 2 && list.ItemRect(1).right > 0; }, 10000)) return int{plat::mrCancel};
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Item(i));
    const plat::RECT first = list.ItemRect(0);
    width = first.right - first.left;
    height = first.bottom - first.top;
    shareOfFour = list.List()->viewport()->width() / 4;
    unpicked = testing::ListRowColour(list, 0);
    picked = testing::ListRowColour(list, 1);
    return int{plat::mrCancel};
  });
  EXPECT_FALSE(picker.PickInstrument(nullptr).has_value());
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_EQ(names, (std::vector<std::string>{"名cu0601", "名al0601", "名ru0601"})) << "the rows are the names";
  EXPECT_EQ(width, shareOfFour);
  EXPECT_EQ(height, 18);
  EXPECT_EQ(unpicked, testing::PictureRgb(plat::RGB(255, 255, 255)));
  EXPECT_EQ(picked, testing::PictureRgb(clBtnFace));
}

// The block dialogs draw their lists' rows themselves, as wide as a share of the list: the
// editor's members in two columns and its candidates in three, the block list in four; rows are
// 16 pixels on white, the selected one in the face colour while the list lacks the focus.
TEST_F(BlockDialogs, BlockListsRunInTheirColumnsOfOwnerDrawnRows) {
  // The measurements of one list, kept so that the checks can run after the forms are done. Width
  // 0 and share -1 differ on purpose of the check: a list whose rows never appeared fails.
  struct Shape {
    const char* list;
    int columns = 0, width = 0, share = -1, height = 0;
    QRgb unselected = 0, selected = 0;
  };
  std::vector<Shape> shapes;
  const auto measure = [&shapes](const char* name, TXPListBox& list, int columns) {
    // Row 0 is selected and row 1 left alone, so one pass gives both colours. The list therefore
    // needs at least two rows.
    list.SetItemIndex(0);
    Shape s{name, columns};
    if (plat::testing::PumpUntil([&] { return list.Count() >= 2 && list.ItemRect(1).right > 0; }, 10000)) {
      const plat::RECT r = list.ItemRect(1);
      s.width = r.right - r.left;
      s.height = r.bottom - r.top;
      s.share = list.List()->viewport()->width() / columns;
      s.selected = testing::ListRowColour(list, 0);
      s.unselected = testing::ListRowColour(list, 1);
    }
    shapes.push_back(s);
  };
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* editor = dynamic_cast<TModiBk*>(&form);
    if (!editor) return int{plat::mrCancel};
    editor->show();
    OnFutures(*editor);
    // Adds the three futures, which gives the members list the rows that measure needs.
    editor->Button1Click();   // 全选 <-
    editor->Button6->SetFocus();
    measure("members", *editor->ListBox1, 2);
    measure("candidates", *editor->ListBox2, 3);
    return int{plat::mrCancel};
  });
  table_.NewGroup();
  TEdtBlk chooser(nullptr, Shell(), kBlockUser, kBlockMarket, 0);
  chooser.show();
  chooser.Button1->SetFocus();
  measure("blocks", *chooser.ListBox1, 4);
  TEdtBlk manager(nullptr, Shell(), kBlockUser, kBlockUser, 1);
  // The responder runs inside this call, so members and candidates are measured after the blocks
  // and before the call returns.
  manager.Button3Click();   // 新建 opens the editor
  plat::SetModalFormResponder(std::move(previous));

  ASSERT_EQ(shapes.size(), 3u);
  for (const Shape& s : shapes) {
    EXPECT_GT(s.share, 0) << s.list;
    EXPECT_EQ(s.width, s.share) << s.list << " in " << s.columns << " columns";
    EXPECT_EQ(s.height, 16) << s.list;
    EXPECT_EQ(s.unselected, testing::PictureRgb(plat::RGB(255, 255, 255))) << s.list;
    EXPECT_EQ(s.selected, testing::PictureRgb(clBtnFace)) << s.list;
  }
}

TEST_F(BlockDialogs, PickerOffersTheChartsOptionsByLayout) {
  // One run of the picker: the layout passed in, the panels it should show, the clicks to make and
  // the options expected back.
  struct Case {
    int layout;
    bool scale, item, type;   // panels shown
    std::function<void(TSelStockDlg&)> choose;
    PickOptions expected;
  } cases[] = {
      {0, false, false, false, [](TSelStockDlg&) {}, {false, 1, 2}},   // no panels: options untouched
      {1, true, false, false, [](TSelStockDlg& d) { d.RadioButton1->SetChecked(true); }, {false, 3, 1}},
      {1, true, false, false, [](TSelStockDlg&) {}, {true, 3, 1}},
      {2, false, true, true,
       [](TSelStockDlg& d) {
         d.RadioButton9->SetChecked(true);
         d.RadioButton4->SetChecked(true);
       },
       {true, 1, 0}},
      {2, false, true, true, [](TSelStockDlg& d) { d.XPRadioButton1->SetChecked(true); }, {true, 3, 2}},
  };
  BlockInstrumentPicker picker(Shell());
  // Each case starts from {false, 1, 2}. Layout 0 hands that back unchanged, while layout 1
  // without a click returns {true, 3, 1}, so there the dialog's own starting choices count.
  for (const Case& c : cases) {
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
      // The reference cast throws if another kind of form opens, so a wrong dialog cannot pass
      // unnoticed.
      auto& dialog = dynamic_cast<TSelStockDlg&>(form);
      // isVisibleTo asks whether the panel would show if the dialog did, so the check works
      // without showing the dialog.
      EXPECT_EQ(dialog.Panel3->isVisibleTo(&dialog), c.scale) << c.layout;
      EXPECT_EQ(dialog.Panel2->isVisibleTo(&dialog), c.item) << c.layout;
      EXPECT_EQ(dialog.Panel1->isVisibleTo(&dialog), c.type) << c.layout;
      if (c.layout == 2) EXPECT_EQ(dialog.Panel1->y(), dialog.Panel2->y() + dialog.Panel2->height() + 5);
      c.choose(dialog);
      return int{plat::mrOk};
    });
    PickOptions options{false, 1, 2};
    // No case clicks a row in the lists, yet an instrument has to come back when the dialog is
    // confirmed.
    EXPECT_TRUE(picker.PickWithOptions(nullptr, c.layout, options).has_value());
    // Put back in each round, because the lambda refers to this round's case and options would
    // otherwise be picked through a stale one.
    plat::SetModalFormResponder(std::move(previous));
    EXPECT_EQ(options.relative, c.expected.relative) << c.layout;
    EXPECT_EQ(options.dataItem, c.expected.dataItem) << c.layout;
    EXPECT_EQ(options.spreadType, c.expected.spreadType) << c.layout;
  }
}

}  // namespace
}  // namespace zenterm
