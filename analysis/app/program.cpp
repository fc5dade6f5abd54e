// The program after its checks: the main frame with the real quote clients, and the loop.
#include <QApplication>
#include <QIcon>
#include <exception>

#include "analysis/app/program.h"
#include "analysis/app/program_index_library.h"
#include "analysis/charts/kline_menu.h"
#include "analysis/charts/register_charts.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/block_editor_dialogs.h"
#include "analysis/quotes/info_dialogs.h"
#include "analysis/quotes/instrument_picker.h"
#include "analysis/quotes/quote_lists.h"
#include "analysis/quotes/report_register.h"
#include "analysis/quotes/smart_kb.h"
#include "analysis/shell/frame_connect_dialog.h"
#include "analysis/shell/frame_parts.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/program_links.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/startup.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "platform/end_session.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace zenterm {

int RunZenterm(AppContext& app, const ShellWatch& watch) {
  const FreeSpaceQuery freeSpace = [](const std::string& folder) { return plat::FreeDiskSpace(folder); };
  if (!RunStartupChecks(app.Settings(), freeSpace, plat::LocalNow())) return 0;
  // Drag and drop needs no process-wide source object here: the platform's drag carries it.
  QApplication::setApplicationDisplayName(QString::fromUtf8(kProgramTitle));
  const std::string icon = ProgramFile(".\\zentrikico.ico");
  if (plat::FileExists(icon)) QApplication::setWindowIcon(QIcon(QString::fromStdString(plat::MapPath(icon))));
  try {
    std::unique_ptr<ILinkConnector> connector = MakeThreadLinkConnector();
    // The shell's part of the context, over the one main made.
    ScopedContext<ShellContext> context(app);
    ProgramIndexLibrary indexes(ProgramIndexLibraryFiles(app.Settings()), app.Settings(), app.Markets(),
                                context.Get().indexKinds);
    if (watch) watch(&context.Get());
    struct WatchGone {
      const ShellWatch& watch;
      ~WatchGone() {
        if (watch) watch(nullptr);
      }
    } watchGone{watch};
    RegisterChartViews(context.Get());
    std::unique_ptr<IQuoteLinkFactory> links = MakeProgramLinks(context.Get().App());
    FrameEnv env;
    env.context = &context.Get();
    env.indexLibrary = &indexes;
    env.links = links.get();
    env.connector = connector.get();
    QuoteInfoDialogs infoDialogs(context.Get());
    env.infoDialogs = &infoDialogs;
    // 选择商品: the alarm list, 变更商品 and the K-line chart's overlay and spread choose through it.
    BlockInstrumentPicker& picker = infoDialogs.Picker();
    env.instrumentPicker = &picker;
    env.makeAlarms = [&picker](TMFrame& frame) { return MakeProgramAlarms(frame, &picker); };
    env.makeLinePalette = MakeChartLinePalette;
    // The trading panel binds the trading library from the program folder when it is set up.
    TradeLibrary tradeLibrary(app.Settings(), app.Markets());
    env.makeTrading = [&tradeLibrary](TMFrame& f) { return MakeTradePanel(f, tradeLibrary); };
    TMFrame frame(env);
    // Sorted lists and speeds reach the panes of the page shown; the column tables are written
    // when the frame closes.
    QuoteListContext quoteLists(app, [&frame] { return frame.Page(); });
    InfoViewRegistration infoViews(context.Get());
    BlockDialogRegistration blockDialogs(context.Get());
    RegisterReportView(context.Get(), quoteLists.tables);
    struct ReportGone {
      ShellContext& shell;
      ~ReportGone() { UnregisterReportView(shell); }
    } reportGone{context.Get()};
    FrameConnectDialog connect(frame);
    frame.Env().connectDialog = &connect;
    if (!frame.CreateFrameWindow(true)) return 0;
    // Typing in the frame opens the keyboard wizard, a window of the frame's; it goes before the
    // frame does.
    TSmartKB wizard(frame.Widget(), context.Get(), &indexes);
    frame.Env().smartKB = &wizard;
    struct WizardGone {
      TMFrame& frame;
      ~WizardGone() { frame.Env().smartKB = nullptr; }
    } wizardGone{frame};
    TFrameParts parts(frame);
    // The desktop ending the session closes the frame as 退出 does, without the question.
    plat::SetEndSessionHandler([&frame](int) {
      frame.closing = true;
      plat::PostMessage(frame.Handle(), plat::WM_CLOSE, 0, 0);
    });
    if (frame.FormCreate()) frame.FormShow();
    plat::RunMessageLoop();
    plat::SetEndSessionHandler([](int) {});
  } catch (const std::exception& e) {
    plat::MessageBox(0, e.what(), kProgramTitle, plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
  return 0;
}

}  // namespace zenterm
