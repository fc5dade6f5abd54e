/*
 * Passes the shell windows' key, browser and restart requests on to the data module and the shared
 * helpers.
 */
#include "orderclient/shell/shell_engine.h"

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"

namespace corvord {

bool TdmShellEngine::CanReadCertificate(std::string_view pin, std::string& error) {
  // error is written only on failure, so after a success it still holds what the caller put in.
  if (dm_.DogCA().GetCertCell(pin)) return true;
  error = dm_.DogCA().ResultText();
  return false;
}

bool TdmShellEngine::ChangePin(std::string_view oldPin, std::string_view newPin, std::string& error) {
  if (dm_.DogCA().ChangePassword(oldPin, newPin)) return true;
  error = dm_.DogCA().ResultText();
  return false;
}

std::string TdmShellEngine::MarginCentreAddress() {
  const LoginValues& v = dm_.LoginReply();
  if (v.cfmmcCompany.empty()) return v.cfmmcAddress;   // the site's front page, no values in it
  return FormatCfmmcUrl(dm_.Config().Cfmmc, v.cfmmcCompany, std::to_string(v.cfmmcKeyId), dm_.LoginAccount(),
                        v.cfmmcPassword);
}

bool TdmShellEngine::OpenUrl(const std::string& address) { return OpenURL(address); }

// The namespace prefix is needed: inside the class the bare name finds this method, which takes no
// arguments.
void TdmShellEngine::Relogin() { corvord::Relogin(false, ""); }

}  // namespace corvord
