// The engine's boxes, questions, alert sound and window pictures on the program's screen: the
// program's message box (with its sound), the desktop's beep and the window grabbed as PNG.
// The program makes one before the data module and hands it over. Main thread only.
#pragma once

#include <string>

#include "orderclient/engine/engine_ui.h"

namespace corvord {

class ShellUi final : public EngineUi {
 public:
  void SetTitle(const std::string& title) override;
  void Inform(const std::string& text) override;
  void Warn(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskOk(const std::string& text) override;
  void Beep() override;
  std::string WindowPicture(plat::HWND window) override;
};

}  // namespace corvord
