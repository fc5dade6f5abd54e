/*
 * Builds the indicator editor in code and moves data between its controls and the private copy
 * index_. SetIndex fills the controls from an indicator; CheckAndTest reads the parameter grid
 * back into index_ and compiles the formula. Button1Click runs that same test before it stores the
 * name, texts, password and flags and closes with mrOk, so an indicator that fails to compile does
 * not leave the dialog. RunIndexEditor wraps the modal run and hands the caller its own copy.
 * Controls show UTF-8 while index_ holds GBK, so text is converted on each crossing.
 */
#include "analysis/formula/dialogs/formula_editor.h"

#include <QLabel>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/std_edits.h"
#include "analysis/controls/std_tabs.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/formula/dialogs/function_picker.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/info_menus.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/shell_open.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kHelpPath[] = "/helponline/help_2-7.htm";
constexpr int kGridCols = 5;

// The GBK bytes of a UTF-8 text, cut to a fixed field of size bytes with its NUL.
void ToField(char* field, std::size_t size, const std::string& utf8) {
  plat::CopyToField(field, size, plat::Utf8ToGbk(utf8));
}

}  // namespace

// Only references to library and instruments are kept, so both must outlive the dialog. The
// controls are made first because the handlers and the two calls that set the initial state use
// them.
TIndexEditorDlg::TIndexEditorDlg(QWidget* owner, const CZkIndexManager& library, const MarketRegistry& instruments)
    : QDialog(owner), library_(library), instruments_(instruments) {
  setWindowTitle(Q("指标编辑器"));
  setFixedSize(650, 459);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

  MakeNameRow();
  MakeParameterGrid();
  MakeFormulaPages();
  MakeButtons();
  // Matches the state MakeNameRow leaves: CheckBox2 is hidden, as RadioButton1Click does for every
  // tag but 1.
  RadioButton1->SetChecked(true);
  TXPRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3};
  // The tag is captured by value, since the loop variable is gone when a click arrives. Tags 0, 1
  // and 2 follow the order of the radio buttons.
  for (int tag = 0; tag < 3; ++tag) radios[tag]->OnClick = [this, tag](TObject*) { RadioButton1Click(tag); };
  CheckBox1->OnClick = [this](TObject*) { CheckBox1Click(); };
  // Run once by hand so that the password box starts disabled, in step with the unticked check
  // box.
  CheckBox1Click();
  // Set as a replaceable member, so the picker can be swapped without touching Button4Click. An
  // empty result means the user cancelled.
  PickFunction = [](QWidget* owner) -> std::optional<PickedFunction> {
    const std::optional<BuiltinFunctionRecord> chosen = PickIndexFunction(owner);
    if (!chosen) return std::nullopt;
    return PickedFunction{plat::FieldToString(chosen->Name, sizeof chosen->Name), chosen->MaxArgs};
  };
  // RichEdit1 and Memo1 share one rectangle; this hides the one whose tab is not selected.
  TabControl1Change();
}

// The name, password, description and kind of the indicator, and the line for its errors.
void TIndexEditorDlg::MakeNameRow() {
  MakeLabel(this, "名称:", 8, 10, 34, 14);
  Edit1 = MakeEdit(this, 44, 6, 120, 20, 15);
  CheckBox1 = MakeCheckBox(this, "密码:", 178, 8, 52, 17);
  // The caption and its focus frame whole with this system's font; the edit gives the room.
  const int passwordBox = std::max(52, MarkCaptionWidth(*CheckBox1));
  CheckBox1->SetBounds(178, 8, passwordBox, 17);
  // Left edge and width change by opposite amounts, so the right edge stays at 352, level with the
  // description box. With a 52 pixel check box the edit starts at 232 and is 120 wide.
  Edit3 = MakeEdit(this, 180 + passwordBox, 6, 172 - passwordBox, 20, 31, true);
  MakeLabel(this, "描述:", 8, 36, 34, 14);
  Edit2 = MakeEdit(this, 44, 32, 308, 20, 511);
  RadioButton1 = MakeRadioButton(this, "副图", 366, 8, 52, 17);
  RadioButton2 = MakeRadioButton(this, "主图叠加", 420, 8, 76, 17);
  RadioButton3 = MakeRadioButton(this, "主图", 500, 8, 52, 17);
  CheckBox2 = MakeCheckBox(this, "以相对坐标叠加", 420, 34, 120, 17);
  CheckBox2->setVisible(false);
  StaticText1 = new QLabel(this);
  StaticText1->setGeometry(342, 56, 301, 31);
  StaticText1->setWordWrap(true);
  StaticText1->setStyleSheet("color: red;");
}

