/*
 * Builds one setup struct of folders, file names and callbacks and hands it to
 * RegisterOptionDialogs as the last step. Folder and file names are read once while the setup is
 * built, whereas tables, windows and switch states are looked up when a callback runs. The
 * callbacks keep raw pointers to the data module, engine, kit, boards and sounds, so those objects
 * must outlive the registered dialogs.
 */
#include "orderclient/shell/main_dialogs.h"

#include "orderclient/engine/data_module.h"
#include "orderclient/share/global.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/sound_settings.h"
#include "orderclient/shell/main_boards.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/options_dialog.h"
#include "orderclient/shell/user_choice_files.h"
#include "orderclient/shell/version_notes.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/working_orders_window.h"
#include "platform/modal_form.h"
#include "platform/files.h"

namespace corvord {

// ctx.dm, ctx.engine, ctx.kit and ctx.main have to be set, as they are used without a check;
// sounds and boards are tested first.
void AddOptionDialogs(MainWindowParts& parts, const MainDialogsContext& ctx) {
  // The pointers are copied into locals because the lambdas run later, when the object behind the
  // ctx reference may be gone.
  TDM* dm = ctx.dm;
  MainEngine* engine = ctx.engine;
  MainWindowKit* kit = ctx.kit;
  auto main = ctx.main;
  OptionDialogsSetup setup;
  // A callable rather than a filled struct, so opacity, log and bind states are those of the
  // moment it is called.
  setup.context = [dm, main] {
    OptionsContext c;
    c.configIni = dm->ConfigFile();
    c.userType = dm->UserType();
    c.protocol22 = ProtocolAtLeast22();
    // The re-pricing engine is not part of this program: its page stays hidden.
    c.hasRepricing = false;
    // Adding 0.5 makes the cast round to the nearest step: alpha 200 is kept as about 0.7843, and
    // if the product came back as 199.99 a bare cast would give 199.
    if (TfrmMain* m = main()) c.currentAlpha = static_cast<int>(m->windowOpacity() * 255 + 0.5);
    c.logOn = dm->IsPackageLogOn();
    c.bindOn = dm->BindMarket().Enabled();
    return c;
  };
  setup.closeVolumesShown = [] { return ProtocolAtLeast22(); };
  setup.defaultVolumes.dataFolder = dm->DataFolder();
  setup.defaultVolumes.styleFolder = dm->StyleFolder();
  setup.defaultVolumes.table = [engine] { return engine->DefaultVolumes(); };
  setup.defaultVolumes.setTable = [engine](const std::vector<DownParamRecord>& t) { engine->SetDefaultVolumes(t); };
  setup.defaultVolumes.copyLook = [kit](QAbstractItemView& list) {
    // The cast is unchecked, so the kit must hold a TDownList_Form under ListKind::Orders; a null
    // pointer stays null and the list keeps its look.
    if (auto* orders = static_cast<TDownList_Form*>(kit->ListWindow(ListKind::Orders)))
      orders->dxTreeList().ApplyLookTo(list);
  };
  setup.versionNotesFile = VersionNotesFile(dm->ProgramFolder(), dm->ConfigFile());
  // The name is appended without a separator, so DataFolder() has to end in one; the same goes for
  // CodeList.dat and CutValue.dat below.
  setup.versionCv = dm->DataFolder() + "Version.cv";
  setup.runningVersion = kProgramVersion;

  OptionsHooks& h = setup.hooks;
  h.setAlpha = [main](int alpha) {
    // Dividing by 255.0 keeps the fraction, so 128 gives about 0.502; an integer division would
    // turn each alpha below 255 into 0.
    if (TfrmMain* m = main()) m->setWindowOpacity(alpha / 255.0);
  };
  h.setLog = [dm](bool on) { dm->SetPackageLog(on); };
  h.setBindMarket = [dm](bool on) { dm->BindMarket().SetEnabled(on); };
  h.hideButtons = [kit](bool hide) {
    // The option says hide while the tickets take show, hence the negation.
    if (TDownOrder_Form* t = kit->Ticket()) t->SetShowButtons(!hide);
    if (TCmbDownOrder_Form* g = kit->GeneralTicket()) g->SetShowButtons(!hide);
  };
  h.hotkeyStyle = [main](int style) {
    if (TfrmMain* m = main()) m->ApplyHotkeyStyle(style);
  };
  h.showShortCut = [main](bool on) {
    if (TfrmMain* m = main()) m->SetShowShortCut(on);
  };
  // The options were re-read before the hook: the working-orders window docks by them at once.
  h.twoColumns = [kit](bool on, int mode) {
    if (auto* w = static_cast<TCancelFind_Form*>(kit->ListWindow(ListKind::WorkingOrders))) w->SetDoubleList(on, mode);
  };
  MainBoards* boards = ctx.boards;
  h.ticketsReread = [kit, boards](const std::string& configIni) {
    kit->TicketKit().ReloadOptions(configIni, kit->Ticket());
    if (TCmbDownOrder_Form* g = kit->GeneralTicket()) {
      // This flag comes from the global Config and not from configIni, so Config must already hold
      // the new choice when the hook runs.
      g->SetArrowKeys(!Global().Config.UpDownIsTab);
      g->ReloadOptions(configIni);
    }
    if (boards) boards->ReloadOptions(configIni);
  };
  h.switchDownShortCut = [main](int code) {
    if (TfrmMain* m = main()) m->SetSwitchDownShortCut(static_cast<ShortCut>(code));
  };
  h.cancelOfSysNoShortCut = [kit](int code) { kit->SetSysNoShortCut(code); };
  if (ctx.sounds) {
    TSoundBook* sounds = ctx.sounds;
    h.soundSettings = [dm, sounds, main] {
      TfrmSoundSet form(*sounds, dm->DataFolder(), plat::ProgramDir() + "Sound/", main());
      plat::ShowModalForm(form);
    };
  }
  KeyListsHost& k = h.keyLists;
  k.dataFolder = dm->DataFolder();
  k.configIni = dm->ConfigFile();
  k.setVolMultiples = [engine](const ListLines& lines) { engine->SetVolMultiples(lines); };
  k.switchCodes = [main, dm] { return main() ? main()->CodeList() : ReadListLines(dm->DataFolder() + "CodeList.dat"); };
  k.setSwitchCodes = [main, boards, dm](const ListLines& lines) {
    // The window gets the list before the boards reload, because ReloadOptions takes the switch
    // codes as they stand at that moment.
    if (TfrmMain* m = main()) m->SetCodeList(lines);
    // The arrow keys of the ticket's contract step through the new list.
    if (boards) boards->ReloadOptions(dm->ConfigFile());
  };
  // Once the main window exists its own list is used; before that the lines come from
  // CutValue.dat.
  k.hotKeys = [main, dm] { return main() ? main()->CutValues() : ReadListLines(dm->DataFolder() + "CutValue.dat"); };
  k.setHotKeys = [main](const ListLines& lines) {
    if (TfrmMain* m = main()) m->SetCutValues(lines);
  };
  RegisterOptionDialogs(parts.dialogs, setup);
}

}  // namespace corvord
