#include "orderclient/windows/ticket_board_port.h"

#include <QCheckBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

#include "orderclient/share/own_edits.h"
#include "orderclient/windows/order_ticket.h"

namespace corvord {

namespace {

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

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
  if (QWidget* w = t_.GetFirstInput()) w->setFocus();
}
void OrderTicketOnBoard::FocusEnterButton() { t_.btnEnter->setFocus(); }
bool OrderTicketOnBoard::QuickChecked() { return t_.cbkQuick->isChecked(); }

void OrderTicketOnBoard::SetVolMultiple(double value) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", value);
  t_.sedVolMultiple->setText(b);
}

double OrderTicketOnBoard::VolMultiple() {
  const std::string t = Text(t_.sedVolMultiple);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  return t.empty() || (end && *end) ? 1.0 : v;
}

void OrderTicketOnBoard::FillPrice(const RecSingleQuote& quote) { t_.FillPrice(quote); }
void OrderTicketOnBoard::SubmitOrder(const std::string& account, const std::string& volText) {
  t_.SubmitOrder(account, volText, false, '1');
}
void OrderTicketOnBoard::ShowHint(const std::string& text) { t_.SetHintText(text, true); }

}  // namespace corvord
