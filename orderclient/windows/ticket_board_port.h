// The order ticket as the quote boards and the quick orders fill it.
#pragma once

#include "orderclient/windows/board_host.h"

namespace corvord {

// Both adapters below hold their form by reference, which needs no more than a declared name. Code
// that includes this header to reach the boards' interfaces is therefore spared the form classes,
// while the definitions of the methods need them complete.
class TCmbDownOrder_Form;
class TDownOrder_Form;

// Lets code that knows only BoardOrderTicket work with a TDownOrder_Form. The adapter has no field
// values of its own: its one member is the reference to the form, so two adapters over one form
// stand for the same ticket.
class OrderTicketOnBoard : public BoardOrderTicket {
 public:
  // Explicit, so that a form is not turned into an adapter by accident in a call.
  explicit OrderTicketOnBoard(TDownOrder_Form& ticket) : t_(ticket) {}
  void SetDirect(char side) override;
  char Direct() override;
  std::string DirectText() override;
  void SetOffset(char offset) override;
  char Offset() override;
  void SetCode(const std::string& code) override;
  std::string Code() override;
  void SetPrice(const std::string& text) override;
  std::string PriceText() override;
  void SetVolume(const std::string& text) override;
  std::string VolumeText() override;
  void SetTriggerMode(char mode) override;
  void SetTriggerPrice(const std::string& text) override;
  void FocusItem(int index) override;
  void FocusFirstInput() override;
  void FocusEnterButton() override;
  bool QuickChecked() override;
  void SetVolMultiple(double value) override;
  double VolMultiple() override;
  void FillPrice(const RecSingleQuote& quote) override;
  void SetLastFilledCode(const std::string& code) override;
  void EnterPrice() override;
  void SubmitOrder(const std::string& account, const std::string& volText, bool adaptToday) override;
  void ShowHint(const std::string& text) override;

 private:
  // Not owned: the form has to outlive the adapter, and the reference cannot be pointed at another
  // form later.
  TDownOrder_Form& t_;
};

// The general ticket as the combination board and the quick orders fill it.
class GeneralTicketOnBoard : public BoardGeneralTicket {
 public:
  // Takes the other form class behind the other interface; the form must live longer than this
  // adapter too.
  explicit GeneralTicketOnBoard(TCmbDownOrder_Form& ticket) : t_(ticket) {}
  void SetDirect(char side) override;
  void SetOffset(char offset) override;
  char Offset() override;
  void SetOrderType(int index) override;
  bool IsPlainOrderType() override;
  void SetLeg1(const std::string& code) override;
  void SetLeg2(const std::string& code) override;
  bool Leg2Enabled() override;
  void SetPrice(const std::string& text) override;
  std::string PriceText() override;
  void SetVolume(const std::string& text) override;
  std::string DirectText() override;
  void FocusInput(bool offsetField) override;
  void FocusEnterButton() override;
  bool QuickChecked() override;
  bool IsActive() override;
  void PlaceOrder(const std::string& account, const std::string& volText) override;

 private:
  TCmbDownOrder_Form& t_;
};

}  // namespace corvord
