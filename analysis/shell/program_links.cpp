/*
 * Adapts the network clients and the alarm engine to the interfaces the main frame works with.
 * ProgramLinks makes the information and realtime links on request, AlarmLink joins the engine to
 * its windows, and DirectConnect brings up the information connection before the realtime one. The
 * links are built with references to the factory's context and notice boxes, so the factory should
 * outlive them. The adapter classes are local to this code and reached through the two Make
 * functions.
 */
#include "analysis/shell/program_links.h"

#include <string>
#include <vector>

#include "analysis/core/info_requests.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/core_notice_boxes.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/msgbox.h"

namespace zenterm {
namespace {

// The information client. Until it is installed it is the link's own (a reconnection logs it
// in on a worker); installed, the context's slot holds it and the link follows the slot,
// since the store may drop a client whose download failed.
class InfoLink : public IInfoLink {
 public:
  InfoLink(AppContext& context, ICoreNotices& notices)
      : context_(context), own_(std::make_unique<TNormalClnt>(context, &notices)) {}
  // Destroys the client in the slot only if it is still the one this link installed; a newer
  // link's client there is left alone. A client never installed goes with own_.
  ~InfoLink() override {
    if (installed_ && Installed() == installed_) DestroyInfoClient(context_.InfoClientSlot());
  }

  void Install() override {
    if (!own_) return;
    // The address must be taken before the move, which empties own_. From then on Client() looks
    // in the slot, and a second Install does nothing.
    installed_ = own_.get();
    context_.InfoClientSlot() = std::move(own_);
  }

  // The client can be gone by the time of a call, so each forwarding method has an answer for
  // that: a network failure here, -1 for the version check and market update, 0 for the start and
  // the heartbeat.
  int Login(plat::HWND dialog, bool useSavedAccount) override {
    TNormalClnt* c = Client();
    return c ? c->Login(dialog, useSavedAccount) : kLoginNetworkFailure;
  }
  int CheckVersion(plat::HWND dialog) override {
    TNormalClnt* c = Client();
    return c ? c->CheckVersion(dialog) : -1;
  }
  int UpdateMarketInfo(plat::HWND) override {
    TNormalClnt* c = Client();
    return c ? c->UpdateMarketInfo() : -1;
  }
  int StartAsync() override {
    TNormalClnt* c = Client();
    return c ? c->StartAsync() : 0;
  }
  int SendHeartbeat() override {
    TNormalClnt* c = Client();
    return c ? c->SendHeartbeat() : 0;
  }
  bool SocketOpen() const override {
    const TNormalClnt* c = Client();
    return c && c->IsOpen();
  }
  // Only before it is installed: the login's thread has the link's own client.
  void Abort() override {
    if (own_) own_->Abort();
  }
  std::string NoticeText() const override {
    const TNormalClnt* c = Client();
    return c ? c->NoticeText : std::string();
  }
  void RequestNameTable(int market) override {
    if (TNormalClnt* c = Client()) c->RequestNameTable(market);
  }
  void RequestNews(int olderFlag, int category) override {
    if (TNormalClnt* c = Client()) c->RequestNews(olderFlag != 0, category);
  }
  void RequestSysMessages() override {
    if (TNormalClnt* c = Client()) c->RequestSysMessages();
  }
  void RequestStaticInfo(std::unique_ptr<EArray<STKMS>> list) override {
    TNormalClnt* c = Client();
    if (!c || !list) return;
    // The client takes a vector, so the entries are copied; the list itself is freed when this
    // method returns.
    c->RequestStaticInfo(std::vector<STKMS>(list->GetData(), list->GetData() + list->GetCount()));
  }

 private:
  // Before installation this is the link's own client, afterwards the one in the slot, provided it
  // is still the same object. installed_ may point to a destroyed client, so it is only compared,
  // never dereferenced.
  TNormalClnt* Client() const {
    if (own_) return own_.get();
    TNormalClnt* slot = Installed();
    return slot == installed_ ? slot : nullptr;
  }
  TNormalClnt* Installed() const { return AsNormalClient(context_.InfoClient()); }

  AppContext& context_;
  std::unique_ptr<TNormalClnt> own_;
  TNormalClnt* installed_ = nullptr;
};

// Holds its client by value for its whole life, so unlike InfoLink it needs no checks for a
// missing one.
class RealtimeLink : public IRealtimeLink {
 public:
  RealtimeLink(AppContext& context, ICoreNotices& notices) : client_(context, &notices) {}
  // Only a result of 1 counts as success; other codes are reduced to false. The string argument is
  // not used.
  bool Login(const std::string&) override { return client_.Login() == 1; }
  bool StartNotices() override { return client_.StartNotices() == 1; }
  void Abort() override { client_.Abort(); }

