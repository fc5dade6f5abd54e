// The hidden message window TfrmMsgDeal: it receives WM_REQUESTFAILED (an error reply, a server
// notice or the date question of the login) and hands the text to the one window that can show
// it. Made on the main thread right after the data module, before the login window, and kept to
// the end of the program.
#pragma once

#include <functional>
#include <string>

#include "orderclient/engine/engine_messages.h"
#include "orderclient/engine/engine_ui.h"
#include "platform/messages.h"

namespace corvord {

// The text of a WM_REQUESTFAILED travels as a heap copy that the receiving window takes and
// frees, so a later error can never overwrite it before it is read. Posts LPARAM 0 when text is
// null; frees the copy itself when the window is gone. False when nothing was posted.
bool PostRequestFailed(plat::HWND window, plat::WPARAM code, const std::string* text);
// Takes the copy out of a WM_REQUESTFAILED's LPARAM (empty for 0 or a negative value).
std::string TakeRequestFailedText(plat::LPARAM lParam);

// The windows that show the routed texts; each returns false when its window does not exist.
class MsgDealTargets {
 public:
  virtual ~MsgDealTargets() = default;
  virtual bool LoginStatusText(const std::string& text) = 0;
  virtual bool CodePriceResponse(const std::string& text) = 0;
  // The depth-quote login window: the result number of its login.
  virtual bool DepthLoginDone(int result) = 0;
  // The change-password window: an error text, or success when the text is empty.
  virtual bool ChangePasswordResult(const std::string& text) = 0;
  virtual bool CheckNewMessages() = 0;
  // The order ticket's hint line, with its clearing timer started.
  virtual bool TicketHint(const std::string& text) = 0;
  // The exchange date of the current login ("yyyy-MM-dd").
  virtual std::string ExchangeDate() = 0;
};

class TfrmMsgDeal : public plat::MessageWindow {
 public:
  static constexpr plat::WPARAM kDateQuestion = 1;

  // Creates the hidden window and registers it as the receiver of WM_REQUESTFAILED; the date
  // question and the beep go through the ui.
  TfrmMsgDeal(EngineWindows& windows, MsgDealTargets& targets, EngineUi& ui);
  ~TfrmMsgDeal() override;

  // The bank-transfer window's state-text handler while it is open; empty clears it.
  void SetBankHandler(std::function<void(const std::string&)> handler) { bank_ = std::move(handler); }
  // The beep after a routed text; the ui's alert sound unless replaced.
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  // Routes one text; false when no window took it (it is dropped without a sound).
  bool OnRequestFailed(plat::WPARAM code, const std::string& text);
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  bool Route(plat::WPARAM code, const std::string& text);

  EngineWindows& windows_;
  MsgDealTargets& targets_;
  EngineUi& ui_;
  std::function<void(const std::string&)> bank_;
  std::function<void()> beep_;
};

}  // namespace corvord