void TIndexEditorDlg::MakeParameterGrid() {
  StringGrid1 = new TStringGrid(this);
  StringGrid1->SetColCount(kGridCols);
  // One row more than the parameters, for the headers. Parameter r therefore sits in grid row r,
  // while its array index is r - 1.
  StringGrid1->SetRowCount(kEditorParamRows + 1);
  StringGrid1->SetFixedCols(1);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetDefaultRowHeight(18);
  // With the editor always showing, the last cell typed in may still be open when a button is
  // pressed; CheckAndTest closes it before reading.
  StringGrid1->SetOptions(StringGrid1->Options() | goEditing | goAlwaysShowEditor);
  StringGrid1->SetBounds(8, 60, 252, 350);
  const char* headers[kGridCols] = {" 参数", " 名称", " 最小值", " 最大值", " 缺省值"};
  const int widths[kGridCols] = {35, 48, 48, 48, 48};
  for (int c = 0; c < kGridCols; ++c) {
    StringGrid1->SetCells(c, 0, headers[c]);
    StringGrid1->SetColWidths(c, widths[c]);
  }
  for (int r = 1; r <= kEditorParamRows; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d", r);
    StringGrid1->SetCells(0, r, number);
  }
}

// The formula and its usage text on two pages, with the formula's edit menu.
void TIndexEditorDlg::MakeFormulaPages() {
  TabControl1 = new TTabControl(this);
  TabControl1->SetTabs({"指标公式", "用法说明"});
  TabControl1->SetBounds(268, 92, 374, 318);
  TabControl1->OnChange = [this](TObject*) { TabControl1Change(); };
  RichEdit1 = new TRichEdit(this);
  RichEdit1->SetBounds(274, 118, 362, 286);
  // Pasted text loses its formatting, so the box holds nothing but the plain formula that gets
  // compiled.
  RichEdit1->Editor()->setAcceptRichText(false);
  RichEdit1->Editor()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->Font().SetName("Fixedsys");
  RichEdit1->Font().SetHeight(-16);
  RichEdit1->Font().SetCharset(134);   // GB2312
  Memo1 = new TMemo(this);
  Memo1->SetBounds(274, 118, 362, 286);

  PopupMenu1 = new QMenu(this);
  N4 = PopupMenu1->addAction(Q("撤销(&U)"), [this] { RichEdit1->Editor()->undo(); });
  PopupMenu1->addSeparator();
  N1 = PopupMenu1->addAction(Q("剪切(&T)"), [this] { RichEdit1->Editor()->cut(); });
  N3 = PopupMenu1->addAction(Q("复制(&C)"), [this] { RichEdit1->Editor()->copy(); });
  N5 = PopupMenu1->addAction(Q("粘贴(&P)"), [this] { RichEdit1->Editor()->paste(); });
  N6 = PopupMenu1->addAction(Q("删除(&D)"), [this] { RichEdit1->Editor()->textCursor().removeSelectedText(); });
  PopupMenu1->addSeparator();
  N8 = PopupMenu1->addAction(Q("全选(&A)"), [this] { RichEdit1->Editor()->selectAll(); });
  // The items are enabled afresh at each opening, because selection, undo state and clipboard
  // change between openings.
  QObject::connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  // This policy makes Qt emit customContextMenuRequested instead of showing the text box's
  // standard menu. The position arrives in widget coordinates, hence mapToGlobal.
  RichEdit1->Editor()->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(RichEdit1->Editor(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(RichEdit1->Editor()->mapToGlobal(at)); });
}

