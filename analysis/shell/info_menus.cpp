// The information and help commands of the frame's menus and tool bar, and where their handlers
// are hooked in.
#include "analysis/shell/info_menus.h"

#include <cctype>

#include "analysis/core/user_settings.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/link_opener.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/view_navigation.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Stands in when the settings file names no feedback mail.
constexpr char kDefaultFeedbackMail[] = "service@vexlo.example";

// A query value as the maker's GBK pages read it: its GBK bytes, percent-encoded.
std::string QueryValue(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : plat::Utf8ToGbk(utf8)) {
    // A plain char may be signed: a GBK byte above 0x7F would then be a negative argument to
    // isalnum, which is undefined, and a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      // Works byte by byte, so a Chinese character yields two escapes: "常" is B3 A3 in GBK and
      // becomes %B3%A3.
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

// Nothing is kept here: each call asks for both values again, and each one falls back to its
// default separately.
HelpAddresses ReadHelpAddresses() {
  const std::string ini = ProgramFile("..\\CFG\\SETTING.INI");
  return HelpAddresses{plat::IniGetString(ini, "Help", "WebServer", kMakerSite),
                       plat::IniGetString(ini, "Help", "FeedbackMail", kDefaultFeedbackMail)};
}

// Has to run before TInfoCommands::Install, which looks at the opener once to decide whether the
// two message items get handlers.
void SetMessageWindowOpener(ShellContext& shell, MessageWindowOpener opener) { shell.messageWindow = std::move(opener); }

void TInfoCommands::Install(TFrameMenus& menus) {
  auto item = [&](const char* name, void (TInfoCommands::*handler)()) {
    // An item the menus do not have is passed over silently. The handler captures this, so the
    // TInfoCommands object must live as long as the items can be clicked.
    if (TMenuItem* found = menus.Item(name)) found->SetOnClick([this, handler](TMenuItem&) { (this->*handler)(); });
  };
  item("N44", &TInfoCommands::ShanghaiNotes);
  item("N45", &TInfoCommands::ShenzhenNotes);
  if (frame_.Context().messageWindow) {
    item("N52", &TInfoCommands::SystemMessages);
    item("N63", &TInfoCommands::Disclaimer);
  }
  item("MenuItem167", &TInfoCommands::UserGuide);
  item("N66", &TInfoCommands::CommonQuestions);
  item("F1", &TInfoCommands::Feedback);
  item("N21", &TInfoCommands::Calculator);
  item("N24", &TInfoCommands::AutoUpgrade);
  item("N67", &TInfoCommands::ColorsAndFonts);
  item("N30", &TInfoCommands::MyFolder);
  item("N50", &TInfoCommands::MobileQuotes);
  // These two pass the clicked item on, because its Tag selects the entry of the settings file to
  // use.
  menus.WebClick = [this](TMenuItem& sender) { WebClick(sender); };
  menus.TradingProgramClick = [this](TMenuItem& sender) { TradingProgram(sender); };
}

void TInfoCommands::Fail(const char* text, const char* caption) {
  plat::MessageBox(frame_.Handle(), text, caption, plat::MB_TOPMOST | plat::MB_ICONERROR);
}

void TInfoCommands::OpenInBrowser(std::string_view address) {
  if (!OpenWebAddress(address)) Fail("无法启动浏览器。  ");
}

// ---- Information menus

void TInfoCommands::ShowNotes(int list) {
  TMultiViewMain* page = frame_.Page();
  // Without a page there is nowhere to show the notes, and the command does nothing.
  if (!page) return;
  VIEW_ATTR_12 attr;
  InitViewAttr(page->Shell(), kViewNotes, &attr);
  // The notes view reads its list number here; the default holds a block id.
  attr.currentBlock = static_cast<std::uint32_t>(list);
  // The list number travels twice, in the view's attributes and in the show command, and both must
  // agree.
  const ShowCommand show{attr.stock.Get(), list, 0};
  // BringUpView requires this argument; its value is not used afterwards.
  bool reused = false;
  BringUpView(*page, attr, true, &show, reused);
}

void TInfoCommands::ShanghaiNotes() { ShowNotes(0); }

void TInfoCommands::ShenzhenNotes() { ShowNotes(2); }

void TInfoCommands::SystemMessages() {
  // Tested again although Install checks it too, since the method is public and calling an empty
  // std::function throws.
  if (const auto& open = frame_.Context().messageWindow) open(97, "系统消息");
}

void TInfoCommands::Disclaimer() {
  if (const auto& open = frame_.Context().messageWindow) open(99, "免责公告");
}

// ---- Help menu

void TInfoCommands::UserGuide() { OpenInBrowser(ReadHelpAddresses().webServer + "/helponline/mainindex.htm"); }

void TInfoCommands::CommonQuestions() {
  // Only the values are encoded. The "?", "=" and "&" around them must stay literal, or the query
  // would lose its structure.
  OpenInBrowser(ReadHelpAddresses().webServer + "/faqlist.asp?col=" + QueryValue("常见问题") + "&col2=" +
                QueryValue("因特网平台"));
}

void TInfoCommands::Feedback() {
  // Goes to OpenUrl directly because OpenInBrowser is for web pages and would report a browser
  // failure.
  if (!plat::OpenUrl("mailto:" + ReadHelpAddresses().feedbackMail)) Fail("无法启动邮件编辑程序。  ");
}

}  // namespace zenterm
