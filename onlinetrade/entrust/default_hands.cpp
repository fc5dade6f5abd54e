/*
 * Keeps the per-contract default hands table in step with its file and runs the dialog that edits
 * one row. The dialog collects the fields as a DefaultHandsRow, and DefaultHandsTable stores it as
 * a '|' line, undoing the change in memory when the file can't be written. The price tick doesn't
 * come from a field: it lives in the session model, where ForModify or the answer to the contract
 * check puts it, and CheckOverPrice measures the over-price against it. The model also records
 * that the dialog is open and which request belongs to it.
 */
#include "onlinetrade/entrust/default_hands.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/packet_header.h"
#include "platform/files.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
QString FromGbk(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string ToGbk(const QString& s) { return plat::Utf8ToGbk(s.toStdString()); }

}  // namespace

// Whole units make the later remainder test exact, which doubles would not: "0.2" becomes 2000.
// The 9e14 limit keeps the product at 9e18 or less, inside the range of long long.
std::optional<long long> ToPriceUnits(std::string_view text) {
  double v = 0;
  if (!TryTypedNumber(text, v) || std::fabs(v) > 9e14) return std::nullopt;
  return std::llround(v * 10000);
}

// The field order must match ParseDefaultAmountLine, and the code must stay first because Find
// searches field 0.
std::string DefaultAmountLine(const DefaultHandsRow& row) {
  return row.Code + "|" + row.AmountBuy + "|" + row.AmountSell + "|" + row.OverPrice + "|" + row.PriceTick + "|";
}

DefaultHandsRow ParseDefaultAmountLine(std::string_view line) {
  return {GetField(line, 0), GetField(line, 1), GetField(line, 2), GetField(line, 3), GetField(line, 4)};
}

// With a tick of "0.2" (2000 units), "0.6" passes, "0.1" is BelowTick, and "0.5" is NotMultiple
// because 5000 leaves 1000. A negative over-price also ends as BelowTick, since the tick is
// positive by then.
OverPriceVerdict CheckOverPrice(std::string_view overPrice, std::string_view tick) {
  const std::string over = TrimText(overPrice);
  if (over.empty() || over == "0") return OverPriceVerdict::Ok;
  const std::optional<long long> p = ToPriceUnits(over), t = ToPriceUnits(TrimText(tick));
  // A tick of zero divides nothing: treated like a tick not learned yet.
  if (!p || !t || *t <= 0) return OverPriceVerdict::NotNumber;
  if (*p < *t) return OverPriceVerdict::BelowTick;
  if (*p % *t != 0) return OverPriceVerdict::NotMultiple;
  return OverPriceVerdict::Ok;
}

std::string OverPriceMessage(OverPriceVerdict verdict, std::string_view codeGbk, std::string_view tickGbk) {
  switch (verdict) {
    case OverPriceVerdict::Ok: return {};
    case OverPriceVerdict::NoCode: return "代码不能位空！";
    case OverPriceVerdict::NotNumber: return "价格输入非法！";
    case OverPriceVerdict::BelowTick:
      return "超买超卖价小于该合约最小价差！\n合约" + plat::GbkToUtf8(codeGbk) + "最小价差：" +
             plat::GbkToUtf8(TrimText(tickGbk));
    case OverPriceVerdict::NotMultiple: return "超买超卖价应为为该合约最小价差的整倍数！";
  }
  return {};
}

int DefaultHandsTable::Find(std::string_view code) const { return FindRowByField(rows_, 0, '|', code); }

// The whole text is built first and handed over in one atomic write. An empty table writes an
// empty file.
bool DefaultHandsTable::Write() const {
  std::string bytes;
  for (const std::string& row : rows_) bytes += row + "\r\n";
  return plat::WriteFileAtomic(path_, bytes);
}

// A code may appear only once, so a duplicate is refused before anything changes.
std::string DefaultHandsTable::Add(const DefaultHandsRow& row) {
  if (Find(row.Code) >= 0) return kCodeExists;
  rows_.push_back(DefaultAmountLine(row));
  if (!Write()) {
    rows_.pop_back();   // a refusal leaves table and file as they were
    return "不能写入文件 " + path_;
  }
  return {};
}

std::string DefaultHandsTable::CanEdit(int selected) const {
  if (rows_.empty()) return kNoDefaultRows;
  if (selected < 0 || selected >= static_cast<int>(rows_.size())) return kNoDefaultSelection;
  return {};
}