void TIndexEditorDlg::MakeButtons() {
  Button3 = MakeButton(this, "测试(&T)", 8, 424, 80, 25, [this] { Button3Click(); });
  Button4 = MakeButton(this, "插入函数(&F)", 94, 424, 90, 25, [this] { Button4Click(); });
  Button5 = MakeButton(this, "插入颜色(&C)", 190, 424, 90, 25, [this] { Button5Click(); });
  Button6 = MakeButton(this, "帮助(&H)", 286, 424, 80, 25, [this] { Button6Click(); });
  Button1 = MakeButton(this, "确定", 476, 424, 80, 25, [this] { Button1Click(); });
  Button1->SetDefault(true);
  // Closes without touching index_; RunIndexEditor answers any result but mrOk with null.
  Button2 = MakeButton(this, "取消", 562, 424, 80, 25, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);
}

int TIndexEditorDlg::Box(const std::string& text, const char* caption, unsigned flags) {
  return plat::MessageBox(FormHandle(this), text, caption, flags | plat::MB_TOPMOST);
}

// Works on a copy made by Assign, so the caller's indicator stays unchanged whatever happens in
// the dialog.
void TIndexEditorDlg::SetIndex(const CZkIndex& index) {
  index_.Assign(index);
  Edit1->SetText(NameOf(index_));
  Edit3->SetText(plat::GbkToUtf8(plat::FieldToString(index_.Password, sizeof index_.Password)));
  Edit2->SetText(plat::GbkToUtf8(plat::FieldToString(index_.Description, sizeof index_.Description)));
  // The disabled name box also serves as the mark of an existing indicator: Button1Click skips the
  // name checks for it, as the library would otherwise find the indicator's own name taken.
  Edit1->SetEnabled(false);
  Edit1->SetColor(clBtnFace);
  CheckBox1->SetChecked((index_.Flags & IndexHasPassword) != 0);
  CheckBox1Click();
  // Each case calls RadioButton1Click itself so that CheckBox2 is shown or hidden to match the
  // kind. In the overlay case the relative flag is loaded after that call.
  switch (index_.ChartKind()) {
    case IndexChartSub:
      RadioButton1->SetChecked(true);
      RadioButton1Click(0);
      break;
    case IndexChartMain:
      RadioButton3->SetChecked(true);
      RadioButton1Click(2);
      break;
    default:
      RadioButton2->SetChecked(true);
      RadioButton1Click(1);
      CheckBox2->SetChecked((index_.Flags & IndexRelativeOverlay) != 0);
      break;
  }
  FillParamGrid();
  RichEdit1->SetText(plat::GbkToUtf8(index_.FormulaOrEmpty()));
  Memo1->SetText(plat::GbkToUtf8(index_.NotesOrEmpty()));
}

// Writes every parameter row, blanking those past ParamCount so that nothing from an earlier fill
// remains. CheckAndTest calls it after a successful read, so the user sees the values as they were
// understood: blank rows between parameters close up, and a minimum of "abc" becomes 0.
void TIndexEditorDlg::FillParamGrid() {
  for (int r = 1; r <= kEditorParamRows; ++r) {
    if (static_cast<std::uint32_t>(r) <= index_.ParamCount) {
      const CZkIndexParam& p = index_.Params[r - 1];
      StringGrid1->SetCells(1, r, plat::GbkToUtf8(plat::FieldToString(p.Name, sizeof p.Name)));
      StringGrid1->SetCells(2, r, FormatParamNumber(p.MinValue));
      StringGrid1->SetCells(3, r, FormatParamNumber(p.MaxValue));
      StringGrid1->SetCells(4, r, FormatParamNumber(p.DefaultValue));
    } else {
      for (int c = 1; c < kGridCols; ++c) StringGrid1->SetCells(c, r, "");
    }
  }
}

