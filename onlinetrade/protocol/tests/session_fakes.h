// Small fakes of the main window and the trade link for the session and reception tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "onlinetrade/protocol/answers_system.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/testing/quiet_hosts.h"
#include "onlinetrade/protocol/trade_link.h"
#include "platform/text.h"
#include "sim/deltrex/packet.h"

namespace deltrex::testing {

// Records what the session asks of the main window, for tests to read from the vectors and
// counters afterwards. Boxes are answered at once with answer, and time moves only when a test
// changes now.
struct FakeHost : SessionHost {
  // The text is stored before onBox runs and answer is read after it, so onBox can look at the box
  // just shown and still choose its result.
  int CenteredMessageBox(std::string_view text, BoxType, unsigned) override {
    boxes.emplace_back(text);
    if (onBox) onBox();
    return answer;
  }
  void PlaySoundEvent(int event) override { sounds.push_back(event); }
  void Beep(int, int) override { ++beeps; }
  void Log(std::string_view line) override { logs.emplace_back(line); }
  double TimeOfDay() override { return now; }
  std::string FileVersion() override { return "6.1.3.0042"; }
  void SetReconnectTimer(bool enabled) override { timerStates.push_back(enabled); }
  void RestartProgram() override { ++restarts; }
  // The main window's routines: nothing here; the answer tests record them (answers_fixture.h).
  int Today() override { return TodayAsInt(); }
  // Goes through CenteredMessageBox, so both kinds of box land in boxes and get the same answer.
  int MessageDlg(std::string_view text, BoxType type) override { return CenteredMessageBox(text, type, kButtonsOk); }
  void CheckAgentClient() override {}
  void ResetAgentTicket() override {}
  void CheckNormalEntrustCode() override {}
  void CheckNormalEntrustPrice() override {}
  void QueryTodayEntrust() override {}
  void QueryEntrust() override {}
  void QueryHold() override {}
  void QueryFund() override {}
  void QueryBankCurrents() override {}
  void QueryGuaranteeFund() override {}
  void QueryReservations() override {}
  void QueryBatchEntrust() override {}
  void SetPreEntrustStatus(int, char) override {}
  void LoadPreEntrustList() override {}
  void Wait(int) override {}
  void UpdateEntrustRow(TradeView) override {}
  void BankChosen() override {}
  void FundPasswordChecked(bool) override {}
  void ShowQueriedOrder() override {}
  std::string CalcAmountByMoney(std::string_view, std::string_view, std::string_view) override { return {}; }

  std::vector<std::string> boxes, logs;
  std::vector<int> sounds;
  std::vector<bool> timerStates;
  int beeps = 0;
  int restarts = 0;
  int answer = kAnswerOk;
  // A fraction of a day: 0.5 is noon, and eight seconds are 8.0 / 86400.
  double now = 0.5;
  std::function<void()> onBox;
};

// A page host with nothing behind it: there is no order form and no hold tab, and starting an
// upgrade fails with a text in error.
struct QuietSystemPages : SystemPages {
  int Today() override { return TodayAsInt(); }
  GeneralFormAnswerState* GeneralOrderForm() override { return nullptr; }
  void QueryEntrust() override {}
  void QueryTodayEntrust() override {}
  void QueryHold() override {}
  bool HoldTabShown() override { return false; }
  void ScrollEntrustListToTop() override {}
  void ShowSettingsPage() override {}
  bool StartUpgradeProgram(const std::string&, std::string& error) override {
    error = "no upgrade program in tests";
    return false;
  }
  void CloseMainWindow() override {}
};

struct FakeLink : TradeLink {
  bool Connected() const override { return connected; }
  // The packet is recorded even when shortSend makes the result one byte too small, so sent also
  // holds packets the session counts as failed. The connected flag is not looked at.
  int Send(std::string_view packet) override {
    sent.emplace_back(packet);
    return shortSend ? static_cast<int>(packet.size()) - 1 : static_cast<int>(packet.size());
  }
  // Ends at once, unlike BeginConnect; a connectError other than 0 leaves the link down and is
  // returned.
  int Connect(const TradeConnectSettings& s) override {
    ++connects;
    last = s;
    connected = connectError == 0;
    return connectError;
  }
  // The outcome is kept for the test to hand over with FinishConnect.
  void BeginConnect(const TradeConnectSettings& s, std::function<void(int)> done) override {
    ++connects;
    last = s;
    pendingConnect = std::move(done);
  }
  bool Connecting() const override { return pendingConnect != nullptr; }
  void FinishConnect() {
    // pendingConnect is emptied before done runs, so Connecting() is already false inside it and a
    // connect that done begins is not wiped. connectError is read here, so a test may still set it
    // after BeginConnect.
    auto done = std::exchange(pendingConnect, nullptr);
    connected = connectError == 0;
    if (done) done(connectError);
  }
  // A pending connect is dropped without its callback being called.
  void Close() override {
    connected = false;
    pendingConnect = nullptr;
  }

  // Function number and deciphered body of a sent packet.
  static int FunctionOf(const std::string& p) { return std::stoi(p.substr(21, 4)); }
  // The body starts behind the 80-byte header. It is always deciphered with '2' and the result is
  // dereferenced, so the packet must be one sent under that cipher.
  static std::string BodyOf(const std::string& p) {
    return *sim::deltrex::ApplyCipher('2', p.substr(80), {}, false);
  }

  bool connected = true;
  bool shortSend = false;
  int connectError = 0;
  int connects = 0;
  TradeConnectSettings last;
  std::vector<std::string> sent;
  std::function<void(int)> pendingConnect;
};

// An answer packet as the back end writes it; the message is UTF-8.
inline std::string AnswerPacket(int function, std::string_view body, char cipher = '2', char more = ' ',
                                char compress = '0', char error = '0', std::string_view message = {}) {
  sim::deltrex::PacketHeader h;
  h.function = function;
  h.cipher = cipher;
  h.more = more;
  h.compress = compress;
  h.error = error;
  h.message = plat::Utf8ToGbk(message);
  // compress only sets the header's flag; the body is enciphered as given. If the cipher yields
  // nothing, the plain body goes out, and the header is built with the size of what is really
  // sent.
  auto enc = sim::deltrex::ApplyCipher(cipher, body, {}, true);
  std::string wire = enc ? *enc : std::string(body);
  return sim::deltrex::BuildHeader(h, wire.size()) + wire;
}

}  // namespace deltrex::testing
