/*
 * Asks for the passwords in a modal dialog and sends the change by the first route available: the
 * account library, then a worker thread, then the caller's queue. The library route runs on the
 * calling thread and shows its result before ChangeQuotePassword returns; the worker shows its own
 * ownerless message box later. Each route converts or cuts the password to its own limit: 31 GBK
 * bytes for the library, 11 for the worker's request, 15 for the queue. The context must outlive a
 * worker, as nothing joins it.
 */
#include "analysis/shell/password_change.h"

#include <cstring>
#include <string>
#include <thread>

#include "analysis/core/app_context.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/secret_wipe.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/account_relay.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/server_list.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr unsigned kErrorBox = plat::MB_TOPMOST | plat::MB_ICONERROR;
constexpr unsigned kInfoBox = plat::MB_TOPMOST | plat::MB_ICONINFORMATION;
constexpr char kChanged[] = "修改密码成功，下次登录请使用新密码。  ";
constexpr int kRequestSize = 40;

// The sign decides: negative is a failure and positive a success, both with the server's text.
// Zero is a success too, but message is ignored and the fixed text is shown.
void ShowResult(plat::HWND owner, long result, const std::string& message) {
  if (result < 0) {
    plat::MessageBox(owner, message, "修改密码失败", kErrorBox);
  } else if (result > 0) {
    plat::MessageBox(owner, message, "修改密码成功", kInfoBox);
  } else {
    plat::MessageBox(owner, kChanged, "提示", kInfoBox);
  }
}

std::string ServerValue(const char* key) {
  return CutText(plat::IniGetString(ProgramFile(".\\SERVER.INI"), "Server", key, ""), 15);
}
std::uint16_t ServerPort(const char* key) {
  return static_cast<std::uint16_t>(plat::IniGetInt(ProgramFile(".\\SERVER.INI"), "Server", key, 0));
}

void ThroughLibrary(plat::HWND owner, AppContext& context, const AccountLibrary& library, const TChangeDiag& dialog) {
  const QuoteUserInfo& who = context.Account().user;
  const UtilSettings& settings = context.Settings();
  // A library can be present without offering this call, so the pointer is checked before anything
  // is prepared.
  if (!library.modify) {
    plat::MessageBox(owner, "VXAccountDll.dll 不正确，无法修改密码。  ", "错误", kErrorBox);
    return;
  }
  // The cut follows the conversion because the limit counts GBK bytes: ten Chinese characters take
  // 30 bytes in UTF-8 but 20 in GBK.
  std::string user = plat::GbkTruncate(plat::Utf8ToGbk(plat::FieldToUtf8(who.userName, 32)), 31);
  std::string current = plat::GbkTruncate(plat::Utf8ToGbk(dialog.CurrentPassword()), 31);
  std::string fresh = plat::GbkTruncate(plat::Utf8ToGbk(dialog.NewPassword()), 31);
  const std::string userIni = UserFile(settings, "SERVER.INI");
  const bool green = plat::IniGetInt(userIni, "ProxyServer", "GreenWay", 0) != 0;
  const bool proxy = plat::IniGetInt(userIni, "ProxyServer", "UseProxy", 0) != 0;
  char message[kAccountMessageSize] = {};
  // The switches come from the user's SERVER.INI, the addresses from the program's. GreenWay
  // outranks UseProxy: with both set, the relay goes to the GC server; with the proxy alone it
  // still goes to LoginServer.
  if (!green && !proxy) {
    const std::string host = ServerValue("LoginServer");
    const int r = library.modify(message, user.c_str(), current.c_str(), fresh.c_str(), host.c_str(),
                                 ServerPort("LoginPort"), kAccountLibraryMode);
    // Forces an end within the buffer before the text is read, however much the library wrote.
    message[kAccountMessageSize - 1] = '\0';
    ShowResult(owner, r, AccountMessageText(message));
  } else {
    AccountReply reply;
    const RelayFailure failure = RelayAccountExchange(
        context.Sockets(), settings,
        [&](const char* host, int port) {
          // The library connects to the host and port the relay hands it. Its return value and
          // message are dropped here, because the outcome is taken from reply.
          library.modify(message, user.c_str(), current.c_str(), fresh.c_str(), host, port, kAccountLibraryMode);
        },
        ServerValue(green ? "GC" : "LoginServer"), ServerPort(green ? "GCPort" : "LoginPort"), reply);
    if (failure != RelayFailure::None) {
      plat::MessageBox(owner, RelayFailureText(failure, "修改密码"), "错误", kErrorBox);
    } else {
      ShowResult(owner, reply.result, reply.message);
    }
  }
  // Must stay behind both branches, since the library reads these strings through their pointers.
  WipeSecret(current);
  WipeSecret(fresh);
}