// Goes from grid to index_, then from formula text to compiler, and stops at the first failure
// with its message in StaticText1. Both the test button and OK come through here. It changes
// index_ even when it fails, which is harmless to the library because index_ is the dialog's own
// copy.
bool TIndexEditorDlg::CheckAndTest() {
  // A cell still being edited counts with what it shows.
  if (StringGrid1->EditorMode()) StringGrid1->SetEditorMode(false);
  EditorParamRow rows[kEditorParamRows];
  for (int r = 0; r < kEditorParamRows; ++r) {
    rows[r] = {StringGrid1->Cells(1, r + 1), StringGrid1->Cells(2, r + 1), StringGrid1->Cells(3, r + 1),
               StringGrid1->Cells(4, r + 1)};
  }
  // An empty string means success. On failure index_ holds just the rows before the bad one; the
  // next attempt starts again from zero parameters.
  const std::string failure = ReadParamRows(rows, index_);
  if (!failure.empty()) {
    StaticText1->setText(Q(failure));
    return false;
  }
  FillParamGrid();
  // Drops the selection left by an earlier failed test, so a formula that now passes is not still
  // marked. The same cursor object marks the new error below.
  QTextCursor cursor = RichEdit1->Editor()->textCursor();
  cursor.setPosition(0);
  RichEdit1->Editor()->setTextCursor(cursor);
  const std::string text = RichEdit1->Text();
  if (text.empty()) {
    StaticText1->setText(Q("指标公式不能为空。"));
    RichEdit1->SetFocus();
    return false;
  }
  StaticText1->setText("");
  // Kept in a variable because the error position counts bytes of exactly this text, and the
  // conversion to characters below needs it again.
  const std::string gbk = plat::Utf8ToGbk(text);
  // A failed compile empties the copy's definition; the flags the OK button keeps must survive it.
  const std::uint32_t flags = index_.Flags;
  const bool passed = index_.Compile(gbk.c_str(), &instruments_, library_.Theme());
  RichEdit1->SetFocus();
  if (passed) {
    StaticText1->setText(Q("测试通过。"));
    return true;
  }
  index_.Flags = flags;
  char message[64] = {};
  std::int32_t pos = 0;
  std::uint32_t len = 0;
  index_.GetError(message, sizeof message, &pos, &len);
  StaticText1->setText(Q(plat::GbkToUtf8(message)));
  // The compiler reports GBK bytes but QTextCursor counts characters, so using pos and len
  // directly would mark the wrong place after any Chinese text or line break.
  const CharSpan span = GbkSpanToChars(gbk, pos, len);
  cursor.setPosition(span.start);
  // KeepAnchor leaves the anchor at span.start, which turns the move into a selection of the
  // faulty span.
  cursor.setPosition(span.end, QTextCursor::KeepAnchor);
  RichEdit1->Editor()->setTextCursor(cursor);
  return false;
}

// Validates first and stores afterwards: a refused name or a failed test returns with the dialog
// still open and the user's entries in place.
void TIndexEditorDlg::Button1Click() {
  if (Edit1->Enabled()) {
    // Checked as it will be stored: a longer name cut to the field would duplicate one.
    const std::string name = plat::GbkTruncate(plat::Utf8ToGbk(Edit1->Text()), sizeof index_.Name - 1);
    const char* refusal = nullptr;
    if (name.empty()) {
      refusal = "请指定指标的名称。  ";
    } else if (library_.FindIndex(name)) {
      refusal = "指标名称已被占用，请使用其它名称。  ";
    }
    if (refusal) {
      Box(refusal, "错误", plat::MB_ICONWARNING);
      Edit1->SetFocus();
      return;
    }
  }
  if (!CheckAndTest()) return;
  ToField(index_.Name, sizeof index_.Name, Edit1->Text());
  ToField(index_.Description, sizeof index_.Description, Edit2->Text());
  // Cleared in full first, so unticking the box removes the old password along with its flag.
  std::memset(index_.Password, 0, sizeof index_.Password);
  if (CheckBox1->Checked()) ToField(index_.Password, sizeof index_.Password, Edit3->Text());
  // Only the password and chart kind bits are rebuilt from the controls; the other bits of index_
  // pass through.
  std::uint32_t flags = index_.Flags & ~(IndexHasPassword | IndexChartKindMask);
  if (CheckBox1->Checked()) flags |= IndexHasPassword;
  std::uint32_t kind = IndexChartSub;
  if (RadioButton2->Checked()) kind = IndexChartOverlay;
  if (RadioButton3->Checked()) kind = IndexChartMain;
  flags |= kind;
  // The relative bit is written only for the overlay kind, the one for which its check box is
  // shown.
  if (kind == IndexChartOverlay) {
    flags = (flags & ~IndexRelativeOverlay) | (CheckBox2->Checked() ? std::uint32_t{IndexRelativeOverlay} : 0u);
  }
  index_.Flags = flags;
  const std::string notes = plat::Utf8ToGbk(Memo1->Text());
  (void)StoreIndexText(index_.NotesText, notes.data(), notes.size());
  done(plat::mrOk);
}

