#include "orderclient/shell/program_host.h"

#include "orderclient/share/sound_settings.h"

namespace corvord {

// The links' own default is Comm.ini of the current folder; the program folder is where it lies.
void ProgramHost::WireLink(int /*kind*/, TCommClientE& link) {
  if (dm_) link.SetIniFile(dm_->ProgramFolder() + "Comm.ini");
}

// Nothing more to save: the data module has just written its own record files.
void ProgramHost::SaveLocalData() {}

void ProgramHost::AddReturnMsg(const std::string& text) {
  if (dm_) dm_->Receive().AddReturnMsg(text);
}

// Nothing left to free: the shell's wiring owns the automatic engines and frees them as it goes,
// before the data module.
void ProgramHost::FreeAutoEngines() {}

void ProgramHost::PlayEventSound(int event, bool synchronous) {
  if (sounds_) sounds_->PlayEventSound(event, !synchronous);
}

}  // namespace corvord
