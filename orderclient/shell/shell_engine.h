// What the login, password-change and initialisation windows ask of the trading engine. The
// program hands them TdmShellEngine over its data module; tests hand them a fake that records
// the calls and posts the engine's messages itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/engine/engine_messages.h"
#include "orderclient/engine/links.h"

namespace corvord {

// The session values the login window keeps beside the engine's login inputs.
struct ShellSession {
  std::string currentAccount;     // the login account, "*" for a trader user
  std::string certId;             // the certificate's unique id in certificate mode
  std::string tradeServerName;    // shown in the main window's caption
  std::string quoteServerName;
  bool udpQuotes = false;
  bool receiveQuotes = true;
};

// The settlement statement collected for the current account and the statement date.
struct StatementText {
  std::string text;
  char agreed = '\0';   // FID 82 of its first package
};

// The open password-change window, for the hidden message window's answer to the change.
class PasswordChangeWindow {
 public:
  virtual ~PasswordChangeWindow() = default;
  // The server refused the change with the text.
  virtual void SetErrorText(const std::string& text) = 0;
  // The server accepted the change.
  virtual void PasswordChanged() = 0;
};

class ShellEngine {
 public:
  virtual ~ShellEngine() = default;

  virtual std::string ConfigFile() = 0;
  virtual std::string DataFolder() = 0;
  virtual EngineWindows& Windows() = 0;
  virtual LoginInputs& LoginInput() = 0;
  virtual ShellSession& Session() = 0;

  // --- login ---
  virtual void CreateLink(const std::string& host, int port, int kind, const std::string& proxyHost, int proxyPort,
                          std::uint8_t proxyType, const std::string& proxyUser, const std::string& proxyPassword) = 0;
  virtual void StartConnect(int connectKind) = 0;
  virtual void SetQuotesWanted(bool wanted, bool byUdp) = 0;
  // The UDP quote receiver: listen or stop. False when it could not listen.
  virtual bool ListenUdpQuotes(bool listen) = 0;
  virtual void CheckUpgrade(const std::string& url) = 0;
  // The certificate on the USB key; error receives the key's text on failure.
  virtual bool CanReadCertificate(std::string_view pin, std::string& error) = 0;
  virtual std::string CertUniqueID(std::string_view pin) = 0;
  virtual bool ChangePin(std::string_view oldPin, std::string_view newPin, std::string& error) = 0;
  // After an accepted login or a password change: the password the lock checks.
  virtual void NotePasswordChanged(std::string_view password) = 0;

  // --- requests ---
  virtual void SetUserHeader(TISO8583Package& pkg) = 0;
  // The password-change window while it is open (nullptr after).
  virtual void SetPasswordWindow(PasswordChangeWindow* window) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;

  // --- initialisation ---
  virtual bool IsTraderUser() = 0;
  virtual bool HasUserType() = 0;
  virtual bool HasCfmmcCompany() = 0;
  // The margin-monitoring centre's address prepared at login; it may hold a password.
  virtual std::string MarginCentreAddress() = 0;
  virtual bool OpenUrl(const std::string& address) = 0;
  virtual void LoadLocalData() = 0;
  virtual void SaveLocalData() = 0;
  virtual void InitBrtchGroups() = 0;
  // The next query of the chain after the reply of the key (0 at the start).
  virtual TDM::InitStep SendNextInitRequest(std::uint32_t key, char agreed) = 0;
  virtual StatementText Statement() = 0;
  virtual bool ConfirmSettlement(char answer) = 0;
  virtual void PlayEventSound(int event) = 0;
  virtual bool Initialised() = 0;
  virtual void SetInitialised(bool on) = 0;
  // Starts the program again for a new login (the caller then ends this one).
  virtual void Relogin() = 0;
};

// The program's engine: the data module, with hooks for the parts other units provide.
class TdmShellEngine : public ShellEngine {
 public:
  struct Hooks {
    std::function<bool(bool listen)> udpListen;          // the UDP quote receiver
    std::function<StatementText()> statement;            // the collected settlement statement
    std::function<void()> loadLocalData, saveLocalData, initBrtchGroups;
    std::function<void(int event)> playEventSound;
  };
  TdmShellEngine(TDM& dm, Hooks hooks) : dm_(dm), hooks_(std::move(hooks)) {}

