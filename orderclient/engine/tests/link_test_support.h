// What the link and request tests share: a host and an events sink that record what the data
// module asked of them, and a window that records the messages posted to it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace corvord::testing {

struct LinkHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  std::mutex mu;
  std::vector<std::string> messages;
  std::vector<int> sounds;
  std::string commIni;
  void AddReturnMsg(const std::string& text) override {
    std::lock_guard<std::mutex> hold(mu);
    messages.push_back(text);
  }
  void PlayEventSound(int event, bool) override {
    std::lock_guard<std::mutex> hold(mu);
    sounds.push_back(event);
  }
  void WireLink(int, TCommClientE& link) override {
    if (!commIni.empty()) link.SetIniFile(commIni);
  }
  bool HasMessage(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(mu);
    for (const auto& m : messages)
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

struct LinkSink : corvord::testing::QuietLinkEvents {
  std::mutex mu;
  std::vector<std::string> states;
  std::vector<std::string> calls;
  std::vector<std::uint32_t> sent;   // command codes of the packages logged as sent
  std::string endText;
  bool mainWindow = false;
  bool MainWindowExists() override { return mainWindow; }
  void ShowStateInfo(const std::string& text) override { Note(states, text); }
  void RefreshData(bool all) override { Note(calls, all ? "refresh all" : "refresh"); }
  void ContinueTradingData() override { Note(calls, "continue"); }
  void SetPackageLog(bool on) override { Note(calls, on ? "log on" : "log off"); }
  void StartAutoEngines() override { Note(calls, "engines"); }
  void RefreshAllWatchedQuotes() override { Note(calls, "quotes"); }
  void LogSentPackage(const TISO8583Package& pkg) override {
    std::lock_guard<std::mutex> hold(mu);
    sent.push_back(pkg.ProtocolID());
  }
  void EndProgram(const std::string& text) override { endText = text; }
  void Note(std::vector<std::string>& list, const std::string& text) {
    std::lock_guard<std::mutex> hold(mu);
    list.push_back(text);
  }
};

// Records every message it gets; the texts of WM_REQUESTFAILED are taken over and deleted.
class LinkRecordingWindow : public plat::MessageWindow {
 public:
  struct Posted {
    plat::UINT msg;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    std::string text;
  };
  LinkRecordingWindow() { Create("EngineTestWindow"); }
  // Takes what is still queued, so that no posted text is left behind.
  ~LinkRecordingWindow() override { plat::ProcessMessages(); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg == WM_INITSTEP || msg == WM_LOGINRESULT || msg == WM_REQUESTFAILED || msg == WM_LINKSTATE) {
      Posted p{msg, wParam, lParam, {}};
      if (msg == WM_REQUESTFAILED && lParam) {
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
        p.text = *text;
      }
      got.push_back(p);
      return 0;
    }
    return MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }
  void RegisterWith(TDM& dm) {
    dm.Windows() = EngineWindows{Handle(), Handle(), Handle(), Handle()};
  }
  // The messages of one kind as "wParam,lParam" (or "wParam:text").
  std::vector<std::string> Of(plat::UINT msg) {
    plat::ProcessMessages();
    std::vector<std::string> out;
    for (const auto& p : got)
      if (p.msg == msg)
        out.push_back(std::to_string(p.wParam) + (msg == WM_REQUESTFAILED ? ":" + p.text : "," + std::to_string(p.lParam)));
    return out;
  }
  void Clear() {
    plat::ProcessMessages();
    got.clear();
  }
  std::vector<Posted> got;
};

}  // namespace corvord::testing
