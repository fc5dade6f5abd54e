/*
 * Runs the settings page for default stop values per contract and looks up the values in force for
 * one code. The page has a viewing and an editing mode, both set through SetMode, and two buttons
 * whose captions tell the click handlers which mode they are in. Adding, deleting and querying
 * build a request body and send it, while the editors are filled from the selected list row by
 * ShowStopDefaults.
 */
#include "onlinetrade/entrust/stop_defaults.h"

#include <cctype>

#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string UpperTrimmed(std::string_view text) {
  std::string s = TrimText(text);
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

int FindCode(const ListRows& list, std::string_view code) {
  for (std::size_t i = 0; i < list.Lines.size(); ++i)
    if (GetField(list.Lines[i], 0) == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::optional<StopDefault> ActiveStopDefault(const ListRows& defaults, std::string_view codeGbk) {
  const std::string code = UpperTrimmed(codeGbk);
  for (const std::string& row : defaults.Lines) {
    if (UpperTrimmed(GetField(row, 0)) != code) continue;
    // The first row with the code settles the answer: if it is not marked "1", the result is empty
    // even when a later row for the same code is active.
    if (GetField(row, 1) != "1") return std::nullopt;
    return StopDefault{GetField(row, 2), GetField(row, 3), GetField(row, 4)};
  }
  return std::nullopt;
}

std::string StopDefaultQueryBody(const TROperator& op) { return RequestPrefix(op) + "\r\n"; }

StopDefaults::StopDefaults(AnswerContext& context) : c_(context) {
  ComboItems& active = c_.model.stopDefaults.codes;
  // The two choices are put in only when the model has none yet. Their first words, "1" and "2",
  // are the codes that are sent and compared with the rows.
  if (active.Items.empty()) active.Items = {plat::Utf8ToGbk("1 启用"), plat::Utf8ToGbk("2 不启用")};
  active.ItemIndex = 0;
  SetMode(false, false);
}

bool StopDefaults::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void StopDefaults::SetMode(bool editing, bool codeOpen) {
  SessionModel& m = c_.model;
  m.stopDefaults.editable = editing;
  m.dialogs.stopDefaultsCode.Enabled = codeOpen;
  // The captions also hold the state: the click handlers compare them with "确认" and "取消". A new
  // wording has to be changed in those comparisons as well.
  m.stopDefaults.addCaption = editing ? "确认" : "增加";
  m.stopDefaults.modifyCaption = editing ? "取消" : "修改";
}

void StopDefaults::ResetEditors() {
  SessionModel& m = c_.model;
  m.dialogs.stopDefaultsCode.Text.clear();
  m.stopDefaults.amount = m.stopDefaults.lossTicks = m.stopDefaults.profitTicks = 1;
  // An empty list gets -1, so that no selection points at a missing item.
  m.stopDefaults.codes.ItemIndex = m.stopDefaults.codes.Items.empty() ? -1 : 0;
}

void StopDefaults::btnStopEntrustConfigAddClick() {
  SessionModel& m = c_.model;
  // The first click only opens empty editors with the code field enabled. The second click, now
  // under the caption "确认", goes on to the checks and the request.
  if (m.stopDefaults.addCaption != "确认") {
    SetMode(true, true);
    ResetEditors();
    m.Focused = m.dialogs.stopDefaultsCode;
    return;
  }
  // The duplicate test is passed over when CodeEnabled() is false, so a record being modified can
  // be sent under the code it already has.
  if (CodeEnabled() && FindCode(List(), m.dialogs.stopDefaultsCode.Text) >= 0) {
    c_.host.CenteredMessageBox("该代码设置已经存在！", BoxType::Information, kButtonsOk);
    return;
  }
  const ComboItems& active = m.stopDefaults.codes;
  // Without a valid selection the code is sent empty. In the request below, counted from 0, the
  // amount is field 2, the loss ticks field 4 and the profit ticks field 8, whereas the list rows
  // hold them in fields 2, 3 and 4.
  const std::string activeCode =
      active.ItemIndex >= 0 && active.ItemIndex < static_cast<int>(active.Items.size())
          ? FirstWord(active.Items[active.ItemIndex])
          : "";
  // The fixed fields are the back end's (price kinds and differences this page has no editor for).
  Send(5435, RequestPrefix(c_.op) +
                 FieldsRow({m.dialogs.stopDefaultsCode.Text, activeCode,
                            std::to_string(m.stopDefaults.amount), "1",
                            std::to_string(m.stopDefaults.lossTicks), "1", "0", "0",
                            std::to_string(m.stopDefaults.profitTicks), "1", "0"}) +
                 "\r\n");
}

void StopDefaults::btnStopEntrustConfigModiClick() {
  SessionModel& m = c_.model;
  if (m.stopDefaults.modifyCaption != "取消") {
    // Modifying keeps the code field closed, so the record's key cannot be changed while its
    // values are.
    SetMode(true, false);
    m.Focused = m.stopDefaults.codes;
    return;
  }
  SetMode(false, false);
  // The reset comes before the reload because ShowStopDefaults writes nothing when the list is
  // empty; the editors then stay at their starting values.
  ResetEditors();
  ShowStopDefaults();
}

void StopDefaults::btnStopEntrustConfigDeleClick() {
  const ListRows& list = List();
  SessionHost& host = c_.host;
  if (list.Lines.empty()) {
    host.CenteredMessageBox("没有记录！", BoxType::Information, kButtonsOk);
    return;
  }
  // The index is checked before the question is asked, since it is used to read the code from the
  // row afterwards.
  if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())) {
    host.CenteredMessageBox("没有选择记录！", BoxType::Information, kButtonsOk);
    return;
  }
  if (host.CenteredMessageBox("是否真的要删除？", BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  Send(5436, RequestPrefix(c_.op) + FieldsRow({GetField(list.Lines[list.ItemIndex], 0)}) + "\r\n");
}

void StopDefaults::ShowStopDefaults() {
  SessionModel& m = c_.model;
  ListRows& list = List();
  // A selection out of range moves to the first row if there is one. With an empty list the next
  // test returns and the editors stay untouched.
  if (!list.Lines.empty() && (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())))
    list.ItemIndex = 0;
  if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())) return;
  const std::string& row = list.Lines[list.ItemIndex];
  m.dialogs.stopDefaultsCode.Text = GetField(row, 0);
  ComboItems& active = m.stopDefaults.codes;
  for (std::size_t i = 0; i < active.Items.size(); ++i)
    if (FirstWord(active.Items[i]) == GetField(row, 1)) active.ItemIndex = static_cast<int>(i);
  // A field that does not read keeps the value the editor already has, because that value is
  // passed as the default.
  auto count = [&](int field, int& into) { into = static_cast<int>(IntOr(GetField(row, field), into)); };
  count(2, m.stopDefaults.amount);
  count(3, m.stopDefaults.lossTicks);
  count(4, m.stopDefaults.profitTicks);
}

bool StopDefaults::Query() { return Send(5437, StopDefaultQueryBody(c_.op)); }

void StopDefaults::SettingsPageShown() {
  if (queried_) return;
  // Only a query that was sent counts as done, so after a refused send the next showing of the
  // page tries again.
  queried_ = Query();
}

}  // namespace deltrex