// The old line is held until the write succeeds, so a failure can put it back. The new code is not
// compared with other rows; the dialog keeps it unchanged by locking the field in ForModify.
std::string DefaultHandsTable::Modify(int selected, const DefaultHandsRow& row) {
  if (std::string refusal = CanEdit(selected); !refusal.empty()) return refusal;
  std::string old = std::exchange(rows_[static_cast<std::size_t>(selected)], DefaultAmountLine(row));
  if (!Write()) {
    rows_[static_cast<std::size_t>(selected)] = std::move(old);
    return "不能写入文件 " + path_;
  }
  return {};
}

std::string DefaultHandsTable::Delete(int selected) {
  if (std::string refusal = CanEdit(selected); !refusal.empty()) return refusal;
  const auto at = rows_.begin() + selected;
  std::string old = *at;
  rows_.erase(at);
  if (!Write()) {
    // The position is computed again from the index, as the erase may have invalidated `at`. The
    // row returns to its old place, so the list order and the selection index still fit.
    rows_.insert(rows_.begin() + selected, std::move(old));
    return "不能写入文件 " + path_;
  }
  return {};
}

// The model is told the code and the asking page before the request is sent. An empty code is
// refused with a message box, a failed send only with the sound.
bool SendDefaultHandsCheck(AnswerContext& c, std::string_view codeGbk) {
  SessionModel& m = c.model;
  if (TrimText(codeGbk).empty()) {
    c.host.PlaySoundEvent(6);
    c.host.CenteredMessageBox("输入非法不能为空！", BoxType::Warning, kButtonsOk);
    return false;
  }
  m.CheckedCode = TrimText(codeGbk);
  m.RequestPage = TradeView::Settings;
  m.RequestSubPage = TradeView::TicketSettings;
  if (!SendFollowUp(c, 5200, CheckContractBody(c.op, codeGbk))) {
    c.host.PlaySoundEvent(6);
    return false;
  }
  // Read after the send succeeded, when the request header carries the number of this request.
  m.DefaultAmountSequence = HeaderField(c.op.RequestHeader, hdr::SequenceNo, 4);
  return true;
}

TfrmDefaultAmount::TfrmDefaultAmount(AnswerContext& c, QWidget* parent, bool stayOnTop) : QDialog(parent), c_(c) {
  setObjectName(QString::fromUtf8(kDefaultAmountDialog.data(), static_cast<int>(kDefaultAmountDialog.size())));
  setWindowTitle(U("默认手数设置"));
  setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
  auto* form = new QFormLayout;
  // Creates one field, names it and routes its key presses through eventFilter, which tells the
  // fields apart by pointer.
  auto edit = [&](QLineEdit*& e, const char* name, const char* caption) {
    e = new QLineEdit(this);
    e->setObjectName(name);
    e->installEventFilter(this);
    form->addRow(U(caption), e);
  };
  edit(edtCode, "edtCode", "合约代码：");
  edit(edtAmountBuy, "edtAmountBuy", "买默认手数：");
  edit(edtAmountSell, "edtAmountSell", "卖默认手数：");
  edit(edtBSPrice, "edtBSPrice", "超买超卖价：");
  edtCode->setMaxLength(6);
  BtnOk = new QPushButton(U("确认"), this);
  BtnOk->setObjectName("BtnOk");
  btnCancel = new QPushButton(U("取消"), this);
  btnCancel->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The code is checked with the back end once it is left after a change.
  connect(edtCode, &QLineEdit::textEdited, this, [this] { edtCode->setProperty("dirty", true); });
  // Runs on Return and on loss of focus, so the "dirty" property decides whether a check is due.
  // Typing sets it; setText does not, because textEdited reports only edits by the user.
  connect(edtCode, &QLineEdit::editingFinished, this, [this] {
    // A code the back end refused is marked for checking again.
    auto& marks = c_.model.ChangedMarks;
    const std::pair<TradeForm, ModelField> refused{TradeDialog::DefaultLots,
                                                     c_.model.ticket.defaultHands.dialog.code};
    if (std::find(marks.begin(), marks.end(), refused) != marks.end()) {
      // The mark is used up here and turned into "dirty", so one refusal leads to one new check
      // even if the text was not edited again.
      marks.erase(std::remove(marks.begin(), marks.end(), refused), marks.end());
      edtCode->setProperty("dirty", true);
    }
    if (!edtCode->isEnabled() || !edtCode->property("dirty").toBool()) return;
    // "dirty" is cleared only after a successful send; otherwise the next time the field is left
    // tries again.
    if (SendDefaultHandsCheck(c_, ToGbk(edtCode->text()))) edtCode->setProperty("dirty", false);
  });

  // Registers the dialog and drops the tick and sequence number of an earlier one, so an old tick
  // can't be applied to a new code. ForModify must therefore run after construction.
  SessionModel& m = c_.model;
  m.OpenDialogs.push_back(TradeDialog::DefaultLots);
  m.ticket.defaultHands.dialog.tick.Text.clear();
  m.DefaultAmountSequence.clear();
  edtCode->setFocus();
}

