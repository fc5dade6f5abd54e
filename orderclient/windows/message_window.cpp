/*
 * Copies the engine's message and server-answer tables into two grids, one row per record.
 * RefreshData ends in the subclass's FillRows, which returns unless its window is current, then
 * takes the engine's data lock, sorts the record pointers and rebuilds the model from scratch. A
 * double click on a message row reads title and text back from the grid, so it needs no lock on
 * the tables. The layout is saved on closing under the stem given to the constructor.
 */
#include "orderclient/windows/message_window.h"

#include <cctype>

#include <algorithm>
#include <mutex>
#include <utility>

#include "orderclient/share/skin_popup.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/windows/list_filters.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr std::uint32_t kNavy = 0x800000;
constexpr int kPopupMs = 5000;

// A failed request is kept as "$<command code> <server's text>" (the message log keeps it so);
// the trader reads the server's text, the code means nothing to him.
std::string EchoShown(const std::string& text) {
  if (text.empty() || text[0] != '$') return text;
  std::size_t i = 1;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t digits = i;
  while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
  // The code is hexadecimal and may be padded with spaces after the '$'; padding and digits
  // together must make at least five characters, then one space and some text must follow. "$00012
  // Rejected" stops with i at 6 and gives "Rejected", while "$12 x" stops at 3 and is shown
  // unchanged.
  if (i == digits || i - 1 < 5 || i + 1 >= text.size() || text[i] != ' ') return text;
  return text.substr(i + 1);
}

}  // namespace

MessageListForm::MessageListForm(ListEngine& engine, ListHost& host, std::string name, std::string caption,
                                 std::string stem)
    : TFatherForm(engine, host, std::move(name), std::move(caption)),
      grid_(std::make_unique<plat::TreeList>()),
      stem_(std::move(stem)) {}

MessageListForm::~MessageListForm() = default;

void MessageListForm::RefreshData() {
  TFatherForm::RefreshData();
  FillRows();
}

void MessageListForm::FormClose() {
  SaveLayout(*grid_, "dxTreeList", stem_);
  Hide();
  // Must stay the last statement, because the callback may free this window.
  if (OnClosed) OnClosed();
}

TMsgBrow_Form::TMsgBrow_Form(ListEngine& engine, ListHost& host)
    : MessageListForm(engine, host, "MsgBrow_Form", "  消息查询", "Msg") {
  AddColumns(*grid_,
             {{"dxMsgId", "消息编号"}, {"dxMsgTitle", "消息标题"}, {"dxMsgContent", "消息正文"}, {"dxMsgType", "消息类别"},
              {"dxMsgSenderAcc", "发送帐号"}, {"dxMsgSendTime", "发送时间"}, {"dxMsgValidTime", "有效时间"}},
             "dxMsgId");
  grid_->SetColumnWidth(grid_->ColumnByName("dxMsgContent"), 401);
  grid_->SetGridLines(true);
  RestoreLayout(*grid_, "dxTreeList", "Msg");
  host.SetDictColumns(*grid_);
}

void TMsgBrow_Form::FillRows() {
  if (!IsCurrent()) return;
  // The records are raw pointers into the engine's tables, so the lock has to cover the sort and
  // the row building as well as Values().
  std::lock_guard lock(engine_.DataLock());
  std::vector<TMyMsg*> records = engine_.Tables().Messages.Values();
  std::stable_sort(records.begin(), records.end(),
                   [](const TMyMsg* a, const TMyMsg* b) { return plat::Utf8CompareNoCase(a->Key, b->Key) < 0; });
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  m.Clear();
  // A zero MsgType becomes an empty cell instead of a string holding a NUL character.
  for (const TMyMsg* r : records)
    m.AddRow({r->MsgID, r->MsgTitle, r->MsgContent, r->MsgType ? std::string(1, r->MsgType) : std::string(),
              r->MsgSenderAcc, r->MsgSendTime, r->MsgValidTime});
  m.EndUpdate();
}

TfrmSkin* TMsgBrow_Form::dxTreeListDblClick() {
  const int row = grid_->FocusedRow();
  if (row < 0 || row >= grid_->RowCount()) return nullptr;
  return ShowSkinMessage(grid_->Cell(row, grid_->ColumnByName("dxMsgTitle")),
                         grid_->Cell(row, grid_->ColumnByName("dxMsgContent")), 0, kNavy, nullptr, kPopupMs);
}

TReturnMsgHint_Form::TReturnMsgHint_Form(ListEngine& engine, ListHost& host)
    : MessageListForm(engine, host, "ReturnMsgHint_Form", "系统提示", "ReturnMsgHint") {
  AddColumns(*grid_, {{"dxNo", "编号"}, {"dxTime", "反馈时间"}, {"dxEcho", "反馈信息"}}, "dxNo");
  grid_->SetColumnWidth(grid_->ColumnByName("dxEcho"), 477);
  RestoreLayout(*grid_, "dxTreeList", "ReturnMsgHint");
}

void TReturnMsgHint_Form::FillRows() {
  if (!IsCurrent()) return;
  std::lock_guard lock(engine_.DataLock());
  std::vector<TReturnMsgHint*> records = engine_.Tables().ReturnMsgs.Values();
  std::stable_sort(records.begin(), records.end(),
                   [](const TReturnMsgHint* a, const TReturnMsgHint* b) { return KeyAfter(a->Key, b->Key); });
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  m.Clear();
  for (const TReturnMsgHint* r : records) m.AddRow({r->Key, r->Time, EchoShown(r->Text)});
  m.EndUpdate();
}

}  // namespace corvord
