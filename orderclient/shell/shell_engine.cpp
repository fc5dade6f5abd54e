#include "orderclient/shell/shell_engine.h"

#include "orderclient/share/shared_ui.h"

namespace corvord {

bool TdmShellEngine::CanReadCertificate(std::string_view pin, std::string& error) {
  if (dm_.DogCA().GetCertCell(pin)) return true;
  error = dm_.DogCA().ResultText();
  return false;
}

bool TdmShellEngine::ChangePin(std::string_view oldPin, std::string_view newPin, std::string& error) {
  if (dm_.DogCA().ChangePassword(oldPin, newPin)) return true;
  error = dm_.DogCA().ResultText();
  return false;
}

bool TdmShellEngine::OpenUrl(const std::string& address) { return OpenURL(address); }

void TdmShellEngine::Relogin() { corvord::Relogin(false, ""); }

}  // namespace corvord
