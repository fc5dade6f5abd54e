#include "orderclient/shell/main_session.h"

#include <string>
#include <utility>

#include "orderclient/engine/data_module.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/main_dialogs.h"
#include "orderclient/shell/version_notes.h"
#include "platform/files.h"

namespace corvord {

namespace {

// The kit's tickets and lists, the boards and the option dialogs, by action name.
MainWindowParts AllParts(TDM& dm, MainEngine& engine, MainWindowKit& kit, MainBoards& boards, TfrmMain*& shown,
                         TSoundBook* sounds) {
  MainWindowParts parts = kit.Parts();
  boards.AddTo(parts);
  AddOptionDialogs(parts, {&dm, &engine, &kit, [&shown] { return shown; }, sounds, &boards});
  return parts;
}

}  // namespace

MainSession::MainSession(TDM& dm, ShellWiring& wiring, MainEngine& engine, std::function<void(int)> exitCode,
                         TSoundBook* sounds)
    : dm_(dm), wiring_(wiring), kit_(dm, wiring), boards_(dm, wiring, kit_),
      main_(engine, AllParts(dm, engine, kit_, boards_, shown_, sounds), std::move(exitCode)),
      views_(main_, &kit_.ListViews()) {
  // The hosted windows join through the parts; without a maker an action stays disabled.
  kit_.Attach(&main_);
  shown_ = &main_;
  boards_.Attach(&main_);
  // The engine's texts, its reconnecting, new messages and data refreshes reach the window.
  wiring_.ShellEvents().SetMainStateLine([this](const std::string& text) { main_.ShowStateInfo(text); });
  wiring_.Targets().SetNewMessagesCheck([this] { main_.CheckNewMessages(); });
  dm_.SetTradingDataViews(&main_);
  dm_.Receive().SetViews(&views_);
}

bool MainSession::AnnounceVersion() {
  return AnnounceNewVersion(VersionNotesFile(dm_.ProgramFolder(), dm_.ConfigFile()), dm_.DataFolder() + "Version.cv",
                            kProgramVersion, &main_);
}

MainSession::~MainSession() {
  dm_.Receive().SetViews(nullptr);
  dm_.SetTradingDataViews(nullptr);
  wiring_.Targets().SetNewMessagesCheck({});
  wiring_.ShellEvents().SetMainStateLine({});
  boards_.Attach(nullptr);
  shown_ = nullptr;
  kit_.Attach(nullptr);
}

}  // namespace corvord