void TIndexEditorDlg::Button3Click() { (void)CheckAndTest(); }

// Text replaces the selection if there is one. For MAX the text is "MAX(,)" with caretBack 2,
// which leaves the caret just after the opening bracket; 0 leaves it behind the text.
void TIndexEditorDlg::InsertAtCaret(const std::string& text, int caretBack) {
  RichEdit1->SetFocus();
  QTextEdit* edit = RichEdit1->Editor();
  QTextCursor cursor = edit->textCursor();
  // One edit block, so that one undo takes the whole insertion back.
  cursor.beginEditBlock();
  cursor.insertText(Q(text));
  cursor.endEditBlock();
  cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, caretBack);
  edit->setTextCursor(cursor);
}

void TIndexEditorDlg::Button4Click() {
  // Calling an empty std::function would throw, so a cleared picker makes the button do nothing.
  if (!PickFunction) return;
  const std::optional<PickedFunction> picked = PickFunction(this);
  if (!picked) return;
  const FunctionInsertion insertion = BuildFunctionInsertion(picked->name, picked->maxArgs);
  InsertAtCaret(insertion.text, insertion.caretBack);
}

void TIndexEditorDlg::Button5Click() {
  // Colours go into the formula only, so the button does nothing while the notes page hides the
  // formula box.
  if (!RichEdit1->isVisibleTo(this)) return;
  plat::CHOOSECOLOR cc;
  cc.hwndOwner = FormHandle(this);
  if (!plat::ChooseColor(cc)) {
    RichEdit1->SetFocus();
    return;
  }
  InsertAtCaret(ColorInsertion(cc.rgbResult), 0);
}

void TIndexEditorDlg::Button6Click() {
  if (!plat::OpenUrl(ReadHelpAddresses().webServer + kHelpPath)) {
    Box("无法启动浏览器。  ", "错误", plat::MB_ICONERROR);
  }
}

// Unticking leaves the typed password in the disabled box, so ticking again brings it back;
// Button1Click stores it only while the box is ticked.
void TIndexEditorDlg::CheckBox1Click() {
  const bool on = CheckBox1->Checked();
  Edit3->SetEnabled(on);
  Edit3->SetColor(on ? clWindow : clBtnFace);
}

void TIndexEditorDlg::TabControl1Change() {
  const bool formula = TabControl1->TabIndex() == 0;
  RichEdit1->setVisible(formula);
  Memo1->setVisible(!formula);
}

// Relative coordinates apply to the overlay kind (tag 1) alone. Leaving that kind clears the check
// box as well as hiding it, so coming back starts unticked.
void TIndexEditorDlg::RadioButton1Click(int tag) {
  if (tag == 1) {
    CheckBox2->setVisible(true);
    return;
  }
  CheckBox2->SetChecked(false);
  CheckBox2->setVisible(false);
}

void TIndexEditorDlg::PopupMenu1Popup() {
  QTextEdit* edit = RichEdit1->Editor();
  const QTextCursor cursor = edit->textCursor();
  const bool selected = cursor.hasSelection();
  // Qt counts the closing paragraph separator as a character, so an empty document reports 1 and
  // gives length 0 here.
  const int length = static_cast<int>(edit->document()->characterCount()) - 1;
  N4->setEnabled(edit->document()->isUndoAvailable());
  N1->setEnabled(selected);
  N3->setEnabled(selected);
  N6->setEnabled(selected);
  N5->setEnabled(!plat::GetClipboardText().empty());
  // Select all is offered only when there is text and the selection does not already cover it.
  N8->setEnabled(length > 0 && !(cursor.selectionStart() == 0 && cursor.selectionEnd() == length));
}

// The caller owns the result. It is copied out of the dialog because editor, and index_ with it,
// ends with this function.
std::unique_ptr<CZkIndex> RunIndexEditor(QWidget* owner, const CZkIndexManager& library, const MarketRegistry& instruments,
                                         const CZkIndex* existing) {
  TIndexEditorDlg editor(owner, library, instruments);
  if (existing) editor.SetIndex(*existing);
  if (plat::ShowModalForm(editor) != plat::mrOk) return nullptr;
  auto edited = std::make_unique<CZkIndex>();
  edited->Assign(editor.Index());
  return edited;
}

}  // namespace zenterm