// Undoes the registration and clears the sequence number, so the model no longer ties a check to
// this dialog.
TfrmDefaultAmount::~TfrmDefaultAmount() {
  auto& open = c_.model.OpenDialogs;
  open.erase(std::remove(open.begin(), open.end(), TradeDialog::DefaultLots), open.end());
  c_.model.DefaultAmountSequence.clear();
}

// The row's own tick is put in the model, since the locked code is not sent for a check that would
// supply one.
void TfrmDefaultAmount::ForModify(const DefaultHandsRow& row) {
  edtCode->setText(FromGbk(row.Code));
  edtCode->setEnabled(false);
  edtAmountBuy->setText(FromGbk(row.AmountBuy));
  edtAmountSell->setText(FromGbk(row.AmountSell));
  edtBSPrice->setText(FromGbk(row.OverPrice));
  c_.model.ticket.defaultHands.dialog.tick.Text = row.PriceTick;
  edtAmountBuy->setFocus();
}

std::string TfrmDefaultAmount::PriceTick() const { return c_.model.ticket.defaultHands.dialog.tick.Text; }

DefaultHandsRow TfrmDefaultAmount::Values() const {
  return {ToGbk(edtCode->text()), ToGbk(edtAmountBuy->text()), ToGbk(edtAmountSell->text()), ToGbk(edtBSPrice->text()),
          PriceTick()};
}

// An empty code is tested first and only for the OK button, so Enter in the price field can judge
// the price alone. The refusal also picks the box type and the field that gets the focus.
bool TfrmDefaultAmount::CheckBSPrice(bool okButton) {
  const DefaultHandsRow v = Values();
  OverPriceVerdict verdict = okButton && TrimText(v.Code).empty() ? OverPriceVerdict::NoCode
                                                                  : CheckOverPrice(v.OverPrice, v.PriceTick);
  if (verdict == OverPriceVerdict::Ok) return true;
  const bool info = verdict == OverPriceVerdict::NoCode;
  c_.host.CenteredMessageBox(OverPriceMessage(verdict, v.Code, v.PriceTick), info ? BoxType::Information : BoxType::Warning,
                             kButtonsOk);
  (info ? edtCode : edtBSPrice)->setFocus();
  return false;
}

void TfrmDefaultAmount::BtnOkClick() {
  if (CheckBSPrice(true)) accept();
}

// Returning true swallows the key. Enter walks from buy hands to sell hands to over-price to the
// OK button, and swallowing it keeps the dialog from pressing its default button.
bool TfrmDefaultAmount::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const QString text = key->text();
  // Keys such as Backspace give no printable text, so they are not "typed" and pass through.
  const bool typed = !text.isEmpty() && text.at(0).isPrint();
  // isDigit also accepts digits of other scripts, such as full-width ones; the limit of 128 leaves
  // only 0 to 9.
  const bool digit = typed && text.at(0).isDigit() && text.at(0).unicode() < 128;
  if (watched == edtAmountBuy || watched == edtAmountSell) {
    if (enter) {
      (watched == edtAmountBuy ? edtAmountSell : edtBSPrice)->setFocus();
      return true;
    }
    return typed && !digit;
  }
  if (watched == edtBSPrice) {
    if (enter) {
      // The focus moves on only when the price passes; after a refusal CheckBSPrice has already
      // put it back in the field.
      if (CheckBSPrice(false)) BtnOk->setFocus();
      return true;
    }
    return typed && !digit && text != ".";
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace deltrex
