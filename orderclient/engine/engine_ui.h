// What the engine shows the user. The engine has no screen of its own: the program that owns
// the windows hands it one EngineUi at start (the data module's constructor), which shows the
// program's message boxes and questions, sounds the alert and takes pictures of its windows.
// It outlives the data module. Main thread only.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace corvord {

class EngineUi {
 public:
  virtual ~EngineUi() = default;
  // The program's title from Config.ini: the caption of its boxes from now on.
  virtual void SetTitle(const std::string& title) = 0;
  // The program's message box with one OK button, as information, warning or error.
  virtual void Inform(const std::string& text) = 0;
  virtual void Warn(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // The question box with OK and Cancel; true on OK.
  virtual bool AskOk(const std::string& text) = 0;
  // The desktop's alert sound.
  virtual void Beep() = 0;
  // The window as it shows now, as PNG bytes (smallest); empty when no picture can be taken.
  virtual std::string WindowPicture(plat::HWND window) = 0;
};

}  // namespace corvord
