// An engine for the shell's window tests: records what the windows ask of it and answers as
// the test sets it up; the tests post the engine's messages to the windows themselves.
#pragma once

#include <string>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/shell/shell_engine.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace corvord::testing {

// Overrides note their arguments in public members or return what the test has set there, so no
// link is opened, no page shown and no sound played. Nothing here calls a window back: a request
// counts as made once it is recorded, and the test plays the server by sending the reply with
// Deliver. Windows, LoginInput and Session hand out references, so a test can fill those members
// before building a form and read them afterwards. The lists grow in call order and keep
// everything, except fields.
struct FakeEngine : ShellEngine {
  struct Link {
    std::string host;
    int port;
    int kind;
    std::string proxyHost;
    int proxyPort;
    std::string proxyUser, proxyPassword;
  };
  explicit FakeEngine(std::string folder) : folder_(std::move(folder)) {}

  // Joined without a separator, so the folder given to the constructor must end in one: "/tmp/t/"
  // gives "/tmp/t/Config.ini".
  std::string ConfigFile() override { return folder_ + "Config.ini"; }
  std::string DataFolder() override { return folder_; }
  EngineWindows& Windows() override { return windows; }
  LoginInputs& LoginInput() override { return input; }
  ShellSession& Session() override { return session; }
  void CreateLink(const std::string& host, int port, int kind, const std::string& proxyHost, int proxyPort,
                  std::uint8_t, const std::string& proxyUser, const std::string& proxyPassword) override {
    links.push_back({host, port, kind, proxyHost, proxyPort, proxyUser, proxyPassword});
  }
  void StartConnect(int kind) override { connects.push_back(kind); }
  void SetQuotesWanted(bool wanted, bool byUdp) override {
    quotesWanted = wanted;
    quotesByUdp = byUdp;
  }
  bool ListenUdpQuotes(bool listen) override {
    udpListening = listen;
    return true;
  }
  void CheckUpgrade(const std::string&) override { ++upgradeChecks; }
  // An empty certError means the certificate can be read; any text in it makes the call fail with
  // that text.
  bool CanReadCertificate(std::string_view, std::string& error) override {
    error = certError;
    return certError.empty();
  }
  std::string CertUniqueID(std::string_view) override { return "CERTID"; }
  // The attempt is noted before the outcome is chosen, so a refused change is listed too: old 12
  // and new 34 give "12>34".
  bool ChangePin(std::string_view oldPin, std::string_view newPin, std::string& error) override {
    pinChanges.push_back(std::string(oldPin) + ">" + std::string(newPin));
    error = pinError;
    return pinError.empty();
  }
  void NotePasswordChanged(std::string_view password) override { notedPassword = password; }
  void SetUserHeader(TISO8583Package& pkg) override { pkg.group = 1; }
  void SetPasswordWindow(PasswordChangeWindow* window) override { passwordWindow = window; }
  bool SendTrade(const TISO8583Package& pkg) override {
    sent.push_back(pkg.ProtocolID());
    // Without the clear, a second package's values would land at indexes 4 to 7, and 0 to 3 would
    // still show the first package.
    fields.clear();
    for (int fid : {8, 13, 14, 18}) fields.push_back(pkg.FStr(fid));
    return true;
  }
  bool IsTraderUser() override { return trader; }
  bool HasUserType() override { return true; }
  bool HasCfmmcCompany() override { return cfmmcCompany; }
  std::string MarginCentreAddress() override { return "https://cfmmc.example/loginByKey.do?p=secret"; }
  bool OpenUrl(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  void LoadLocalData() override { calls.push_back("load"); }
  void SaveLocalData() override { calls.push_back("save"); }
  void InitBrtchGroups() override { calls.push_back("groups"); }
  // The key is that of the reply just handled, 0 at the start, and is recorded whatever the
  // answer. Waiting and finishing are decided before sendFails is looked at, so sendFails only
  // turns a would-be Sent into NotSent. At 0x31016 a customer is finished, while a trader gets
  // Sent and ends at 0x11034.
  TDM::InitStep SendNextInitRequest(std::uint32_t key, char agreed) override {
    chain.push_back(key);
    if (key == 0x31017 && agreed != 'Y') return TDM::InitStep::WaitForAgreement;
    if (key == 0x11034 || (key == 0x31016 && !trader)) return TDM::InitStep::Finished;
    return sendFails ? TDM::InitStep::NotSent : TDM::InitStep::Sent;
  }
  StatementText Statement() override { return statement; }
  bool ConfirmSettlement(char answer) override {
    confirmations.push_back(answer);
    return true;
  }
  void PlayEventSound(int event) override { sounds.push_back(event); }
  bool Initialised() override { return initialised; }
  void SetInitialised(bool on) override { initialised = on; }
  void Relogin() override { calls.push_back("relogin"); }

  std::string folder_;
  EngineWindows windows;
  LoginInputs input;
  ShellSession session;
  std::vector<Link> links;
  std::vector<int> connects;
  bool quotesWanted = false, quotesByUdp = false, udpListening = false;
  int upgradeChecks = 0;
  std::string certError, pinError;
  std::vector<std::string> pinChanges;
  std::string notedPassword;
  PasswordChangeWindow* passwordWindow = nullptr;
  std::vector<std::uint32_t> sent;
  std::vector<std::string> fields;   // FIDs 8, 13, 14, 18 of the last package sent
  bool trader = false, cfmmcCompany = false, initialised = false, sendFails = false;
  std::vector<std::string> opened, calls;
  std::vector<std::uint32_t> chain;
  StatementText statement;
  std::vector<char> confirmations;
  std::vector<int> sounds;
};

// Posts an engine message to the window and lets it arrive.
inline void Deliver(plat::HWND window, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
  plat::PostMessage(window, msg, w, l);
  // PostMessage only queues; draining the queue here lets the window's handler run before the
  // caller's next check.
  plat::ProcessMessages();
}

}  // namespace corvord::testing
