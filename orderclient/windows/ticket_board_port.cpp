/*
 * Forwards a small interface of chars and strings to two Qt order forms, reached through t_.
 * Setters either call the form's own method or put text into one of its edits, while getters read
 * the form at the moment of the call, so they also see what the user has typed since. Texts
 * written with setText raise textChanged but not textEdited, as they are not user input. Ordering
 * goes through the form's own submit method with a few arguments fixed here.
 */
#include "orderclient/windows/ticket_board_port.h"

#include <QCheckBox>
#include <QPushButton>

#include <cstdio>

#include "orderclient/share/number_text.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/order_ticket.h"

namespace corvord {

namespace {

// Both helpers convert through UTF-8, so Chinese text survives the trip in either direction.
std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// A zero char means no side and is passed as nullopt, not as a string holding a zero byte; '1'
// becomes "1". SetOffset follows the same rule.
void OrderTicketOnBoard::SetDirect(char side) {
  t_.SetDirect(side ? std::optional<std::string>(std::string(1, side)) : std::nullopt);
}
char OrderTicketOnBoard::Direct() { return t_.GetDirect(); }
std::string OrderTicketOnBoard::DirectText() { return Text(t_.EBs); }
void OrderTicketOnBoard::SetOffset(char offset) {
  t_.SetOffset(offset ? std::optional<std::string>(std::string(1, offset)) : std::nullopt);
}
char OrderTicketOnBoard::Offset() { return t_.GetOffset(); }
void OrderTicketOnBoard::SetCode(const std::string& code) { t_.ECode->setText(Q(code)); }
std::string OrderTicketOnBoard::Code() { return t_.GetCode(); }
void OrderTicketOnBoard::SetPrice(const std::string& text) { t_.EPrice->setText(Q(text)); }
std::string OrderTicketOnBoard::PriceText() { return Text(t_.EPrice); }
void OrderTicketOnBoard::SetVolume(const std::string& text) { t_.EVol->setText(Q(text)); }
std::string OrderTicketOnBoard::VolumeText() { return Text(t_.EVol); }
void OrderTicketOnBoard::SetTriggerMode(char mode) { t_.SetTriggerMode(mode); }
void OrderTicketOnBoard::SetTriggerPrice(const std::string& text) { t_.ledTriggerPrice->setText(Q(text)); }
void OrderTicketOnBoard::FocusItem(int index) { t_.FocusItem(index); }
void OrderTicketOnBoard::FocusFirstInput() {
  // The form may have no first input to offer, and then the focus stays where it is.
  if (QWidget* w = t_.GetFirstInput()) w->setFocus();
}
void OrderTicketOnBoard::FocusEnterButton() { t_.btnEnter->setFocus(); }
bool OrderTicketOnBoard::QuickChecked() { return t_.cbkQuick->isChecked(); }

void OrderTicketOnBoard::SetVolMultiple(double value) {
  char b[32];
  // Drops trailing zeros and keeps six significant digits: 2.0 becomes "2", 1.5 stays "1.5", but
  // 1234567 becomes "1.23457e+06".
  std::snprintf(b, sizeof b, "%g", value);
  t_.sedVolMultiple->setText(b);
}

double OrderTicketOnBoard::VolMultiple() {
  // The result of ParseNumber is not looked at, so 1.0, a multiple that changes nothing, is what
  // remains whenever the call does not write to v.
  double v = 1.0;
  ParseNumber(Text(t_.sedVolMultiple), v);
  return v;
}

void OrderTicketOnBoard::FillPrice(const RecSingleQuote& quote) { t_.FillPrice(quote); }
void OrderTicketOnBoard::SetLastFilledCode(const std::string& code) { t_.SetLastFilledCode(code); }
void OrderTicketOnBoard::EnterPrice() { t_.PriceEnter(t_.EPrice); }
void OrderTicketOnBoard::SubmitOrder(const std::string& account, const std::string& volText, bool adaptToday) {
  t_.SubmitOrder(account, volText, false, '1', adaptToday);
}
void OrderTicketOnBoard::ShowHint(const std::string& text) { t_.SetHintText(text, true); }

void GeneralTicketOnBoard::SetDirect(char side) {
  // Unlike the offset below, a zero side arrives as an empty string and not as a null pointer. The
  // array lives only as long as this call.
  const char text[2] = {side, '\0'};
  t_.SetDirect(text);
}
void GeneralTicketOnBoard::SetOffset(char offset) {
  const char text[2] = {offset, '\0'};
  // No offset is passed as null, any other as a one-letter string, for example "2".
  t_.SetOffset(offset ? text : nullptr);
}
char GeneralTicketOnBoard::Offset() { return t_.GetOffset(); }
void GeneralTicketOnBoard::SetOrderType(int index) { t_.SetOrderType(index, 0); }
bool GeneralTicketOnBoard::IsPlainOrderType() { return t_.IsPlainOrderType(); }
void GeneralTicketOnBoard::SetLeg1(const std::string& code) { t_.ECode1->setText(Q(code)); }
void GeneralTicketOnBoard::SetLeg2(const std::string& code) { t_.ECode2->setText(Q(code)); }
bool GeneralTicketOnBoard::Leg2Enabled() { return t_.ECode2->isEnabled(); }
void GeneralTicketOnBoard::SetPrice(const std::string& text) { t_.EPrice->setText(Q(text)); }
std::string GeneralTicketOnBoard::PriceText() { return Text(t_.EPrice); }
void GeneralTicketOnBoard::SetVolume(const std::string& text) { t_.EVol->setText(Q(text)); }
std::string GeneralTicketOnBoard::DirectText() { return Text(t_.EBs); }
void GeneralTicketOnBoard::FocusInput(bool offsetField) { t_.FocusInput(offsetField ? t_.EOl : t_.EBs); }
void GeneralTicketOnBoard::FocusEnterButton() { t_.btnEnter->setFocus(); }
bool GeneralTicketOnBoard::QuickChecked() { return t_.cbkQuick->isChecked(); }
// Being visible is not enough: the form must also be in the window that has the keyboard, so one
// left open behind another does not count.
bool GeneralTicketOnBoard::IsActive() { return t_.isVisible() && t_.isActiveWindow(); }
void GeneralTicketOnBoard::PlaceOrder(const std::string& account, const std::string& volText) {
  t_.PlaceOrder(account, volText, '1');
}

}  // namespace corvord