  int SendHeartbeat() override { return client_.SendHeartbeat(); }
  int Subscribe(std::unique_ptr<EArray<STKMS>> list, int newCount, int flag) override {
    return client_.Subscribe(std::move(list), newCount, flag);
  }
  const EArray<STKMS>* Subscription() const override { return client_.Subscription(); }
  std::uint32_t LastActivity() const override { return client_.LastActivity; }
  bool SlowNetwork() const override { return client_.SlowNetwork != 0; }
  bool SocketOpen() const override { return client_.IsOpen(); }

 private:
  TRealDataClnt client_;
};

// The alarm engine with its windows, which reach the page and the menu switch through the frame.
class AlarmLink : public IAlarmEngine, public AlarmFrameLinks {
 public:
  AlarmLink(TMFrame& frame, InstrumentPicker* picker) : frame_(frame) {
    // An engine already in the context is used but not owned, so it survives this link. Otherwise
    // one is made and owned here.
    if (!Engine()) own_ = std::make_unique<TAlarm>(frame.Context().App().Settings(), frame.Context().App().Markets(), &frame.Context(), frame.Handle());
    // Engine() reads the context, not own_, so the windows appear only if a newly made engine has
    // been entered there. They keep a reference to it, which is why they must be destroyed first.
    if (Engine()) windows_ = std::make_unique<TAlarmWindows>(*Engine(), frame.Widget(), frame.Handle(), *this);
    if (windows_) windows_->SetInstrumentPicker(picker);
  }
  ~AlarmLink() override {
    // The windows go before the engine they show.
    windows_.reset();
  }
  void CheckQuote(const STKPTR& stock, const RealQuote& quote) override {
    if (TAlarm* e = Engine()) e->CheckQuote(stock.Packed(), quote);
  }
  void ClearFiredMarks() override {
    if (TAlarm* e = Engine()) e->ClearFiredMarks();
  }
  void Save() override {
    if (TAlarm* e = Engine()) e->Save();
  }
  void Load() override {
    if (TAlarm* e = Engine()) e->Load();
  }
  int AlarmCount() const override { return Engine() ? Engine()->alarms.GetCount() : 0; }
  // Neither this nor FiredConditions checks for an engine. Callers must keep i below AlarmCount(),
  // which is 0 without one.
  STKPTR AlarmStock(int i) const override { return Engine()->alarms.GetAt(i).stock; }
  std::uint32_t FiredConditions(int i) const override { return Engine()->alarms.GetAt(i).fired; }
  // The names cross over: this runs the windows' OnShowAlarms, while their ShowTriggered is
  // reached through ShowAlarmWindow. Without windows each of these calls does nothing.
  void ShowTriggered() override {
    if (windows_) windows_->OnShowAlarms();
  }
  void ShowAlarmSettings() override {
    if (windows_) windows_->ShowSettings();
  }
  void ShowAlarmWindow() override {
    if (windows_) windows_->ShowTriggered();
  }

 private:
  // The frame's engine: this link's own, or one made before the frame.
  TAlarm* Engine() const { return frame_.Context().alarms; }
  TMultiViewMain* PageWindow() override { return frame_.Page(); }
  bool TickChartFirst() const override { return frame_.menu.tickFirst; }
  // The menu command 预警设置, which asks to switch the alarms on first.
  void RunAlarmSettings() override {
    // The frame may have no menus, in which case the command is ignored.
    if (frame_.Menus()) frame_.Menus()->AlarmSettings();
  }

  TMFrame& frame_;
  std::unique_ptr<TAlarm> own_;
  std::unique_ptr<TAlarmWindows> windows_;
};

class ProgramLinks : public IQuoteLinkFactory {
 public:
  explicit ProgramLinks(AppContext& context) : context_(context) {}
  std::unique_ptr<IInfoLink> NewInfoClient() override { return std::make_unique<InfoLink>(context_, boxes_); }
  std::unique_ptr<IRealtimeLink> NewRealtimeClient() override {
    return std::make_unique<RealtimeLink>(context_, boxes_);
  }

 private:
  AppContext& context_;
  // Shared by the links this factory makes, which pass its address on to their clients.
  CoreNoticeBoxes boxes_;
};

}  // namespace

std::unique_ptr<IQuoteLinkFactory> MakeProgramLinks(AppContext& context) {
  return std::make_unique<ProgramLinks>(context);
}

std::unique_ptr<IAlarmEngine> MakeProgramAlarms(TMFrame& frame, InstrumentPicker* picker) {
  return std::make_unique<AlarmLink>(frame, picker);
}

// Returns 1 when the information server is connected, 2 when a reconnection failed and 3 when a
// first connection failed.
int DirectConnect::Run(bool reconnecting) {
  const int result = frame_.Connection().ConnectInfoServer(frame_.Handle(), 0, reconnecting, !reconnecting, false);
  if (result == 0) {
    // Started only after the information connection succeeded. Its own outcome is not looked at,
    // so a result of 1 says nothing about the realtime client.
    frame_.Connection().StartRealtimeClient(0, reconnecting);
    return 1;
  }
  return reconnecting ? 2 : 3;
}

}  // namespace zenterm