  std::string ConfigFile() override { return dm_.ConfigFile(); }
  std::string DataFolder() override { return dm_.DataFolder(); }
  EngineWindows& Windows() override { return dm_.Windows(); }
  LoginInputs& LoginInput() override { return dm_.LoginInput(); }
  ShellSession& Session() override { return session_; }
  void CreateLink(const std::string& host, int port, int kind, const std::string& proxyHost, int proxyPort,
                  std::uint8_t proxyType, const std::string& proxyUser, const std::string& proxyPassword) override {
    dm_.CreateLink(host, port, kind, proxyHost, proxyPort, proxyType, proxyUser, proxyPassword);
  }
  void StartConnect(int connectKind) override { dm_.StartConnect(connectKind); }
  void SetQuotesWanted(bool wanted, bool byUdp) override { dm_.SetQuotesWanted(wanted, byUdp); }
  bool ListenUdpQuotes(bool listen) override { return hooks_.udpListen ? hooks_.udpListen(listen) : !listen; }
  // An empty address: the first update server Config.ini names.
  void CheckUpgrade(const std::string& url) override { dm_.CheckUpgrade(url.empty() ? dm_.Upgrader().ReadUrl(1) : url); }
  bool CanReadCertificate(std::string_view pin, std::string& error) override;
  std::string CertUniqueID(std::string_view pin) override { return dm_.DogCA().GetCertUniqueID(pin); }
  bool ChangePin(std::string_view oldPin, std::string_view newPin, std::string& error) override;
  void NotePasswordChanged(std::string_view password) override { dm_.NotePasswordChanged(password); }
  void SetUserHeader(TISO8583Package& pkg) override { dm_.SetUserHeader(pkg); }
  void SetPasswordWindow(PasswordChangeWindow* window) override { passwordWindow_ = window; }
  // Where the hidden message window hands the change-password answer; nullptr when no window waits.
  PasswordChangeWindow* PasswordWindow() const { return passwordWindow_; }
  bool SendTrade(const TISO8583Package& pkg) override { return dm_.SendTrade(pkg); }
  bool IsTraderUser() override { return dm_.IsTraderUser(); }
  bool HasUserType() override { return dm_.UserType() != '\0' || dm_.LoginInput().userType != '\0'; }
  bool HasCfmmcCompany() override { return !dm_.LoginReply().cfmmcCompany.empty(); }
  // With a company id: the site's format filled with each value URL-encoded.
  std::string MarginCentreAddress() override;
  bool OpenUrl(const std::string& address) override;
  void LoadLocalData() override { if (hooks_.loadLocalData) hooks_.loadLocalData(); }
  void SaveLocalData() override { if (hooks_.saveLocalData) hooks_.saveLocalData(); }
  void InitBrtchGroups() override { if (hooks_.initBrtchGroups) hooks_.initBrtchGroups(); }
  TDM::InitStep SendNextInitRequest(std::uint32_t key, char agreed) override {
    return dm_.SendNextInitRequest(key, agreed);
  }
  StatementText Statement() override { return hooks_.statement ? hooks_.statement() : StatementText{}; }
  bool ConfirmSettlement(char answer) override { return dm_.ConfirmSettlement(answer); }
  void PlayEventSound(int event) override { if (hooks_.playEventSound) hooks_.playEventSound(event); }
  bool Initialised() override { return dm_.Initialised(); }
  void SetInitialised(bool on) override { dm_.SetInitialised(on); }
  void Relogin() override;

  Hooks& hooks() { return hooks_; }

 private:
  TDM& dm_;
  Hooks hooks_;
  ShellSession session_;
  PasswordChangeWindow* passwordWindow_ = nullptr;
};

}  // namespace corvord