// The 40-byte request: user name (16), stored current password (12), new password (12), each
// ending in at least one zero byte.
void FillRequest(std::uint8_t* request, const QuoteUserInfo& who, std::string_view newPassword) {
  // Zeroing first and then cutting each text one byte short of its field guarantees the closing
  // zero. A 15-byte user name fills bytes 0 to 14 and leaves byte 15 zero; the last field starts
  // at 28 and ends at 40.
  std::memset(request, 0, kRequestSize);
  const std::string user = plat::GbkTruncate(plat::FieldToString(who.userName, sizeof who.userName), 15);
  std::string stored = plat::GbkTruncate(plat::FieldToString(who.password, sizeof who.password), 11);
  std::memcpy(request, user.data(), user.size());
  std::memcpy(request + 16, stored.data(), stored.size());
  WipeSecret(stored);
  std::string fresh = plat::GbkTruncate(plat::Utf8ToGbk(newPassword), 11);
  std::memcpy(request + 28, fresh.data(), fresh.size());
  WipeSecret(fresh);
}

void ThroughWorker(AppContext& context, std::string_view newPassword) {
  const QuoteUserInfo& who = context.Account().user;
  auto* request = new std::uint8_t[kRequestSize];
  // Filled on the calling thread, so these account fields are read before the worker starts.
  FillRequest(request, who, newPassword);
  // The worker owns the request and a client of its own; nobody waits for it.
  std::thread([&context, request] {
    std::string notice;
    int r = 0;
    {
      // The client ends with this block, before a message box can hold the thread up, so its
      // notice is copied out first.
      TNormalClnt client(context);
      r = client.ChangePassword(request);
      notice = client.NoticeText;
    }
    // Wiped while the memory is still owned; after the delete it could no longer be touched.
    WipeSecret(request, kRequestSize);
    delete[] request;
    switch (r) {
      case kPasswordChanged: plat::MessageBox(0, kChanged, "成功", kInfoBox); break;
      case kPasswordConnectRefused: plat::MessageBox(0, "无法连接服务器，修改密码失败。  ", "失败", kErrorBox); break;
      case kPasswordNetworkFailure: plat::MessageBox(0, "网络错误，修改密码失败。  ", "失败", kErrorBox); break;
      case kPasswordNoDispatcher: plat::MessageBox(0, "内部错误，修改密码失败。  ", "失败", kErrorBox); break;
      default: plat::MessageBox(0, notice, "失败", kErrorBox); break;
    }
  }).detach();
}

}  // namespace

void ChangeQuotePassword(QWidget* owner, AppContext& context, InputState& input, const QuotePasswordLinks& links) {
  const plat::HWND ownerHandle = owner ? FormHandle(owner) : 0;
  if (!links.linked) {
    plat::MessageBox(ownerHandle, "登录成功后才能修改密码。  ", "提示", kInfoBox);
    return;
  }
  const QuoteUserInfo& who = context.Account().user;
  TChangeDiag dialog(owner);
  dialog.SetAccount(plat::FieldToUtf8(who.userName, sizeof who.userName),
                    plat::FieldToUtf8(who.password, sizeof who.password));
  // Stays set through the chosen route as well, so it also covers the library's exchange and its
  // message boxes. A return added before the reset below would leave it set.
  input.modal = 1;
  if (plat::ShowModalForm(dialog) == plat::mrOk && links.infoClient) {
    if (const AccountLibrary library = LoadedAccountLibrary(); library.Present()) {
      ThroughLibrary(ownerHandle, context, library, dialog);
    } else if (links.useDispatcher) {
      std::string fresh = dialog.NewPassword();
      ThroughWorker(context, fresh);
      WipeSecret(fresh);
    } else if (links.queueChange) {
      std::string fresh = CutText(dialog.NewPassword(), 15);
      links.queueChange(fresh);
      WipeSecret(fresh);
    }
  }
  input.modal = 0;
}

}  // namespace zenterm
